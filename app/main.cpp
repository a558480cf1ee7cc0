/*
 * Starts the program: RunProgram runs it, and its result becomes the exit code.
 */
#include <windows.h>

#include "app/Program.h"

VANTREL_LAST_ACT int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunProgram(); }
