// The PHY template calibration dialog against the virtual controller: the
// fields taken from the template registers, the up-down ranges, the step rows
// and their check box, Apply keeping the bits outside the fields, Refresh,
// Export of the "PHY Template" section (key order, other sections kept, write
// failures reported) and Import (missing keys count as 0, the PHY untouched).
#include "CDialogPHYTemplateCalibration.h"
#include "FakeDeviceCatalog.h"
#include "PhyPageFixture.h"
#include "StringTable.h"
#include "SpinButtonControl.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Dialog = CDialogPHYTemplateCalibration;

// Every value edit in the order the template lists the fields.
constexpr int kValueEdits[] = {Dialog::IDC_EDIT_DRIVER_CURRENT, Dialog::IDC_EDIT_COARSE_1000M, Dialog::IDC_EDIT_FINE_1000M,
                               Dialog::IDC_EDIT_COARSE_100M,    Dialog::IDC_EDIT_FINE_100M,    Dialog::IDC_EDIT_COARSE_10M,
                               Dialog::IDC_EDIT_FINE_10M,       Dialog::IDC_EDIT_OUTPUT_IMPEDANCE,
                               Dialog::IDC_EDIT_STEP_1,         Dialog::IDC_EDIT_STEP_2,       Dialog::IDC_EDIT_STEP_3,
                               Dialog::IDC_EDIT_STEP_4,         Dialog::IDC_EDIT_STEP_5,       Dialog::IDC_EDIT_STEP_6,
                               Dialog::IDC_EDIT_STEP_7,         Dialog::IDC_EDIT_STEP_8,
                               Dialog::IDC_EDIT_LOW_PASS};

// Register values whose fields all differ, with bits set outside the fields.
// 0x51 = 0xFB95: fine 1000 = 5, driver current = 9, coarse 1000 = 5,
// low-pass = 3, output impedance = 1 (bits 3:8 and 15 lie outside).
const std::pair<uint32_t, uint32_t> kRegisters[] = {
    {0x51, 0xFB95}, {0x57, 0xD5AC}, {0x4A, 0x0F80}, {0x40, 0xFFF1}, {0x41, 0x0022}, {0x42, 0x0103},
    {0x43, 0x000E}, {0x44, 0xFFFF}, {0x45, 0x0111}, {0x46, 0x0009}, {0x47, 0x001E}};
// The fields of kRegisters in kValueEdits order (0x57 = 0xD5AC: fine 10 = 12,
// coarse 10 = 2, fine 100 = 5, coarse 100 = 5).
const std::vector<QString> kFields = {"9", "5", "5", "5", "5", "2", "12", "1",
                                      "1", "2", "3", "14", "31", "17", "9", "30", "3"};

