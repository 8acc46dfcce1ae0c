// How the profile functions tell one section or key name from another:
// without regard to case and to the blanks around the name. The one rule for
// the POSIX stand-ins' INI files and for the library's own look at the names
// a file gives.
#pragma once
#include <cwctype>
#include <string_view>

namespace qz {

// The blanks set aside around a name (a line feed ends the name's line first).
inline constexpr std::wstring_view PROFILE_NAME_BLANKS = L" \t\r\v\f";

inline bool isProfileNameBlank(wchar_t c) { return PROFILE_NAME_BLANKS.find(c) != std::wstring_view::npos; }

// name without the blanks around it.
inline std::wstring_view profileName(std::wstring_view name) {
  const size_t first = name.find_first_not_of(PROFILE_NAME_BLANKS);
  if (first == std::wstring_view::npos) {
    return {};
  }
  return name.substr(first, name.find_last_not_of(PROFILE_NAME_BLANKS) - first + 1);
}

inline bool sameProfileName(std::wstring_view a, std::wstring_view b) {
  a = profileName(a);
  b = profileName(b);
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

} // namespace qz
