// Export and import of the transmit template through the "PHY Template"
// section of an INI file.
#include <gtest/gtest.h>

#include "OstrelManager.h"
#include "RecordingPhyDriver.h"
#include "TempDir.h"

using qztest::PhyRequest;
using qztest::RecordingPhyDriver;

namespace {

// Seeds the eleven extended template registers (0x40 to 0x47, 0x4A, 0x51 and 0x57) with distinct
// values, so a wrong order or a wrong register shows in the file.
class PhyTemplateFile : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(phy.initialize(&driver), RESULT_OK);
    const uint32_t values[] = {0x0001, 0x0002, 0x0003, 0x0004, 0x0015, 0x001F, 0xFFFF, 0x0000};
    for (uint32_t step = 0; step < 8; ++step) {
      driver.ext[0x40 + step] = values[step];
    }
    driver.ext[0x4A] = 0x0080;
    driver.ext[0x51] = 0xFB95;
    driver.ext[0x57] = 0xE000;
  }
  // Turns the log into (extended register, value) pairs. Each data write to 0x1F is paired with
  // the last value written to 0x1E, and reads, whose selects also pass through here, add no pair.
  std::vector<std::pair<uint32_t, uint32_t>> templateWrites() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    uint32_t selected = 0;
    for (const auto& r : driver.log) {
      if (r.kind == PhyRequest::WritePhy && r.reg == 0x1E) {
        selected = r.value;
      } else if (r.kind == PhyRequest::WritePhy && r.reg == 0x1F) {
        out.emplace_back(selected, r.value);
      }
    }
    return out;
  }
  qztest::TempDir dir;
  RecordingPhyDriver driver;
  OstrelManager phy;
};

TEST_F(PhyTemplateFile, ExportWritesElevenKeysInRegisterOrder) {
  const auto path = dir.file("my.cfg");
  ASSERT_EQ(phy.exportPhyTemplate(path.c_str()), RESULT_OK);
  // Exact bytes: one section header, keys in register order, and values as 0x plus four upper-case
  // hex digits, each line ended by a single newline.
  EXPECT_EQ(qztest::readBytes(dir.path() / "my.cfg"),
            "[PHY Template]\n"
            "PHYExt40=0x0001\nPHYExt41=0x0002\nPHYExt42=0x0003\nPHYExt43=0x0004\n"
            "PHYExt44=0x0015\nPHYExt45=0x001F\nPHYExt46=0xFFFF\nPHYExt47=0x0000\n"
            "PHYExt4A=0x0080\nPHYExt51=0xFB95\nPHYExt57=0xE000\n");
}

TEST_F(PhyTemplateFile, ExportKeepsOtherSectionsAndReplacesOldValues) {
  // A file with another section and a stale template value; export must keep the first and replace
  // the second.
  qztest::writeBytes(dir.path() / "q.cfg", "[LED]\nS0-A00B=0x0001\n[PHY Template]\nPHYExt51=0x1111\n");
  const auto path = dir.file("q.cfg");
  ASSERT_EQ(phy.exportPhyTemplate(path.c_str()), RESULT_OK);
  const std::string text = qztest::readBytes(dir.path() / "q.cfg");
  EXPECT_NE(text.find("[LED]\nS0-A00B=0x0001\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PHYExt51=0xFB95"), std::string::npos) << text;
  EXPECT_EQ(text.find("0x1111"), std::string::npos) << text;
}

TEST_F(PhyTemplateFile, ExportFailures) {
  // Reads fail while the window selects 0x43, the fourth register. Export returns the driver's -5
  // and creates no file, since all reading comes before writing.
  driver.failWhen = [this](const PhyRequest& r) {
    return r.kind == PhyRequest::ReadPhy && driver.mii[0x1E] == 0x43 ? -5 : 0;
  };
  const auto path = dir.file("untouched.cfg");
  EXPECT_EQ(phy.exportPhyTemplate(path.c_str()), -5);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "untouched.cfg"));

  driver.failWhen = nullptr;
  const auto unreachable = dir.file("missing-folder/x.cfg");
  // A path into a folder that does not exist gives -2.
  EXPECT_EQ(phy.exportPhyTemplate(unreachable.c_str()), -2);
}