// Reads the whole file into a string. Binary mode keeps the bytes exactly as on disk, so the
// expected texts below must match down to each "\n".
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tests the calibration dialog on controller 0. Each test runs with the working directory set to
// QZ_BIN_DIR, so that the dialog finds its pictures under res/. TearDown restores the previous
// directory.
class PhyTemplateCalibration : public PhyPageTest {
protected:
  // The base SetUp runs first. The current directory is saved before it is changed, so TearDown
  // can put it back.
  void SetUp() override {
    PhyPageTest::SetUp();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(QZ_BIN_DIR));  // where res/ lies, as when Netvise is started
  }
  // Runs in the reverse order of SetUp: the directory is restored before the base fixture is torn
  // down.
  void TearDown() override {
    QDir::setCurrent(m_previousDir);
    PhyPageTest::TearDown();
  }

  // Loads kRegisters into the virtual PHY's extended registers. It must run before openDialog,
  // because the dialog reads the registers as it is created.
  void setRegisters() {
    for (const auto& [reg, value] : kRegisters) {
      setExt(reg, value);
    }
  }

  // Creates the dialog for device 0 without running it modally. This lets tests click its controls
  // and read them directly, and the fields are already filled from the PHY when it returns.
  std::unique_ptr<Dialog> openDialog() {
    auto dialog = std::make_unique<Dialog>(0);
    dialog->Create();
    return dialog;
  }

  // Control lookups by dialog id, so each test can read and drive single controls.
  static QLineEdit* edit(const Dialog& dialog, int id) { return dialog.DlgItem<QLineEdit>(id); }
  static SpinButtonControl* spin(const Dialog& dialog, int id) { return dialog.DlgItem<SpinButtonControl>(id); }
  static QPushButton* button(const Dialog& dialog, int id) { return dialog.DlgItem<QPushButton>(id); }
  static QCheckBox* check(const Dialog& dialog) {
    return dialog.DlgItem<QCheckBox>(Dialog::IDC_CHECK_RISE_FALL);
  }
  // Collects the value edits' texts in kValueEdits order, so the result compares directly with
  // kFields or a case's field list.
  static std::vector<QString> fields(const Dialog& dialog) {
    std::vector<QString> values;
    for (int id : kValueEdits) {
      values.push_back(edit(dialog, id)->text());
    }
    return values;
  }
  // True only if there are exactly eight step rows and every row's label, edit and up-down all
  // have the given enabled state. Any row that differs gives false.
  static bool stepRowsEnabled(const Dialog& dialog, bool enabled) {
    for (const RiseFallStepControls& row : dialog.riseFallSteps()) {
      if (row.label->isEnabled() != enabled || row.edit->isEnabled() != enabled || row.upDown->isEnabled() != enabled) {
        return false;
      }
    }
    return dialog.riseFallSteps().size() == 8;
  }

  // A path inside the fixture's root folder, where export and import files are made.
  fs::path file(const char* name) const { return m_root.path() / name; }

  QString m_previousDir;
};

// 0x4A = 0x0F80 has its enable bit 0x80 set, so the rise/fall check box opens checked. Opening the
// dialog shows no message box.
TEST_F(PhyTemplateCalibration, ShowsEveryFieldOfTheTemplateRegisters) {
  setRegisters();
  auto dialog = openDialog();
  EXPECT_EQ(fields(*dialog), kFields);
  EXPECT_TRUE(check(*dialog)->isChecked());
  EXPECT_TRUE(stepRowsEnabled(*dialog, true));
  EXPECT_EQ(dialog->phyTemplate().driverCurrent, 9);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PHY Template Calibration"));
  for (int id : kValueEdits) {
    EXPECT_TRUE(edit(*dialog, id)->isReadOnly()) << id;
  }
  EXPECT_TRUE(button(*dialog, Dialog::IDC_BUTTON_APPLY)->isDefault());
  EXPECT_TRUE(m_boxes.boxes().empty());
}

