// The template builder of the pages: each kind of control as the class a page
// casts it to, at its rectangle, filed under its id, with its styles; the
// radio groups and the up-down control's buddy as a dialog resource gives them.
#include "CDialogBaseTab.h"
#include "FakeDeviceCatalog.h"
#include "SpinButtonControl.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using enum ControlKind;

// Each entry gives id, kind, text, then x, y, width and height in template units, then optional
// style flags. The two kRadioGroup flags start two groups: 20–21 and 22–23. The up-down at 12
// comes right after edit 11, and the test expects 11 to become its buddy.
constexpr DialogControl kTemplate[] = {
    {IDC_STATIC, Group, "Frame", 2, 2, 200, 100},
    {10, Static, "Caption:", 4, 10, 40, 8, kRightAligned | kWordWrap},
    {11, Edit, nullptr, 46, 8, 30, 14, kReadOnly | kRightAligned},
    {12, UpDown, nullptr, 76, 8, 10, 14},
    {13, Button, "Apply", 90, 8, 40, 14, kDefaultButton | kNoAutoDefault},
    {14, Button, "Stop", 90, 24, 40, 14, kDisabled},
    {20, Radio, "A", 4, 40, 30, 10, kRadioGroup},
    {21, Radio, "B", 40, 40, 30, 10},
    {22, Radio, "C", 4, 54, 30, 10, kRadioGroup},
    {23, Radio, "D", 40, 54, 30, 10},
    {30, Check, "Check", 4, 70, 40, 10},
    {31, Combo, nullptr, 50, 70, 40, 12, kHidden},
    {32, List, nullptr, 100, 40, 90, 50},
    {33, MultiLineEdit, nullptr, 4, 84, 90, 14},
    {34, Static, nullptr, 100, 92, 20, 8, kCentred},
};

// A page whose only controls are those of kTemplate; its language and data hooks do nothing and
// report success.
class TemplatePage : public CDialogBaseTab {
public:
  // No parent, device index 0, and a page size of 210 by 110.
  TemplatePage() : CDialogBaseTab(nullptr, 0, 210, 110) {}
  BOOL UpdateLanguage() override { return TRUE; }
  BOOL InitData() override { return TRUE; }

protected:
  // Create() calls this to build the controls.
  void BuildControls() override { BuildFromTemplate(kTemplate); }
};

TEST(DialogTemplate, BuildsEveryKindAtItsRectangleWithItsStyles) {
  // Built with no controllers and installed as the current catalog while the test runs, so the
  // page sees no device.
  FakeDeviceCatalog catalog;
  TemplatePage page;
  page.Create();

  // One control of each kind, with the exact class name it must be built as.
  const struct {
    int id;
    const char* className;
  } kinds[] = {{10, "QLabel"},     {11, "QLineEdit"},    {12, "SpinButtonControl"}, {13, "QPushButton"},
               {20, "QRadioButton"}, {30, "QCheckBox"},  {31, "QComboBox"},         {32, "QTableWidget"},
               {33, "QPlainTextEdit"}};
  for (const auto& kind : kinds) {
    QWidget* control = page.GetDlgItem(kind.id);
    ASSERT_NE(control, nullptr) << kind.id;
    EXPECT_STREQ(control->metaObject()->className(), kind.className) << kind.id;
    // Every control is filed under its id as a decimal string, so GetDlgItem can find it by name.
    EXPECT_EQ(control->objectName(), QString::number(kind.id));
  }
  // Controls without an id lookup (the IDC_STATIC frame) return null here and are skipped.
  for (const DialogControl& control : kTemplate) {
    if (QWidget* widget = page.GetDlgItem(control.id)) {
      EXPECT_EQ(widget->geometry(), dialogQRect(control.x, control.y, control.cx, control.cy)) << control.id;
    }
  }
  // The frame is built but not filed under IDC_STATIC; it is the page's only group box.
  EXPECT_EQ(page.GetDlgItem(IDC_STATIC), nullptr);
  EXPECT_EQ(page.findChildren<QGroupBox*>().size(), 1);

  const auto* caption = page.DlgItem<QLabel>(10);
  EXPECT_EQ(caption->text(), QString("Caption:"));
  // kRightAligned becomes AlignRight | AlignVCenter, and kCentred (control 34) becomes
  // AlignCenter.
  EXPECT_EQ(caption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_TRUE(caption->wordWrap());
  EXPECT_EQ(page.DlgItem<QLabel>(34)->alignment(), Qt::AlignCenter);
  const auto* value = page.DlgItem<QLineEdit>(11);
  EXPECT_TRUE(value->isReadOnly());
  EXPECT_EQ(value->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(page.DlgItem<SpinButtonControl>(12)->buddy(), value);
  const auto* apply = page.DlgItem<QPushButton>(13);
  EXPECT_TRUE(apply->isDefault());
  // kNoAutoDefault clears autoDefault; button 14, without the flag, keeps it.
  EXPECT_FALSE(apply->autoDefault());
  EXPECT_TRUE(page.DlgItem<QPushButton>(14)->autoDefault());
  EXPECT_FALSE(page.GetDlgItem(14)->isEnabled());
  EXPECT_TRUE(page.GetDlgItem(31)->isHidden());
  EXPECT_FALSE(page.GetDlgItem(30)->isHidden());
}

// Clicking 20, then 22, then 21: the click on 21 unchecks 20 but not 22, which is in the other
// group, and 23 is never checked.
TEST(DialogTemplate, EachRadioGroupIsExclusiveOnItsOwn) {
  FakeDeviceCatalog catalog;
  TemplatePage page;
  page.Create();
  const auto radio = [&](int id) { return page.DlgItem<QRadioButton>(id); };
  radio(20)->click();
  radio(22)->click();
  radio(21)->click();
  EXPECT_FALSE(radio(20)->isChecked());
  EXPECT_TRUE(radio(21)->isChecked());
  EXPECT_TRUE(radio(22)->isChecked());
  EXPECT_FALSE(radio(23)->isChecked());
}

} // namespace
