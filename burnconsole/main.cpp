// The C runtime's entry: Fuseforge is written for wmain.
#include "Fuseforge.h"
#include "qz/platform.h"

int main(int argc, char* argv[]) { return qz::runWideMain(argc, argv, wmain); }
