// A plug-in for the loader's test: two punches, and names kept in memory.

#include "terminals/plugin/qelvan_terminal_plugin.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One per open session: cursor is how many punches next has handed out, and names collects what
// send_name was given.
struct Handle {
    int cursor = 0;
    std::vector<std::string> names;
};

void Say(char* error, int size, const char* text)
{
    // snprintf cuts the text to the caller's buffer size and always ends it with a terminator.
    std::snprintf(error, static_cast<size_t>(size), "%s", text);
}

} // namespace

extern "C" {

QELVAN_PLUGIN_EXPORT int qelvan_terminal_version(void)
{
    return QELVAN_TERMINAL_PLUGIN_VERSION;
}

QELVAN_PLUGIN_EXPORT void* qelvan_terminal_open(const QelvanTerminalAddress* a, char* error, int size)
{
    // Only password 42 opens; any other leaves the reason in the caller's error buffer and returns
    // no handle.
    if (a->password != 42) {
        Say(error, size, "wrong password");
        return nullptr;
    }
    return new Handle;
}

QELVAN_PLUGIN_EXPORT int qelvan_terminal_enable(void*, int, char*, int)
{
    return 1;
}

QELVAN_PLUGIN_EXPORT int qelvan_terminal_start_read(void* h, int, char*, int)
{
    // Each read starts over, so every read yields the same two punches.
    static_cast<Handle*>(h)->cursor = 0;
    return 1;
}

QELVAN_PLUGIN_EXPORT int qelvan_terminal_next(void* h, QelvanTerminalPunch* p)
{
    Handle* handle = static_cast<Handle*>(h);
    // Returning 0 tells the caller there are no more punches; this handle has two.
    if (handle->cursor >= 2)
        return 0;
    // cursor 0 and 1 give cards "500" and "501" at 08:15 and 09:15 on 7 May 2023.
    std::snprintf(p->card, sizeof p->card, "%d", 500 + handle->cursor);
    p->year = 2023;
    p->month = 5;
    p->day = 7;
    p->hour = 8 + handle->cursor;
    p->minute = 15;
    p->second = 0;
    ++handle->cursor;
    return 1;
}

QELVAN_PLUGIN_EXPORT int qelvan_terminal_send_name(void* h, int code, const char* name, char*, int)
{
    // Stored as "code name" in memory only; nothing here reads the list back.
    static_cast<Handle*>(h)->names.push_back(std::to_string(code) + " " + name);
    return 1;
}

QELVAN_PLUGIN_EXPORT void qelvan_terminal_close(void* h)
{
    // Frees the handle made by open; the handle must not be used after this.
    delete static_cast<Handle*>(h);
}
}
