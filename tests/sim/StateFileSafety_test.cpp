// The state root never loses what it holds without a word: state files that
// would load as something else than they say are refused, a reset that fails
// keeps the old controllers, and a writer killed mid-write leaves no litter.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QzsimCommand.h"
#include "SimApi.h"
#include "SimTestSupport.h"
#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;

std::string bin(const std::string& commandLine) { return std::string(QZ_BIN_DIR) + "/" + commandLine; }

// A controller file changed by hand: its text before and after, and the field
// the refusal must name.
struct SpoiledFile {
  const char* name;
  std::function<std::string(const std::string& text)> spoil;
  const char* field;
};

void PrintTo(const SpoiledFile& spoiled, std::ostream* os) { *os << spoiled.name; }

// A field of the file set to value, as JSON.
std::function<std::string(const std::string&)> setField(std::vector<std::string> path, nlohmann::json value) {
  return [path, value](const std::string& text) {
    nlohmann::json json = nlohmann::json::parse(text);
    nlohmann::json* field = &json;
    for (const std::string& part : path) {
      field = field->is_array() ? &(*field)[std::stoul(part)] : &(*field)[part];
    }
    *field = value;
    return json.dump(2) + "\n";
  };
}

// The text with extra inserted before the first place of anchor.
std::function<std::string(const std::string&)> insertBefore(std::string anchor, std::string extra) {
  return [anchor, extra](const std::string& text) {
    std::string spoiled = text;
    spoiled.insert(spoiled.find(anchor), extra);
    return spoiled;
  };
}

std::string blankImage() {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < 16; ++i) {
    rows.push_back("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  }
  return rows.dump();
}

class RefusedStateFile : public ::testing::TestWithParam<SpoiledFile> {};

// Whoever asks (the library, the tool's writes, Fuseforge) is refused, with
// the field named, and the file stays exactly as it was.
TEST_P(RefusedStateFile, NamesTheFieldAndIsNeverWrittenBack) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(qztest::runQzsim("fault 0 enable"));  // a fault in the list, for the cases that need one
  simtest::editController(0, [](ControllerState& state) { state.efuse.burnItem(0, 0x1188, 0x10111); });
  const auto file = root.path() / "controllers" / "0.json";
  const std::string spoiled = GetParam().spoil(qztest::readBytes(file));
  qztest::writeBytes(file, spoiled);

  std::vector<DeviceEntry> entries;
  EXPECT_EQ(SimApi::listDevices(entries), SimStatus::Unavailable);
  const std::string error = SimApi::lastError();
  EXPECT_NE(error.find(file.string() + " is not a valid state file"), std::string::npos) << error;
  EXPECT_NE(error.find(std::string(GetParam().field) + " "), std::string::npos) << error;
  EXPECT_FALSE(simtest::writeReg(code::WRITE_GMAC_REG, 0x2000, 1));
  std::string out;
  EXPECT_FALSE(qztest::runQzsim("set 0 link-delay 7", &out));
  EXPECT_NE(out.find(GetParam().field), std::string::npos) << out;
  qztest::runCommand(bin("fuseforge -listdev"), out, true);
  EXPECT_EQ(qztest::readBytes(file), spoiled) << out;
}