// Each up-down covers 0 up to the maximum listed. Step rows 5 to 8 reach 31, and the low-pass
// filter only 3.
TEST_F(PhyTemplateCalibration, SpinButtonControlsOfferTheRangesThePhyManagerReports) {
  const std::pair<int, uint32_t> ranges[] = {
      {Dialog::IDC_SPIN_DRIVER_CURRENT, 15}, {Dialog::IDC_SPIN_COARSE_1000M, 7},    {Dialog::IDC_SPIN_FINE_1000M, 15},
      {Dialog::IDC_SPIN_COARSE_100M, 7},     {Dialog::IDC_SPIN_FINE_100M, 15},      {Dialog::IDC_SPIN_COARSE_10M, 7},
      {Dialog::IDC_SPIN_FINE_10M, 15},       {Dialog::IDC_SPIN_OUTPUT_IMPEDANCE, 1}, {Dialog::IDC_SPIN_STEP_1, 15},
      {Dialog::IDC_SPIN_STEP_2, 15},         {Dialog::IDC_SPIN_STEP_3, 15},         {Dialog::IDC_SPIN_STEP_4, 15},
      {Dialog::IDC_SPIN_STEP_5, 31},         {Dialog::IDC_SPIN_STEP_6, 31},         {Dialog::IDC_SPIN_STEP_7, 31},
      {Dialog::IDC_SPIN_STEP_8, 31},         {Dialog::IDC_SPIN_LOW_PASS, 3},
  };
  auto dialog = openDialog();
  // Without the click the step rows' controls would be disabled, and stepping them would test
  // nothing.
  check(*dialog)->click();  // a fresh controller's step rows are disabled
  for (const auto& [id, maximum] : ranges) {
    SCOPED_TRACE(id);
    SpinButtonControl* control = spin(*dialog, id);
    EXPECT_EQ(control->lower(), 0);
    EXPECT_EQ(control->upper(), static_cast<int>(maximum));
    // The arrows step from the buddy's number and stop at the range's ends.
    control->buddy()->setText(QString::number(maximum - 1));
    control->step(5);
    EXPECT_EQ(control->buddy()->text(), QString::number(maximum));
    control->step(-40);
    EXPECT_EQ(control->buddy()->text(), QStringLiteral("0"));
  }
  // The arrow keys in a value field step it as well.
  QLineEdit* lowPass = edit(*dialog, Dialog::IDC_EDIT_LOW_PASS);
  // The loop left the low-pass field at "0". Up, Up and Down give 0 -> 1 -> 2 -> 1.
  QTest::keyClick(lowPass, Qt::Key_Up);
  QTest::keyClick(lowPass, Qt::Key_Up);
  QTest::keyClick(lowPass, Qt::Key_Down);
  EXPECT_EQ(lowPass->text(), QStringLiteral("1"));
  // Writes to 0x1F carry register data, so no "1F=" entry means no value reached the PHY.
  EXPECT_EQ(phyWrites().find("1F="), std::string::npos);  // nothing is written by stepping
}

// Unchecking disables every step row. Apply still writes the step registers, using the values
// their disabled fields hold.
TEST_F(PhyTemplateCalibration, TheCheckBoxEnablesTheStepRowsAndApplyWritesItsBit) {
  setRegisters();
  auto dialog = openDialog();
  check(*dialog)->click();
  EXPECT_TRUE(stepRowsEnabled(*dialog, false));
  EXPECT_EQ(spin(*dialog, Dialog::IDC_SPIN_STEP_8)->isEnabled(), false);
  button(*dialog, Dialog::IDC_BUTTON_APPLY)->click();
  // 0x0F80 -> 0x0F00: Apply cleared only bit 0x80.
  EXPECT_EQ(extRegister(0x4A), 0x0F00u);  // only the enable bit changed
  EXPECT_EQ(extRegister(0x47), 0x001Eu);  // steps written as they stand
  check(*dialog)->click();
  EXPECT_TRUE(stepRowsEnabled(*dialog, true));
  // Only Apply shows a box; clicking the check box does not.
  EXPECT_EQ(m_boxes.boxTexts(), std::vector<std::wstring>{L"Success / Operation successfully!"});
}

