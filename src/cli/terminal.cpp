#include "cli/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#define QELVAN_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define QELVAN_ISATTY(fd) isatty(fd)
#endif

namespace qelvan::cli {

bool stdoutIsTerminal()
{
    return QELVAN_ISATTY(1) != 0;
}

} // namespace qelvan::cli
