// The controller configuration file's names, for every program that uses it:
// the file's default and per-controller names, and the "Device" and "eFuse"
// sections with their keys. The "LED" and "PHY Template" sections have
// classes of their own (LedConfigSection, PhyTemplateSection); the copy that
// the driver reads is LedSimulationFile.
#pragma once
#include <array>
#include <string>

class ControllerConfigFile {
public:
  // "qz6295.cfg": the name a new file is offered under, and the default file.
  static constexpr const wchar_t* BASE_NAME = L"qz6295";
  static constexpr const wchar_t* EXTENSION = L"cfg";
  static constexpr const wchar_t* DEFAULT_NAME = L"qz6295.cfg";

  // The controller's PCI location, each key "0x%02X" of an 8-bit number.
  static constexpr const wchar_t* DEVICE_SECTION = L"Device";
  static constexpr std::array<const wchar_t*, 3> LOCATION_KEYS = {L"Bus", L"Device", L"Function"};

  // The subsystem ID Fuseforge burns from a file.
  static constexpr const wchar_t* EFUSE_SECTION = L"eFuse";
  static constexpr const wchar_t* SUBSYSTEM_ID_KEY = L"SubsystemID";

  // The file of one controller by number: "qz6295_%d.cfg".
  static std::wstring perControllerName(int number);
};