// Apply writes the dialog's fields into the registers' current contents: the
// bits outside the fields stay as the PHY has them.
TEST_F(PhyTemplateCalibration, ApplyChangesOnlyTheFieldsAndRefreshReadsThePhyAgain) {
  // Apply reads each register and rewrites only its fields. For 0x51, driver current 9 -> 0 turns
  // 0xFB95 into 0xFB05, and bit 15 and the other bits stay as they were.
  setRegisters();
  auto dialog = openDialog();
  spin(*dialog, Dialog::IDC_SPIN_DRIVER_CURRENT)->step(-9);   // 9 -> 0
  spin(*dialog, Dialog::IDC_SPIN_COARSE_100M)->step(2);       // 5 -> 7
  spin(*dialog, Dialog::IDC_SPIN_STEP_5)->step(-1);           // 31 -> 30
  button(*dialog, Dialog::IDC_BUTTON_APPLY)->click();
  // The driver-current nibble 0x90 becomes 0x00.
  EXPECT_EQ(extRegister(0x51), 0xFB05u);
  // Coarse 100 is taken from (0xD5AC >> 12) & 7 = 5. Raising it to 7 gives 0xF5AC.
  EXPECT_EQ(extRegister(0x57), 0xF5ACu);
  // Step 5 lies in the low five bits: 31 -> 30 turns 0xFFFF into 0xFFFE.
  EXPECT_EQ(extRegister(0x44), 0xFFFEu);
  // Register 0x40 had no field change, so it is written back unchanged.
  EXPECT_EQ(extRegister(0x40), 0xFFF1u);

  // Unapplied values give way to the PHY's on Refresh.
  spin(*dialog, Dialog::IDC_SPIN_LOW_PASS)->step(-3);
  // The PHY changes behind the dialog's back. After Refresh, coarse 100 shows 0, and low-pass
  // shows 0xFB05's value of 3, not the unapplied 0.
  setExt(0x57, 0x0000);
  button(*dialog, Dialog::IDC_BUTTON_REFRESH)->click();
  EXPECT_EQ(edit(*dialog, Dialog::IDC_EDIT_LOW_PASS)->text(), QStringLiteral("3"));
  EXPECT_EQ(edit(*dialog, Dialog::IDC_EDIT_COARSE_100M)->text(), QStringLiteral("0"));
  // One box for Apply and one for Refresh.
  const std::vector<std::wstring> expected = {L"Success / Operation successfully!", L"Success / Operation successfully!"};
  EXPECT_EQ(m_boxes.boxTexts(), expected);

  // A failing register read fails both.
  qzsim("fault 0 READ_PHY_REG --address 0x1F");
  button(*dialog, Dialog::IDC_BUTTON_APPLY)->click();
  button(*dialog, Dialog::IDC_BUTTON_REFRESH)->click();
  qzsim("fault clear");
  // boxTexts(2) skips the two success boxes from earlier. A failed Refresh leaves the fields as
  // they were.
  EXPECT_EQ(m_boxes.boxTexts(2), (std::vector<std::wstring>{L"Error / Operation failed!", L"Error / Operation failed!"}));
  EXPECT_EQ(edit(*dialog, Dialog::IDC_EDIT_LOW_PASS)->text(), QStringLiteral("3"));
}