TEST_F(PhyTemplateFile, ExportThenImportWritesTheSameElevenValuesBack) {
  const auto path = dir.file("round.cfg");
  ASSERT_EQ(phy.exportPhyTemplate(path.c_str()), RESULT_OK);
  // Import writes back the values just exported, so the extended registers end as they were.
  const auto before = driver.ext;
  driver.log.clear();
  ASSERT_EQ(phy.importPhyTemplate(path.c_str()), RESULT_OK);
  EXPECT_EQ(templateWrites(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                  {0x40, 0x0001}, {0x41, 0x0002}, {0x42, 0x0003}, {0x43, 0x0004},
                                  {0x44, 0x0015}, {0x45, 0x001F}, {0x46, 0xFFFF}, {0x47, 0x0000},
                                  {0x4A, 0x0080}, {0x51, 0xFB95}, {0x57, 0xE000}}));
  EXPECT_EQ(driver.ext, before);
}

// Values are read as every reader of the file reads them, as the C runtime's
// wcstoul reads base 16: blanks before the number (kept by quotes), a sign.
TEST_F(PhyTemplateFile, ImportReadsHexTextLeniently) {
  // Section and key names match without regard to case. 0x1g stops at g, ab needs no prefix, and
  // an empty value is 0. -5 is negated as unsigned, 0X is accepted, quotes are removed leaving a
  // blank the number skips, and text after the number is ignored.
  qztest::writeBytes(dir.path() / "lenient.cfg",
                     "[phy template]\n"
                     "PHYExt40=0x1g\nPHYExt41=ab\nPHYExt42=\nPHYExt43=-5\nPHYExt44=0XC0DE\nPHYExt45=\" 0x1234\"\n"
                     "phyext51=0x0010 trailing\n");
  const auto path = dir.file("lenient.cfg");
  ASSERT_EQ(phy.importPhyTemplate(path.c_str()), RESULT_OK);
  const auto writes = templateWrites();
  // All eleven registers are written, whatever the file holds.
  ASSERT_EQ(writes.size(), 11u);
  const std::map<uint32_t, uint32_t> got(writes.begin(), writes.end());
  EXPECT_EQ(got.at(0x40), 0x1u);
  EXPECT_EQ(got.at(0x41), 0xABu);
  EXPECT_EQ(got.at(0x42), 0u);
  // -5 as a 32-bit unsigned value is 2^32 - 5 = 0xFFFFFFFB, written whole without being cut to 16
  // bits.
  EXPECT_EQ(got.at(0x43), 0xFFFFFFFBu);
  EXPECT_EQ(got.at(0x44), 0xC0DEu);
  EXPECT_EQ(got.at(0x45), 0x1234u);
  EXPECT_EQ(got.at(0x51), 0x10u);
  EXPECT_EQ(got.at(0x57), 0u) << "a missing key is written as 0";
}

TEST_F(PhyTemplateFile, ImportWithoutTheSectionWritesZeros) {
  qztest::writeBytes(dir.path() / "other.cfg", "[LED]\nS0-A00B=0x0001\n");
  const auto path = dir.file("other.cfg");
  // A file lacking the section still counts as read, and all eleven registers are written with 0.
  ASSERT_EQ(phy.importPhyTemplate(path.c_str()), RESULT_OK);
  const auto writes = templateWrites();
  ASSERT_EQ(writes.size(), 11u);
  for (const auto& [reg, value] : writes) {
    EXPECT_EQ(value, 0u) << std::hex << reg;
  }
}

TEST_F(PhyTemplateFile, ImportOfAMissingFileWritesNothing) {
  const auto path = dir.file("absent.cfg");
  // A missing file fails before any request, and the attempt does not create it.
  EXPECT_EQ(phy.importPhyTemplate(path.c_str()), RESULT_ERROR);
  EXPECT_TRUE(driver.log.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent.cfg"));
}

TEST_F(PhyTemplateFile, ImportReturnsTheFirstFailedWrite) {
  const auto path = dir.file("fail.cfg");
  ASSERT_EQ(phy.exportPhyTemplate(path.c_str()), RESULT_OK);
  driver.log.clear();
  // Only the data write made while 0x4A is selected fails. Import returns its -6 and does not go
  // on to 0x51 and 0x57.
  driver.failWhen = [this](const PhyRequest& r) {
    return r.kind == PhyRequest::WritePhy && r.reg == 0x1F && driver.mii[0x1E] == 0x4A ? -6 : 0;
  };
  EXPECT_EQ(phy.importPhyTemplate(path.c_str()), -6);
  EXPECT_EQ(templateWrites().size(), 9u) << "0x40 to 0x47 written, then the failed 0x4A";
}

}  // namespace
