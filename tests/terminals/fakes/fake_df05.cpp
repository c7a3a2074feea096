// Stands in for the maker's reader program: "CMD MACHINE IP PORT PASSWORD".
// Machine 9 never finishes; password 0 fails; command 1 or 2 writes Log.txt.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::puts("0 wrong command line");
        return 1;
    }
    const std::string command = argv[1];
    if (std::string(argv[2]) == "9")
        std::this_thread::sleep_for(std::chrono::hours(1));
    if (std::string(argv[5]) == "0") {
        std::puts("0 refused");
        return 0;
    }
    if (command == "1" || command == "2") {
        std::FILE* f = std::fopen("Log.txt", "wb");
        std::fputs("No\tCard\tName\tMode\tDevice\tTime\r\n", f);
        std::fputs("1\t1234\tA\t0\t1\t2023/05/07 08:00:00\r\n", f);
        std::fputs("2\t99999998\tM\t0\t1\t2023/05/07 12:00:00\r\n", f);
        std::fputs("3\t1234\tA\t0\t1\t2023/05/07 12:01:00\r\n", f);
        if (command == "2")
            std::fputs("4\t77\tB\t0\t1\t2023/05/06 07:59:00\r\n", f);
        std::fclose(f);
    }
    std::puts("1 done");
    return 0;
}
