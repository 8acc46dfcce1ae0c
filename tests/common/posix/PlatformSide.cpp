/*
 * POSIX answers: not Windows, not Wine, and one runtime, glibc's linked wcstoul, flagged
 * kLongOf64Bits.
 */
#include "Platform.h"

namespace qztest {

bool onWindows() { return false; }

bool underWine() { return false; }

std::vector<RuntimeWcstoul> runtimeWcstouls() {
  return {{"glibc", linkedWcstoul, RuntimeWcstoul::kLongOf64Bits}};
}

} // namespace qztest
