/*
 * Loads no font configuration and returns a default, non-joinable jthread.
 */
#include "qz/fonts.h"

namespace qz {

std::jthread loadFontConfigurationInBackground() { return {}; }

} // namespace qz
