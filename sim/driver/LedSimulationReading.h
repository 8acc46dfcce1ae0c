// The LED simulation file that the virtual driver reads at start-up:
// <system directory>/drivers/qz6295.cfg, an INI file whose "LED" section
// holds "S0-A00B" ... "S5-A00F" and "Disable-A00B" ... "Disable-A00F".
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "EfuseModel.h"

namespace qzsim {

constexpr const char* LED_SIMULATION_FILE_NAME = "qz6295.cfg";

// Value 5 * g + r is register 0xA00B + r in power state g (S0, S3, S5, Disable).
using LedValues = std::array<std::optional<uint32_t>, EfuseModel::LED_VALUES>;

// The values the file gives, read through the profile functions as the
// programs read them (their hex reader, wcstoul in base 16) and kept to 16
// bits as the burn keeps them; a missing key or one of blanks alone gives none
// for that value.
// nullopt when the file does not exist or cannot be read.
std::optional<LedValues> readLedSimulationFile(const std::filesystem::path& file);

} // namespace qzsim
