/*
 * Program entry: passes argc and argv to brivane::RunBrivane and returns its result as the exit
 * code.
 */
#include "companion/BrivaneApp.h"

int main(int argc, char** argv)
{
    return brivane::RunBrivane(argc, argv);
}
