// The fuzz targets: each reader of outside input with the property it must
// keep for every input. libFuzzer's programs (qzfuzz_<name>, built with the
// fuzz preset) and the replay test of the corpora call the same checks.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qzfuzz {

// The empty text when the property holds for the input, else what broke.
using Check = std::string (*)(std::string_view input);

struct Target {
  const char* name;  // also the folder of its corpus: tests/fuzz/corpus/<name>
  Check check;
};

const std::vector<Target>& targets();
// Null for a name no target has.
const Target* findTarget(std::string_view name);

} // namespace qzfuzz
