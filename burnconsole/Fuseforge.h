// Fuseforge's entry: runs one command against one controller and returns its
// status as the exit code.
#pragma once

int wmain(int argc, wchar_t* argv[]);
