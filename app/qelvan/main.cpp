#include "shell/ui/application.h"

int main(int argc, char* argv[])
{
    return qelvan::shell::ui::RunDesktop(argc, argv);
}
