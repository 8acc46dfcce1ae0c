/*
 * Views the text between its first and last non-blank character; text of blanks only gives an
 * empty view.
 */
#include "OuterBlanks.h"

std::wstring_view withoutOuterBlanks(std::wstring_view text) {
  constexpr std::wstring_view blanks = L" \t\n\v\f\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