// Export writes the fields as they stand in the dialog, applied or not, merged onto the registers'
// current contents. Nothing is written to the PHY.
TEST_F(PhyTemplateCalibration, ExportWritesTheSectionInRegisterOrderAndKeepsTheRestOfTheFile) {
  setRegisters();
  auto dialog = openDialog();
  // Driver current 9 -> 0 is exported as PHYExt51=0xFB05, while the PHY keeps 0xFB95.
  spin(*dialog, Dialog::IDC_SPIN_DRIVER_CURRENT)->step(-9);  // not applied
  // Clears the write log, so that the check on "1F=" further down covers only what Export did.
  clearPhyWrites();

  const fs::path fresh = file("fresh.cfg");
  // Queues the path the next file dialog returns. Each request the dialog makes is recorded in
  // m_files.requests.
  m_files.answerNext(fresh.wstring());
  button(*dialog, Dialog::IDC_BUTTON_EXPORT)->click();
  ASSERT_EQ(m_files.requests.size(), 1u);
  EXPECT_TRUE(m_files.requests[0].save);
  EXPECT_EQ(m_files.requests[0].defaultExtension, L"cfg");
  EXPECT_EQ(m_files.requests[0].fileName, L"qz6295");
  EXPECT_EQ(m_files.requests[0].filter, L"Config File(*.cfg)");
  EXPECT_FALSE(m_files.requests[0].askBeforeReplacing);  // Export merges into the file
  // Keys come in ascending register order, 40 to 47, then 4A, 51 and 57. Only the "PHY Template"
  // section is written.
  EXPECT_EQ(readFile(fresh),
            "[PHY Template]\nPHYExt40=0xFFF1\nPHYExt41=0x0022\nPHYExt42=0x0103\nPHYExt43=0x000E\nPHYExt44=0xFFFF\n"
            "PHYExt45=0x0111\nPHYExt46=0x0009\nPHYExt47=0x001E\nPHYExt4A=0x0F80\nPHYExt51=0xFB05\nPHYExt57=0xD5AC\n");
  EXPECT_EQ(extRegister(0x51), 0xFB95u);  // the PHY keeps its values
  EXPECT_EQ(phyWrites().find("1F="), std::string::npos);

  // Into a controller configuration file: other sections stay, existing keys
  // are replaced where they stand.
  const fs::path existing = file("existing.cfg");
  // The existing PHYExt51 is replaced where it stands, and Comment stays. The keys not yet present
  // are added after them, before the [Other] section.
  std::ofstream(existing) << "[LED]\nS0-A00B=0xE000\n[PHY Template]\nPHYExt51=0x0000\nComment=kept\n[Other]\nx=1\n";
  m_files.answerNext(existing.wstring());
  button(*dialog, Dialog::IDC_BUTTON_EXPORT)->click();
  EXPECT_EQ(readFile(existing),
            "[LED]\nS0-A00B=0xE000\n[PHY Template]\nPHYExt51=0xFB05\nComment=kept\nPHYExt40=0xFFF1\nPHYExt41=0x0022\n"
            "PHYExt42=0x0103\nPHYExt43=0x000E\nPHYExt44=0xFFFF\nPHYExt45=0x0111\nPHYExt46=0x0009\nPHYExt47=0x001E\n"
            "PHYExt4A=0x0F80\nPHYExt57=0xD5AC\n[Other]\nx=1\n");
  const std::vector<std::wstring> expected = {L"Success / Write to config file successfully!",
                                              L"Success / Write to config file successfully!"};
  EXPECT_EQ(m_boxes.boxTexts(), expected);
}

