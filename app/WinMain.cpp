/*
 * Hands over the command line, then runs WinMain with the program's own path.
 */
#include "app/Main.h"

int main(int argc, char** argv) {
    SetProgramArgs(argc, argv);
    return WinMain(ParamStr(0));
}
