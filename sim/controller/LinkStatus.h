// The PHY's link as the MAC sees it.
#pragma once
#include <cstdint>

namespace qzsim {

enum class LinkRate : uint32_t { M10 = 0, M100 = 1, M1000 = 2 };

struct LinkStatus {
  bool up = false;
  LinkRate rate = LinkRate::M10;
};

} // namespace qzsim
