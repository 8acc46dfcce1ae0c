// Whether this program has a console of its own. On Windows that is the
// linker's choice of subsystem; here the programs of the window subsystem
// (Netvise) link qzguisubsystem, which says so.
#pragma once

namespace qz::posix {

bool programHasConsole();

} // namespace qz::posix
