#include "qz/posix/subsystem.h"

// Defined (true) only in programs of the window subsystem (platform/posix/gui).
extern "C" {
extern const bool qz_gui_subsystem __attribute__((weak));
}

namespace qz::posix {

bool programHasConsole() { return &qz_gui_subsystem == nullptr || !qz_gui_subsystem; }

} // namespace qz::posix
