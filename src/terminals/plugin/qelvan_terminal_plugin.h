/* The interface of a terminal driver plug-in.
 *
 * A plug-in is a shared library named for its terminal family, placed beside
 * the program: FK524PXN.dll, SBXPC.dll, FP_CLOCK.dll on Windows;
 * libFK524PXN.so, libSBXPC.so, libFP_CLOCK.so elsewhere. It wraps the maker's
 * library and exports the functions below with C linkage. Every function
 * returns 1 for success and 0 for failure unless said otherwise; a function
 * that fails may write a short UTF-8 reason into `error` (NUL-terminated,
 * at most `error_size` bytes). The program calls one handle from one thread
 * at a time. Passwords are secrets: a plug-in must not log them.
 */
#ifndef QELVAN_TERMINAL_PLUGIN_H
#define QELVAN_TERMINAL_PLUGIN_H

#ifdef _WIN32
#define QELVAN_PLUGIN_EXPORT __declspec(dllexport)
#else
#define QELVAN_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define QELVAN_TERMINAL_PLUGIN_VERSION 1

typedef struct QelvanTerminalPunch {
    char card[32]; /* the enrolment number as text, NUL-terminated */
    int year, month, day, hour, minute, second;
} QelvanTerminalPunch;

typedef struct QelvanTerminalAddress {
    int machine; /* the terminal's machine number */
    int network; /* 1 network, 0 serial */
    int com_port; /* serial port number */
    const char* ip; /* network address */
    int port; /* network port */
    unsigned int password; /* communication password */
} QelvanTerminalAddress;

/* QELVAN_TERMINAL_PLUGIN_VERSION of the header the plug-in was built with. */
typedef int (*qelvan_terminal_version_fn)(void);
/* A connection handle, or NULL. */
typedef void* (*qelvan_terminal_open_fn)(const QelvanTerminalAddress* address, char* error, int error_size);
typedef int (*qelvan_terminal_enable_fn)(void* handle, int enabled, char* error, int error_size);
/* all = 1: every punch; 0: the punches not read before. */
typedef int (*qelvan_terminal_start_read_fn)(void* handle, int all, char* error, int error_size);
/* 1 and `punch` filled, or 0 when no punch is left. */
typedef int (*qelvan_terminal_next_fn)(void* handle, QelvanTerminalPunch* punch);
/* name: UTF-8. Families that take no names return 0. */
typedef int (*qelvan_terminal_send_name_fn)(
    void* handle, int code, const char* name, char* error, int error_size);
typedef void (*qelvan_terminal_close_fn)(void* handle);

#ifdef __cplusplus
}
#endif

#endif
