/*
 * Checks the UI helpers that set a table column header from a string-table id, select a set of
 * rows, centre edit text and show message boxes. The first three take a widget pointer and return
 * false when it is null. For the message-box checks, a RecordingMessageBoxService in scope records
 * each box's caption, text, owner and showing thread. A box asked for from a worker thread is only
 * recorded once the GUI thread's event loop has run. The real Qt boxes are driven by a zero-delay
 * timer that reads the modal box and clicks one of its buttons.
 */
#include "QtTranslation.h"
#include "RecordingMessageBoxService.h"
#include "StringTable.h"
#include "UiHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Column 1 gets the text loaded for IDS_ADDRESS. Id 99 has no string, so the call returns false
// and leaves the earlier label "c" in place. A null table also returns false.
TEST(UiHelpers, ColumnHeadersComeFromTheStringTableAndStayWithoutAText) {
  QTableWidget list(10, 3);
  list.setHorizontalHeaderLabels({"a", "b", "c"});
  EXPECT_TRUE(setListColumnTextById(&list, 1, IDS_ADDRESS));
  EXPECT_EQ(list.horizontalHeaderItem(1)->text(), QString("Address"));
  EXPECT_FALSE(setListColumnTextById(&list, 2, 99));
  EXPECT_EQ(list.horizontalHeaderItem(2)->text(), QString("c"));
  EXPECT_FALSE(setListColumnTextById(nullptr, 0, IDS_ADDRESS));
}

TEST(UiHelpers, SelectsExactlyTheGivenRowsAndFocusesTheLast) {
  QTableWidget list(40, 2);
  list.resize(200, 120);
  list.show();
  // Row 1 is selected first so the check below can show that the helper replaces the selection:
  // afterwards only rows 3 and 7 are selected.
  list.selectRow(1);
  EXPECT_TRUE(selectListItems(&list, {3, 7}));
  std::vector<int> rows;
  for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  // selectedRows() gives no order the test can rely on, so the rows are sorted before comparing.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{3, 7}));
  EXPECT_EQ(list.currentRow(), 7);
  // An empty row list clears the selection and still counts as success.
  EXPECT_TRUE(selectListItems(&list, {}));
  EXPECT_TRUE(list.selectionModel()->selectedRows().empty());
  EXPECT_FALSE(selectListItems(nullptr, {1}));
}

TEST(UiHelpers, EditTextSitsInTheVerticalMiddle) {
  QLineEdit edit;
  EXPECT_TRUE(centerEditTextVertically(&edit));
  EXPECT_TRUE(edit.alignment() & Qt::AlignVCenter);
  EXPECT_FALSE(centerEditTextVertically(nullptr));
}

TEST(UiHelpers, BoxesLoadTheirTextsAndABoxFromAWorkerIsShownByTheGuiThread) {
  RecordingMessageBoxService boxes;
  // Only the next box answers IDNO. The two boxes after it return IDOK.
  boxes.answerNext(IDNO);
  QWidget owner;
  EXPECT_EQ(showMessageById(&owner, IDS_WARNING, IDS_SAME_VALUE_CONTINUE, MB_ICONWARNING | MB_YESNO), IDNO);
  EXPECT_EQ(showMessageWithCaptionId(&owner, IDS_ERROR, L"Remaining writable 3 times", MB_ICONERROR), IDOK);
  // An id with no string still shows a box, with an empty text (see shown[2]).
  EXPECT_EQ(showMessageById(&owner, IDS_ERROR, 99, MB_ICONERROR), IDOK);

  int fromWorker = -1;
  // From a worker the call returns 0 at once instead of an answer, and the count stays at 3 until
  // qWait(0) lets the GUI thread show the box. shown[3].thread then matches the test's own thread.
  std::thread([&]() {
    fromWorker = showMessageById(&owner, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  }).join();
  EXPECT_EQ(fromWorker, 0);
  EXPECT_EQ(boxes.boxes().size(), 3u);
  QTest::qWait(0);
  const auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].caption, L"Warning");
  EXPECT_EQ(shown[0].text, L"The same value has been detected. Do you still want to continue?");
  EXPECT_EQ(shown[0].owner, &owner);
  EXPECT_EQ(shown[1].text, L"Remaining writable 3 times");
  EXPECT_EQ(shown[2].text, L""); // an id without a text gives an empty text
  EXPECT_EQ(shown[3].text, L"Operation successfully!");
  EXPECT_EQ(shown[3].thread, std::this_thread::get_id());

  // A box for an owner that is gone by the time it would show is dropped.
  auto* shortLived = new QWidget;
  // The owner is deleted before the event loop runs, so the queued box never shows and the count
  // stays at 4.
  std::thread([&]() { showMessageById(shortLived, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR); }).join();
  delete shortLived;
  QTest::qWait(0);
  EXPECT_EQ(boxes.boxes().size(), 4u);
}

} // namespace

namespace {

// The real boxes: caption, text, icon and buttons from the style, the buttons
// in the language chosen.
TEST(QtMessageBoxes, ShowTheStyleAndAnswerInTheChosenLanguage) {
  struct Case {
    LANGID language;
    UINT type;
    int press; // the button the user presses
    int answer;
    QMessageBox::Icon icon;
    QStringList buttons;
  };
  const Case cases[] = {
      {StringTable::kEnglish, MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Critical, {"OK"}},
      {StringTable::kEnglish, MB_ICONWARNING | MB_YESNO, QMessageBox::No, IDNO, QMessageBox::Warning, {"&Yes", "&No"}},
      {StringTable::kChineseSimplified, MB_ICONWARNING | MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL,
       QMessageBox::Warning, {QString::fromUtf8("确定"), QString::fromUtf8("取消")}},
      {StringTable::kChineseTraditional, MB_ICONINFORMATION, QMessageBox::Ok, IDOK, QMessageBox::Information,
       {QString::fromUtf8("確定")}},
  };
  for (const Case& c : cases) {
    // Both the thread's UI language and the Qt translation are switched, because the buttons
    // follow the latter.
    SetThreadUILanguage(c.language);
    QtTranslation::follow(c.language); // as choosing the language does
    QStringList seenButtons;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QString seenCaption;
    // showMessageById blocks in the modal box's event loop, so this timer fires inside it. It
    // records the icon, caption and buttons, then clicks c.press, which closes the box with
    // c.answer.
    QTimer::singleShot(0, [&]() {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seenIcon = box->icon();
      seenCaption = box->windowTitle();
      for (QAbstractButton* button : box->buttons()) {
        seenButtons << button->text();
      }
      // c.press holds a QMessageBox::StandardButton value in an int.
      box->button(static_cast<QMessageBox::StandardButton>(c.press))->click();
    });
    EXPECT_EQ(showMessageById(nullptr, IDS_WARNING, IDS_SURE_TO_CONTINUE, c.type), c.answer);
    EXPECT_EQ(seenIcon, c.icon);
    EXPECT_EQ(seenCaption, QString::fromStdWString(StringTable::load(IDS_WARNING)));
    // The button order depends on the style, so both lists are sorted.
    seenButtons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    // The Chinese button labels are only checked when Qt's qtbase_zh_CN.qm translation is
    // installed.
    if (c.language == StringTable::kEnglish || QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                                             "/qtbase_zh_CN.qm")) {
      EXPECT_EQ(seenButtons, expected) << std::hex << c.language;
    }
  }
  // Afterwards the language goes back to 0 and the translation follows whatever language results,
  // so later tests do not inherit Chinese.
  SetThreadUILanguage(0);
  QtTranslation::follow(GetThreadUILanguage());
}

} // namespace