INSTANTIATE_TEST_SUITE_P(
    KeyGivenTwice, RefusedStateFile,
    ::testing::Values(
        SpoiledFile{"ASecondBlankEfuseImage",
                    insertBefore("\"factorySubsystemDeviceId\"", "\"bytes\": " + blankImage() + ",\n    "),
                    "efuse.bytes"},
        SpoiledFile{"ATopLevelSection", insertBefore("\"efuse\"", "\"phy\": {},\n  "), "phy"},
        SpoiledFile{"AKeyOfAnArrayItem", insertBefore("\"nth\"", "\"calls\": 3,\n      "), "faults[0].calls"}),
    [](const ::testing::TestParamInfo<SpoiledFile>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    NumberOutOfRange, RefusedStateFile,
    ::testing::Values(
        SpoiledFile{"FactoryVendorIdAbove16Bits", setField({"efuse", "factorySubsystemVendorId"}, "0x1ABCD"),
                    "efuse.factorySubsystemVendorId"},
        SpoiledFile{"FactoryDeviceIdNegative", setField({"efuse", "factorySubsystemDeviceId"}, -1),
                    "efuse.factorySubsystemDeviceId"},
        SpoiledFile{"LinkIndexBeyond32Bits", setField({"driver", "linkIndex"}, (1ull << 33) + 1), "driver.linkIndex"},
        SpoiledFile{"LinkIndexBelowNone", setField({"driver", "linkIndex"}, -2), "driver.linkIndex"},
        SpoiledFile{"LinkIndexBeyondTheLastLink", setField({"driver", "linkIndex"}, 20), "driver.linkIndex"},
        SpoiledFile{"StartCountBeyond64Bits", setField({"driver", "startCount"}, "99999999999999999999"),
                    "driver.startCount"},
        SpoiledFile{"NormalModeAFraction", setField({"driver", "normalMode"}, 1.5), "driver.normalMode"},
        SpoiledFile{"LedValueAbove16Bits", setField({"driver", "ledInForce", "3"}, "0x10000"),
                    "driver.ledInForce[3]"},
        SpoiledFile{"PciRevisionAboveAByte", setField({"pciConfig", "revision"}, 300), "pciConfig.revision"},
        SpoiledFile{"PciDwordAbove32Bits", setField({"pciConfig", "dwords", "0x0080"}, "0x100000002"),
                    "pciConfig.dwords.0x0080"},
        SpoiledFile{"GmacValueAbove32Bits", setField({"gmac", "0x1188"}, "0x100000111"), "gmac.0x1188"},
        SpoiledFile{"GmacRegisterAbove32Bits", setField({"gmac", "0x100001188"}, "0x1"), "gmac.0x100001188"},
        SpoiledFile{"OtherRegisterValueAbove32Bits", setField({"otherRegisters", "0x0010"}, 0x1FFFFFFFFull),
                    "otherRegisters.0x0010"},
        SpoiledFile{"MiiValueAbove16Bits", setField({"phy", "mii", "0x00"}, "0x11140"), "phy.mii.0x00"},
        SpoiledFile{"MiiRegisterBeyondTheWindow", setField({"phy", "mii", "0x20"}, "0x0000"), "phy.mii.0x20"},
        SpoiledFile{"ExtValueAbove16Bits", setField({"phy", "ext", "0x0027"}, "0x16812"), "phy.ext.0x0027"},
        SpoiledFile{"PartnerSpeedNoRate", setField({"phy", "partnerSpeed"}, 5000), "phy.partnerSpeed"},
        SpoiledFile{"LinkDelayNegative", setField({"phy", "linkDelayMs"}, -5), "phy.linkDelayMs"},
        SpoiledFile{"TestModeSavedValueAbove16Bits", setField({"phy", "testMode", "savedExt0A"}, "0x10000"),
                    "phy.testMode.savedExt0A"},
        SpoiledFile{"PhyWriteOfNoRegister", setField({"phy", "writes"}, {"00=1140", "20=0000"}), "phy.writes[1]"},
        SpoiledFile{"FaultIndexAboveAByte", setField({"faults", "0", "index"}, 256), "faults[0].index"},
        SpoiledFile{"FaultCountAbove32Bits", setField({"faults", "0", "nth"}, 1ull << 32), "faults[0].nth"},
        SpoiledFile{"DevicePositionNegative", setField({"device", "position"}, -1), "device.position"},
        SpoiledFile{"DeviceProblemCodeAbove32Bits", setField({"device", "problemCode"}, 1ull << 32),
                    "device.problemCode"}),
    [](const ::testing::TestParamInfo<SpoiledFile>& info) { return std::string(info.param.name); });

TEST(RefusedStateFile, NumbersInRangeLoadInEveryWritingTheFileAllows) {
  qztest::TempSimRoot root;
  simtest::loadController(0);
  const auto file = root.path() / "controllers" / "0.json";
  nlohmann::json json = nlohmann::json::parse(qztest::readBytes(file));
  json["efuse"]["factorySubsystemVendorId"] = "0xFFFF";
  json["driver"]["linkIndex"] = -1;
  json["driver"]["startCount"] = "18446744073709551615";
  json["pciConfig"]["revision"] = 255;
  json["phy"]["partnerSpeed"] = 100;
  qztest::writeBytes(file, json.dump());
  const ControllerState state = simtest::loadController(0);
  EXPECT_EQ(state.efuse.toJson()["factorySubsystemVendorId"], "0xFFFF");
  EXPECT_EQ(state.driver.linkIndex, -1);
  EXPECT_EQ(state.driver.startCount, UINT64_MAX);
  EXPECT_EQ(state.pciConfig.toJson()["revision"], "0xFF");
  EXPECT_EQ(state.phy.partnerTopRate(), LinkRate::M100);
}

TEST(RefusedStateFile, ADeviceListWithAKeyGivenTwiceIsRefused) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(qztest::runQzsim("list"));
  const auto file = root.path() / "devices.json";
  const std::string spoiled = insertBefore("\"class\"", "\"position\": 50,\n      ")(qztest::readBytes(file));
  qztest::writeBytes(file, spoiled);
  std::vector<DeviceEntry> entries;
  EXPECT_EQ(SimApi::listDevices(entries), SimStatus::Unavailable);
  EXPECT_NE(SimApi::lastError().find(file.string() + " is not a valid device list: the key devices[0].position"),
            std::string::npos)
      << SimApi::lastError();
  EXPECT_EQ(qztest::readBytes(file), spoiled);
}

