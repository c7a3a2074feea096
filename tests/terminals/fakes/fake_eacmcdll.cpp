// Stands in for the maker's EACMCDLL library. Address 10.0.0.9 never writes
// the record file; password 1234 is the right one.

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The address of the current connection, shared by the functions below: InitConnect sets it,
// GetRecord checks it and DisConnect clears it.
std::string address;
}

extern "C" {

__attribute__((visibility("default"))) int InitConnect(const char* ip, int port)
{
    address = ip;
    return port == 33302 && address != "0.0.0.0" ? 0 : 1;
}

__attribute__((visibility("default"))) int AuthComm(const char* user, const char* password, char* reply)
{
    // The reply is always "ok"; only the return value tells a right password from a wrong one.
    std::strcpy(reply, "ok");
    return std::strcmp(user, "admin") == 0 && std::strcmp(password, "1234") == 0 ? 0 : 1;
}

__attribute__((visibility("default"))) int GetRecord(const char* query, const char* recordFile, const char*)
{
    if (std::strncmp(query, "0,", 2) != 0)
        return 1;
    // Reports success without writing the file, so the caller waits for a file that never comes.
    if (address == "10.0.0.9")
        return 0;
    std::FILE* f = std::fopen(recordFile, "wb");
    if (!f)
        return 1;
    // Two punches for card 123 around a 99999999 marker, then a line that does not parse.
    std::fputs("2023-05-07 08:04:11,123,\r\n", f);
    std::fputs("2023-05-07 09:00:00,99999999,\r\n", f);
    std::fputs("2023-05-07 09:10:00,123,\r\n", f);
    std::fputs("broken line\r\n", f);
    std::fclose(f);
    return 0;
}

__attribute__((visibility("default"))) int DisConnect()
{
    address.clear();
    return 0;
}
}
