// The state root across processes: first use, persistence, and concurrent
// writers that must not lose each other's writes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <vector>

#include "FileBytes.h"
#include "SimApi.h"
#include "SimTestSupport.h"
#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;

// Runs body in a child process; its exit status is the number of failures.
pid_t spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(body());
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimPersistence, FirstUseCreatesOneFactoryFreshController) {
  qztest::TempSimRoot root;
  EXPECT_FALSE(std::filesystem::exists(root.path() / "controllers"));
  SimRequest r = simtest::record();
  ASSERT_TRUE(simtest::request(code::READ_MAC_ADDRESS, r));
  const uint8_t factoryMac[6] = {0x00, 0xC4, 0xE7, 0x62, 0x95, 0x10};
  EXPECT_EQ(std::memcmp(r.payload, factoryMac, 6), 0);
  EXPECT_TRUE(std::filesystem::exists(root.path() / "controllers" / "0.json"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "controllers" / "1.json"));

  const ControllerState state = simtest::loadController(0);
  for (size_t i = 0; i < EfuseModel::SIZE; ++i) {
    if (i < 1 || i > 6) {
      ASSERT_EQ(state.efuse.byte(i), 0) << "eFuse byte " << i << " is not blank";
    }
  }
  EXPECT_NE(state.device.hardwareIds.at(0).find(L"PCI\\VEN_C4E7&DEV_6295"), std::wstring::npos);
  EXPECT_NE(state.device.description.find(L"Kelvarine"), std::wstring::npos);
  EXPECT_NE(state.device.friendlyName.value_or(L"").find(L"Kelvarine"), std::wstring::npos);
  EXPECT_EQ(state.device.location, L"PCI bus 3, device 0, function 0");
}

TEST(SimPersistence, AWriteInOneProcessIsSeenByTheNext) {
  qztest::TempSimRoot root;
  const pid_t writer = spawn([] { return simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 0xCAFEF00D) ? 0 : 1; });
  ASSERT_EQ(waitFor(writer), 0);
  uint32_t value = 0;
  ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x2000, value));
  EXPECT_EQ(value, 0xCAFEF00Du);
}

TEST(SimPersistence, TwoProcessesWritingDistinctRegistersLoseNothing) {
  qztest::TempSimRoot root;
  uint32_t ignored = 0;
  ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0, ignored));  // create the root first
  constexpr uint32_t WRITES = 1000;
  auto writer = [](uint32_t base) {
    return [base] {
      int failures = 0;
      for (uint32_t i = 0; i < WRITES; ++i) {
        failures += simtest::writeReg(code::WRITE_GMAC_REG, base + 4 * i, base ^ i) ? 0 : 1;
      }
      return failures > 255 ? 255 : failures;
    };
  };
  const pid_t a = spawn(writer(0x10000));
  const pid_t b = spawn(writer(0x20000));
  // Meanwhile a reader that takes no lock must never see a torn file.
  const auto file = root.path() / "controllers" / "0.json";
  int torn = 0;
  for (int i = 0; i < 200; ++i) {
    std::string text;
    ASSERT_TRUE(qz::posix::FileBytes::read(file, text));
    torn += nlohmann::json::parse(text, nullptr, false).is_discarded() ? 1 : 0;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(waitFor(a), 0);
  EXPECT_EQ(waitFor(b), 0);
  const ControllerState state = simtest::loadController(0);
  for (uint32_t base : {0x10000u, 0x20000u}) {
    for (uint32_t i = 0; i < WRITES; ++i) {
      ASSERT_EQ(state.gmac.registers().read(base + 4 * i), base ^ i) << std::hex << base + 4 * i;
    }
  }
}

TEST(SimPersistence, AStateFileThatIsNotJsonFailsRequestsAndIsLeftAlone) {
  qztest::TempSimRoot root;
  uint32_t value = 0;
  ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1188, value));
  const auto file = root.path() / "controllers" / "0.json";
  { std::ofstream(file) << "{ not json"; }
  EXPECT_FALSE(simtest::writeReg(code::WRITE_GMAC_REG, 0x1188, 1));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
}

