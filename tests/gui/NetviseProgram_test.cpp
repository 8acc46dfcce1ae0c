// The netvise program as a user starts it from a terminal.
#include "TempSimRoot.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The loopback engine lists the capture adapters when the Loopback Test page
// starts. A Windows window program has no console to print that listing on:
// it goes to the debug output, never to the terminal.
TEST(NetviseProgram, AdapterListingGoesToTheDebugOutputNotTheTerminal) {
  qztest::TempSimRoot root;
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 1 --force", out, true), 0) << out;
  // The program beside a page list that opens on the Loopback Test page.
  const fs::path folder = root.path() / "program";
  fs::create_directories(folder);
  fs::copy_file(QZ_BIN_DIR "/netvise", folder / "netvise");
  std::ofstream(folder / "config.ini") << "[TAB]\ntab1=Loopback Test\n";
  const fs::path debugLog = root.path() / "debug.log";
  const fs::path terminal = root.path() / "terminal.txt";

  // Runs until the listing reached the debug output (at most a minute), then ends it.
  const std::string command = "cd '" + folder.string() + "' && QT_QPA_PLATFORM=offscreen QZ6295_DEBUG_LOG='" +
                              debugLog.string() + "' ./netvise >'" + terminal.string() +
                              "' 2>&1 & pid=$!; for i in $(seq 600); do grep -q 'Network Device 1 : ' '" +
                              debugLog.string() + "' 2>/dev/null && break; sleep 0.1; done; kill $pid; wait $pid";
  qztest::runCommand(command, out, true);

  EXPECT_NE(readFile(debugLog).find("Network Device 1 : "), std::string::npos) << readFile(debugLog);
  EXPECT_EQ(readFile(terminal).find("Network Device"), std::string::npos) << readFile(terminal);
}

} // namespace
