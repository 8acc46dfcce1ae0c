/*
 * Drives CDialogDeviceList against FakeDeviceCatalog objects constructed with a controller count,
 * and with a result where a failure is wanted. Script connects to mainWindowOpened and, once each
 * opened window's loop has started, runs the next queued action on it, or closes it when none is
 * left. Tests check what Run returns, the indexes of the windows opened, the boxes recorded by
 * RecordingMessageBoxService, and the button layout and scrolling after OnInitDialog. Keyboard
 * tests show the list or run exec themselves. The last test checks that
 * CQZWinDialogApp::InitInstance runs the list.
 */
#include "CDialogDeviceList.h"
#include "CQZWinDialogApp.h"
#include "CQZWinDialogDlg.h"
#include "FakeDeviceCatalog.h"
#include "RecordingMessageBoxService.h"
#include "StringTable.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What each main window opened during a run does, in order, once its modal
// run has started; records what the test wants to know about it.
struct Script {
  // Action n runs on the (n+1)th window opened. Windows opened beyond the list are closed, which
  // lets Run end.
  std::vector<std::function<void(CQZWinDialogDlg&)>> actions;
  std::vector<uint8_t> openedIndexes;
  std::vector<bool> listVisibleWhenOpened;

  void attach(CDialogDeviceList& list) {
    // The connection uses the list as its context and captures this, so the Script is reached
    // every time a window opens while the list exists.
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [this, &list](QDialog* dialog) {
      auto* window = static_cast<CQZWinDialogDlg*>(dialog);
      const size_t n = openedIndexes.size();
      openedIndexes.push_back(window->deviceIndex());
      listVisibleWhenOpened.push_back(list.isVisible());
      // Deferred with the window as context, so the action runs inside the window's own loop and
      // is dropped if the window is gone.
      QTimer::singleShot(0, window, [this, window, n]() {
        if (n < actions.size()) {
          actions[n](*window);
        } else {
          window->close();
        }
      });
    });
  }
};

void back(CQZWinDialogDlg& window) { window.backButton()->click(); }
void closeWindow(CQZWinDialogDlg& window) { window.close(); }