TEST_F(PhyTemplateCalibration, AnExportThatCannotBeWrittenIsReported) {
  auto dialog = openDialog();
  // The path exists as a directory, so opening it for writing must fail.
  const fs::path folder = file("a-folder.cfg");  // exists, but no key can be written into it
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::optional<std::wstring> path;
    std::vector<std::wstring> boxes;
  } cases[] = {
      {"cancelled", std::nullopt, {}},
      {"a folder", folder.wstring(), {L"Error / Write to config file failed!"}},
      {"no such folder", (file("missing") / "x.cfg").wstring(), {L"Error / Write to config file failed!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only boxes shown after this point are compared, so each case is checked on its own.
    const size_t before = m_boxes.boxes().size();
    m_files.answerNext(c.path);
    button(*dialog, Dialog::IDC_BUTTON_EXPORT)->click();
    EXPECT_EQ(m_boxes.boxTexts(before), c.boxes);
  }
  // A failed export does not create the missing folder.
  EXPECT_FALSE(fs::exists(file("missing")));
}

// Import shows the fields of the file's registers; a missing key counts as 0,
// bits outside the fields are dropped, nothing reaches the PHY until Apply.
TEST_F(PhyTemplateCalibration, ImportShowsTheFileAndApplyWritesIt) {
  // Each case imports into a fresh dialog. The PHY keeps kRegisters throughout.
  setRegisters();
  struct Case {
    const char* name;
    const char* text;
    std::vector<QString> fields;
    bool enable;
  } cases[] = {
      {"whole section",
       "[PHY Template]\nPHYExt40=0x0004\nPHYExt41=0x0005\nPHYExt42=0x0006\nPHYExt43=0x0007\nPHYExt44=0x0014\n"
       "PHYExt45=0x0015\nPHYExt46=0x0016\nPHYExt47=0x0017\nPHYExt4A=0x0080\nPHYExt51=0x0000\nPHYExt57=0x1234\n",
       {"0", "0", "0", "1", "2", "3", "4", "0", "4", "5", "6", "7", "20", "21", "22", "23", "0"}, true},
      {"some keys, other bits, no prefix",
       "[PHY Template]\nPHYExt51=FB95\nPHYExt44=zz\nPHYExt47=0xFFE1\n",
       {"9", "5", "5", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "1", "3"}, false},
      {"no section", "[LED]\nS0-A00B=0xE000\n",
       {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = openDialog();
    const fs::path path = file("import.cfg");
    // trunc replaces the previous case's file, so each case reads only its own text.
    std::ofstream(path, std::ios::trunc) << c.text;
    clearPhyWrites();
    m_files.answerNext(path.wstring());
    button(*dialog, Dialog::IDC_BUTTON_IMPORT)->click();
    EXPECT_FALSE(m_files.requests.back().save);
    EXPECT_EQ(m_files.requests.back().filter, L"Config File(*.cfg)");
    EXPECT_EQ(fields(*dialog), c.fields);
    EXPECT_EQ(check(*dialog)->isChecked(), c.enable);
    EXPECT_TRUE(stepRowsEnabled(*dialog, c.enable));
    EXPECT_EQ(phyWrites(), "");
    EXPECT_EQ(extRegister(0x51), 0xFB95u);
    EXPECT_TRUE(m_boxes.boxes().empty());
  }

  // Apply writes what was imported (the last file: no section), keeping the
  // PHY's bits outside the fields.
  auto dialog = openDialog();
  // The file still holds the last case's text (no section), so Apply writes all fields as 0.
  m_files.answerNext(file("import.cfg").wstring());
  button(*dialog, Dialog::IDC_BUTTON_IMPORT)->click();
  button(*dialog, Dialog::IDC_BUTTON_APPLY)->click();
  // Every field bit is cleared. The PHY's bits outside the fields are kept, and for 0x51 they come
  // to 0x8100.
  EXPECT_EQ(extRegister(0x51), 0x8100u);  // 0xFB95 outside its fields
  EXPECT_EQ(extRegister(0x57), 0x8080u);  // 0xD5AC outside its fields
  EXPECT_EQ(extRegister(0x4A), 0x0F00u);
  // Step 5 goes to 0 and clears bits 0 to 4: 0xFFFF -> 0xFFE0.
  EXPECT_EQ(extRegister(0x44), 0xFFE0u);
}

// A missing file and a cancel both leave the fields from the PHY. Neither shows a box or creates
// the file.
TEST_F(PhyTemplateCalibration, ImportOfAMissingFileOrCancelChangesNothing) {
  setRegisters();
  auto dialog = openDialog();
  m_files.answerNext(file("nowhere.cfg").wstring());
  button(*dialog, Dialog::IDC_BUTTON_IMPORT)->click();
  m_files.answerNext(std::nullopt);
  button(*dialog, Dialog::IDC_BUTTON_IMPORT)->click();
  EXPECT_EQ(fields(*dialog), kFields);
  EXPECT_FALSE(fs::exists(file("nowhere.cfg")));
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(PhyTemplateCalibration, EscapeClosesWithoutWritingAnything) {
  setRegisters();
  auto dialog = openDialog();
  // Shown, so the Escape key reaches a visible dialog and the isVisible check has meaning.
  dialog->show();
  spin(*dialog, Dialog::IDC_SPIN_DRIVER_CURRENT)->step(-9);
  clearPhyWrites();
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  // Escape rejects the dialog. The unapplied driver-current step never reaches 0x51.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(phyWrites(), "");
  EXPECT_EQ(extRegister(0x51), 0xFB95u);
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(PhyTemplateCalibration, WithoutADeviceTheDialogIsEmptyAndEveryActionFails) {
  // Releases the real catalog and puts a fake one in its place, so that device 0 cannot be
  // reached.
  DeviceCatalog::current().release();
  FakeDeviceCatalog catalog(1);
  auto dialog = openDialog();
  for (int id : kValueEdits) {
    EXPECT_TRUE(edit(*dialog, id)->text().isEmpty()) << id;
  }
  EXPECT_TRUE(dialog->DlgItem<QLabel>(Dialog::IDC_PICTURE_LOW_PASS)->pixmap().isNull());
  const fs::path path = file("never.cfg");
  std::ofstream(path) << "[PHY Template]\nPHYExt51=0xFB95\n";
  m_files.answerNext(path.wstring());
  button(*dialog, Dialog::IDC_BUTTON_IMPORT)->click();
  m_files.answerNext(file("export.cfg").wstring());
  button(*dialog, Dialog::IDC_BUTTON_EXPORT)->click();
  button(*dialog, Dialog::IDC_BUTTON_APPLY)->click();
  button(*dialog, Dialog::IDC_BUTTON_REFRESH)->click();
  // Import fails without a box. Export, Apply and Refresh each show one error box, in the order
  // they were clicked.
  const std::vector<std::wstring> expected = {L"Error / Write to config file failed!", L"Error / Operation failed!",
                                              L"Error / Operation failed!"};
  EXPECT_EQ(m_boxes.boxTexts(), expected);
  EXPECT_TRUE(edit(*dialog, Dialog::IDC_EDIT_DRIVER_CURRENT)->text().isEmpty());
  // A failed export creates no file.
  EXPECT_FALSE(fs::exists(file("export.cfg")));
}

// The pictures come from res/ under the working directory that SetUp chose.
TEST_F(PhyTemplateCalibration, PicturesLoadFromTheWorkingDirectoryAndHintsAreRed) {
  auto dialog = openDialog();
  for (int id : {Dialog::IDC_PICTURE_DRIVER_CURRENT, Dialog::IDC_PICTURE_OUTPUT_AMPLITUDE,
                 Dialog::IDC_PICTURE_RISE_FALL_NOTE, Dialog::IDC_PICTURE_RISE_FALL_ARROW, Dialog::IDC_PICTURE_ARROW,
                 Dialog::IDC_PICTURE_LOW_PASS}) {
    auto* picture = dialog->DlgItem<QLabel>(id);
    EXPECT_FALSE(picture->pixmap().isNull()) << id;
  }
  auto* note = dialog->DlgItem<QLabel>(Dialog::IDC_PICTURE_RISE_FALL_NOTE);
  // The note label takes exactly the size of its picture.
  EXPECT_EQ(note->size(), note->pixmap().size());
  for (int id : {Dialog::IDC_STATIC_AMPLITUDE_HINT, Dialog::IDC_STATIC_RISE_FALL_HINT, Dialog::IDC_STATIC_LOW_PASS_HINT}) {
    auto* hint = dialog->DlgItem<QLabel>(id);
    // Each hint is drawn in pure red and has text.
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << id;
    EXPECT_FALSE(hint->text().isEmpty());
  }
  EXPECT_EQ(dialog->DlgItem<QLabel>(Dialog::IDC_STATIC_AMPLITUDE_HINT)->text(),
            QString::fromStdWString(L"Coarse tuning increases 1 \u2248 amplitude increases 25%\n"
                                    L"Fine tuning increases 1 \u2248 amplitude increases 6%"));

  // Pictures that are missing stay empty, silently.
  QDir::setCurrent(QString::fromStdString(m_root.path().string()));
  auto bare = openDialog();
  EXPECT_TRUE(bare->DlgItem<QLabel>(Dialog::IDC_PICTURE_DRIVER_CURRENT)->pixmap().isNull());
  EXPECT_EQ(edit(*bare, Dialog::IDC_EDIT_LOW_PASS)->text(), QStringLiteral("0"));
  EXPECT_TRUE(m_boxes.boxes().empty());
}

} // namespace
