// libFuzzer's entry for one target (QZ_FUZZ_TARGET, its name): a broken
// property stops the run like a crash, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qzfuzz::Target* const target = qzfuzz::findTarget(QZ_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target called %s\n", QZ_FUZZ_TARGET);
    std::abort();
  }
  const std::string problem = target->check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: property broken: %s\n", QZ_FUZZ_TARGET, problem.c_str());
    qzfuzz::FuzzFolder::removeNow();  // the abort runs no destructor
    std::abort();
  }
  return 0;
}
