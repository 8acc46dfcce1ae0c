// The system's font configuration, for the GUI program.
#pragma once
#include <thread>

namespace qz {

// Starts reading the system's font configuration on a thread of its own, so
// that it is read while the toolkit starts rather than when the first text is
// measured; the thread is joined when the returned object goes. Where the
// system keeps its fonts ready (Windows) nothing is started.
std::jthread loadFontConfigurationInBackground();

} // namespace qz
