/*
 * Tests run KoraConfigFileManager against real files in a temporary folder: opening and creating,
 * reading and writing the [LED] block, reading the subsystem ID and the device location, refusing
 * repeated keys and paths that are no regular file, and copying the open file elsewhere. Each
 * ConfigFile test writes its content with write, opens the returned wide path and checks results,
 * reading the bytes back with text where needed. Within one test a single manager is reopened on
 * each new file. PerControllerFiles instead puts numbered files beside the test program and
 * removes them after each test.
 */
#include "KoraConfigFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "KoraUtility.h"
#include "LedSimulationFile.h"
#include "TempDir.h"
#include "qz/posix/utf8.h"

namespace {

namespace fs = std::filesystem;

// Fifteen keys in the order S0, S3, S5, each running from A00B to A00F, with distinct values.
// S3-A00D is the line the unusable-value cases replace, and S0-A00B's 0xE000 is what the
// repeated-key cases expect in values[0].
const char* const FULL_LED_SECTION =
    "[LED]\n"
    "S0-A00B=0xE000\nS0-A00C=0x0001\nS0-A00D=0x0002\nS0-A00E=0x0003\nS0-A00F=0x0004\n"
    "S3-A00B=0x0010\nS3-A00C=0x0011\nS3-A00D=0x0012\nS3-A00E=0x0013\nS3-A00F=0x0014\n"
    "S5-A00B=0x0020\nS5-A00C=0x0021\nS5-A00D=0x0022\nS5-A00E=0x0023\nS5-A00F=0x0024\n";

class ConfigFile : public ::testing::Test {
protected:
  // Writes raw bytes under the temporary folder and returns the same file as the wide path
  // dir.file gives, which is the form open takes.
  std::wstring write(const std::string& name, const std::string& content) {
    qztest::writeBytes(dir.path() / name, content);
    return dir.file(name);
  }
  std::string text(const std::string& name) { return qztest::readBytes(dir.path() / name); }

