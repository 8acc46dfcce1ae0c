// Runs the real `qzsim` tool of this build; a failure carries the command and
// what the tool said.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "TempSimRoot.h"

namespace qztest {

inline ::testing::AssertionResult runQzsim(const std::string& arguments, std::string* output = nullptr) {
  std::string out;
  const int status = runCommand(std::string(QZ_BIN_DIR) + "/qzsim " + arguments, out, true);
  if (output != nullptr) {
    *output = out;
  }
  if (status != 0) {
    return ::testing::AssertionFailure() << "qzsim " << arguments << " exited " << status << "\n" << out;
  }
  return ::testing::AssertionSuccess();
}

} // namespace qztest
