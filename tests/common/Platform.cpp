#include "Platform.h"

namespace qztest {

std::string profileLines(const std::string& text) {
  if (!onWindows()) {
    return text;
  }
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      lines += '\r';
    }
    lines += text[i];
  }
  return lines;
}

} // namespace qztest
