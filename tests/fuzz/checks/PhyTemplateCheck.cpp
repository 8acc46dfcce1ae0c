/*
 * Checks the PHY Template import against a plain reading of the same bytes. checkPhyTemplate
 * either hands the input to checkFile as file bytes, or, for a shaped input, builds a file from
 * choices over a fixed shape and checks that. checkFile imports the bytes and compares each
 * register with the reference INI value of its key. It returns the first problem found as text,
 * empty when there is none.
 */
#include "PhyTemplateCheck.h"

#include <cwchar>

#include "FuzzChoices.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "IniShape.h"
#include "PhyTemplateSection.h"
#include "ReferenceIni.h"
#include "ReferenceText.h"

namespace qzfuzz {

namespace {

// The import must give exactly this many registers, and each one is compared by its key.
constexpr uint32_t kRegisters[] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x4A, 0x51, 0x57};

std::wstring keyOf(uint32_t reg) {
  wchar_t key[16];
  // Two uppercase hex digits per register: for example, 0x4A gives "PHYExt4A".
  std::swprintf(key, 16, L"PHYExt%02X", reg);
  return key;
}

std::string checkFile(std::string_view input);

} // namespace

std::string checkPhyTemplate(std::string_view input) {
  if (!shapedInput(input)) {
    return checkFile(input);
  }
  // Built once: a "PHY Template" section holding every register key, plus an "LED" section with
  // one key.
  static const IniShape shape = [] {
    IniShape::Section section{"PHY Template", {}};
    for (const uint32_t reg : kRegisters) {
      section.keys.push_back(narrow(keyOf(reg)));
    }
    return IniShape{{section, {"LED", {"S0-A00B"}}}, {}};
  }();
  // The first byte only marks the input as shaped; the choices come from the bytes after it.
  FuzzChoices choices(input.substr(1));
  return checkBuilt(shape.file(choices), checkFile);
}

namespace {

std::string checkFile(std::string_view input) {
  const FuzzFile file("template", ".cfg", input);
  PhyRegisterMap map;
  std::string problem;
  if (!PhyTemplateSection::importFrom(file.path().wstring(), map)) {
    problem = "a file that exists does not import";
  } else if (map.size() != std::size(kRegisters)) {
    problem = "the import gives " + std::to_string(map.size()) + " registers";
  }
  // Nothing comes back when the text cannot be read plainly (not strict UTF-8, a NUL, or a
  // byte-order mark), and then only the import and the unchanged file are checked.
  const std::optional<std::vector<ReferenceEntry>> entries = referenceEntries(input);
  for (const uint32_t reg : kRegisters) {
    if (!problem.empty() || !entries) {
      break;  // a fault found, or no plain reading of this file's text
    }
    const std::optional<std::wstring> text = referenceValueIn(*entries, L"PHY Template", keyOf(reg));
    const uint32_t expected = referenceWcstoul(*text, 16);
    if (map[reg] != expected) {
      problem = narrow(keyOf(reg)) + " '" + narrow(*text) + "' imports as " + hexNumber(map[reg]) + ", expected " +
                hexNumber(expected);
    }
  }
  // Tested last, so a fault found in the import is the one reported.
  if (problem.empty() && !file.holds(input)) {
    problem = "the import changed the file";
  }
  return problem;
}

} // namespace

} // namespace qzfuzz
