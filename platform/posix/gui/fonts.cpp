#include "qz/fonts.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace qz {

// Fontconfig parses its configuration files and reads its caches once per
// process, when first asked; Qt asks again later and finds them loaded.
std::jthread loadFontConfigurationInBackground() {
  try {
    return std::jthread([]() { FcInit(); });
  } catch (const std::system_error&) {
    return {}; // read when the first text is measured instead
  }
}

} // namespace qz
