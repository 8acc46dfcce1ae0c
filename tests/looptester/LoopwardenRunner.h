// Runs the real loopwarden program against the test's own virtual controller,
// on a virtual wire of its own where frames are involved. Program waits run on
// the model's clock, so no test waits for the link or restart delays.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempSimRoot.h"
#include "TestWire.h"

namespace lwtest {

struct RunResult {
  int status = -1;  // the low 8 bits, as POSIX keeps them: -1 is 255
  std::string out;
};

inline std::string binary(const char* name) { return std::string(QZ_BIN_DIR) + "/" + name; }

// qzsim with arguments; fails the test when it does not end with 0.
inline std::string qzsim(const std::string& arguments) {
  std::string out;
  const int status = qztest::runCommand(binary("qzsim") + " " + arguments, out, true);
  EXPECT_EQ(0, status) << "qzsim " << arguments << ": " << out;
  return out;
}

// Every line of a text, each with its line end.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const size_t stop = end == std::string::npos ? text.size() : end + 1;
    result.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return result;
}

// True when every needle occurs in the text in this order.
inline bool inOrder(const std::string& text, const std::vector<std::string>& needles, std::string& missing) {
  size_t at = 0;
  for (const std::string& needle : needles) {
    const size_t found = text.find(needle, at);
    if (found == std::string::npos) {
      missing = needle;
      return false;
    }
    at = found + needle.size();
  }
  return true;
}

inline size_t count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// A private controller; loopwarden runs with standard input at its end.
class ControllerFixture : public ::testing::Test {
protected:
  void SetUp() override { qzsim("init"); }

  RunResult run(const std::string& arguments, const std::string& input = "</dev/null") {
    RunResult result;
    result.status = qztest::runCommand(prefix() + binary("loopwarden") + " " + arguments + " " + input, result.out);
    return result;
  }

  virtual std::string prefix() { return "QZ6295_SIM_SLEEP=virtual "; }

  qztest::TempSimRoot root;
};

// The controller's adapter on a virtual wire in a namespace of the test's own,
// the port plugged into a loopback connector.
class WireFixture : public ControllerFixture {
protected:
  void SetUp() override {
    if (!qztest::TestWire::allowed()) {
      GTEST_SKIP() << qztest::TestWire::kNotAllowed;
    }
    ControllerFixture::SetUp();
    m_wire.up();
    if (HasFailure()) {
      return;
    }
    qzsim("set 0 cable loopback");
  }

  void TearDown() override { m_wire.down(); }

  // The wire's far end is a process: on a busy machine an echo may take longer
  // than the program's 1 ms read timeout, which a cable never does.
  std::string prefix() override {
    return "QZ6295_SIM_SLEEP=virtual QZ6295_CAPTURE_TIMEOUT_FLOOR_MS=250 ip netns exec " + netns() + " ";
  }

  const std::string& netns() const { return m_wire.netns(); }

private:
  qztest::TestWire m_wire;
};

} // namespace lwtest
