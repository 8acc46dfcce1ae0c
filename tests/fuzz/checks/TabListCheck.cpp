#include "TabListCheck.h"

#include "AppConfigManager.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "ReferenceIni.h"

namespace qzfuzz {

std::string checkTabList(std::string_view input) {
  const FuzzFile file("config", ".ini", input);
  AppConfigManager config;
  std::vector<std::wstring> names;
  std::string problem;
  if (config.initializeFrom(file.path().wstring()) != 0) {
    problem = "config.ini that exists does not open";
  } else {
    config.readTabList(names);
  }
  for (size_t n = 1; problem.empty(); ++n) {
    const std::optional<std::wstring> expected = referenceValue(input, L"TAB", L"tab" + std::to_wstring(n));
    if (!expected) {
      break;  // no plain reading of this file's text
    }
    const bool listed = n <= names.size();
    if (expected->empty() != !listed || (listed && names[n - 1] != *expected)) {
      problem = "page " + std::to_string(n) + " reads as " + (listed ? "'" + narrow(names[n - 1]) + "'" : "none") +
                ", the file says '" + narrow(*expected) + "'";
    }
    if (expected->empty()) {
      break;
    }
  }
  return problem;
}

} // namespace qzfuzz
