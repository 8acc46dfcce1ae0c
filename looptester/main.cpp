// The C runtime's entry: Loopwarden is written for wmain.
#include "Loopwarden.h"
#include "qz/platform.h"

int main(int argc, char* argv[]) { return qz::runWideMain(argc, argv, wmain); }
