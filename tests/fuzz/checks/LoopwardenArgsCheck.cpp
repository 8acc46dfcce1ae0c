#include "LoopwardenArgsCheck.h"

#include "FuzzInput.h"
#include "ReferenceText.h"
#include "qz/crtnumbers.h"

namespace qzfuzz {

std::string checkLoopwardenArgs(std::string_view input) {
  // An argument ends at its first NUL, as the C runtime hands it over.
  std::wstring text = wideText(input);
  text = text.substr(0, text.find(L'\0'));
  const int32_t read = qz::crtWtol(text.c_str());
  const int32_t expected = referenceWtol(text);
  if (read != expected) {
    return "the argument '" + narrow(text) + "' reads as " + std::to_string(read) + ", expected " +
           std::to_string(expected);
  }
  return {};
}

} // namespace qzfuzz
