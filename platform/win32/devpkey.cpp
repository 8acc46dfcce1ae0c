// The device property keys are declared by devpkey.h and defined nowhere in
// the import libraries: this one file instantiates them for the program.
#include <windows.h>

#include <initguid.h>

#include <devpkey.h>
