/*
 * Hands the process arguments to the desktop runner and returns its exit code.
 */
#include "desktop/application.h"

int main(int argc, char* argv[])
{
    return qelvan::desktop::RunDesktop(argc, argv);
}