// A file system of its own, 64 KiB, over the state root: room for three
// controllers and little else.
class SmallFileSystem {
public:
  explicit SmallFileSystem(const std::filesystem::path& where) : m_where(where) {
    m_mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    if (m_mounted) {
      ::umount(m_where.c_str());
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return m_mounted; }

private:
  std::filesystem::path m_where;
  bool m_mounted = false;
};

// Fills the file system holding dir up to its last byte; the file that does
// it is returned, to be removed to free the space again.
std::filesystem::path fillUp(const std::filesystem::path& dir) {
  const auto filler = dir / "filler";
  std::ofstream out(filler, std::ios::binary);
  const std::string block(512, 'x');
  while (out.write(block.data(), block.size())) {
    out.flush();
  }
  return filler;
}

// What stops a reset (or init --force) halfway: the disk runs full, or a
// limit on the size of the files the command may write.
enum class NoRoom { FullFileSystem, FileSizeLimit };

const char* nameOf(NoRoom way) { return way == NoRoom::FullFileSystem ? "OnAFullFileSystem" : "WithFilesLimitedInSize"; }
void PrintTo(NoRoom way, std::ostream* os) { *os << nameOf(way); }

class ResetThatFails : public ::testing::TestWithParam<NoRoom> {};

TEST_P(ResetThatFails, KeepsTheControllersThatWereThere) {
  for (const char* command : {"reset", "init --force"}) {
    SCOPED_TRACE(command);
    qztest::TempSimRoot root;
    std::unique_ptr<SmallFileSystem> small;
    if (GetParam() == NoRoom::FullFileSystem) {
      small = std::make_unique<SmallFileSystem>(root.path());
      if (!small->mounted()) {
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
      }
    }
    ASSERT_TRUE(qztest::runQzsim("init --controllers 3"));
    ASSERT_TRUE(qztest::runQzsim("set 2 gmac.0x2000 0x2222"));
    std::filesystem::path filler;
    std::string line = bin("qzsim " + std::string(command));
    if (small) {
      filler = fillUp(root.path());
    } else {
      // Every file the command writes stops at 512 bytes.
      line = "sh -c \"trap '' XFSZ; ulimit -f 1; exec " + line + "\"";
    }
    std::string out;
    EXPECT_NE(qztest::runCommand(line, out, true), 0) << out;
    EXPECT_NE(out.find("qzsim: "), std::string::npos) << out;
    if (small) {
      std::filesystem::remove(filler);
    }
    ASSERT_TRUE(qztest::runQzsim("list --json", &out));
    EXPECT_EQ(nlohmann::json::parse(out).size(), 3u) << out;
    EXPECT_EQ(simtest::loadController(2).gmac.registers().read(0x2000), 0x2222u);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "controllers.new"));
  }
}

