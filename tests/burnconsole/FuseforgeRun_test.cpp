// End-to-end runs of the real fuseforge against virtual controllers in a
// private state root: standard output after the banner, and the exit status
// (POSIX keeps its low 8 bits, so -1 is 255).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ChildOutput.h"
#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

namespace fs = std::filesystem;

const fs::path BIN_DIR = QZ_BIN_DIR;

const char* const HELP =
    "\n[Command Option] (Case insensitive)\n"
    "-h                   : Show help message\n"
    "-?                   : Show help message\n"
    "-listdev             : List all QZ6295/QZ6295S devices on your machine.\n"
    "-index [value]       : Specify the network card index(decimal from 0) to operate. eg: -index 0\n"
    "-restart             : Restart specific device. eg: -index 0 -restart\n"
    "-mac [value]         : Burn MAC address. eg: -index 0 -mac 0A:3E:51:7C:D2:94\n"
    "-ssid [value]        : Burn subsystem ID (hexadecimal, high 2 bytes is subdevice ID). eg: -index 0 -ssid "
    "0x98062066.\n"
    "-ledapp              : Apply LED configuration from confg file(default use qz6295.cfg) to eFuse.\n"
    "-ledexp              : Export LED configuration to confg file(default use qz6295.cfg) from eFuse.\n"
    "-ledsim              : Simulate LED configuration from config file(default use qz6295.cfg).\n"
    "-efuse               : Dump all eFuse registers.\n"
    "-tag                 : Combine with -mac command, specify MAC address separator.\n"
    "-confirm             : Combine with -ledapp command, skip confirmation prompt steps.\n"
    "-file                : Combine with other command, specific config file(absolute path) to operate.\n";

const char* const LAST_WRITE_QUESTION =
    "Warning, There is only one opportunity left to write the LED configuration, are you sure to continue(y/n) ? \n";
const char* const SUCCEEDED = "Operation succeeded!\n";

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// An LED section whose value n is base + n, in the form Fuseforge exports.
std::string ledSection(unsigned base) {
  std::string text = "[LED]\n";
  int n = 0;
  for (const char* group : {"S0", "S3", "S5"}) {
    for (const char* reg : {"A00B", "A00C", "A00D", "A00E", "A00F"}) {
      char line[32];
      std::snprintf(line, sizeof line, "%s-%s=0x%04X\n", group, reg, base + n++);
      text += line;
    }
  }
  return text;
}

// UTF-16 text without the byte-order mark that would tell its encoding.
std::string utf16WithoutMark(const std::string& text, bool bigEndian) {
  std::string bytes;
  for (const char c : text) {
    bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return bytes;
}

struct Outcome {
  int status = -1;
  std::string out;    // after the banner
  std::string whole;  // everything
};

struct Step {
  std::string args;
  std::string expected;
  int status;
  std::string input = "";
};

class FuseforgeRun : public ::testing::Test {
protected:
  // A private copy of the program, so that its default configuration file
  // beside it belongs to this test alone.
  void SetUp() override {
    fs::create_directories(programDir());
    fs::copy_file(BIN_DIR / "fuseforge", program());
  }

  fs::path programDir() const { return root.path() / "bin"; }
  fs::path program() const { return m_program.empty() ? programDir() / "fuseforge" : m_program; }
  fs::path drivers() const { return root.path() / "system32" / "drivers"; }
  std::string file(const std::string& name, const std::string& content) const {
    qztest::writeBytes(root.path() / name, content);
    return (root.path() / name).string();
  }

  // The n-th of the addresses tests burn one after another to fill patch items.
  static std::string numberedMac(int n) {
    char mac[24];
    std::snprintf(mac, sizeof mac, "02:00:00:00:00:%02X", n);
    return mac;
  }

  // `args` are shell words; `input` goes to standard input (none: at its end at once).
  Outcome fuseforge(const std::string& args, const std::string& input = "") {
    // The restart's pause runs on the model's clock instead of the wall clock.
    std::string command = "QZ6295_SIM_SLEEP=virtual " + quoted(program().string()) + " " + args;
    if (!m_workDir.empty()) {
      command = "cd " + quoted(m_workDir.string()) + " && " + command;
    }
    const fs::path inputFile = root.path() / "stdin.txt";
    qztest::writeBytes(inputFile, input);
    command += " <" + quoted(inputFile.string());
    Outcome run;
    run.status = qztest::runCommand(command, run.whole);
    run.out = afterBanner(run.whole);
    return run;
  }

  std::string qzsim(const std::string& args) {
    std::string out;
    const int status = qztest::runCommand(quoted((BIN_DIR / "qzsim").string()) + " " + args, out, true);
    EXPECT_EQ(status, 0) << "qzsim " << args << ": " << out;
    return out;
  }

  // The six banner lines, each checked, taken off the output.
  static std::string afterBanner(const std::string& out) {
    static const std::regex banner(
        "\\*{80}\n\\*[ ]{78}\\*\n"
        "\\*[ ]{14}Kelvarine Fuseforge \\(Windows\\) v1\\.0\\.0\\.5 \\([A-Z][a-z]{2} [ 123]\\d \\d{4}\\)[ ]{12}\\*\n"
        "\\*[ ]{78}\\*\n\\*{80}\n\n");
    std::smatch match;
    if (!std::regex_search(out, match, banner, std::regex_constants::match_continuous)) {
      ADD_FAILURE() << "no banner at the start of:\n" << out;
      return out;
    }
    return match.suffix();
  }

  // Runs the steps in order against the same controllers.
  template <size_t N>
  void runSteps(const Step (&steps)[N]) {
    for (const Step& step : steps) {
      const Outcome run = fuseforge(step.args, step.input);
      EXPECT_EQ(run.out, step.expected) << "fuseforge " << step.args;
      EXPECT_EQ(run.status, step.status) << "fuseforge " << step.args;
    }
  }

  qztest::TempSimRoot root;
  fs::path m_program;  // empty: the copy in programDir()
  fs::path m_workDir;  // empty: the test's own current folder
};

TEST_F(FuseforgeRun, HelpForNoCommandHelpOptionsAndUnknownLines) {
  qzsim("init");
  const std::string wrong = "Error, Please enter the correct parameters, refer to the following instructions:\n";
  const Step steps[] = {
      {"", HELP, 0},
      {"-h", HELP, 0},
      {"-?", HELP, 0},
      {"-H -mac 0A:3E:51:7C:D2:94", HELP, 0},  // help wins, nothing is burned
      {"-ledapp -mac -?", HELP, 0},            // also beside a burn and a show
      {"-index 1", wrong + HELP, 0},
      {"/listdev", wrong + HELP, 0},
      {"--listdev", wrong + HELP, 0},
  };
  runSteps(steps);
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
  const Outcome run = fuseforge("");
  for (size_t start = 0, line = 0; line < 5; ++line) {
    const size_t end = run.whole.find('\n', start);
    EXPECT_EQ(end - start, 80u) << "banner line " << line;
    start = end + 1;
  }
}

// A reader that has gone before Fuseforge writes (a pager quit, a log
// collector gone): the writes fail, the command still runs to its end (a
// burn is burned and verified) and the status is the command's. Before, the
// first write killed the program (SIGPIPE, status 141).
TEST_F(FuseforgeRun, OutputIntoAClosedPipeEndsNothing) {
  qzsim("init");
  const struct {
    const char* args;
    int status;
  } commands[] = {{"-listdev", 0}, {"-efuse", 0}, {"-mac 0A:3E:51:7C:D2:94", 0}, {"-mac 0A:3E:51:7C:D2:9G", 255}};
  for (const auto& command : commands) {
    std::string out;
    // SIGPIPE as a shell gives it, not as this test program has it.
    const int status = qztest::runCommand("env --default-signal=PIPE bash -c '{ sleep 0.2; exec " +
                                              program().string() + " " + command.args +
                                              " </dev/null; } | true; exit ${PIPESTATUS[0]}'",
                                          out, true);
    EXPECT_EQ(command.status, status) << command.args << ": " << out;
  }
  EXPECT_NE(qzsim("show 0").find("0A:3E:51:7C:D2:94"), std::string::npos);
}

TEST_F(FuseforgeRun, ListsBoundAndUnboundControllers) {
  qzsim("init --controllers 2");
  qzsim("set 1 link-index none");
  const std::string list =
      "Device list:\n"
      "[Index:0] Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller (Bus 3, device 0, function 0)\n"
      "[Index:1] Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller #2 (Bus 4, device 0, function 0) -Not "
      "Available\n";
  const Step steps[] = {
      {"-listdev", list, 0},
      {"-LISTDEV -efuse -restart", list, 0},  // only the list
  };
  runSteps(steps);
  EXPECT_EQ(fuseforge("-listdev").whole.find('\x1b'), std::string::npos);

  if (!qztest::terminalAvailable()) {
    GTEST_SKIP() << "no pseudo-terminal for the coloured line";
  }
  const std::string path = program().string();
  const std::string onTerminal = qztest::childOutput(qztest::Sink::Terminal, 1, [&] {
    ::execl(path.c_str(), path.c_str(), "-listdev", static_cast<char*>(nullptr));
    ::_exit(127);
  });
  EXPECT_NE(onTerminal.find("\x1b[0;33m[Index:1] Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller #2 (Bus 4, "
                            "device 0, function 0) -Not Available\n\x1b[0m"),
            std::string::npos)
      << onTerminal;
  EXPECT_NE(onTerminal.find("\n[Index:0] Kelvarine"), std::string::npos);
}

TEST_F(FuseforgeRun, MacAddressShownBurnedVerifiedAndAlreadyBurned) {
  qzsim("init");
  const std::string notAvailable = "Operation failed=-1!\n";
  const Step refused[] = {
      {"-mac", "Current MAC address: 00:C4:E7:62:95:10\n" + std::string(SUCCEEDED), 0},
      {"-mac -tag -", "Current MAC address: 00-C4-E7-62-95-10\n" + std::string(SUCCEEDED), 0},
      {"-mac -tag", "Current MAC address: 00C4E7629510\n" + std::string(SUCCEEDED), 0},
      {"-mac 0a:3e:51:7c:d2:9G", "Error, MAC address 0a:3e:51:7c:d2:9G is not available!\n" + notAvailable, 255},
      // After a one-digit last field only the end or the separator may follow.
      {"-mac 0a:3e:51:7c:d2:9_", "Error, MAC address 0a:3e:51:7c:d2:9_ is not available!\n" + notAvailable, 255},
      {"-mac '0a:3e:51:7c:d2:9 4'", "Error, MAC address 0a:3e:51:7c:d2:9 4 is not available!\n" + notAvailable, 255},
      {"-mac '0a:3e:51:7c:d2:9\xC3\xA9'",
       "Error, MAC address 0a:3e:51:7c:d2:9\xC3\xA9 is not available!\n" + notAvailable, 255},
      {"-mac 01:00:5E:00:00:01", "Error, MAC address 01:00:5E:00:00:01 is not available!\n" + notAvailable, 255},
      {"-mac 00:00:00:00:00:00", "Error, MAC address 00:00:00:00:00:00 is not available!\n" + notAvailable, 255},
      {"-mac 0a-3e-51-7c-d2-94", "Error, MAC address 0a-3e-51-7c-d2-94 is not available!\n" + notAvailable, 255},
  };
  runSteps(refused);
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
  // A byte that is no character after the 9, as a shell passes it on.
  EXPECT_EQ(fuseforge("-mac \"$(printf '0a:3e:51:7c:d2:9\\377')\"").status, 255);
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);

  const Step steps[] = {
      {"-mac 0a-3e-51-7c-d2-94 -tag -",
       "Success, Burn MAC address 0A-3E-51-7C-D2-94!\nVerify MAC address 0A-3E-51-7C-D2-94 succeeded!\n" +
           std::string(SUCCEEDED),
       0},
      {"-mac ' a:3E:51:7C:D2:94 '",
       "Warning, MAC address  a:3E:51:7C:D2:94  has alreay burned, do nothing!\n" + std::string(SUCCEEDED), 0},
      {"-mac 0A3E517CD294 -tag",
       "Warning, MAC address 0A3E517CD294 has alreay burned, do nothing!\n" + std::string(SUCCEEDED), 0},
      {"-mac", "Current MAC address: 0A:3E:51:7C:D2:94\n" + std::string(SUCCEEDED), 0},
  };
  runSteps(steps);
  EXPECT_NE(qzsim("show 0").find("MAC address:     0A:3E:51:7C:D2:94"), std::string::npos);
}

