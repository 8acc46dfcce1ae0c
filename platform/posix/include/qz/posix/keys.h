// Key state of the console: the keys a console program polls while it works.
// A console process has no key state of its own on POSIX; the terminal on
// standard input stands in for the keyboard.
#pragma once
#include "qz/posix/types.h"

#define VK_ESCAPE 0x1B

// Bit 0 set: the key was pressed since the last query (the only answer the
// terminal can give). Reads what the terminal has without waiting and without
// echo; with no terminal on standard input, or for a key the terminal cannot
// report, the key is not pressed (0).
SHORT GetAsyncKeyState(int virtualKey);