// A crash never loses a file that was reported written: the new bytes are on
// disk before the rename, and the folder holding the new name after it, the
// one folder held open for all of it. Seen in the system calls of a program
// that replaces the file.
struct Replacement {
  const char* name;
  const char* commandLine;  // below the bin folder; {file} stands for the file's path, {root} for the root's
  const char* file;         // below the state root
};

void PrintTo(const Replacement& replacement, std::ostream* os) { *os << replacement.name; }

class SyncedReplacement : public ::testing::TestWithParam<Replacement> {};

TEST_P(SyncedReplacement, IsSyncedBeforeAndItsFolderAfterTheRename) {
  qztest::TempSimRoot root;
  std::string out;
  if (qztest::runCommand("strace -V", out) != 0) {
    GTEST_SKIP() << "strace is needed to see the system calls";
  }
  ASSERT_EQ(qztest::runCommand(std::string(QZ_BIN_DIR) + "/qzsim list", out, true), 0) << out;
  const auto path = root.path() / GetParam().file;
  std::string commandLine = GetParam().commandLine;
  if (const size_t at = commandLine.find("{file}"); at != std::string::npos) {
    commandLine.replace(at, 6, path.string());
  }
  if (const size_t at = commandLine.find("{root}"); at != std::string::npos) {
    commandLine.replace(at, 6, root.path().string());
  }
  const auto trace = root.path() / "trace.txt";
  qztest::runCommand("strace -e trace=openat,fsync,rename,renameat,renameat2 -o '" + trace.string() + "' " +
                         QZ_BIN_DIR + "/" + commandLine + " </dev/null",
                     out, true);
  const std::string calls = qztest::readBytes(trace);
  const auto literal = [](const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  };
  const std::string name = literal(path.filename().string());
  const std::string temp = "\\." + name + "\\.[A-Za-z0-9]{6}";
  // Everything in the folder held open, D: openat(D, temp) = T, fsync(T),
  // renameat(D, temp, D, file), fsync(D).
  const std::regex replaced("openat\\(([0-9]+), \"" + temp + "\", O_RDWR[^)]*\\) = ([0-9]+)\n"
                            "fsync\\(\\2\\) += 0\n"
                            "renameat2?\\(\\1, \"" + temp + "\", \\1, \"" + name + "\"(, 0)?\\) += 0\n"
                            "fsync\\(\\1\\) += 0\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(calls, match, replaced)) << out << calls;
  // D is the file's folder, opened as a folder (by its path, or by its name below the root).
  const std::string folder = literal(path.parent_path().string()) + "|" + literal(path.parent_path().filename().string());
  const std::regex opened("openat\\([^\"]*\"(" + folder + ")\", O_RDONLY[^)]*O_DIRECTORY[^)]*\\) = " +
                          match[1].str() + "\n");
  EXPECT_TRUE(std::regex_search(calls.cbegin(), match[0].first, opened)) << calls;
}

INSTANTIATE_TEST_SUITE_P(
    AnyFile, SyncedReplacement,
    ::testing::Values(Replacement{"AStateFile", "qzsim set 0 link-delay 7", "controllers/0.json"},
                      // Fuseforge makes the configuration file it is told to export to.
                      Replacement{"AProfile", "fuseforge -ledexp -file '{file}'", "exported.cfg"},
                      // The LED simulation copies the file it is given into the drivers folder.
                      Replacement{"ACopy", "fuseforge -index 0 -ledsim -file '{root}/devices.json'",
                                  "system32/drivers/devices.json"}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

// The eFuse image of a state file is never made up: a file whose image is
// not 16 rows of 16 two-digit hex bytes is refused like a truncated one and
// left exactly as it is, whoever asks (the library, Fuseforge's listing).
struct SpoiledEfuse {
  const char* name;
  std::function<void(nlohmann::json& efuse)> spoil;
};

void PrintTo(const SpoiledEfuse& spoiled, std::ostream* os) { *os << spoiled.name; }

class MalformedEfuseImage : public ::testing::TestWithParam<SpoiledEfuse> {};

TEST_P(MalformedEfuseImage, FailsRequestsAndIsNeverWrittenBack) {
  qztest::TempSimRoot root;
  simtest::editController(0, [](ControllerState& state) { state.efuse.burnItem(0, 0x1188, 0x10111); });
  const auto file = root.path() / "controllers" / "0.json";
  nlohmann::json json = nlohmann::json::parse(qztest::readBytes(file));
  GetParam().spoil(json["efuse"]);
  if (json["efuse"].is_null()) {
    json.erase("efuse");
  }
  const std::string spoiled = json.dump(2) + "\n";
  qztest::writeBytes(file, spoiled);

  std::vector<DeviceEntry> entries;
  EXPECT_EQ(SimApi::listDevices(entries), SimStatus::Unavailable);
  EXPECT_NE(SimApi::lastError().find(file.string() + " is not a valid state file"), std::string::npos)
      << SimApi::lastError();
  EXPECT_FALSE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 1));
  std::string out;
  qztest::runCommand(std::string(QZ_BIN_DIR) + "/fuseforge -listdev", out, true);
  EXPECT_EQ(qztest::readBytes(file), spoiled) << "after fuseforge -listdev: " << out;
}

void eraseRow(nlohmann::json& efuse) { efuse["bytes"].erase(efuse["bytes"].begin() + 3); }
void setRow(nlohmann::json& efuse, const char* row) { efuse["bytes"][3] = row; }

INSTANTIATE_TEST_SUITE_P(
    StateFile, MalformedEfuseImage,
    ::testing::Values(
        SpoiledEfuse{"ARowWithANonHexByte",
                     [](nlohmann::json& e) { setRow(e, "00 00 00 00 00 00 00 0G 00 00 00 00 00 00 00 00"); }},
        SpoiledEfuse{"ARowOfFifteenBytes",
                     [](nlohmann::json& e) { setRow(e, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"); }},
        SpoiledEfuse{"ARowOfSeventeenBytes",
                     [](nlohmann::json& e) { setRow(e, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"); }},
        SpoiledEfuse{"ARowWithAThreeDigitByte",
                     [](nlohmann::json& e) { setRow(e, "000 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0"); }},
        SpoiledEfuse{"ARowWithoutBlanks", [](nlohmann::json& e) { setRow(e, std::string(32, '0').c_str()); }},
        SpoiledEfuse{"ARowThatIsANumber", [](nlohmann::json& e) { e["bytes"][3] = 0; }},
        SpoiledEfuse{"FifteenRows", eraseRow},
        SpoiledEfuse{"SeventeenRows", [](nlohmann::json& e) { e["bytes"].push_back(e["bytes"][0]); }},
        SpoiledEfuse{"NoRows", [](nlohmann::json& e) { e["bytes"] = nlohmann::json::array(); }},
        SpoiledEfuse{"BytesAsOneText", [](nlohmann::json& e) { e["bytes"] = e["bytes"][0]; }},
        SpoiledEfuse{"NoBytesKey", [](nlohmann::json& e) { e.erase("bytes"); }},
        SpoiledEfuse{"NoEfuseKey", [](nlohmann::json& e) { e = nullptr; }},
        SpoiledEfuse{"EfuseNotAnObject", [](nlohmann::json& e) { e = "blank"; }}),
    [](const ::testing::TestParamInfo<SpoiledEfuse>& info) { return std::string(info.param.name); });

TEST(SimPersistence, AnImageEditedByHandInAnotherFormLoadsAndIsWrittenInOurs) {
  qztest::TempSimRoot root;
  simtest::editController(0, [](ControllerState& state) { state.efuse.burnItem(0, 0x1188, 0x10111); });
  const auto file = root.path() / "controllers" / "0.json";
  nlohmann::json json = nlohmann::json::parse(qztest::readBytes(file));
  json["efuse"]["bytes"][1] = "  00 00 aa bb 00 00 00 00 00 00 00 00 00 00 00  00 ";
  qztest::writeBytes(file, json.dump());
  ASSERT_TRUE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 1));
  const ControllerState state = simtest::loadController(0);
  EXPECT_EQ(state.efuse.byte(0x12), 0xAA);
  EXPECT_EQ(state.efuse.byte(0x13), 0xBB);
  EXPECT_EQ(nlohmann::json::parse(qztest::readBytes(file))["efuse"]["bytes"][1],
            "00 00 AA BB 00 00 00 00 00 00 00 00 00 00 00 00");
}

} // namespace