  qztest::TempDir dir;
  KoraConfigFileManager manager;
};

// Without create, a missing file gives -1 and leaves nothing behind. A missing parent folder gives
// -2 even with create, and that failed open leaves the manager closed rather than on the earlier
// file. A closed manager answers readSubsystemId with -1.
TEST_F(ConfigFile, OpenCreatesOnlyWhenAsked) {
  const std::wstring path = dir.file("qz6295.cfg");
  EXPECT_EQ(manager.open(path, false), -1);
  EXPECT_FALSE(manager.isOpen());
  EXPECT_FALSE(fs::exists(dir.path() / "qz6295.cfg"));
  EXPECT_EQ(manager.open(path, true), 0);
  EXPECT_TRUE(manager.isOpen());
  EXPECT_TRUE(fs::exists(dir.path() / "qz6295.cfg"));
  EXPECT_EQ(manager.open(dir.file("missing/deeper/x.cfg"), true), -2);
  EXPECT_FALSE(manager.isOpen());
  manager.close();
  uint32_t id = 0;
  EXPECT_EQ(manager.readSubsystemId(&id), -1);
}

TEST_F(ConfigFile, DefaultFileLiesBesideTheProgram) {
  EXPECT_EQ(KoraConfigFileManager::defaultFilePath(), getDirectoryOfPath(getModuleFilePath()) + L"qz6295.cfg");
}

// config.at(group, r) holds five values per power group, r 0 to 4 for A00B to A00F. The Disable
// group has no keys of its own here, yet after reading it equals S0 entry for entry.
TEST_F(ConfigFile, ReadsTheLedBlockAndCopiesS0IntoTheDisableGroup) {
  ASSERT_EQ(manager.open(write("a.cfg", FULL_LED_SECTION), false), 0);
  LedConfig config{};
  ASSERT_EQ(manager.readLedConfig(&config), 0);
  EXPECT_EQ(config.at(LED_POWER_S0, 0), 0xE000u);
  EXPECT_EQ(config.at(LED_POWER_S3, 4), 0x14u);
  EXPECT_EQ(config.at(LED_POWER_S5, 2), 0x22u);
  for (uint32_t r = 0; r < 5; ++r) {
    EXPECT_EQ(config.at(LED_POWER_DISABLE, r), config.at(LED_POWER_S0, r));
  }
}

// The reading ends at the first unusable key and says which and why, so
// that the user is told what to mend.
TEST_F(ConfigFile, AnUnusableLedValueEndsTheReadingLikeAMissingKey) {
  using Status = LedConfigSection::Status;
  // status is readLedConfig's return; value is what S3 index 2 (A00D) must hold when status is 0.
  struct Case {
    const char* s3a00d;  // null: the key is missing
    int status;
    uint32_t value;
    Status why;
  };
  // Accepted: hex with or without 0x and with spaces trimmed, so "e000" reads as 0xE000. Anything
  // above 0xFFFF is ValueTooWide, while a sign, a stray character or trailing comment text is
  // ValueInvalid. An empty value and a missing key both report KeyEmpty.
  const Case cases[] = {
      {"e000", 0, 0xE000, Status::Read},
      {" 0x00ff ", 0, 0xFF, Status::Read},
      {"", 1, 0, Status::KeyEmpty},
      {nullptr, 1, 0, Status::KeyEmpty},
      {"0x10000", 1, 0, Status::ValueTooWide},
      {"123456789ABCDEF0", 1, 0, Status::ValueTooWide},  // wider than 32 bits too
      {"0x1G", 1, 0, Status::ValueInvalid},
      {"-1", 1, 0, Status::ValueInvalid},
      {"zz", 1, 0, Status::ValueInvalid},
      {"0x0010 ; comment", 1, 0, Status::ValueInvalid},
      {"0x\xEF\xBC\x91\xEF\xBC\x90", 1, 0, Status::ValueInvalid},  // fullwidth digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s3a00d ? c.s3a00d : "(missing)");
    std::string content = FULL_LED_SECTION;
    const std::string line = "S3-A00D=0x0012\n";
    const std::string replacement = c.s3a00d == nullptr ? "" : std::string("S3-A00D=") + c.s3a00d + "\n";
    // For a missing key the replacement is empty, which deletes the line altogether.
    content.replace(content.find(line), line.size(), replacement);
    ASSERT_EQ(manager.open(write("led.cfg", content), false), 0);
    LedConfig config{};
    // A sentinel in A00E, the key after the replaced one, shows whether reading went on past a
    // refused key.
    config.at(LED_POWER_S3, 3) = 0x77;
    EXPECT_EQ(manager.readLedConfig(&config), c.status);
    EXPECT_EQ(manager.ledReading().status, c.why);
    EXPECT_EQ(manager.ledReading().name, c.status == 0 ? L"" : L"S3-A00D");
    EXPECT_EQ(config.at(LED_POWER_S3, 1), 0x11u);  // read before the bad key: kept
    if (c.status == 0) {
      EXPECT_EQ(config.at(LED_POWER_S3, 2), c.value);
    } else {
      EXPECT_EQ(config.at(LED_POWER_S3, 3), 0x77u);  // never reached
      // A failed reading skips copying S0 into the Disable group, so it keeps the zero from
      // LedConfig{}.
      EXPECT_EQ(config.at(LED_POWER_DISABLE, 0), 0u);
    }
  }
  ASSERT_EQ(manager.open(write("other.cfg", "[eFuse]\nSubsystemID=0x98062066\n"), false), 0);
  LedConfig config{};
  EXPECT_EQ(manager.readLedConfig(&config), 1);
  EXPECT_EQ(manager.ledReading().status, Status::NoSection);
}

// A path that is no regular file is refused before anything reads it: a
// FIFO would keep the reader waiting, a device never end, and a folder would
// read as a file without a single key.
TEST_F(ConfigFile, APathThatIsNoRegularFileIsRefused) {
  // A FIFO is made but never opened here, so creating it cannot block the test.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.cfg").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.cfg");
  // /dev/zero is a character device. Each path is tried with and without create, and create must
  // not turn any of them into a file.
  for (const std::wstring& path : {dir.file("fifo.cfg"), std::wstring(L"/dev/zero"), dir.file("folder.cfg")}) {
    for (const bool create : {false, true}) {
      EXPECT_EQ(manager.open(path, create), CONFIG_NOT_A_FILE);
      EXPECT_FALSE(manager.isOpen());
    }
  }
}

TEST_F(ConfigFile, WritesTheFifteenKeysInOrderAndKeepsOtherSections) {
  ASSERT_EQ(manager.open(write("w.cfg", "[PHY Template]\nPHYExt40=0x1234\n"), false), 0);
  LedConfig config{};
  // 0x100 * i + 6 makes every value distinct, e.g. i = 4 gives 0x0406 and i = 14 gives 0x0E06.
  // Entries 15 to 19 are the Disable group.
  for (int i = 0; i < 20; ++i) {
    config.values[i] = static_cast<uint32_t>(0x100 * i + 6);
  }
  ASSERT_EQ(manager.writeLedConfig(&config), 0);
  const std::string content = text("w.cfg");
  EXPECT_NE(content.find("PHYExt40=0x1234"), std::string::npos);
  // The Disable group is written nowhere, so no Disable key appears.
  EXPECT_EQ(content.find("Disable"), std::string::npos);
  size_t previous = 0;
  // Each key must be found after the previous one, which checks the S0, S3, S5 order and
  // four-digit hex: S0-A00F is i = 4, S3-A00B is i = 5, S5-A00F is i = 14.
  const char* order[] = {"S0-A00B=0x0006", "S0-A00F=0x0406", "S3-A00B=0x0506", "S5-A00F=0x0E06"};
  for (const char* key : order) {
    const size_t at = content.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, previous) << key;
    previous = at;
  }
  LedConfig back{};
  ASSERT_EQ(manager.readLedConfig(&back), 0);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(back.values[i], config.values[i]);
  }
}

