// Why the eFuse refused a burn, worded from the string table in the calling
// thread's UI language: the second line of a page's failure box.
#pragma once
#include "BurnRefusal.h"
#include "qz/win32.h"

#include <string>

class BurnRefusalText {
public:
  // Empty for a refusal without a reason.
  static std::wstring reason(const BurnRefusal& why);
  // The text of string `failedId`, and under it the reason when there is one.
  static std::wstring failureText(UINT failedId, const BurnRefusal& why);
};
