/*
 * Passes the arguments to RunZandrel and returns its result.
 */
#include "app/Zandrel.h"

int main(int argc, char** argv)
{
    return RunZandrel(argc, argv);
}
