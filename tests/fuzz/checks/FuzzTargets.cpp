#include "FuzzTargets.h"

#include "CommandLineCheck.h"
#include "ConfigFileCheck.h"
#include "HexTextCheck.h"
#include "IndexTextCheck.h"
#include "IniDocumentCheck.h"
#include "MacTextCheck.h"
#include "ProfileCheck.h"
#include "StateFileCheck.h"

namespace qzfuzz {

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"mac_text", checkMacText},         {"hex_text", checkHexText},
      {"index_text", checkIndexText},     {"command_line", checkCommandLine},
      {"ini_document", checkIniDocument}, {"profile", checkProfile},
      {"state_file", checkStateFile},     {"config_file", checkConfigFile},
  };
  return all;
}

const Target* findTarget(std::string_view name) {
  for (const Target& target : targets()) {
    if (name == target.name) {
      return &target;
    }
  }
  return nullptr;
}

} // namespace qzfuzz
