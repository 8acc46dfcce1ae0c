/*
 * Lists each fuzz target by name with its check, built once on first use, and finds a target by
 * name.
 */
#include "FuzzTargets.h"

#include "CommandLineCheck.h"
#include "ConfigFileCheck.h"
#include "DeviceListCheck.h"
#include "HexTextCheck.h"
#include "IndexTextCheck.h"
#include "IniDocumentCheck.h"
#include "LedSimulationCheck.h"
#include "LoopwardenArgsCheck.h"
#include "MacTextCheck.h"
#include "PhyTemplateCheck.h"
#include "ProfileCheck.h"
#include "StateFileCheck.h"
#include "TabListCheck.h"

namespace qzfuzz {

const std::vector<Target>& targets() {
  // Each name is also the name of its corpus folder; findTarget returns the first entry with a
  // given name.
  static const std::vector<Target> all = {
      {"mac_text", checkMacText},         {"hex_text", checkHexText},
      {"index_text", checkIndexText},     {"command_line", checkCommandLine},
      {"ini_document", checkIniDocument}, {"profile", checkProfile},
      {"state_file", checkStateFile},     {"config_file", checkConfigFile},
      {"phy_template", checkPhyTemplate}, {"tab_list", checkTabList},
      {"led_simulation", checkLedSimulation}, {"device_list", checkDeviceList},
      {"loopwarden_args", checkLoopwardenArgs},
  };
  return all;
}

const Target* findTarget(std::string_view name) {
  for (const Target& target : targets()) {
    // An exact, case-sensitive comparison; a name no entry has ends the search with null.
    if (name == target.name) {
      return &target;
    }
  }
  return nullptr;
}

} // namespace qzfuzz
