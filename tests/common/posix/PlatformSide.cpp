#include "Platform.h"

namespace qztest {

bool onWindows() { return false; }

bool underWine() { return false; }

} // namespace qztest
