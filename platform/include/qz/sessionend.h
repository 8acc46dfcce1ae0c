// The end of the user's session under the GUI program (logout, shutdown, the
// terminal it was started from closed).
#pragma once
#include <functional>

namespace qz {

// Has `end` called, on a thread of its own, when the session ends under the
// program, so that the program can close its windows as their close buttons
// do: the caller hands the work to its GUI thread. Windows tells a program's
// windows itself (its end-of-session messages), and nothing more is done
// there. Elsewhere a termination request or a hang-up is that end; a program
// that is still running some seconds after it is ended as the system ends it.
void onSessionEnd(std::function<void()> end);

} // namespace qz
