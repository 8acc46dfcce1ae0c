// The start-up flow against the virtual controller, through the real device
// manager: enumeration, binding and the texts come from the library.
#include "CDialogBaseTab.h"
#include "CDialogDeviceList.h"
#include "CQZWinDialogDlg.h"
#include "RecordingMessageBoxService.h"
#include "TempSimRoot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DeviceListOnController : public ::testing::Test {
protected:
  void setUp(const std::string& qzsimArguments) {
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim " + qzsimArguments, out, true), 0) << out;
  }

  qztest::TempSimRoot m_root;
  RecordingMessageBoxService m_boxes;
};

TEST_F(DeviceListOnController, NoControllerEndsWithTheErrorAndOne) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 0 --force"));
  CDialogDeviceList list;
  EXPECT_EQ(list.Run(), 1);
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  EXPECT_EQ(m_boxes.boxes()[0].text, L"Initialization failed. Please check the device status!");
}

TEST_F(DeviceListOnController, TheSingleControllersPagesAreBoundToIt) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  CDialogDeviceList list;
  std::vector<bool> bound;
  QString header;
  QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&](QDialog* dialog) {
    auto* window = static_cast<CQZWinDialogDlg*>(dialog);
    header = window->deviceHeader()->text();
    for (const auto& [name, page] : window->tabPages()) {
      bound.push_back(page->deviceInterface() != nullptr && !page->deviceName().empty());
    }
    QTimer::singleShot(0, window, [window]() { window->close(); });
  });
  EXPECT_EQ(list.Run(), 0);
  EXPECT_FALSE(bound.empty());
  EXPECT_EQ(bound, std::vector<bool>(bound.size(), true));
  EXPECT_TRUE(header.contains("Kelvarine")) << header.toStdString();
  EXPECT_TRUE(header.contains("PCI bus 3, device 0, function 0")) << header.toStdString();
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(DeviceListOnController, UnboundControllersHaveDisabledButtonsAndTheOthersOpenTheirWindow) {
  ASSERT_NO_FATAL_FAILURE(setUp("init --controllers 1 --force"));
  ASSERT_NO_FATAL_FAILURE(setUp("devices mixed --force"));
  CDialogDeviceList list;
  std::vector<uint8_t> opened;
  QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&](QDialog* dialog) {
    auto* window = static_cast<CQZWinDialogDlg*>(dialog);
    opened.push_back(window->deviceIndex());
    // Back from the first window, close the second: the program ends with 0.
    QTimer::singleShot(0, window, [window, n = opened.size()]() {
      if (n == 1) {
        window->backButton()->click();
      } else {
        window->close();
      }
    });
  });
  std::vector<bool> enabled;
  QTimer::singleShot(0, [&]() {
    for (QPushButton* button : list.deviceButtons()) {
      enabled.push_back(button->isEnabled());
    }
    QTest::mouseClick(list.deviceButtons()[1], Qt::LeftButton);
    QTimer::singleShot(0, [&]() { QTest::mouseClick(list.deviceButtons()[0], Qt::LeftButton); });
  });
  EXPECT_EQ(list.Run(), 0);
  // Controller 2 has no link, controller 3 a location that does not parse.
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(opened, (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(list.deviceButtons()[1]->text().startsWith(" Index: 1 \n Device Name: Kelvarine"));
}

} // namespace
