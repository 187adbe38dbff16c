/*
 * Program entry point: hands the command line to RunOvelta and returns its exit code.
 */
#include "app/LightingApp.h"

int main(int argc, char** argv)
{
    return RunOvelta(argc, argv);
}
