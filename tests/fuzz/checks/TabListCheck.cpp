/*
 * Checks Netvise's reading of the page list against a plain reading of config.ini. The input is
 * written as a file and opened by AppConfigManager, and readTabList's names are compared one by
 * one with the reference values of tab1, tab2 and so on in the TAB section. A shaped input is
 * first built into a whole file by IniShape from the choices, then handed to checkBuilt with this
 * same check.
 */
#include "TabListCheck.h"

#include "AppConfigManager.h"
#include "FuzzChoices.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "IniShape.h"
#include "ReferenceIni.h"

namespace qzfuzz {

namespace {

std::string checkFile(std::string_view input) {
  const FuzzFile file("config", ".ini", input);
  AppConfigManager config;
  std::vector<std::wstring> names;
  std::string problem;
  if (config.initializeFrom(file.path().wstring()) != 0) {
    problem = "config.ini that exists does not open";
  } else {
    config.readTabList(names);
  }
  const std::optional<std::vector<ReferenceEntry>> entries = referenceEntries(input);
  // Comparing ends at the first problem or the first empty expected value.
  for (size_t n = 1; problem.empty() && entries; ++n) {  // none: no plain reading of this file's text
    const std::optional<std::wstring> expected = referenceValueIn(*entries, L"TAB", L"tab" + std::to_wstring(n));
    const bool listed = n <= names.size();
    // A page fails when it is listed where the file's value is empty, missing where the value is
    // not empty, or named differently. For example, the names {eFUSE} against tab2=LED Control
    // fail at page 2 as none.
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

} // namespace

std::string checkTabList(std::string_view input) {
  if (!shapedInput(input)) {
    return checkFile(input);
  }
  static const IniShape shape{
      {{"TAB", {"tab1", "tab2", "tab3", "tab4", "tab5", "tab6"}}, {"Other", {"tab1"}}},
      {"eFUSE", "PHY Template", "Package Counter", "Loopback Test", "LED Control", "Page "}};
  FuzzChoices choices(input.substr(1));
  return checkBuilt(shape.file(choices), checkFile);
}

} // namespace qzfuzz
