#include "project/ProjectShellHooks.h"

ProjectShellHooks& ProjectShell()
{
    static ProjectShellHooks hooks;
    return hooks;
}