INSTANTIATE_TEST_SUITE_P(StateRoot, ResetThatFails, ::testing::Values(NoRoom::FullFileSystem, NoRoom::FileSizeLimit),
                         [](const ::testing::TestParamInfo<NoRoom>& info) { return std::string(nameOf(info.param)); });

// Only a root that never held controllers gets the factory one by itself.
TEST(StateRoot, ARootThatLostItsControllersIsRefusedNotRebuilt) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(qztest::runQzsim("init --controllers 3"));
  std::filesystem::remove_all(root.path() / "controllers");
  std::string out;
  EXPECT_FALSE(qztest::runQzsim("list", &out));
  EXPECT_NE(out.find((root.path() / "controllers").string() + " is missing"), std::string::npos) << out;
  std::vector<DeviceEntry> entries;
  EXPECT_EQ(SimApi::listDevices(entries), SimStatus::Unavailable);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "controllers"));
  ASSERT_TRUE(qztest::runQzsim("reset", &out));
  EXPECT_NE(out.find("Reset 1 controller"), std::string::npos) << out;
}

// A writer killed between making its temporary file and renaming it over the
// state file leaves the temporary file behind; the next writer removes it.
// The root may be one that others can write: files of theirs that look alike
// (another program's temporary file, a folder of that shape) are kept.
TEST(StateRoot, TemporaryFilesOfAKilledWriterGoWithTheNextWrite) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(qztest::runQzsim("init --controllers 2"));
  const auto controllers = root.path() / "controllers";
  const std::vector<std::filesystem::path> leftovers = {controllers / ".0.json.a1B2c3", controllers / ".1.json.ZZZZZZ",
                                                        root.path() / ".devices.json.x9y8z7"};
  const std::vector<std::filesystem::path> others = {
      controllers / ".0.json.notes",          controllers / "README", root.path() / ".profile.cfg.a1B2c3",
      controllers / ".settings.json.Ab12Cd", root.path() / ".settings.json.Ab12Cd",
      root.path() / ".0.json.Ab12Cd"};
  for (const auto& file : leftovers) {
    qztest::writeBytes(file, "{\"id\": 0");
  }
  for (const auto& file : others) {
    qztest::writeBytes(file, "kept");
  }
  std::filesystem::create_directory(controllers / ".1.json.Qw3Er5");
  ASSERT_TRUE(qztest::runQzsim("set 1 link-delay 7"));
  for (const auto& file : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  }
  for (const auto& file : others) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
  EXPECT_TRUE(std::filesystem::is_directory(controllers / ".1.json.Qw3Er5"));
}

// A reset or `init --force` killed before its swap leaves the set it was
// building in controllers.new, one killed after it the old set: the next
// writer removes the folder, and the live controllers stay as they were.
TEST(StateRoot, TheFolderOfAKilledResetGoesWithTheNextWrite) {
  const struct Case {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"the old set", {"0.json", "1.json", "2.json"}},
      {"part of a new set", {"0.json", ".1.json.a1B2c3"}},
      {"an empty folder", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::TempSimRoot root;
    ASSERT_TRUE(qztest::runQzsim("init --controllers 2"));
    const auto building = root.path() / "controllers.new";
    std::filesystem::create_directories(building);
    for (const std::string& name : c.files) {
      qztest::writeBytes(building / name, "{\"id\": 0");
    }
    std::string out;
    ASSERT_TRUE(qztest::runQzsim("set 1 link-delay 7", &out)) << out;
    EXPECT_FALSE(std::filesystem::exists(building));
    ASSERT_TRUE(qztest::runQzsim("list --json", &out));
    EXPECT_EQ(nlohmann::json::parse(out).size(), 2u) << out;
    EXPECT_EQ(simtest::loadController(1).phy.linkDelayMs(), 7u);
  }
}

} // namespace