TEST_F(FuseforgeRun, SubsystemIdShownBurnedAndTakenFromAFile) {
  qzsim("init");
  const std::string fromFile = file("ssid.cfg", "[eFuse]\nSubsystemID=0x12345678\n");
  const std::string noKey = file("nokey.cfg", "[eFuse]\nOther=1\n");
  const std::string tooLong = file("long.cfg", "[eFuse]\nSubsystemID=0x123456789\n");
  const Step steps[] = {
      {"-ssid", "Current subsystem ID=0x6295C4E7\n" + std::string(SUCCEEDED), 0},
      {"-ssid 0x2066", "Error, Sybsystem ID 0x00002066 is not available.\nOperation failed=-1!\n", 255},
      {"-ssid 0x98060000", "Error, Sybsystem ID 0x98060000 is not available.\nOperation failed=-1!\n", 255},
      {"-ssid 0x1234567Z8", "Error, Sybsystem ID 0x1234567Z8 is not available.\nOperation failed=-1!\n", 255},
      {"-ssid 0x198062066", "Error, Sybsystem ID 0x198062066 is not available.\nOperation failed=-1!\n", 255},
      {"-ssid 98062066",
       "Success, Burn subsystem ID 0x98062066!\nVerify subsystem information succeeded!\n" + std::string(SUCCEEDED),
       0},
      {"-ssid 0x98062066", "Subsystem ID 0x98062066 has alreay burned, do nothing!\n" + std::string(SUCCEEDED), 0},
      {"-ssid -file " + quoted(noKey), "Error, read subsystem ID from config file failed=1\nOperation failed=1!\n", 1},
      {"-ssid -file " + quoted(tooLong), "Error, Sybsystem ID 0x123456789 is not available.\nOperation failed=-1!\n",
       255},
      {"-ssid -file " + quoted((root.path() / "missing.cfg").string()),
       "Error, initialize config file failed=-1\nOperation failed=-1!\n", 255},
      {"-ssid 0x11111111 -file " + quoted(fromFile),
       "Success, Burn subsystem ID 0x12345678!\nVerify subsystem information succeeded!\n" + std::string(SUCCEEDED),
       0},
      {"-index 0 -SSID", "Current subsystem ID=0x12345678\n" + std::string(SUCCEEDED), 0},
  };
  runSteps(steps);
}