TEST_F(ConfigFile, SubsystemIdIsTheWholeNumberOrRefused) {
  struct Case {
    const char* content;
    int status;
    uint32_t id;
  };
  // 98062066 without a prefix still reads as hex. An empty value, a missing key or the key under
  // another section returns 1. A stray character, more than 32 bits or a sign returns
  // CONFIG_VALUE_INVALID.
  const Case cases[] = {
      {"[eFuse]\nSubsystemID=0x98062066\n", 0, 0x98062066},
      {"[eFuse]\nSubsystemID=98062066\n", 0, 0x98062066},
      {"[eFuse]\nSubsystemID=\n", 1, 0},
      {"[eFuse]\nOther=1\n", 1, 0},
      {"[LED]\nSubsystemID=0x98062066\n", 1, 0},
      {"[eFuse]\nSubsystemID=0x1234567Z8\n", CONFIG_VALUE_INVALID, 0},
      {"[eFuse]\nSubsystemID=0x198062066\n", CONFIG_VALUE_INVALID, 0},
      {"[eFuse]\nSubsystemID=-1\n", CONFIG_VALUE_INVALID, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(manager.open(write("s.cfg", c.content), false), 0);
    uint32_t id = 0x55;
    EXPECT_EQ(manager.readSubsystemId(&id), c.status) << c.content;
    // On any failure id keeps its sentinel 0x55.
    EXPECT_EQ(id, c.status == 0 ? c.id : 0x55u) << c.content;
  }
  std::wstring text;
  ASSERT_EQ(manager.open(write("s.cfg", "[eFuse]\nSubsystemID=0x1234567Z8\n"), false), 0);
  // readSubsystemIdText hands back the raw value without checking it, so text that readSubsystemId
  // refuses still comes back as written.
  EXPECT_EQ(manager.readSubsystemIdText(text), 0);
  EXPECT_EQ(text, L"0x1234567Z8");
}

// The profile functions give the first of two equal keys; the user who added
// a corrected line meant the second. Neither is read.
TEST_F(ConfigFile, AValueGivenTwiceIsRefusedNamingIt) {
  // repeated is what repeatedName reports: the key, or the section header when the whole section
  // is given twice. Key names compare without regard to case ("s0-a00b" repeats S0-A00B). Repeats
  // in a section that is not read, or in Disable keys, refuse nothing.
  struct Case {
    const char* name;
    std::string content;
    bool led;  // readLedConfig, else readSubsystemId
    int status;
    const wchar_t* repeated;
  } cases[] = {
      {"subsystem ID twice", "[eFuse]\nSubsystemID=0x11112222\nSubsystemID=0x98062066\n", false,
       CONFIG_NAME_REPEATED, L"SubsystemID"},
      {"subsystem ID in its section twice", "[eFuse]\nSubsystemID=0x11112222\n[eFuse]\nSubsystemID=0x98062066\n",
       false, CONFIG_NAME_REPEATED, L"[eFuse]"},
      {"subsystem ID twice in another section", "[eFuse]\nSubsystemID=0x98062066\n[x]\nSubsystemID=1\nSubsystemID=2\n",
       false, 0, L""},
      {"an LED key twice", std::string(FULL_LED_SECTION) + "s0-a00b=0x0BBB\n", true, CONFIG_NAME_REPEATED, L"S0-A00B"},
      {"a Disable key twice", std::string(FULL_LED_SECTION) + "Disable-A00B=1\nDisable-A00B=2\n", true, 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager per case keeps a repeated name found in an earlier case out of this check.
    KoraConfigFileManager file;
    ASSERT_EQ(file.open(write("twice.cfg", c.content), false), 0);
    if (c.led) {
      LedConfig config{};
      EXPECT_EQ(file.readLedConfig(&config), c.status);
      // A repeated key refuses the reading before any value is stored, so values[0] stays 0,
      // unlike an unusable value, where earlier keys are kept.
      EXPECT_EQ(config.values[0], c.status == 0 ? 0xE000u : 0u);
    } else {
      uint32_t id = 0x55;
      EXPECT_EQ(file.readSubsystemId(&id), c.status);
      EXPECT_EQ(id, c.status == 0 ? 0x98062066u : 0x55u);
    }
    EXPECT_EQ(file.repeatedName(), c.repeated);
  }
}

TEST_F(ConfigFile, LocationRoundTripAndMatch) {
  ASSERT_EQ(manager.open(dir.file("loc.cfg"), true), 0);
  const uint8_t bus = 3, device = 0x1F, function = 7;
  // The location is written as two-digit hex, e.g. Bus=0x03.
  ASSERT_EQ(manager.writeLocation(&bus, &device, &function), 0);
  EXPECT_NE(text("loc.cfg").find("Bus=0x03"), std::string::npos);
  uint8_t b = 0, d = 0, f = 0;
  ASSERT_EQ(manager.readLocation(&b, &d, &f), 0);
  EXPECT_EQ(b, bus);
  EXPECT_EQ(d, device);
  EXPECT_EQ(f, function);
  EXPECT_TRUE(manager.matchesLocation(&bus, &device, &function));
  const uint8_t other = 4;
  // A match needs all three numbers equal, so bus 4 against the stored 3 fails.
  EXPECT_FALSE(manager.matchesLocation(&other, &device, &function));
}

// The location keys keep the low 8 bits of the number as Windows' 32-bit C
// runtime reads it: a number beyond 32 bits is 0xFFFFFFFF there, whatever the
// platform's own long holds.
TEST_F(ConfigFile, LocationKeysAreReadAsWindowsReadsThem) {
  // "Bus= 0x1FF" keeps the low byte, 0xFF, with the leading space skipped. 0x100000003 is beyond
  // 32 bits and so becomes 0xFFFFFFFF, whose low byte is 0xFF rather than 0x03. "7z" stops at the
  // z and gives 7.
  ASSERT_EQ(manager.open(write("loc.cfg", "[Device]\nBus= 0x1FF\nDevice=0x100000003\nFunction=7z\n"), false), 0);
  uint8_t bus = 0, device = 0, function = 0;
  ASSERT_EQ(manager.readLocation(&bus, &device, &function), 0);
  EXPECT_EQ(bus, 0xFF);
  EXPECT_EQ(device, 0xFF);
  EXPECT_EQ(function, 7);
}

TEST_F(ConfigFile, CopiesUnderItsOwnNameReplacingTheOldCopy) {
  fs::create_directory(dir.path() / "drivers");
  qztest::writeBytes(dir.path() / "drivers" / "my.cfg", "old");
  ASSERT_EQ(manager.open(write("my.cfg", FULL_LED_SECTION), false), 0);
  // With true the argument is a folder ending in a backslash, and the copy takes the open file's
  // own name, overwriting the file holding "old".
  EXPECT_EQ(manager.copyToDirectory(dir.file("drivers") + L"\\", true), 0);
  EXPECT_EQ(qztest::readBytes(dir.path() / "drivers" / "my.cfg"), FULL_LED_SECTION);
}

TEST_F(ConfigFile, CopiesToTheWholePathWithoutItsName) {
  fs::create_directory(dir.path() / "drivers");
  ASSERT_EQ(manager.open(write("my.cfg", FULL_LED_SECTION), false), 0);
  // With false the argument is the whole destination path, and the source's name is not used.
  EXPECT_EQ(manager.copyToDirectory(dir.file("drivers") + L"\\other.cfg", false), 0);
  EXPECT_EQ(qztest::readBytes(dir.path() / "drivers" / "other.cfg"), FULL_LED_SECTION);
  EXPECT_FALSE(fs::exists(dir.path() / "drivers" / "my.cfg"));
}

// The LED simulation copies to the path LedSimulationFile gives it, which a
// file name that would leave the drivers folder does not get.
TEST_F(ConfigFile, ANameThatLeavesTheFolderIsNeverCopied) {
  fs::create_directories(dir.path() / "sub" / "drivers");
  fs::create_directories(dir.path() / "x");
  fs::create_directories(dir.path() / "cfgdir");
  qztest::writeBytes(dir.path() / "top.cfg", FULL_LED_SECTION);
  // Paths that name an existing file or folder but whose file-name part is
  // "..", climbs out ("../top.cfg" after the last backslash) or holds a separator.
  const std::wstring sources[] = {
      dir.path().wstring() + L"/x\\../top.cfg",
      dir.file("sub") + L"/..",
      dir.file("cfgdir") + L"\\",
  };
  for (const std::wstring& source : sources) {
    // A folder is no configuration file at all; its name leads nowhere either.
    const bool folder = source != sources[0];
    // Only the first source is a file: its path goes into x and back up to top.cfg, so it opens,
    // though its file-name part after the last backslash is "../top.cfg".
    ASSERT_EQ(manager.open(source, false), folder ? CONFIG_NOT_A_FILE : 0) << qz::toUtf8(source);
    // The simulation is built from the file-name part alone, and none of these parts may be
    // offered as available.
    const LedSimulationFile simulation(getFileNameOfPath(source));
    EXPECT_FALSE(simulation.available()) << qz::toUtf8(source);
    bool copied = false;
    // The callback would copy into the path stage gives it; staging must end NotWritten without
    // the callback ever succeeding.
    const auto staged = simulation.stage([&](const std::wstring& path) {
      copied = manager.copyToDirectory(path, false) == 0;
      return copied;
    });
    EXPECT_EQ(staged, LedSimulationFile::StageResult::NotWritten) << qz::toUtf8(source);
    EXPECT_FALSE(copied) << qz::toUtf8(source);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "sub" / "top.cfg"));
  // Nothing escaped the drivers folder, and nothing landed in it.
  EXPECT_TRUE(fs::is_empty(dir.path() / "sub" / "drivers"));
}

// The per-controller files live beside the program, here the test program;
// the numbers used are the last two the location search tries.
class PerControllerFiles : public ::testing::Test {
protected:
  // Numbers 14 and 15, placed in the program's folder; 14 holds bus 4 and 15 holds bus 3, the
  // location searched for below.
  void SetUp() override {
    for (const int n : {14, 15}) {
      paths.push_back(fs::path(qz::toUtf8(getDirectoryOfPath(getModuleFilePath()))) /
                      ("qz6295_" + std::to_string(n) + ".cfg"));
    }
    qztest::writeBytes(paths[0], "[Device]\nBus=0x04\nDevice=0x00\nFunction=0x01\n");
    qztest::writeBytes(paths[1], "[Device]\nBus=0x03\nDevice=0x00\nFunction=0x00\n");
  }
  // The files sit beside the program rather than in a temporary folder, so they are removed after
  // each test.
  void TearDown() override {
    for (const fs::path& path : paths) {
      fs::remove(path);
    }
  }
  std::vector<fs::path> paths;
  KoraConfigFileManager manager;
};

// openByIndex opens the file numbered 14 and gives -1 for 13, which does not exist, leaving the
// manager closed. openByLocation finds the file holding bus 3, device 0, function 0.
TEST_F(PerControllerFiles, FoundByIndexAndByLocation) {
  const uint8_t fourteen = 14, thirteen = 13;
  EXPECT_EQ(manager.openByIndex(&fourteen), 0);
  EXPECT_EQ(manager.openByIndex(&thirteen), -1);
  EXPECT_FALSE(manager.isOpen());

  const uint8_t bus = 3, device = 0, function = 0;
  ASSERT_EQ(manager.openByLocation(&bus, &device, &function), 0);
  uint8_t b = 0xFF, d = 0xFF, f = 0xFF;
  ASSERT_EQ(manager.readLocation(&b, &d, &f), 0);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(f, 0);
  // The no-match case is checked only when no default file exists, because openByLocation may fall
  // back on that file.
  if (!fs::exists(fs::path(qz::toUtf8(KoraConfigFileManager::defaultFilePath())))) {
    const uint8_t other = 9;
    EXPECT_EQ(manager.openByLocation(&other, &device, &function), -1);  // no match and no default file
    EXPECT_FALSE(manager.isOpen());
  }
}

} // namespace