TEST(DeviceList, NoControllerOrAFailedManagerShowsTheErrorAndEndsWithOne) {
  // The pairs are zero controllers with result 0, and two controllers with result -1, a failed
  // manager. Both end with status 1, one box and one release.
  for (const auto& [count, result] : {std::pair<size_t, int>{0, 0}, {2, -1}}) {
    FakeDeviceCatalog catalog(count, result);
    RecordingMessageBoxService boxes;
    Script script;
    int status = -1;
    bool everShown = false;
    {
      CDialogDeviceList list;
      script.attach(list);
      status = list.Run();
      everShown = list.isVisible();
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(everShown);
    EXPECT_TRUE(script.openedIndexes.empty());
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Error");
    EXPECT_EQ(shown[0].text, L"Initialization failed. Please check the device status!");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(catalog.releaseCalls, 1);
  }
}

TEST(DeviceList, OneControllerOpensItsWindowAtOnceAndClosingItEndsWithZero) {
  FakeDeviceCatalog catalog(1);
  RecordingMessageBoxService boxes;
  Script script;
  script.actions = {closeWindow};
  CDialogDeviceList list;
  script.attach(list);
  EXPECT_EQ(list.Run(), 0);
  EXPECT_EQ(script.openedIndexes, std::vector<uint8_t>{0});
  // With a single controller the window opens straight away and the list is never shown or given
  // buttons.
  EXPECT_EQ(script.listVisibleWhenOpened, std::vector<bool>{false});
  EXPECT_FALSE(list.isVisible());
  EXPECT_TRUE(list.deviceButtons().empty());
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(catalog.initializeCalls, 1);
}

TEST(DeviceList, BackReturnsToTheListAndClosingAnyWindowEndsTheProgram) {
  FakeDeviceCatalog catalog(2);
  RecordingMessageBoxService boxes;
  Script script;
  std::vector<bool> backVisible;
  // The actions below capture this pointer by reference, so it can be set after they are defined
  // but before Run.
  CDialogDeviceList* listPointer = nullptr;
  auto record = [&backVisible](CQZWinDialogDlg& window) { backVisible.push_back(window.backButton()->isVisible()); };
  // Open controller 1, go back, open 0, go back, open 1 again and close it.
  script.actions = {
      [&](CQZWinDialogDlg& w) {
        record(w);
        back(w);
        // Button IDs are 300 plus the index. So 300 opens controller 0 and 301 controller 1,
        // giving the opened order 1, 0, 1.
        QTimer::singleShot(0, [&]() { listPointer->OnDeviceButtonClicked(300); });
      },
      [&](CQZWinDialogDlg& w) {
        record(w);
        back(w);
        QTimer::singleShot(0, [&]() { listPointer->OnDeviceButtonClicked(301); });
      },
      closeWindow,
  };
  CDialogDeviceList list;
  listPointer = &list;
  script.attach(list);
  QTimer::singleShot(0, [&]() { list.OnDeviceButtonClicked(301); });
  EXPECT_EQ(list.Run(), 0);
  EXPECT_EQ(script.openedIndexes, (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(script.listVisibleWhenOpened, (std::vector<bool>{true, true, true}));
  // Only the first two actions record, so two entries are expected.
  EXPECT_EQ(backVisible, (std::vector<bool>{true, true}));
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(catalog.initializeCalls, 1); // enumerated once for the whole run
  EXPECT_EQ(list.deviceButtons().size(), 2u);
}

TEST(DeviceList, ClosingTheListEndsWithZero) {
  FakeDeviceCatalog catalog(3);
  RecordingMessageBoxService boxes;
  CDialogDeviceList list;
  QTimer::singleShot(0, [&list]() { QTest::keyClick(&list, Qt::Key_Escape); });
  EXPECT_EQ(list.Run(), 0);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(DeviceList, ButtonsDescribeEachControllerAndShareTheHeight) {
  FakeDeviceCatalog catalog(2);
  CDialogDeviceList list;
  list.OnInitDialog();
  ASSERT_EQ(list.deviceButtons().size(), 2u);
  const FakeDeviceCatalog::Controller first = FakeDeviceCatalog::controller(0);
  // Shown with "&" doubled, so that it is not taken for a mnemonic.
  EXPECT_EQ(list.deviceButtons()[0]->text().replace("&&", "&").toStdWString(),
            L" Index: 0 \n Device Name: " + first.friendlyName + L"\n Driver  Version: " + first.driverVersion +
                L"\n Device Location: " + first.location + L"\n Device ID: " + first.hardwareId + L"\n");
  const int width = list.clientArea()->width();
  const int height = list.clientArea()->height();
  // Two 100-pixel buttons share the height with three equal gaps. At the height of 484 checked
  // below, (484 - 200) / 3 = 94, so the buttons sit at y 94 and 288, inset 100 on each side.
  const int gap = (height - 200) / 3;
  EXPECT_EQ(list.deviceButtons()[0]->geometry(), QRect(100, gap, width - 200, 100));
  EXPECT_EQ(list.deviceButtons()[1]->geometry(), QRect(100, 2 * gap + 100, width - 200, 100));
  EXPECT_FALSE(list.verticalBar()->isVisible());
  EXPECT_EQ(list.width(), 746);
  EXPECT_EQ(height, 484);
  // Controllers not bound to their driver link have a disabled button.
  EXPECT_FALSE(list.deviceButtons()[0]->isEnabled());
  QString text;
  // Index 2 is past the two controllers: the call fails and leaves the text empty.
  EXPECT_FALSE(list.GetDeviceInfoText(2, text));
  EXPECT_TRUE(text.isEmpty());
}

TEST(DeviceList, FiveControllersScrollThreeAtATime) {
  FakeDeviceCatalog catalog(5);
  CDialogDeviceList list;
  list.OnInitDialog();
  list.show();
  ASSERT_EQ(list.deviceButtons().size(), 5u);
  ASSERT_TRUE(list.verticalBar()->isVisible());
  const int height = list.clientArea()->height();
  // Past three buttons the spacing stays that of three, so the list grows taller than the client
  // area.
  const int gap = (height - 300) / 4;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.deviceButtons()[static_cast<size_t>(i)]->y(), gap + i * (100 + gap)) << i;
  }
  EXPECT_EQ(list.clientArea()->width(), list.width() - list.verticalBar()->width());
  EXPECT_EQ(list.scrollInfo().nPage, 60);

  list.verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The content is taken as height × 5/3. One line step of 20 positions moves the buttons up by a
  // fifth of it, truncated toward zero.
  const int total = static_cast<int>(height * (5 / 3.0));
  const int moved = static_cast<int>(total * -0.2);
  EXPECT_EQ(list.scrollInfo().nPos, 20);
  EXPECT_EQ(list.verticalBar()->value(), 20);
  EXPECT_EQ(list.deviceButtons()[0]->y(), gap + moved);
  EXPECT_EQ(list.deviceButtons()[4]->y(), gap + 4 * (100 + gap) + moved);

  list.OnVScroll(DialogGeometry::kLineUp, 0);
  // The first step returns to 0; the second stops there.
  list.OnVScroll(DialogGeometry::kLineUp, 0);
  EXPECT_EQ(list.scrollInfo().nPos, 0);
  EXPECT_EQ(list.deviceButtons()[0]->y(), gap);
}

TEST(DeviceList, OnlyTheFirstSixteenButtonsHaveAHandler) {
  FakeDeviceCatalog catalog(17);
  CDialogDeviceList list;
  list.OnInitDialog();
  ASSERT_EQ(list.deviceButtons().size(), 17u);
  Script script;
  script.attach(list);
  // Both buttons are enabled and clicked, 16 first; only 15 opens a window.
  for (size_t i : {16u, 15u}) {
    list.deviceButtons()[i]->setEnabled(true);
    QTest::mouseClick(list.deviceButtons()[i], Qt::LeftButton);
  }
  EXPECT_EQ(script.openedIndexes, std::vector<uint8_t>{15});
}

// Enter presses the device button that holds the focus; Escape, and Enter
// when no device button can hold it, close the list.
TEST(DeviceList, EnterPressesTheFocusedButtonAndEscapeClosesTheList) {
  FakeDeviceCatalog catalog(3);
  // Return and the keypad's Enter act alike.
  for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
    CDialogDeviceList list;
    list.OnInitDialog();
    for (QPushButton* button : list.deviceButtons()) {
      button->setEnabled(true);
    }
    Script script;
    script.attach(list);
    list.show();
    list.deviceButtons()[1]->setFocus();
    QTest::keyClick(list.deviceButtons()[1], enter);
    EXPECT_EQ(script.openedIndexes, std::vector<uint8_t>{1}) << enter;
  }
  struct Case {
    const char* what;
    Qt::Key key;
    bool buttonsEnabled;
  };
  for (const Case& c : {Case{"Escape", Qt::Key_Escape, true}, Case{"Enter, no button usable", Qt::Key_Return, false}}) {
    CDialogDeviceList list;
    list.OnInitDialog();
    for (QPushButton* button : list.deviceButtons()) {
      button->setEnabled(c.buttonsEnabled);
    }
    Script script;
    script.attach(list);
    bool closedByKey = false;
    // Runs inside exec's loop. When the key leaves the list open, reject ends exec so the failure
    // shows instead of a hang.
    QTimer::singleShot(0, &list, [&]() {
      QTest::keyClick(list.focusWidget() != nullptr ? list.focusWidget() : &list, c.key);
      closedByKey = !list.isVisible();
      if (!closedByKey) {
        list.reject();
      }
    });
    list.exec();
    EXPECT_TRUE(closedByKey) << c.what;
    EXPECT_TRUE(script.openedIndexes.empty()) << c.what;
  }
}

TEST(DeviceList, TheApplicationRunsTheList) {
  FakeDeviceCatalog catalog(0);
  RecordingMessageBoxService boxes;
  CQZWinDialogApp app;
  // With no controller the application's start returns 1 after the single error box.
  EXPECT_EQ(app.InitInstance(), 1);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

} // namespace