TEST_F(FuseforgeRun, LedConfigurationAppliedExportedAndLimitedToTwoBurns) {
  qzsim("init");
  const std::string first = file("first.cfg", ledSection(0x100));
  const std::string second = file("second.cfg", ledSection(0x200));
  std::string bad = ledSection(0x300);
  bad.replace(bad.find("S5-A00F=0x030E"), 14, "S5-A00F=0x10000");
  const std::string tooBig = file("bad.cfg", bad);
  const std::string exported = (root.path() / "exported.cfg").string();
  const std::string applied = "Success, apply LED configuration!\nSuccess, verify LED setting pass!\n";
  const std::string already =
      "Warning, The LED setting in your qz6295.cfg file has already been applied, do nothing!\nOperation failed=1!\n";
  const Step steps[] = {
      {"-ledexp", "Warning, there is no LED setting in efuse!\nOperation failed=1!\n", 1},  // default file
      {"-ledapp -file " + quoted(tooBig),
       "Error, S5-A00F in the config file is wider than 16 bits!\n"
       "Error, get LED configuration from file failed=1!\nOperation failed=1!\n",
       1},
      {"-ledapp -file " + quoted(first), applied + SUCCEEDED, 0},
      {"-ledexp -file " + quoted(exported), "Success, export LED setting succeeded!\n" + std::string(SUCCEEDED), 0},
      {"-ledapp -file " + quoted(first), LAST_WRITE_QUESTION + already, 1, "y\n"},
      {"-ledapp -confirm -file " + quoted(first), already, 1},
      {"-ledapp -file " + quoted(second), LAST_WRITE_QUESTION + std::string("Operation failed=1!\n"), 1, "n\n"},
      {"-ledapp -file " + quoted(second), LAST_WRITE_QUESTION + std::string("Operation failed=1!\n"), 1, ""},
      {"-ledapp -file " + quoted(second), LAST_WRITE_QUESTION + applied + SUCCEEDED, 0, "Y"},
      {"-ledapp -confirm -file " + quoted(first),
       "Error, The maximum number(2) of write LED configurations has been exceeded!\nOperation failed=-1!\n", 255},
  };
  runSteps(steps);
  // The export holds the first block's fifteen values as Fuseforge writes them.
  const std::string exportedText = qztest::readBytes(exported);
  const std::string firstLines = ledSection(0x100).substr(6);
  for (size_t start = 0, end; (end = firstLines.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_NE(exportedText.find(firstLines.substr(start, end - start)), std::string::npos)
        << firstLines.substr(start, end - start) << " in\n" << exportedText;
  }
  EXPECT_EQ(exportedText.find("Disable"), std::string::npos);
  // The default file was created for the export that found nothing to write.
  EXPECT_EQ(fs::file_size(programDir() / "qz6295.cfg"), 0u);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("LED blocks:      2 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("S0:      0x0200 0x0201 0x0202 0x0203 0x0204"), std::string::npos) << show;
}

// The profile functions end a value at a NUL character: what they give of
// such a file is a prefix of the text, never to be burned. A UTF-16 file
// without its byte-order mark reads as 8-bit text full of NULs. An LED file
// says which of the two it is.
TEST_F(FuseforgeRun, AValueHoldingANulCharacterBurnsNothing) {
  qzsim("init");
  const std::string nulLed = ledSection(0x100).replace(6, 14, std::string("S0-A00B=0xE0\0" "01", 15));
  const std::string letterLed = ledSection(0x100).replace(6, 14, "S0-A00B=0xE0x01");
  const Step steps[] = {
      {"-ssid -file " + quoted(file("nul.cfg", std::string("[eFuse]\nSubsystemID=0x98062\0" "66\n", 31))),
       "Error, read subsystem ID from config file failed=-1\nOperation failed=-1!\n", 255},
      {"-ssid -file " + quoted(file("letter.cfg", "[eFuse]\nSubsystemID=0x98062x66\n")),
       "Error, Sybsystem ID 0x98062x66 is not available.\nOperation failed=-1!\n", 255},
      {"-ledapp -confirm -file " + quoted(file("nul-led.cfg", nulLed)),
       "Error, the config file holds a NUL character!\n"
       "Error, get LED configuration from file failed=-1!\nOperation failed=-1!\n",
       255},
      {"-ledapp -confirm -file " + quoted(file("nul-a00c.cfg", std::string("[LED]\nS0-A00C=0x01\0 01\n", 23))),
       "Error, the config file holds a NUL character!\n"
       "Error, get LED configuration from file failed=-1!\nOperation failed=-1!\n",
       255},
      {"-ledapp -confirm -file " + quoted(file("utf16.cfg", utf16WithoutMark(ledSection(0x100), false))),
       "Error, the config file is UTF-16 without a byte-order mark!\n"
       "Error, get LED configuration from file failed=-1!\nOperation failed=-1!\n",
       255},
      {"-ledapp -confirm -file " + quoted(file("utf16be.cfg", utf16WithoutMark(ledSection(0x100), true))),
       "Error, the config file is UTF-16 without a byte-order mark!\n"
       "Error, get LED configuration from file failed=-1!\nOperation failed=-1!\n",
       255},
      {"-ledapp -confirm -file " + quoted(file("letter-led.cfg", letterLed)),
       "Error, S0-A00B in the config file is not a hexadecimal number!\n"
       "Error, get LED configuration from file failed=1!\nOperation failed=1!\n",
       1},
  };
  runSteps(steps);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("Patch items:     0 used"), std::string::npos) << show;
  EXPECT_NE(show.find("LED blocks:      0 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("LED mode:        0\n"), std::string::npos) << show;
}

// The profile functions give the first of two equal keys, so a user who added
// a corrected line would burn the old value: a file that gives a value to be
// burned twice is refused, naming it, before anything is burned.
struct RepeatedNameCase {
  const char* name;
  const char* command;
  std::string content;
  std::string named;
  friend void PrintTo(const RepeatedNameCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeRepeatedNames : public FuseforgeRun, public ::testing::WithParamInterface<RepeatedNameCase> {};

TEST_P(FuseforgeRepeatedNames, AFileThatGivesABurnedValueTwiceBurnsNothing) {
  const RepeatedNameCase& c = GetParam();
  qzsim("init");
  const std::string before = qzsim("show 0");
  const Step steps[] = {
      {std::string("-index 0 ") + c.command + " -file " + quoted(file("twice.cfg", c.content)),
       "Error, " + c.named + " is given more than once in the config file!\nOperation failed=-1!\n", 255},
  };
  runSteps(steps);
  EXPECT_EQ(qzsim("show 0"), before);
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeRepeatedNames,
    ::testing::Values(
        RepeatedNameCase{"SubsystemIdCorrectedBelow", "-ssid",
                         "[eFuse]\nSubsystemID=0x11112222\nSubsystemID=0x98062066\n", "SubsystemID"},
        RepeatedNameCase{"SubsystemIdInAnotherCase", "-ssid",
                         "[eFuse]\nSubsystemID=0x11112222\n subsystemid = 0x98062066\n", "SubsystemID"},
        RepeatedNameCase{"SubsystemIdInASecondSection", "-ssid",
                         "[eFuse]\nSubsystemID=0x11112222\n[Device]\nBus=0x03\n[EFUSE]\nSubsystemID=0x98062066\n",
                         "[eFuse]"},
        RepeatedNameCase{"LedValueCorrectedBelow", "-ledapp -confirm", ledSection(0x100) + "S0-A00B=0x0BBB\n",
                         "S0-A00B"},
        RepeatedNameCase{"LedValueCorrectedAbove", "-ledapp -confirm", "[LED]\ns5-a00f=0x0BBB\n" + ledSection(0x100).substr(6),
                         "S5-A00F"},
        RepeatedNameCase{"LedSectionGivenTwice", "-ledapp -confirm", ledSection(0x100) + "[LED]\nS0-A00B=0x0BBB\n",
                         "[LED]"}),
    [](const ::testing::TestParamInfo<RepeatedNameCase>& info) { return info.param.name; });

TEST_F(FuseforgeRun, WithoutItsOwnFolderTheDefaultFileIsNotOpened) {
  qzsim("init");
  // A program path of 260 characters or more does not fit the buffer the
  // program asks for its own path with.
  const fs::path longDir = root.path() / std::string(200, 'd') / std::string(60, 'e');
  fs::create_directories(longDir);
  fs::copy_file(program(), longDir / "fuseforge");
  m_program = longDir / "fuseforge";
  ASSERT_GE(m_program.string().size(), 260u);
  m_workDir = root.path() / "work";
  fs::create_directories(m_workDir);
  const std::string own = file("own.cfg", ledSection(0x100));
  const std::string notOpened = "Error, initialize config file failed=-1\nOperation failed=-1!\n";
  const Step exportStep[] = {{"-ledexp", notOpened, 255}};
  runSteps(exportStep);
  EXPECT_FALSE(fs::exists(m_workDir / "qz6295.cfg"));

  // A file of that name in the current folder is no stand-in for the default.
  qztest::writeBytes(m_workDir / "qz6295.cfg", ledSection(0x40));
  const Step steps[] = {
      {"-ledapp -confirm", notOpened, 255},
      {"-ledsim", notOpened, 255},
      {"-ledapp -confirm -file " + quoted(own),
       "Success, apply LED configuration!\nSuccess, verify LED setting pass!\n" + std::string(SUCCEEDED), 0},
  };
  runSteps(steps);
  EXPECT_TRUE(!fs::exists(drivers()) || fs::is_empty(drivers()));
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("driver start 1"), std::string::npos) << show;
  EXPECT_NE(show.find("LED blocks:      1 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("S0:      0x0100 0x0101 0x0102 0x0103 0x0104"), std::string::npos) << show;
}

TEST_F(FuseforgeRun, LedSimulationStagesTheDefaultFileAndRestartsIntoIt) {
  qzsim("init");
  qztest::writeBytes(programDir() / "qz6295.cfg", ledSection(0x40));
  const Outcome run = fuseforge("-ledsim");
  EXPECT_EQ(run.out,
            "Success, driver will simulate LED configuration after restarting device!\nOperation succeeded!\n"
            "Success, restart device(index=0).\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(qztest::readBytes(drivers() / "qz6295.cfg"), ledSection(0x40));
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("driver start 2"), std::string::npos) << show;
  EXPECT_NE(show.find("S3:      0x0045 0x0046 0x0047 0x0048 0x0049"), std::string::npos) << show;
  EXPECT_NE(show.find("LED blocks:      0 of 2 burned"), std::string::npos) << show;  // nothing burned
}

TEST_F(FuseforgeRun, LedSimulationCopiesOnlyIntoTheDriversFolder) {
  qzsim("init");
  fs::create_directories(root.path() / "x");
  const std::string own = file("my.cfg", ledSection(0x40));
  file("top.cfg", ledSection(0x40));
  const std::string copyFailed = "Error, copy config file to " + (root.path() / "system32").string() +
                                 "\\drivers\\ failed=-1!\nOperation failed=-1!\n";
  const Step steps[] = {
      // "..\top.cfg" after the last backslash would climb out of the drivers folder.
      {"-ledsim -file " + quoted((root.path() / "x").string() + "\\../top.cfg"), copyFailed, 255},
      {"-ledsim -file " + quoted((root.path() / "missing.cfg").string()),
       "Error, initialize config file failed=-1\nOperation failed=-1!\n", 255},
  };
  runSteps(steps);
  EXPECT_FALSE(fs::exists(root.path() / "system32" / "top.cfg"));
  EXPECT_NE(qzsim("show 0").find("driver start 1"), std::string::npos);  // failures restart nothing

  const Outcome run = fuseforge("-ledsim -file " + quoted(own));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(qztest::readBytes(drivers() / "my.cfg"), ledSection(0x40));
}

// A value the burn takes is previewed as the burn writes it: the driver reads
// the staged file as the programs' hex reader does (sign, leading blanks).
struct LedPreviewCase {
  const char* name;
  std::string written;  // as it stands in the file, after "S0-A00B="
  friend void PrintTo(const LedPreviewCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeLedPreview : public FuseforgeRun, public ::testing::WithParamInterface<LedPreviewCase> {};

TEST_P(FuseforgeLedPreview, ShowsWhatTheBurnWrites) {
  qzsim("init");
  fs::create_directories(root.path() / "case");
  std::string content = ledSection(0x100);
  content.replace(content.find("S0-A00B=0x0100"), 14, "S0-A00B=" + GetParam().written);
  const std::string config = file("case/qz6295.cfg", content);
  const Outcome simulated = fuseforge("-ledsim -file " + quoted(config));
  ASSERT_EQ(simulated.status, 0) << simulated.out;
  const std::string preview = qzsim("show 0");
  const Outcome burned = fuseforge("-ledapp -confirm -file " + quoted(config));
  ASSERT_EQ(burned.status, 0) << burned.out;
  const std::string exported = (root.path() / "exported.cfg").string();
  const Outcome exportRun = fuseforge("-ledexp -file " + quoted(exported));
  ASSERT_EQ(exportRun.status, 0) << exportRun.out;
  std::smatch burnedValue;
  const std::string exportedText = qztest::readBytes(exported);
  ASSERT_TRUE(std::regex_search(exportedText, burnedValue, std::regex("S0-A00B=(0x[0-9A-F]{4})"))) << exportedText;
  EXPECT_EQ(burnedValue[1], "0x0005");
  EXPECT_NE(preview.find("S0:      " + burnedValue[1].str() + " 0x0101 0x0102"), std::string::npos) << preview;
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeLedPreview,
    ::testing::Values(LedPreviewCase{"PlusSign", "+5"}, LedPreviewCase{"QuotedSpace", "\" 5\""},
                      LedPreviewCase{"QuotedTab", "\"\t5\""}, LedPreviewCase{"QuotedVerticalTab", "\"\v5\""},
                      LedPreviewCase{"CapitalPrefix", "0X5"}, LedPreviewCase{"LeadingZeros", "0x00005"},
                      LedPreviewCase{"PlusAfterBlanks", "\" \t+5 \""}),
    [](const ::testing::TestParamInfo<LedPreviewCase>& info) { return info.param.name; });

// What stands in the drivers folder under the copy's name and is no file (a
// FIFO, a folder, a link to a device) cannot be kept for a put-back: it is
// refused at once, nothing is copied and nothing waits on it.
TEST_F(FuseforgeRun, LedSimulationNeverWaitsOnWhatStandsInPlaceOfTheCopy) {
  qzsim("init");
  const std::string own = file("my.cfg", ledSection(0x40));
  const std::string copyFailed = "Error, copy config file to " + (root.path() / "system32").string() +
                                 "\\drivers\\ failed=-1!\nOperation failed=-1!\n";
  const struct {
    const char* name;
    void (*plant)(const fs::path& path);
    fs::file_type type;
  } cases[] = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, fs::file_type::directory},
      {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
       fs::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(drivers());
    fs::remove_all(drivers() / "my.cfg");
    c.plant(drivers() / "my.cfg");
    // Bounded, so that a copy of the device that never ends cannot fill the disk.
    std::string out;
    const int status = qztest::runCommand("sh -c 'ulimit -f 1024; exec timeout 20 " + program().string() +
                                              " -ledsim -file " + own + "' </dev/null",
                                          out);
    EXPECT_EQ(status, 255) << "124: it waited";
    EXPECT_EQ(afterBanner(out), copyFailed);
    EXPECT_EQ(fs::symlink_status(drivers() / "my.cfg").type(), c.type);  // left where it was
  }
  EXPECT_NE(qzsim("show 0").find("driver start 1"), std::string::npos);  // nothing restarted
}

TEST_F(FuseforgeRun, EFuseDumpIsTheExactTable) {
  qzsim("init");
  qzsim("set 0 efuse.0xFF 0xA5");
  qzsim("set 0 efuse.0x10 0x3C");
  std::string table = "eFuse Register:\n\n   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
  for (int row = 0; row < 16; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "\n%02X", row);
    table += label;
    for (int column = 0; column < 16; ++column) {
      const int offset = row * 16 + column;
      const char* cell = offset == 2    ? " C4"
                         : offset == 3  ? " E7"
                         : offset == 4  ? " 62"
                         : offset == 5  ? " 95"
                         : offset == 6  ? " 10"
                         : offset == 16 ? " 3C"
                         : offset == 255 ? " A5"
                                         : " 00";
      table += cell;
    }
  }
  table += "\n\n";
  const Step steps[] = {
      {"-index 0 -efuse", table + SUCCEEDED, 0},
      {"-index ' 0 ' -efuse", table + SUCCEEDED, 0},
  };
  runSteps(steps);
}

TEST_F(FuseforgeRun, CommandsReachTheNamedControllerOrNone) {
  qzsim("init --controllers 3");
  qzsim("set 1 link-index none");
  const Step steps[] = {
      {"-index 2 -mac", "Current MAC address: 00:C4:E7:62:95:12\n" + std::string(SUCCEEDED), 0},
      {"-index 3 -efuse", "Error, device(index=3) is not available!\n", 255},
      {"-ledsim -file " + quoted((root.path() / "missing.cfg").string()) + " -restart",  // a failed command is not
       "Error, initialize config file failed=-1\nOperation failed=-1!\n", 255},                 // followed by the restart
      {"-index 1 -efuse", "Error, device(index=1) is not available!\n", 255},
      {"-index 256 -efuse", "Error, device(index=256) is not available!\n", 255},
      {"-index 4294967296 -ssid 0x98062066", "Error, device(index=4294967296) is not available!\n", 255},
      // A minus sign names no controller; read modulo 2^32 it would name controller 2.
      {"-index ' -4294967294' -mac 02:11:22:33:44:55", "Error, device(index= -4294967294) is not available!\n", 255},
      {"-index ' -0' -ssid 0x98062066", "Error, device(index= -0) is not available!\n", 255},
      {"-index ' -4294967294' -restart", "Error, restart device(index= -4294967294) failed=-1!\n", 255},
      {"-index 256 -restart", "Error, restart device(index=256) failed=-1!\n", 255},
      {"-index 3 -restart", "Error, restart device(index=3) failed=-1!\n", 255},
  };
  runSteps(steps);
  for (const char* index : {"0", "2"}) {
    const std::string show = qzsim(std::string("show ") + index);
    EXPECT_NE(show.find("driver start 1"), std::string::npos) << show;
    EXPECT_NE(show.find("Patch items:     0 used"), std::string::npos) << show;
  }
}

// Only a whole decimal number names a controller: read as the C library reads
// a number, each of these texts would name controller 0 or 1.
TEST_F(FuseforgeRun, IndexTextThatIsNoWholeNumberTouchesNoController) {
  qzsim("init --controllers 3");
  const struct {
    const char* words;  // after -index, as shell words
    const char* shown;  // the value the program was given
    const char* burnRefusal = nullptr; // when not the index's own
  } refused[] = {
      // An option of its own, which leaves -index without a value; a burning
      // line names it as the option Fuseforge does not know.
      {"-1", "", "Error, parameter -1 is not available!\n"},
      {"''", ""},          {"abc", "abc"},     {"0x1", "0x1"},
      {"-4294967295", "", "Error, parameter -4294967295 is not available!\n"},
      {"1abc", "1abc"},    {"1.9", "1.9"},
      {"1e1", "1e1"},      {"' 1 2'", " 1 2"}, {"+1", "+1"},
  };
  for (const auto& c : refused) {
    const std::string args = std::string("-index ") + c.words;
    const Outcome burn = fuseforge(args + " -mac 02:AA:BB:CC:DD:EE");
    EXPECT_EQ(burn.out, c.burnRefusal != nullptr ? std::string(c.burnRefusal)
                                                 : "Error, device(index=" + std::string(c.shown) + ") is not available!\n")
        << args;
    EXPECT_EQ(burn.status, 255) << args;
    const Outcome restart = fuseforge(args + " -restart");
    EXPECT_EQ(restart.out, "Error, restart device(index=" + std::string(c.shown) + ") failed=-1!\n") << args;
    EXPECT_EQ(restart.status, 255) << args;
  }
  for (const char* index : {"0", "1", "2"}) {
    const std::string show = qzsim(std::string("show ") + index);
    EXPECT_NE(show.find("driver start 1"), std::string::npos) << show;
    EXPECT_NE(show.find("Patch items:     0 used"), std::string::npos) << show;
  }
  const Step named[] = {
      {"-index ' 1 ' -mac 02:AA:BB:CC:DD:EE",
       "Success, Burn MAC address 02:AA:BB:CC:DD:EE!\nVerify MAC address 02:AA:BB:CC:DD:EE succeeded!\n" +
           std::string(SUCCEEDED),
       0},
      {"-index 002 -restart", "Success, restart device(index=2).\n", 0},
  };
  runSteps(named);
  EXPECT_NE(qzsim("show 1").find("MAC address:     02:AA:BB:CC:DD:EE"), std::string::npos);
  EXPECT_NE(qzsim("show 2").find("driver start 2"), std::string::npos);
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
}

// A separator after the sixth field begins a seventh: no address has one.
TEST_F(FuseforgeRun, MacTextWithMoreThanSixFieldsBurnsNothing) {
  qzsim("init");
  for (const char* text : {"02:11:22:33:44:06:77", "02:11:22:33:44:05:", "02:11:22:33:44:06:0D.x"}) {
    const Outcome run = fuseforge(std::string("-index 0 -mac ") + text);
    EXPECT_EQ(run.out, "Error, MAC address " + std::string(text) + " is not available!\nOperation failed=-1!\n");
    EXPECT_EQ(run.status, 255) << text;
  }
  const Outcome tagged = fuseforge("-index 0 -mac 02-11-22-33-44-06- -tag -");
  EXPECT_EQ(tagged.status, 255) << tagged.out;
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
}

// The whole "-mac" text is one address or nothing: each refused text would
// otherwise burn its first six fields and report success.
struct MacTextCase {
  const char* name;
  std::string words;  // after -index 0 -mac, as shell words
  std::string typed;  // the text as the program shows it
  const char* burned; // nullptr: refused, nothing burned
  const char* echoed = nullptr; // the address as the success and verify lines show it
  friend void PrintTo(const MacTextCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeMacText : public FuseforgeRun, public ::testing::WithParamInterface<MacTextCase> {};

TEST_P(FuseforgeMacText, BurnsTheWholeTextOrNothing) {
  const MacTextCase& c = GetParam();
  qzsim("init");
  const std::string before = qzsim("show 0");
  const Outcome run = fuseforge("-index 0 -mac " + c.words);
  if (c.burned == nullptr) {
    EXPECT_EQ(run.out, "Error, MAC address " + c.typed + " is not available!\nOperation failed=-1!\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(qzsim("show 0"), before);
    return;
  }
  // The lines show what was burned, two digits a field, whatever was typed.
  const std::string echoed = c.echoed;
  EXPECT_EQ(run.out, "Success, Burn MAC address " + echoed + "!\nVerify MAC address " + echoed + " succeeded!\n" +
                         SUCCEEDED);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(qzsim("show 0").find("MAC address:     " + std::string(c.burned)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeMacText,
    ::testing::Values(
        MacTextCase{"SeventhFieldAfterAnotherSeparator", "02:11:22:33:44:55-66", "02:11:22:33:44:55-66", nullptr},
        MacTextCase{"SeventhFieldAfterABlank", "'02:11:22:33:44:56 66'", "02:11:22:33:44:56 66", nullptr},
        MacTextCase{"TwoAddresses", "02:11:22:33:44:57,02:11:22:33:44:66", "02:11:22:33:44:57,02:11:22:33:44:66",
                    nullptr},
        MacTextCase{"FullWidthDigitAfterTheSixthField", "'02:11:22:33:44:58\xEF\xBC\x96'",
                    "02:11:22:33:44:58\xEF\xBC\x96", nullptr},
        MacTextCase{"BlankInside", "'02:11: 22:33:44:55'", "02:11: 22:33:44:55", nullptr},
        MacTextCase{"TaggedSeventhField", "02-11-22-33-44-55:66 -tag -", "02-11-22-33-44-55:66", nullptr},
        MacTextCase{"LowerCase", "0a:3e:51:7c:d2:94", "0a:3e:51:7c:d2:94", "0A:3E:51:7C:D2:94", "0A:3E:51:7C:D2:94"},
        MacTextCase{"SingleDigitFields", "2:1:22:3:44:5", "2:1:22:3:44:5", "02:01:22:03:44:05", "02:01:22:03:44:05"},
        MacTextCase{"BlanksAroundTheText", "' 02:11:22:33:44:55 '", " 02:11:22:33:44:55 ", "02:11:22:33:44:55",
                    "02:11:22:33:44:55"},
        MacTextCase{"TaggedWithADash", "02-11-22-33-44-55 -tag -", "02-11-22-33-44-55", "02:11:22:33:44:55",
                    "02-11-22-33-44-55"},
        MacTextCase{"TaggedWithALongerSeparator", "02..11..22..33..44..55 -tag ..", "02..11..22..33..44..55",
                    "02:11:22:33:44:55", "02..11..22..33..44..55"},
        MacTextCase{"TaggedWithNothing", "021122334455 -tag", "021122334455", "02:11:22:33:44:55", "021122334455"}),
    [](const ::testing::TestParamInfo<MacTextCase>& info) { return std::string(info.param.name); });

// A burning line runs only when every argument is an option Fuseforge knows,
// with its value, and no option comes twice with different values: otherwise
// the parser's defaults and lookups would burn a controller or a value the
// user did not choose.
struct UnclearBurnLineCase {
  const char* name;
  std::string args;
  std::string refusal;
  friend void PrintTo(const UnclearBurnLineCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeUnclearBurnLine : public FuseforgeRun, public ::testing::WithParamInterface<UnclearBurnLineCase> {};

TEST_P(FuseforgeUnclearBurnLine, NamesTheArgumentAndTouchesNoController) {
  const UnclearBurnLineCase& c = GetParam();
  qzsim("init --controllers 2");
  const std::string before[] = {qzsim("show 0"), qzsim("show 1")};
  const std::string led = file("led.cfg", ledSection(0x0100));
  const std::string ssid = file("ssid.cfg", "[eFuse]\nSubsystemID=0x98062066\n");
  const Outcome run = fuseforge(std::regex_replace(std::regex_replace(c.args, std::regex("\\{led\\}"), quoted(led)),
                                                   std::regex("\\{ssid\\}"), quoted(ssid)));
  EXPECT_EQ(run.out, c.refusal);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(qzsim("show 0"), before[0]);
  EXPECT_EQ(qzsim("show 1"), before[1]);
}

std::string notKnown(const std::string& argument) { return "Error, parameter " + argument + " is not available!\n"; }
std::string givenTwice(const std::string& option) {
  return "Error, parameter " + option + " is given twice with different values!\n";
}
std::string emptyValue(const std::string& option) { return "Error, parameter " + option + " has an empty value!\n"; }
std::string twoBurns(const std::string& options) {
  return "Error, parameters " + options + " cannot be burned in one run!\n";
}
std::string besides(const std::string& burn, const std::string& others) {
  return "Error, parameter " + burn + " cannot be burned with " + others + " in one run!\n";
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeUnclearBurnLine,
    ::testing::Values(
        UnclearBurnLineCase{"IndexWithTwoDashes", "-mac 02:11:22:33:44:55 --index 1", notKnown("--index")},
        UnclearBurnLineCase{"IndexMisspelt", "-mac 02:11:22:33:44:55 -indx 1", notKnown("-indx")},
        UnclearBurnLineCase{"IndexAsASwitch", "-mac 02:11:22:33:44:55 /index 1", notKnown("/index")},
        UnclearBurnLineCase{"IndexWithAnEqualsSign", "-mac 02:11:22:33:44:55 -index=1", notKnown("-index=1")},
        UnclearBurnLineCase{"IndexWithAColon", "-mac 02:11:22:33:44:55 -index:1", notKnown("-index:1")},
        UnclearBurnLineCase{"IndexTwiceInAnotherCase", "-index 0 -mac 02:11:22:33:44:55 -INDEX 1", givenTwice("-INDEX")},
        UnclearBurnLineCase{"MacTwiceInAnotherCase", "-mac 02:11:22:33:44:55 -MAC 02:11:22:33:44:66", givenTwice("-MAC")},
        UnclearBurnLineCase{"MacTwiceOnceWithoutValue", "-mac 02:11:22:33:44:55 -index 1 -Mac", givenTwice("-Mac")},
        UnclearBurnLineCase{"MacFirstWithoutValue", "-MAC -mac 02:11:22:33:44:55", givenTwice("-mac")},
        UnclearBurnLineCase{"TagTwice", "-mac 02-11-22-33-44-55 -tag - -Tag :", givenTwice("-Tag")},
        UnclearBurnLineCase{"WordAfterTheMac", "-mac 02:11:22:33:44:56 66", notKnown("66")},
        UnclearBurnLineCase{"LoneDash", "-index 1 -mac 02:11:22:33:44:55 -", notKnown("-")},
        UnclearBurnLineCase{"SsidTwice", "-ssid 0x98062066 -SSID 0x11112222", givenTwice("-SSID")},
        UnclearBurnLineCase{"SsidFileWithAMisspeltIndex", "-ssid -file {ssid} -idx 1", notKnown("-idx")},
        UnclearBurnLineCase{"LedApplyWithAWordAfterConfirm", "-ledapp -confirm yes -file {led}", notKnown("yes")},
        UnclearBurnLineCase{"LedApplyWithTwoFiles", "-ledapp -confirm -file {led} -FILE {ssid}", givenTwice("-FILE")},
        UnclearBurnLineCase{"RestartWithAMisspeltIndex", "-mac 02:11:22:33:44:55 -restart -indx 1", notKnown("-indx")},
        // A value that is empty or starts with a dash was meant to be burned.
        UnclearBurnLineCase{"MacEmpty", "-index 0 -mac ''", emptyValue("-mac")},
        UnclearBurnLineCase{"SsidEmpty", "-index 0 -ssid ''", emptyValue("-ssid")},
        UnclearBurnLineCase{"MacDashLed", "-index 0 -mac -02:11:22:33:44:55", notKnown("-02:11:22:33:44:55")},
        UnclearBurnLineCase{"SsidDashLed", "-index 0 -ssid -0x98062066", notKnown("-0x98062066")},
        UnclearBurnLineCase{"SsidMinusOne", "-index 0 -ssid -1", notKnown("-1")},
        UnclearBurnLineCase{"MacBeforeAnIndexWithTwoDashes", "-mac --index 1", notKnown("--index")},
        UnclearBurnLineCase{"SsidBeforeAMisspeltIndex", "-ssid -indx 1", notKnown("-indx")},
        // One run burns one thing.
        UnclearBurnLineCase{"MacAndSsid", "-index 0 -mac 02:11:22:33:44:55 -ssid 0x12345678",
                            twoBurns("-mac and -ssid")},
        UnclearBurnLineCase{"MacAndLedApply", "-mac 02:11:22:33:44:55 -ledapp -confirm -file {led}",
                            twoBurns("-mac and -ledapp")},
        UnclearBurnLineCase{"LedApplyAndSsid", "-ledapp -ssid 0x12345678 -confirm -file {led}",
                            twoBurns("-ledapp and -ssid")},
        UnclearBurnLineCase{"SsidFromAFileAndLedApply", "-ssid -file {ssid} -ledapp -confirm", twoBurns("-ssid and -ledapp")},
        UnclearBurnLineCase{"AllThreeRepeated",
                            "-SSID 0x12345678 -Mac 02:11:22:33:44:55 -ledapp -confirm -file {led} -ssid 0x12345678",
                            twoBurns("-SSID, -Mac and -ledapp")},
        // Nor does it do anything else: the other command would run in the
        // burn's place or after it, and the run's status would not say what
        // became of the burn.
        UnclearBurnLineCase{"LedApplyBesideAMacShow", "-index 0 -ledapp -file {led} -mac", besides("-ledapp", "-mac")},
        UnclearBurnLineCase{"SsidFromAFileBesideAMacShow", "-ssid -file {ssid} -mac", besides("-ssid", "-mac")},
        UnclearBurnLineCase{"LedApplyBesideASsidShow", "-ledapp -confirm -ssid", besides("-ledapp", "-ssid")},
        UnclearBurnLineCase{"SsidBesideAMacShowBeforeIt", "-mac -ssid 0x98062066", besides("-ssid", "-mac")},
        UnclearBurnLineCase{"MacBesideLedSimulation", "-ledsim -file {led} -mac 02:11:22:33:44:55",
                            besides("-mac", "-ledsim")},
        UnclearBurnLineCase{"SsidBesideLedSimulation", "-ssid 0x98062066 -LEDSIM", besides("-ssid", "-LEDSIM")},
        UnclearBurnLineCase{"MacBesideLedExport", "-mac 02:11:22:33:44:55 -ledexp -file {led}",
                            besides("-mac", "-ledexp")},
        UnclearBurnLineCase{"SsidBesideTheDump", "-efuse -SSID 0x98062066", besides("-SSID", "-efuse")},
        UnclearBurnLineCase{"MacBesideTheList", "-listdev -mac 02:11:22:33:44:55", besides("-mac", "-listdev")},
        UnclearBurnLineCase{"LedApplyBesideARestart", "-ledapp -confirm -file {led} -Restart",
                            besides("-ledapp", "-Restart")},
        UnclearBurnLineCase{"MacBesideSeveral", "-restart -mac 02:11:22:33:44:55 -efuse -listdev -RESTART -index 0",
                            besides("-mac", "-restart, -efuse and -listdev")}),
    [](const ::testing::TestParamInfo<UnclearBurnLineCase>& info) { return std::string(info.param.name); });

// A line that burns nothing keeps the parser's rules; a burning line whose
// repeated option says the same thing runs.
TEST_F(FuseforgeRun, UnclearLinesThatBurnNothingRunAsBefore) {
  qzsim("init --controllers 2");
  const Step steps[] = {
      {"-mac -index 1", "Current MAC address: 00:C4:E7:62:95:11\n" + std::string(SUCCEEDED), 0},
      {"-index 0 -INDEX 1 -mac", "Current MAC address: 00:C4:E7:62:95:11\n" + std::string(SUCCEEDED), 0},
      {"-ssid -ledexp -index 1", "Current subsystem ID=0x6295C4E7\n" + std::string(SUCCEEDED), 0},
      {"-mac -ssid", "Current MAC address: 00:C4:E7:62:95:10\n" + std::string(SUCCEEDED), 0},
      {"-restart -indx 1 x -RESTART", "Success, restart device(index=0).\n", 0},
      {"-index 1 -INDEX 1 -mac 02:11:22:33:44:55 -Mac 02:11:22:33:44:55 -confirm -confirm",
       "Success, Burn MAC address 02:11:22:33:44:55!\nVerify MAC address 02:11:22:33:44:55 succeeded!\n" +
           std::string(SUCCEEDED),
       0},
  };
  runSteps(steps);
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
  EXPECT_NE(qzsim("show 1").find("MAC address:     02:11:22:33:44:55"), std::string::npos);
}

TEST_F(FuseforgeRun, RestartAloneAndAfterADeviceCommand) {
  qzsim("init --controllers 2");
  qzsim("set 1 link-index none");
  const Step steps[] = {
      {"-restart", "Success, restart device(index=0).\n", 0},
      {"-index 1 -restart", "Success, restart device(index=1).\n", 0},  // no link needed
      {"-ssid -ledsim", "Current subsystem ID=0x6295C4E7\nOperation succeeded!\nSuccess, restart device(index=0).\n", 0},
  };
  runSteps(steps);
  EXPECT_NE(qzsim("show 0").find("driver start 3"), std::string::npos);
  EXPECT_NE(qzsim("show 1").find("driver start 2"), std::string::npos);
  // Each restart paused one second between disabling and enabling.
  EXPECT_EQ(qzsim("clock show").rfind("offset 3000 ms", 0), 0u);
  EXPECT_TRUE(fs::is_empty(drivers()));  // "-ledsim" after another command stages nothing
}

TEST_F(FuseforgeRun, NoControllerEndsEveryRunWithTheInitialisationError) {
  qzsim("init --controllers 0");
  const Step steps[] = {
      {"", "Error, Initialize device manager failed=-1!\n", 255},
      {"-h", "Error, Initialize device manager failed=-1!\n", 255},
      {"-listdev", "Error, Initialize device manager failed=-1!\n", 255},
  };
  runSteps(steps);
}

TEST_F(FuseforgeRun, DriverFailuresEndInTheFailedLine) {
  qzsim("init");
  const std::string ledFile = file("led.cfg", ledSection(0x10));
  const struct {
    std::string fault;
    Step step;
  } cases[] = {
      {"READ_EFUSE_BYTE --offset 100", {"-efuse", "Error, Read eFuse register failed=-1!\nOperation failed=-1!\n", 255}},
      {"READ_MAC_ADDRESS", {"-mac", "Error, read MAC address failed=-1\nOperation failed=-1!\n", 255}},
      {"WRITE_MAC_ADDRESS",
       {"-mac 02:11:22:33:44:55", "Error, Burn MAC address 02:11:22:33:44:55 failed=-1!\nOperation failed=-1!\n", 255}},
      {"READ_MAC_ADDRESS --nth 2",
       {"-mac 02:11:22:33:44:55",
        "Success, Burn MAC address 02:11:22:33:44:55!\nError, read MAC address failed=-1\nOperation failed=-1!\n",
        255}},
      {"READ_PCI_INFO", {"-ssid", "Error, read subsystem information failed=-1\nOperation failed=-1!\n", 255}},
      {"WRITE_PCI_INFO",
       {"-ssid 0x98062066", "Error, Burn subsystem ID 0x98062066 failed=-1!\nOperation failed=-1!\n", 255}},
      {"WRITE_LED_CONFIG",
       {"-ledapp -file " + quoted(ledFile),
        "Error, LED mode 31 was burned but the LED configuration was not (failed=-1), run the same command again to "
        "complete it!\nError, apply LED configuration failed=-1!\nOperation failed=-1!\n",
        255}},
      {"READ_EFUSE_BYTE --nth 2", // the LED mode, for the write count
       {"-ledexp -file " + quoted(ledFile), "Error, get LED setting written count failed=-1!\nOperation failed=-1!\n",
        255}},
      {"enable", {"-restart", "Error, restart device(index=0) failed=-2!\n", 254}},
      // Never disabled, the controller was not restarted: its driver did not start again.
      {"disable", {"-restart", "Error, restart device(index=0) failed=-2!\n", 254}},
      {"disable",
       {"-ledsim -file " + quoted(ledFile),
        "Success, driver will simulate LED configuration after restarting device!\nOperation succeeded!\n"
        "Error, restart device(index=0) failed=-2!\n",
        254}},
  };
  for (const auto& c : cases) {
    qzsim("reset");
    qzsim("fault 0 " + c.fault);
    const Outcome run = fuseforge(c.step.args, c.step.input);
    EXPECT_EQ(run.out, c.step.expected) << c.fault << " / " << c.step.args;
    EXPECT_EQ(run.status, c.step.status) << c.fault << " / " << c.step.args;
  }
  // A burn that failed burned nothing; the failed disable left the controller enabled.
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("Patch items:     0 used"), std::string::npos) << show;
  EXPECT_NE(show.find("driver start 1"), std::string::npos) << show;
}

// An LED section whose S0 0xA00B..0xA00D values are given: Fuseforge copies
// S0 into the Disable group, so they land in the block's first and last words.
std::string ledSectionWithS0(unsigned a00b, unsigned a00c, unsigned a00d) {
  std::string text = ledSection(0x100);
  const unsigned values[] = {a00b, a00c, a00d};
  const char* const keys[] = {"S0-A00B=0x0100", "S0-A00C=0x0101", "S0-A00D=0x0102"};
  for (int i = 0; i < 3; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "S0-A00%c=0x%04X", 'B' + i, values[i]);
    text.replace(text.find(keys[i]), std::strlen(keys[i]), line);
  }
  return text;
}

std::string macBurned(const std::string& mac) {
  return "Success, Burn MAC address " + mac + "!\nVerify MAC address " + mac + " succeeded!\n" + SUCCEEDED;
}

const char* const LED_APPLIED = "Success, apply LED configuration!\nSuccess, verify LED setting pass!\n";

// With the LED mode at 31, words of the LED block that read like an item for
// the MAC address or the subsystem IDs must not change them, nor take the
// room of the next burn.
struct LedOverItemCase {
  const char* name;
  unsigned a00b, a00c, a00d;
  std::string burnBefore, shownAfter, burnAfter, burnedAfter;
  friend void PrintTo(const LedOverItemCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeLedOverItems : public FuseforgeRun, public ::testing::WithParamInterface<LedOverItemCase> {};

TEST_P(FuseforgeLedOverItems, LedBlockLeavesTheBurnedValuesAndTheNextBurnAlone) {
  const LedOverItemCase& c = GetParam();
  qzsim("init");
  const std::string led = file("led.cfg", ledSectionWithS0(c.a00b, c.a00c, c.a00d));
  const Outcome before = fuseforge("-index 0 " + c.burnBefore);
  ASSERT_EQ(before.status, 0) << before.out;
  const Step steps[] = {
      {"-index 0 -ledapp -confirm -file " + quoted(led), LED_APPLIED + std::string(SUCCEEDED), 0},
      {"-index 0 " + c.burnBefore.substr(0, c.burnBefore.find(' ')), c.shownAfter + SUCCEEDED, 0},
      {"-index 0 " + c.burnAfter, c.burnedAfter + SUCCEEDED, 0},
  };
  runSteps(steps);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("LED blocks:      1 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("LED area:        items 24-38"), std::string::npos) << show;
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeLedOverItems,
    ::testing::Values(
        LedOverItemCase{"MacAddress", 0x1520, 0x0101, 0x0101, "-mac 02:11:22:33:44:55",
                        "Current MAC address: 02:11:22:33:44:55\n", "-mac 02:11:22:33:44:66",
                        "Success, Burn MAC address 02:11:22:33:44:66!\nVerify MAC address 02:11:22:33:44:66 succeeded!\n"},
        LedOverItemCase{"SubsystemIds", 0x002C, 0x1111, 0x2222, "-ssid 0x98062066", "Current subsystem ID=0x98062066\n",
                        "-ssid 0x98062077",
                        "Success, Burn subsystem ID 0x98062077!\nVerify subsystem information succeeded!\n"}),
    [](const ::testing::TestParamInfo<LedOverItemCase>& info) { return info.param.name; });

TEST_F(FuseforgeRun, MacBurnsAfterAnLedBurnStayOutOfTheLedBlock) {
  qzsim("init");
  const std::string led = file("led.cfg", ledSection(0x100));
  ASSERT_EQ(fuseforge("-ledapp -confirm -file " + quoted(led)).out, LED_APPLIED + std::string(SUCCEEDED));
  // Twelve addresses fill items 0..23, the patch items left beside the
  // block; the last burn says that none is left.
  for (int n = 0; n < 11; ++n) {
    const std::string mac = numberedMac(n);
    const Outcome run = fuseforge("-mac " + mac);
    ASSERT_EQ(run.out, macBurned(mac)) << n;
  }
  const Step steps[] = {
      {"-mac 02:00:00:00:00:0B",
       "Success, Burn MAC address 02:00:00:00:00:0B!\nVerify MAC address 02:00:00:00:00:0B succeeded!\n"
       "Warning, no free patch item is left in the eFuse: no further MAC address or subsystem ID can be burned!\n" +
           std::string(SUCCEEDED),
       0},
      {"-mac 02:00:00:00:00:0C",
       "Error, no free patch item is left in the eFuse, the burn needs 2!\n"
       "Error, Burn MAC address 02:00:00:00:00:0C failed=-1!\nOperation failed=-1!\n",
       255},
      {"-ssid 0x12345678",
       "Error, no free patch item is left in the eFuse, the burn needs 1!\n"
       "Error, Burn subsystem ID 0x12345678 failed=-1!\nOperation failed=-1!\n",
       255},
      {"-mac", "Current MAC address: 02:00:00:00:00:0B\n" + std::string(SUCCEEDED), 0},
      {"-ledapp -confirm -file " + quoted(led),
       "Warning, The LED setting in your qz6295.cfg file has already been applied, do nothing!\nOperation failed=1!\n",
       1},
  };
  runSteps(steps);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("LED blocks:      1 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("Patch items:     24 used, 0 free (items 0-23)"), std::string::npos) << show;
}

// Whatever refuses the block refuses it before the LED mode is burned.
TEST_F(FuseforgeRun, AnLedBurnThatCannotBeMadeBurnsNotEvenTheMode) {
  qzsim("init");
  // Thirteen addresses use items 0..25: the place of the next block is not blank.
  for (int n = 0; n < 13; ++n) {
    const std::string mac = numberedMac(n);
    ASSERT_EQ(fuseforge("-mac " + mac).status, 0) << n;
  }
  const auto before = qzsim("show 0");
  const Step steps[] = {
      {"-ledapp -confirm -file " + quoted(file("led.cfg", ledSection(0x100))),
       "Error, the LED area of the eFuse holds patch items 24, 25: no LED configuration can be burned on this "
       "controller!\nError, apply LED configuration failed=1!\nOperation failed=1!\n",
       1},
  };
  runSteps(steps);
  EXPECT_EQ(qzsim("show 0"), before);
  EXPECT_NE(before.find("LED mode:        0\n"), std::string::npos) << before;
}

// Before LED mode 31 whatever stands in items 24..38 are patch items: there is
// no LED block to export, and none may be burned over them (nor the mode).
struct PatchItemsInLedAreaCase {
  const char* name;
  int macs;          // burned first, 02:00:00:00:00:01 on
  bool subsystemId;  // then -ssid 0x12345678
  std::string command;
  std::string expected;
  int status;
  friend void PrintTo(const PatchItemsInLedAreaCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgePatchItemsInLedArea : public FuseforgeRun,
                                     public ::testing::WithParamInterface<PatchItemsInLedAreaCase> {};

TEST_P(FuseforgePatchItemsInLedArea, NoLedBlockIsReadOrBurnedOverThem) {
  const PatchItemsInLedAreaCase& c = GetParam();
  qzsim("init");
  for (int n = 1; n <= c.macs; ++n) {
    const std::string mac = numberedMac(n);
    ASSERT_EQ(fuseforge("-index 0 -mac " + mac).status, 0) << n;
  }
  if (c.subsystemId) {
    ASSERT_EQ(fuseforge("-index 0 -ssid 0x12345678").status, 0);
  }
  const std::string before = qzsim("show 0");
  EXPECT_NE(before.find("LED area:        items 24-38 hold patch items; no LED block can be burned\n"),
            std::string::npos)
      << before;
  EXPECT_NE(before.find("LED blocks:      0 of 2 burned\n"), std::string::npos) << before;
  const Step steps[] = {{c.command + " -file " + quoted(file("led.cfg", ledSection(0x100))), c.expected, c.status}};
  runSteps(steps);
  EXPECT_EQ(qzsim("show 0"), before);
}

const std::string APPLY_REFUSED = "Error, apply LED configuration failed=1!\nOperation failed=1!\n";
const std::string LED_AREA_ITEM_24 =
    "Error, the LED area of the eFuse holds patch item 24: no LED configuration can be burned on this controller!\n";
const std::string LED_AREA_ITEMS_24_25 = "Error, the LED area of the eFuse holds patch items 24, 25: no LED "
                                         "configuration can be burned on this controller!\n";
const std::string NO_BIT_SET =
    "Error, every value of the LED configuration is 0: a block that sets no bit cannot be burned!\n";

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgePatchItemsInLedArea,
    ::testing::Values(
        PatchItemsInLedAreaCase{"TwelveMacsAndASubsystemIdThenApply", 12, true, "-index 0 -ledapp -confirm",
                                LED_AREA_ITEM_24 + APPLY_REFUSED, 1},
        PatchItemsInLedAreaCase{"ThirteenMacsThenApplyWithoutAQuestion", 13, false, "-index 0 -ledapp",
                                LED_AREA_ITEMS_24_25 + APPLY_REFUSED, 1},
        PatchItemsInLedAreaCase{"ThirteenMacsThenExport", 13, false, "-index 0 -ledexp",
                                "Warning, there is no LED setting in efuse!\nOperation failed=1!\n", 1}),
    [](const ::testing::TestParamInfo<PatchItemsInLedAreaCase>& info) { return info.param.name; });

// An LED section whose fifteen values are 0 but `key`, which is `value`.
std::string ledSectionZeroBut(const std::string& key, unsigned value) {
  std::string text = "[LED]\n";
  for (const char* group : {"S0", "S3", "S5"}) {
    for (const char* reg : {"A00B", "A00C", "A00D", "A00E", "A00F"}) {
      const std::string name = std::string(group) + "-" + reg;
      char number[16] = "0";
      if (name == key) {
        std::snprintf(number, sizeof number, "0x%04X", value);
      }
      text += name + "=" + number + "\n";
    }
  }
  return text;
}

// The write count finds a block by the bits it set: a block that sets none
// would burn LED mode 31 and leave the defaults in force with no block
// counted. Refused before the mode; a block with a single bit set is counted.
struct LedBlockBitsCase {
  const char* name;
  bool blockBefore;
  std::string section;
  std::string expected;
  int status;
  const char* blocksAfter;
  friend void PrintTo(const LedBlockBitsCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeLedBlockBits : public FuseforgeRun, public ::testing::WithParamInterface<LedBlockBitsCase> {};

TEST_P(FuseforgeLedBlockBits, ABlockIsBurnedOnlyWhenTheCountWillSeeIt) {
  const LedBlockBitsCase& c = GetParam();
  qzsim("init");
  if (c.blockBefore) {
    ASSERT_EQ(fuseforge("-index 0 -ledapp -confirm -file " + quoted(file("first.cfg", ledSection(0x100)))).status, 0);
  }
  const std::string before = qzsim("show 0");
  const Step steps[] = {{"-index 0 -ledapp -confirm -file " + quoted(file("z.cfg", c.section)), c.expected, c.status}};
  runSteps(steps);
  const std::string after = qzsim("show 0");
  EXPECT_NE(after.find(std::string("LED blocks:      ") + c.blocksAfter + " of 2 burned\n"), std::string::npos) << after;
  if (c.status != 0) {
    EXPECT_EQ(after, before);
  }
  EXPECT_NE(after.find(c.blockBefore || c.status == 0 ? "LED mode:        31" : "LED mode:        0\n"), std::string::npos)
      << after;
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeLedBlockBits,
    ::testing::Values(
        LedBlockBitsCase{"AllFifteenZero", false, ledSectionZeroBut("", 0), NO_BIT_SET + APPLY_REFUSED, 1, "0"},
        LedBlockBitsCase{"AllFifteenZeroAsSecondBlock", true, ledSectionZeroBut("", 0), NO_BIT_SET + APPLY_REFUSED, 1,
                         "1"},
        LedBlockBitsCase{"OneHighBitInS5", false, ledSectionZeroBut("S5-A00F", 0x8000),
                         LED_APPLIED + std::string(SUCCEEDED), 0, "1"},
        LedBlockBitsCase{"OneLowBitInS3AsSecondBlock", true, ledSectionZeroBut("S3-A00B", 1),
                         LED_APPLIED + std::string(SUCCEEDED), 0, "2"}),
    [](const ::testing::TestParamInfo<LedBlockBitsCase>& info) { return info.param.name; });

// An LED section as Fuseforge exports it with one line changed: `key`'s line
// becomes `line`, or goes when `line` is empty.
std::string ledSectionWith(const std::string& key, const std::string& line) {
  std::string text = ledSection(0x300);
  const size_t at = text.find(key + "=");
  text.replace(at, text.find('\n', at) + 1 - at, line.empty() ? "" : line + "\n");
  return text;
}

// With one LED write left, a file the burn cannot use is refused with its
// reason before the last-write question: the user is never asked for a burn
// that will not be made, and the "y" ready on the input burns nothing.
struct LastLedWriteCase {
  const char* name;
  std::string section;
  std::string expected;
  int status;
  friend void PrintTo(const LastLedWriteCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeLastLedWrite : public FuseforgeRun, public ::testing::WithParamInterface<LastLedWriteCase> {};

TEST_P(FuseforgeLastLedWrite, AFileTheBurnCannotUseIsRefusedBeforeTheQuestion) {
  const LastLedWriteCase& c = GetParam();
  qzsim("init");
  ASSERT_EQ(fuseforge("-index 0 -ledapp -confirm -file " + quoted(file("first.cfg", ledSection(0x100)))).status, 0);
  const std::string before = qzsim("show 0");
  const Step steps[] = {{"-index 0 -ledapp -file " + quoted(file("last.cfg", c.section)), c.expected, c.status, "y\n"}};
  runSteps(steps);
  EXPECT_EQ(qzsim("show 0"), before);
}

const std::string FILE_REFUSED = "Error, get LED configuration from file failed=1!\nOperation failed=1!\n";

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeLastLedWrite,
    ::testing::Values(
        LastLedWriteCase{"ValueTooWide", ledSectionWith("S0-A00C", "S0-A00C=0x10000"),
                         "Error, S0-A00C in the config file is wider than 16 bits!\n" + FILE_REFUSED, 1},
        LastLedWriteCase{"NotANumber", ledSectionWith("S3-A00D", "S3-A00D=zz"),
                         "Error, S3-A00D in the config file is not a hexadecimal number!\n" + FILE_REFUSED, 1},
        LastLedWriteCase{"KeyMissing", ledSectionWith("S5-A00F", ""),
                         "Error, S5-A00F is missing or empty in the config file!\n" + FILE_REFUSED, 1},
        LastLedWriteCase{"HoldsANul", ledSectionWith("S0-A00C", std::string("S0-A00C=0x01\0 01", 17)),
                         "Error, the config file holds a NUL character!\nError, get LED configuration from file "
                         "failed=-1!\nOperation failed=-1!\n",
                         255},
        LastLedWriteCase{"KeyGivenTwice", ledSection(0x300) + "S0-A00B=0x0BBB\n",
                         "Error, S0-A00B is given more than once in the config file!\nOperation failed=-1!\n", 255},
        LastLedWriteCase{"EveryValueZero", ledSectionZeroBut("", 0), NO_BIT_SET + APPLY_REFUSED, 1}),
    [](const ::testing::TestParamInfo<LastLedWriteCase>& info) { return info.param.name; });

// A new MAC address or subsystem ID item never lands below the item in force:
// while a free item lies below the newest item of a register the burn sets,
// it is refused with the burn's failure line and nothing is burned.
struct ItemBelowCase {
  const char* name;
  std::vector<std::string> items;  // qzsim efuse 0 item ...
  std::string command;
  std::string expected;
  int status;
  friend void PrintTo(const ItemBelowCase& c, std::ostream* os) { *os << c.name; }
};

class FuseforgeItemBelow : public FuseforgeRun, public ::testing::WithParamInterface<ItemBelowCase> {};

TEST_P(FuseforgeItemBelow, NewMacAndIdItemsNeverGoBelowTheOnesInForce) {
  const ItemBelowCase& c = GetParam();
  qzsim("init");
  for (const std::string& item : c.items) {
    qzsim("efuse 0 item " + item);
  }
  const std::string before = qzsim("show 0");
  const Step steps[] = {{"-index 0 " + c.command, c.expected, c.status}};
  runSteps(steps);
  if (c.status != 0) {
    EXPECT_EQ(qzsim("show 0"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FuseforgeRun, FuseforgeItemBelow,
    ::testing::Values(
        ItemBelowCase{"MacOverItems1And2",
                      {"1 0x1520 0x44332202", "2 0x1524 0x6655"},
                      "-mac 0A:3E:51:7C:D2:94",
                      "Error, free patch item 0 lies below item 1, which is in force: a new value there would never "
                      "take effect!\nError, Burn MAC address 0A:3E:51:7C:D2:94 failed=1!\nOperation failed=1!\n",
                      1},
        ItemBelowCase{"SubsystemIdOverItem3",
                      {"3 0x2C 0x11112222"},
                      "-ssid 0x98062066",
                      "Error, free patch item 0 lies below item 3, which is in force: a new value there would never "
                      "take effect!\nError, Burn subsystem ID 0x98062066 failed=1!\nOperation failed=1!\n",
                      1},
        ItemBelowCase{"MacOverItems0And1",
                      {"0 0x1520 0x44332202", "1 0x1524 0x6655"},
                      "-mac 0A:3E:51:7C:D2:94",
                      macBurned("0A:3E:51:7C:D2:94"),
                      0}),
    [](const ::testing::TestParamInfo<ItemBelowCase>& info) { return info.param.name; });

TEST_F(FuseforgeRun, AFailedReadNeverSpendsAnLedWrite) {
  qzsim("init");
  const std::string led = file("led1.cfg", ledSection(0x100));
  ASSERT_EQ(fuseforge("-ledapp -confirm -file " + quoted(led)).status, 0);
  qzsim("fault 0 READ_EFUSE_BYTE --nth 5"); // the comparison's first read
  const Step steps[] = {
      {"-ledapp -confirm -file " + quoted(led),
       "Error, load LED setting from eFuse failed=-1!\nOperation failed=-1!\n", 255},
  };
  runSteps(steps);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("LED blocks:      1 of 2 burned"), std::string::npos) << show;
}

// A burn request that went through and only reading the eFuse after it
// failed is no failed burn: the block is in force, and trying again with a
// corrected file could spend the last block write.
TEST_F(FuseforgeRun, AnLedBurnWhoseReadBackFailsSaysItWasBurned) {
  qzsim("init");
  qzsim("fault 0 READ_EFUSE_PATCH --nth 79"); // in the refresh after the burn
  const Step steps[] = {
      {"-index 0 -ledapp -file " + quoted(file("led.cfg", ledSection(0x100))),
       "Error, the LED configuration was burned but could not be read back (failed=-1), check it with -ledexp "
       "before burning again!\nOperation failed=-1!\n",
       255},
  };
  runSteps(steps);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("LED blocks:      1 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("LED mode:        31"), std::string::npos) << show;
}

// An LED burn whose block request fails after LED mode 31 went through:
// the controller has the mode and no block, which a plain failure line would
// hide. The same command again burns the block in the same place.
TEST_F(FuseforgeRun, AnLedBurnStoppedAfterTheModeSaysSoAndTheSameCommandCompletesIt) {
  qzsim("init");
  const std::string ledApply = "-index 0 -ledapp -file " + quoted(file("led.cfg", ledSection(0x100)));
  qzsim("fault 0 WRITE_LED_CONFIG --nth 1");
  const Step steps[] = {
      {ledApply,
       "Error, LED mode 31 was burned but the LED configuration was not (failed=-1), run the same command again to "
       "complete it!\nError, apply LED configuration failed=-1!\nOperation failed=-1!\n",
       255},
      {ledApply, "Success, apply LED configuration!\nSuccess, verify LED setting pass!\n" + std::string(SUCCEEDED), 0},
  };
  runSteps(steps);
  const std::string show = qzsim("show 0");
  EXPECT_NE(show.find("LED blocks:      1 of 2 burned"), std::string::npos) << show;
  EXPECT_NE(show.find("LED mode:        31"), std::string::npos) << show;
}

// A read that fails once the burn lock is held, or inside the burn's checks,
// burned nothing and says so before the failure line.
TEST_F(FuseforgeRun, AReadThatFailsBeforeTheBurnSaysNothingWasBurned) {
  const std::string ledApply = "-index 0 -ledapp -file " + quoted(file("led.cfg", ledSection(0x100)));
  const std::string nothingBurned = "Error, reading the eFuse failed, nothing was burned!\n";
  const struct {
    const char* fault;
    std::string args;
    std::string expected;
  } cases[] = {
      // The device's opening reads the mode and 39 items; the burn's own read follows.
      {"READ_EFUSE_BYTE --nth 2", "-index 0 -mac 02:11:22:33:44:55", nothingBurned + "Operation failed=-1!\n"},
      {"READ_EFUSE_PATCH --nth 40", "-index 0 -mac 02:11:22:33:44:55", nothingBurned + "Operation failed=-1!\n"},
      {"READ_EFUSE_PATCH --nth 78", "-index 0 -mac 02:11:22:33:44:55", nothingBurned + "Operation failed=-1!\n"},
      {"READ_EFUSE_PATCH --nth 50", "-index 0 -ssid 0x98062066", nothingBurned + "Operation failed=-1!\n"},
      {"READ_EFUSE_PATCH --nth 60", ledApply, nothingBurned + "Operation failed=-1!\n"},
      // Inside the LED burn's checks: the place of the block.
      {"READ_EFUSE_BYTE --offset 0xD8", ledApply,
       nothingBurned + "Error, apply LED configuration failed=-1!\nOperation failed=-1!\n"},
  };
  for (const auto& c : cases) {
    qzsim("init --force");
    const std::string before = qzsim("show 0");
    qzsim(std::string("fault 0 ") + c.fault);
    const Outcome run = fuseforge(c.args);
    EXPECT_EQ(run.out, c.expected) << c.fault << " / " << c.args;
    EXPECT_EQ(run.status, 255) << c.fault << " / " << c.args;
    qzsim("fault clear");
    EXPECT_EQ(qzsim("show 0"), before) << c.fault << " / " << c.args;
  }
}

// While the LED mode is not 31, items 24..38 are patch items: the burn that
// puts the first one there ends every LED configuration burn for good, and
// says so once. Items 0..N are used beforehand with qzsim. The warning comes
// from the table as the burn found it: a read of the LED mode that fails
// after the burn (the device's opening reads it first, the burn's lock
// second) takes nothing from it, and a re-run would find the address burned.
TEST_F(FuseforgeRun, TheBurnThatTakesTheLedAreaWarnsThatNoLedBurnIsLeft) {
  const std::string warning =
      "Warning, the LED area of the eFuse now holds patch items: no LED configuration can be burned on this "
      "controller any more!\n";
  const std::string modeUnreadAfter = "READ_EFUSE_BYTE --nth 3";
  const struct {
    const char* name;
    int lastUsed;       // items 0..lastUsed are used before the burn
    int alsoUsed;       // another used item, -1 for none
    std::string fault;  // none when empty
    std::string args;
    bool warns;
  } cases[] = {
      {"MAC into 23 and 24", 22, -1, "", "-index 0 -mac 02:11:22:33:44:55", true},
      {"MAC into 22 and 23", 21, -1, "", "-index 0 -mac 02:11:22:33:44:55", false},
      {"subsystem ID into 24", 23, -1, "", "-index 0 -ssid 0x98062066", true},
      {"LED area already used", 22, 30, "", "-index 0 -mac 02:11:22:33:44:55", false},
      {"MAC into 23 and 24, the mode unread after", 22, -1, modeUnreadAfter, "-index 0 -mac 02:11:22:33:44:55", true},
      {"subsystem ID into 24, the mode unread after", 23, -1, modeUnreadAfter, "-index 0 -ssid 0x98062066", true},
      {"MAC into 22 and 23, the mode unread after", 21, -1, modeUnreadAfter, "-index 0 -mac 02:11:22:33:44:55", false},
  };
  for (const auto& c : cases) {
    qzsim("init --force");
    for (int item = 0; item <= c.lastUsed; ++item) {
      qzsim("efuse 0 item " + std::to_string(item) + " 0x3000 " + std::to_string(item + 1));
    }
    if (c.alsoUsed >= 0) {
      qzsim("efuse 0 item " + std::to_string(c.alsoUsed) + " 0x3004 1");
    }
    if (!c.fault.empty()) {
      qzsim("fault 0 " + c.fault);
    }
    const Outcome run = fuseforge(c.args);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.out;
    const size_t at = run.out.find(warning);
    EXPECT_EQ(at != std::string::npos, c.warns) << c.name << "\n" << run.out;
    if (c.warns) {
      EXPECT_LT(run.out.find("succeeded!\n"), at) << "after the verify line";
      EXPECT_EQ(run.out.find(warning, at + 1), std::string::npos) << "once";
    }
    EXPECT_EQ(run.out.find("could not be checked"), std::string::npos) << c.name << "\n" << run.out;
    qzsim("fault clear");
  }
}

// Every burn reads the patch-item table once after it holds the burn lock,
// besides the read when the device is opened and the read-back after the
// burn; the LED area is not read again from the eFuse. All driver requests
// are counted by faults that never fire.
TEST_F(FuseforgeRun, EachBurnReadsThePatchTableOnceUnderTheLock) {
  const std::string ledApply = "-index 0 -ledapp -file " + quoted(file("led.cfg", ledSection(0x100)));
  const struct {
    std::string args;
    int requests;
  } cases[] = {
      {"-index 0 -mac 02:11:22:33:44:55", 124},
      {"-index 0 -ssid 0x98062066", 124},
      {ledApply, 218},
  };
  std::vector<std::string> codes;
  std::istringstream help(qzsim("help fault"));
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("  0x12C8", 0) == 0) {
      codes.push_back(line.substr(line.find(' ', 2) + 1));
    }
  }
  ASSERT_GT(codes.size(), 20u);
  for (const auto& c : cases) {
    qzsim("init --force");
    for (const std::string& code : codes) {
      qzsim("fault 0 " + code + " --nth 1000000");
    }
    const Outcome run = fuseforge(c.args);
    ASSERT_EQ(run.status, 0) << c.args << "\n" << run.out;
    int requests = 0;
    int patchReads = 0;
    std::istringstream list(qzsim("fault list"));
    for (std::string line; std::getline(list, line);) {
      const size_t seen = line.find("(seen ");
      ASSERT_NE(seen, std::string::npos) << line;
      const int calls = std::stoi(line.substr(seen + 6));
      requests += calls;
      patchReads += line.find(" READ_EFUSE_PATCH ") != std::string::npos ? calls : 0;
    }
    EXPECT_EQ(patchReads, 3 * 39) << c.args;
    EXPECT_EQ(requests, c.requests) << c.args;
  }
}

} // namespace
