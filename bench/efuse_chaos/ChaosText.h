// Texts the eFuse chaos run prints and compares: numbers, shell words, LED
// values, and the lines of `qzsim show` and Fuseforge's output.
#pragma once
#include <string>

#include "ChaosPlanner.h"

namespace qzbench {

std::string hex(unsigned value, int digits);
// An argument as a shell would need it typed.
std::string quoted(const std::string& arg);
std::string ledText(const LedValues& values);
// What show says but for the link, which comes up by itself once the link
// delay after a restart has passed on the model's clock.
std::string settled(const std::string& text);
// The lines of after that are not in before (and the other way round).
std::string difference(const std::string& before, const std::string& after);
// Fuseforge's output after its banner.
std::string tail(const std::string& output);
// The script's last Fuseforge line, with the fault line right before it.
std::string lastCommand(const std::string& script);

} // namespace qzbench
