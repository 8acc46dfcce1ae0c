/*
 * Edits the PHY's transmit template through the controller's PHY manager: the driver current, the
 * coarse and fine amplitude for each speed, the output impedance, eight rise/fall steps with their
 * enable, and the low-pass filter. The whole template is read into m_phyTemplate and shown in
 * read-only edits that only their up-down controls change. Apply copies the edits back into
 * m_phyTemplate and writes it to the PHY. Export and Import convert between the template and a
 * register map kept in a configuration file. The controls sit in a scrolled widget sized to the
 * template; when that does not fit on the screen, FitToScreen shrinks the dialog and moves the
 * four buttons into a row below the scroll area.
 */
#include "CDialogPHYTemplateCalibration.h"

#include "ControllerConfigFile.h"
#include "qz/crtnumbers.h"
#include "FileDialogService.h"
#include "KoraDeviceInterface.h"
#include "OstrelManager.h"
#include "PhyTemplateSection.h"
#include "StringTable.h"
#include "UiHelpers.h"
#include "SpinButtonControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cwchar>

namespace {

// Template size in the units BuildFromTemplate uses; the content widget's pixel size, not these
// numbers, decides whether the dialog fits the screen.
constexpr int kTemplateWidth = 775;
constexpr int kTemplateHeight = 465;
// Above and below the buttons in their row: the template's margin, as around
// its Configuration frame.
constexpr int kRowMargin = 7;

using enum CDialogPHYTemplateCalibration::ControlId;
using enum ControlKind;

// Clicking a field and pressing Enter should not press whichever button last had the focus; only
// Apply is marked as the default.
constexpr unsigned kButton = kNoAutoDefault;
// The dialog's buttons, which stay in view while its other controls scroll.
constexpr int kButtonIds[] = {IDC_BUTTON_IMPORT, IDC_BUTTON_EXPORT, IDC_BUTTON_APPLY, IDC_BUTTON_REFRESH};
// A value row: its caption, right-aligned, then the value, which changes only
// through the up-down control after it.
constexpr unsigned kCaption = kRightAligned;
// Read-only edits mean every value comes from the range-checked up-down control, never typed text.
constexpr unsigned kValue = kReadOnly | kRightAligned;

// Frames first, so that they lie below the controls they hold.
constexpr DialogControl kTemplate[] = {
    {IDC_GROUP_CONFIGURATION, Group, "Configuration", 7, 7, 761, 451},
    {IDC_GROUP_OUTPUT_AMPLITUDE, Group, "Output Amplitude", 120, 36, 310, 270},
    {IDC_GROUP_RISE_FALL, Group, "        Rise/Fall Time Step", 434, 100, 146, 206},
    {IDC_STATIC, Group, nullptr, 620, 100, 144, 206},  // the low-pass filter's frame
    // Below the frame's top line, which this platform draws under the caption.
    {IDC_BUTTON_IMPORT, Button, "Import", 14, 20, 50, 14, kButton},
    {IDC_BUTTON_EXPORT, Button, "Export", 70, 20, 50, 14, kButton},
    {IDC_PICTURE_DRIVER_CURRENT, Static, nullptr, 14, 44, 100, 160, kCentred},
    {IDC_STATIC_DRIVER_CURRENT, Static, "Driver current:", 10, 215, 62, 8, kCaption},
    {IDC_EDIT_DRIVER_CURRENT, Edit, nullptr, 74, 212, 28, 14, kValue},
    {IDC_SPIN_DRIVER_CURRENT, UpDown, nullptr, 102, 212, 10, 14},
    // A unit below the template's place: at 125 % its top would lie on the
    // group's frame line, which this platform draws below the title.
    {IDC_PICTURE_OUTPUT_AMPLITUDE, Static, nullptr, 128, 49, 290, 149, kCentred},
    {IDC_STATIC_AMPLITUDE_HINT, Static, nullptr, 128, 200, 290, 20, kCentred},
    {IDC_STATIC_COARSE_1000M, Static, "Coarse Tuning:", 124, 231, 58, 8, kCaption},
    {IDC_EDIT_COARSE_1000M, Edit, nullptr, 184, 228, 28, 14, kValue},
    {IDC_SPIN_COARSE_1000M, UpDown, nullptr, 212, 228, 10, 14},
    {IDC_STATIC_FINE_1000M, Static, "Fine Tuning:", 224, 231, 48, 8, kCaption},
    {IDC_EDIT_FINE_1000M, Edit, nullptr, 274, 228, 28, 14, kValue},
    {IDC_SPIN_FINE_1000M, UpDown, nullptr, 302, 228, 10, 14},
    {IDC_STATIC_COARSE_100M, Static, "Coarse Tuning:", 124, 253, 58, 8, kCaption},
    {IDC_EDIT_COARSE_100M, Edit, nullptr, 184, 250, 28, 14, kValue},
    {IDC_SPIN_COARSE_100M, UpDown, nullptr, 212, 250, 10, 14},
    {IDC_STATIC_FINE_100M, Static, "Fine Tuning:", 224, 253, 48, 8, kCaption},
    {IDC_EDIT_FINE_100M, Edit, nullptr, 274, 250, 28, 14, kValue},
    {IDC_SPIN_FINE_100M, UpDown, nullptr, 302, 250, 10, 14},
    {IDC_STATIC_COARSE_10M, Static, "Coarse Tuning:", 124, 275, 58, 8, kCaption},
    {IDC_EDIT_COARSE_10M, Edit, nullptr, 184, 272, 28, 14, kValue},
    {IDC_SPIN_COARSE_10M, UpDown, nullptr, 212, 272, 10, 14},
    {IDC_STATIC_FINE_10M, Static, "Fine Tuning:", 224, 275, 48, 8, kCaption},
    {IDC_EDIT_FINE_10M, Edit, nullptr, 274, 272, 28, 14, kValue},
    {IDC_SPIN_FINE_10M, UpDown, nullptr, 302, 272, 10, 14},
    // Far enough right that its caption keeps clear of the fine value's arrows.
    {IDC_STATIC_OUTPUT_IMPEDANCE, Static, "Output Impedance:", 326, 275, 62, 8, kCaption},
    {IDC_EDIT_OUTPUT_IMPEDANCE, Edit, nullptr, 390, 272, 28, 14, kValue},
    {IDC_SPIN_OUTPUT_IMPEDANCE, UpDown, nullptr, 418, 272, 10, 14},
    // The check box sits on the group's caption line, in front of its text.
    {IDC_CHECK_RISE_FALL, Check, nullptr, 440, 100, 10, 10},
    // Step 1 at the bottom, step 8 at the top.
    {IDC_STATIC_STEP_1, Static, "Step 1:", 440, 275, 32, 8, kCaption},
    {IDC_EDIT_STEP_1, Edit, nullptr, 474, 272, 28, 14, kValue},
    {IDC_SPIN_STEP_1, UpDown, nullptr, 502, 272, 10, 14},
    {IDC_STATIC_STEP_2, Static, "Step 2:", 440, 253, 32, 8, kCaption},
    {IDC_EDIT_STEP_2, Edit, nullptr, 474, 250, 28, 14, kValue},
    {IDC_SPIN_STEP_2, UpDown, nullptr, 502, 250, 10, 14},
    {IDC_STATIC_STEP_3, Static, "Step 3:", 440, 231, 32, 8, kCaption},
    {IDC_EDIT_STEP_3, Edit, nullptr, 474, 228, 28, 14, kValue},
    {IDC_SPIN_STEP_3, UpDown, nullptr, 502, 228, 10, 14},
    {IDC_STATIC_STEP_4, Static, "Step 4:", 440, 209, 32, 8, kCaption},
    {IDC_EDIT_STEP_4, Edit, nullptr, 474, 206, 28, 14, kValue},
    {IDC_SPIN_STEP_4, UpDown, nullptr, 502, 206, 10, 14},
    {IDC_STATIC_STEP_5, Static, "Step 5:", 440, 187, 32, 8, kCaption},
    {IDC_EDIT_STEP_5, Edit, nullptr, 474, 184, 28, 14, kValue},
    {IDC_SPIN_STEP_5, UpDown, nullptr, 502, 184, 10, 14},
    {IDC_STATIC_STEP_6, Static, "Step 6:", 440, 165, 32, 8, kCaption},
    {IDC_EDIT_STEP_6, Edit, nullptr, 474, 162, 28, 14, kValue},
    {IDC_SPIN_STEP_6, UpDown, nullptr, 502, 162, 10, 14},
    {IDC_STATIC_STEP_7, Static, "Step 7:", 440, 143, 32, 8, kCaption},
    {IDC_EDIT_STEP_7, Edit, nullptr, 474, 140, 28, 14, kValue},
    {IDC_SPIN_STEP_7, UpDown, nullptr, 502, 140, 10, 14},
    {IDC_STATIC_STEP_8, Static, "Step 8:", 440, 121, 32, 8, kCaption},
    {IDC_EDIT_STEP_8, Edit, nullptr, 474, 118, 28, 14, kValue},
    {IDC_SPIN_STEP_8, UpDown, nullptr, 502, 118, 10, 14},
    {IDC_PICTURE_RISE_FALL_NOTE, Static, nullptr, 434, 22, 150, 70},
    {IDC_PICTURE_RISE_FALL_ARROW, Static, nullptr, 540, 118, 20, 168},
    {IDC_STATIC_RISE_FALL_HINT, Static, nullptr, 596, 22, 166, 60, kWordWrap},
    {IDC_PICTURE_ARROW, Static, nullptr, 582, 190, 38, 20, kCentred},
    {IDC_PICTURE_LOW_PASS, Static, nullptr, 624, 114, 136, 120, kCentred},
    {IDC_STATIC_LOW_PASS, Static, "Low Pass Filter", 622, 247, 66, 8, kCaption},
    {IDC_EDIT_LOW_PASS, Edit, nullptr, 690, 244, 28, 14, kValue},
    {IDC_SPIN_LOW_PASS, UpDown, nullptr, 718, 244, 10, 14},
    {IDC_STATIC_LOW_PASS_HINT, Static, nullptr, 626, 264, 134, 36, kWordWrap},
    {IDC_BUTTON_APPLY, Button, "Apply", 656, 436, 50, 14, kButton | kDefaultButton},
    {IDC_BUTTON_REFRESH, Button, "Refresh", 712, 436, 50, 14, kButton},
};

} // namespace

// No parent: the dialog stands on its own, with the device chosen by deviceIndex.
CDialogPHYTemplateCalibration::CDialogPHYTemplateCalibration(uint8_t deviceIndex)
    : CDialogBaseTab(nullptr, deviceIndex, kTemplateWidth, kTemplateHeight) {
  setWindowTitle(QStringLiteral("PHY Template Calibration"));
  // Taken before the scroll area and the row exist: this is the full template size that the
  // content widget is given.
  const QSize whole = size();
  m_scrollArea = new QScrollArea(this);
  m_scrollArea->setFrameShape(QFrame::NoFrame);
  // Tab stops at the controls only; the content follows the focus.
  m_scrollArea->setFocusPolicy(Qt::NoFocus);
  // Until FitToScreen runs, the scroll area covers the whole client area and no bars are needed.
  m_scrollArea->setGeometry(rect());
  m_content = new QWidget;
  m_content->resize(whole);
  m_scrollArea->setWidget(m_content);
  m_buttonRow = new QWidget(this);
  m_buttonRow->hide();
  // From here on, BuildFromTemplate places the controls in the scrolled content rather than in the
  // dialog itself.
  SetControlParent(m_content);
  setFixedSize(whole);  // a modal frame: not resizable
  // Whenever the focus moves to a control inside the content, for example by Tab, the scroll area
  // scrolls that control into view. The connection handle is kept so that the destructor can
  // remove it.
  m_focusFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && m_content->isAncestorOf(now)) {
      m_scrollArea->ensureWidgetVisible(now);
    }
  });
}

CDialogPHYTemplateCalibration::~CDialogPHYTemplateCalibration() {
  // The focus moves while the controls go; they are not to be scrolled to then.
  disconnect(m_focusFollower);
}

void CDialogPHYTemplateCalibration::BuildControls() {
  BuildFromTemplate(kTemplate);
  // The three hint labels are shown in red.
  for (const int id : {IDC_STATIC_AMPLITUDE_HINT, IDC_STATIC_RISE_FALL_HINT, IDC_STATIC_LOW_PASS_HINT}) {
    QWidget* hint = GetDlgItem(id);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    hint->setPalette(palette);
  }
  ConnectClicks<CDialogPHYTemplateCalibration>({
      {IDC_CHECK_RISE_FALL, &CDialogPHYTemplateCalibration::OnBnClickedCheckRiseFallStep},
      {IDC_BUTTON_APPLY, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationApply},
      {IDC_BUTTON_REFRESH, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationRefresh},
      {IDC_BUTTON_EXPORT, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationExport},
      {IDC_BUTTON_IMPORT, &CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationImport},
  });
  // Escape and the close box reject the dialog.
  connect(this, &QDialog::rejected, this, &CDialogPHYTemplateCalibration::OnBnClickedCancel);
}

// ---- the dialog on the screen ----

void CDialogPHYTemplateCalibration::setVisible(bool visible) {
  // Before the dialog is placed, so that it is centred at the size it opens with.
  if (visible) {
    // Runs before the base class shows and centres the dialog, so it is centred at the fitted
    // size.
    FitToScreen();
  }
  CDialogBaseTab::setVisible(visible);
}

void CDialogPHYTemplateCalibration::showEvent(QShowEvent* event) {
  CDialogBaseTab::showEvent(event);
  // Runs again once the dialog is on screen, when the real frame size is known; the first run had
  // only the style's estimate.
  FitToScreen();
}

// The template's size may be more than the screen's free area (at 150 % on a
// 1080-line screen, at 125 % on a 768-line one): the dialog then opens as
// large as that area, as the main window does; the template's controls
// scroll, and its buttons stand in a row below them, where they can always be
// seen and clicked. Its frame is known once it is shown; until then the
// style's title bar stands for it.
void CDialogPHYTemplateCalibration::FitToScreen() {
  QRect available;
  QSize frame;
  // No screen information means the dialog keeps its current size and placement.
  if (!screenRoomOf(*this, &available, &frame)) {
    return;
  }
  const QSize whole = m_content->size();
  // Example: a 1920×1040 free area and a 16×39 frame leave a room of 1904×1001 for the client
  // area.
  const QSize room = available.size() - frame;
  const bool fits = whole.width() <= room.width() && whole.height() <= room.height();
  // When the content fits, the client is the template's size and the buttons stay in the content
  // at their template places.
  const QSize client = fits ? whole : ScrollingClientSize(room);
  PlaceButtons(!fits, client);
  // When scrolling, the scroll area stops above the button row, so the row never covers the
  // content.
  m_scrollArea->setGeometry(0, 0, client.width(), client.height() - (fits ? 0 : m_buttonRow->height()));
  setFixedSize(client);
  // After the resize, keepWithin keeps the whole frame inside the free area.
  keepWithin(*this, available);
}

// Within room, the size that shows the template's controls above the buttons'
// row and beside the scroll bars that this size needs: a bar takes room from
// the area beside it, so a dialog that scrolls one way only grows the other
// way by the bar where the screen has room, rather than scroll both ways.
QSize CDialogPHYTemplateCalibration::ScrollingClientSize(const QSize& room) const {
  const QSize whole = m_content->size();
  const int barWidth = m_scrollArea->verticalScrollBar()->sizeHint().width();
  const int barHeight = m_scrollArea->horizontalScrollBar()->sizeHint().height();
  // The button row's height is reserved below the scroll area in every pass.
  const int rowHeight = ButtonRowHeight();
  bool across = false;  // a horizontal bar
  bool down = false;    // a vertical bar
  QSize client;
  // Each bar can only bring the other: the third pass finds what the second did.
  for (int pass = 0; pass < 3; ++pass) {
    // Example: whole 1000×700, room 1200×600, bar 17, row 40. In pass 0 the client is 1000×600,
    // there is no horizontal bar, and a vertical bar is needed because 700 > 600−40. In pass 1 the
    // client is 1017×600, and 1000 > 1017−17 is false, so there is still no horizontal bar. Pass 2
    // repeats this, so the result is 1017×600, scrolling vertically only.
    client = QSize(std::min(room.width(), whole.width() + (down ? barWidth : 0)),
                   std::min(room.height(), whole.height() + rowHeight + (across ? barHeight : 0)));
    // A bar is counted only when the content is wider or taller than the room left beside the
    // other bar.
    across = whole.width() > client.width() - (down ? barWidth : 0);
    down = whole.height() > client.height() - rowHeight - (across ? barHeight : 0);
  }
  return client;
}

int CDialogPHYTemplateCalibration::ButtonRowHeight() const {
  int tallest = 0;
  for (const int id : kButtonIds) {
    // Buttons the template did not create are skipped; with none, the row is only its two margins.
    if (const QWidget* button = GetDlgItem(id)) {
      tallest = std::max(tallest, button->height());
    }
  }
  // The 7-unit margin is converted to pixels and added once above and once below the tallest
  // button.
  return tallest + 2 * dialogRect(0, 0, 0, kRowMargin).height();
}

// In the row, Import and Export keep their distance from the left edge, Apply
// and Refresh theirs from the right, as in the template, with the template's
// margin above and below them.
void CDialogPHYTemplateCalibration::PlaceButtons(bool inRow, const QSize& clientSize) {
  // The template places are recorded on the first call, while every button is still in the
  // content, so later calls can put the buttons back exactly there.
  if (m_buttonPlaces.empty()) {
    for (const int id : kButtonIds) {
      if (auto* button = DlgItem<QPushButton>(id)) {
        m_buttonPlaces.emplace_back(button, button->geometry());
      }
    }
  }
  const int margin = dialogRect(0, 0, 0, kRowMargin).height();
  const int rowHeight = ButtonRowHeight();
  // The row is placed at the bottom of the client area even when it is hidden, ready for the next
  // fit.
  m_buttonRow->setGeometry(0, clientSize.height() - rowHeight, clientSize.width(), rowHeight);
  m_buttonRow->setVisible(inRow);
  // The content width is the template's full width, which the right-hand buttons' offsets are
  // measured against.
  const int whole = m_content->width();
  for (const auto& [button, place] : m_buttonPlaces) {
    // setParent is called only when the parent differs, because setParent hides the widget; the
    // show below makes it visible again.
    QWidget* parent = inRow ? m_buttonRow : m_content;
    if (button->parentWidget() != parent) {
      button->setParent(parent);
    }
    QRect at = place;
    if (inRow) {
      // Example: content 1160 wide, client 1000, Apply at x 984. Its centre lies right of 580, so
      // it moves to 984 − 160 = 824, keeping its 176-pixel distance from the right edge. Import at
      // x 21 keeps x 21.
      const bool right = place.center().x() > whole / 2;
      at.moveTo(right ? place.x() - (whole - clientSize.width()) : place.x(), margin);
    }
    button->setGeometry(at);
    button->show();
  }
}

// Null when the page has no device interface; every caller checks for null and reports failure.
OstrelManager* CDialogPHYTemplateCalibration::phyManager() const {
  return m_pKoraDeviceInterface != nullptr ? m_pKoraDeviceInterface->getOstrelManager() : nullptr;
}

void CDialogPHYTemplateCalibration::SetEditValue(int editId, uint32_t value) {
  // A missing edit is ignored, and the value is written in decimal.
  if (QLineEdit* field = DlgItem<QLineEdit>(editId)) {
    field->setText(QString::number(value));
  }
}

void CDialogPHYTemplateCalibration::LoadPicture(int pictureId, const char* path, bool takeImageSize) {
  auto* picture = DlgItem<QLabel>(pictureId);
  QPixmap image;
  // A missing label or an unreadable image file leaves the picture empty without any message.
  if (picture == nullptr || !image.load(QString::fromLatin1(path))) {
    return;
  }
  picture->setPixmap(image);
  // Without takeImageSize the label keeps its template size, and the centred flag places the image
  // inside it.
  if (takeImageSize) {
    picture->resize(image.size());
  }
}

// ---- framework operations ----

BOOL CDialogPHYTemplateCalibration::UpdateLanguage() {
  // Each pair is a control id and the text id it gets in the current language.
  const std::pair<int, UINT> texts[] = {
      {IDC_BUTTON_IMPORT, IDS_IMPORT},
      {IDC_BUTTON_EXPORT, IDS_EXPORT},
      {IDC_BUTTON_APPLY, IDS_APPLY},
      {IDC_BUTTON_REFRESH, IDS_REFRESH},
      {IDC_STATIC_DRIVER_CURRENT, IDS_DRIVER_CURRENT},
      {IDC_GROUP_OUTPUT_AMPLITUDE, IDS_OUTPUT_AMPLITUDE},
      {IDC_STATIC_COARSE_1000M, IDS_COARSE_TUNING},
      {IDC_STATIC_COARSE_100M, IDS_COARSE_TUNING},
      {IDC_STATIC_COARSE_10M, IDS_COARSE_TUNING},
      {IDC_STATIC_FINE_1000M, IDS_FINE_TUNING},
      {IDC_STATIC_FINE_100M, IDS_FINE_TUNING},
      {IDC_STATIC_FINE_10M, IDS_FINE_TUNING},
      {IDC_STATIC_OUTPUT_IMPEDANCE, IDS_OUTPUT_IMPEDANCE},
      {IDC_STATIC_LOW_PASS, IDS_LOW_PASS_FILTER},
      {IDC_STATIC_AMPLITUDE_HINT, IDS_AMPLITUDE_HINT},
      {IDC_STATIC_RISE_FALL_HINT, IDS_RISE_FALL_HINT},
      {IDC_STATIC_LOW_PASS_HINT, IDS_LOW_PASS_HINT},
  };
  // Example: "Line one\r\nLine two" becomes "Line one\nLine two", so the label shows two lines.
  for (const auto& [id, stringId] : texts) {
    // A Windows static breaks lines at carriage return and line feed; a Qt
    // label at the line feed alone.
    setControlText(GetDlgItem(id), loadText(stringId).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitData() {
  // Each step is called before it is combined with the result, so a failing step does not skip the
  // steps after it.
  BOOL result = InitDriverCurrent();
  result = InitOutputAmplitude() && result;
  result = InitRiseFallSteps() && result;
  result = InitLowPassFilter() && result;
  // The ranges are set before the values are shown, so no up-down control receives a value outside
  // its range.
  result = ReadTemplateFromPhy() && result;
  // Applied last, after the data, so the texts replace the template's default English captions.
  ApplyLanguage();
  return result;
}

// ---- initialisation ----

BOOL CDialogPHYTemplateCalibration::InitDriverCurrent() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  LoadPicture(IDC_PICTURE_DRIVER_CURRENT, "res/PHY_Template/driver_current.png", false);
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  // The return values of the range queries are not checked; the limits start at 0, which is what a
  // failed query leaves in place.
  phy->getDriverCurrentRange(&minimum, &maximum);
  DlgItem<SpinButtonControl>(IDC_SPIN_DRIVER_CURRENT)->setRange(minimum, maximum);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitOutputAmplitude() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  LoadPicture(IDC_PICTURE_OUTPUT_AMPLITUDE, "res/PHY_Template/output_amplitude.png", false);
  uint32_t coarseMin = 0, coarseMax = 0, fineMin = 0, fineMax = 0, impedanceMin = 0, impedanceMax = 0;
  phy->getCoarseTuningRange(&coarseMin, &coarseMax);
  phy->getFineTuningRange(&fineMin, &fineMax);
  // The coarse range of the PHY is shared by all three speeds, and so is the fine range.
  for (const int id : {IDC_SPIN_COARSE_1000M, IDC_SPIN_COARSE_100M, IDC_SPIN_COARSE_10M}) {
    DlgItem<SpinButtonControl>(id)->setRange(coarseMin, coarseMax);
  }
  for (const int id : {IDC_SPIN_FINE_1000M, IDC_SPIN_FINE_100M, IDC_SPIN_FINE_10M}) {
    DlgItem<SpinButtonControl>(id)->setRange(fineMin, fineMax);
  }
  phy->getOutputImpedanceRange(&impedanceMin, &impedanceMax);
  DlgItem<SpinButtonControl>(IDC_SPIN_OUTPUT_IMPEDANCE)->setRange(impedanceMin, impedanceMax);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitRiseFallSteps() {
  // Cleared so that calling this twice does not add a second set of eight rows.
  m_riseFallSteps.clear();
  // The rows are built before the PHY check, so EnableRiseFallSteps works even without a PHY.
  // Index 0 is the row labelled Step 1, which sits at the bottom.
  for (int step = 0; step < 8; ++step) {
    m_riseFallSteps.push_back({DlgItem<QLabel>(kStepLabelIds[step]), DlgItem<QLineEdit>(kStepEditIds[step]),
                               DlgItem<SpinButtonControl>(kStepSpinIds[step])});
  }
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  for (uint8_t step = 0; step < 8; ++step) {
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    phy->getRiseFallStepRange(step, &minimum, &maximum);
    // step is passed to the PHY as an index from 0 to 7, matching the row's position in
    // m_riseFallSteps.
    m_riseFallSteps[step].upDown->setRange(minimum, maximum);
  }
  // These two pictures take their image's size, unlike the centred ones elsewhere.
  LoadPicture(IDC_PICTURE_RISE_FALL_NOTE, "res/PHY_Template/rise_fall_time_step_note.png", true);
  LoadPicture(IDC_PICTURE_RISE_FALL_ARROW, "res/PHY_Template/rise_fall_time_step_arrow.png", true);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::InitLowPassFilter() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  LoadPicture(IDC_PICTURE_ARROW, "res/PHY_Template/arrow.png", false);
  LoadPicture(IDC_PICTURE_LOW_PASS, "res/PHY_Template/low_pass_filter.png", false);
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  phy->getLowPassFilterRange(&minimum, &maximum);
  DlgItem<SpinButtonControl>(IDC_SPIN_LOW_PASS)->setRange(minimum, maximum);
  return TRUE;
}

// ---- showing and reading the template ----

BOOL CDialogPHYTemplateCalibration::ReadTemplateFromPhy() {
  OstrelManager* phy = phyManager();
  // The whole template is read in one call into m_phyTemplate; on failure the edits keep what they
  // showed before.
  if (phy == nullptr || phy->getPhyTemplate(&m_phyTemplate) != RESULT_OK) {
    return FALSE;
  }
  ShowTemplate(m_phyTemplate);
  return TRUE;
}

void CDialogPHYTemplateCalibration::ShowTemplate(const PhyTemplate& tpl) {
  ShowDriverCurrent(tpl);
  ShowOutputAmplitude(tpl);
  // This also sets the enable check box and turns the step rows on or off to match it.
  ShowRiseFallSteps(tpl);
  ShowLowPassFilter(tpl);
}

void CDialogPHYTemplateCalibration::ShowDriverCurrent(const PhyTemplate& tpl) {
  SetEditValue(IDC_EDIT_DRIVER_CURRENT, tpl.driverCurrent);
}

void CDialogPHYTemplateCalibration::ShowOutputAmplitude(const PhyTemplate& tpl) {
  SetEditValue(IDC_EDIT_COARSE_1000M, tpl.coarseTuning1000M);
  SetEditValue(IDC_EDIT_FINE_1000M, tpl.fineTuning1000M);
  SetEditValue(IDC_EDIT_COARSE_100M, tpl.coarseTuning100M);
  SetEditValue(IDC_EDIT_FINE_100M, tpl.fineTuning100M);
  SetEditValue(IDC_EDIT_COARSE_10M, tpl.coarseTuning10M);
  SetEditValue(IDC_EDIT_FINE_10M, tpl.fineTuning10M);
  SetEditValue(IDC_EDIT_OUTPUT_IMPEDANCE, tpl.outputImpedance);
}

void CDialogPHYTemplateCalibration::ShowRiseFallSteps(const PhyTemplate& tpl) {
  for (int step = 0; step < 8; ++step) {
    SetEditValue(kStepEditIds[step], tpl.riseFallStep[step]);
  }
  // The check box and the rows' enabled state are set together, so no row can be edited while the
  // steps are disabled.
  DlgItem<QCheckBox>(IDC_CHECK_RISE_FALL)->setChecked(tpl.riseFallStepEnable);
  EnableRiseFallSteps(tpl.riseFallStepEnable ? TRUE : FALSE);
}

void CDialogPHYTemplateCalibration::ShowLowPassFilter(const PhyTemplate& tpl) {
  SetEditValue(IDC_EDIT_LOW_PASS, tpl.lowPassFilter);
}

BOOL CDialogPHYTemplateCalibration::ReadDriverCurrent() {
  OstrelManager* phy = phyManager();
  uint32_t value = 0;
  // Reads the single driver-current value from the PHY and shows it in its edit.
  if (phy == nullptr || phy->getDriverCurrent(&value) != RESULT_OK) {
    return FALSE;
  }
  SetEditValue(IDC_EDIT_DRIVER_CURRENT, value);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::ReadOutputAmplitude() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  const struct {
    // The speed order matches the rows on screen, from 1000M at the top down to 10M.
    LinkSpeed speed;
    int coarseEdit, fineEdit;
  } speeds[] = {{SPEED_1000M, IDC_EDIT_COARSE_1000M, IDC_EDIT_FINE_1000M},
                {SPEED_100M, IDC_EDIT_COARSE_100M, IDC_EDIT_FINE_100M},
                {SPEED_10M, IDC_EDIT_COARSE_10M, IDC_EDIT_FINE_10M}};
  uint32_t value = 0;
  for (const auto& s : speeds) {
    // Stops at the first read that fails; the fields read before it keep their new values.
    if (phy->getCoarseTuning(s.speed, &value) != RESULT_OK) {
      return FALSE;
    }
    SetEditValue(s.coarseEdit, value);
    if (phy->getFineTuning(s.speed, &value) != RESULT_OK) {
      return FALSE;
    }
    SetEditValue(s.fineEdit, value);
  }
  if (phy->getOutputImpedance(&value) != RESULT_OK) {
    return FALSE;
  }
  SetEditValue(IDC_EDIT_OUTPUT_IMPEDANCE, value);
  return TRUE;
}

BOOL CDialogPHYTemplateCalibration::ReadRiseFallSteps() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  bool allRead = true;
  for (uint8_t step = 0; step < 8; ++step) {
    uint32_t value = 0;
    // A failed step read stops the step reads, but the enable flag is still read and applied, and
    // the function then returns FALSE.
    if (phy->getRiseFallStep(step, &value) != RESULT_OK) {
      allRead = false;
      break;
    }
    SetEditValue(kStepEditIds[step], value);
  }
  bool enabled = false;
  // A failed enable read returns FALSE without changing the check box or the rows.
  if (phy->getRiseFallStepEnable(&enabled) != RESULT_OK) {
    return FALSE;
  }
  DlgItem<QCheckBox>(IDC_CHECK_RISE_FALL)->setChecked(enabled);
  EnableRiseFallSteps(enabled ? TRUE : FALSE);
  return allRead ? TRUE : FALSE;
}

BOOL CDialogPHYTemplateCalibration::ReadLowPassFilter() {
  OstrelManager* phy = phyManager();
  uint32_t value = 0;
  // Reads the single low-pass filter value from the PHY and shows it in its edit.
  if (phy == nullptr || phy->getLowPassFilter(&value) != RESULT_OK) {
    return FALSE;
  }
  SetEditValue(IDC_EDIT_LOW_PASS, value);
  return TRUE;
}

void CDialogPHYTemplateCalibration::EnableRiseFallSteps(BOOL enable) {
  for (const RiseFallStepControls& row : m_riseFallSteps) {
    for (QWidget* widget : {static_cast<QWidget*>(row.label), static_cast<QWidget*>(row.edit),
                            static_cast<QWidget*>(row.upDown)}) {
      // Null entries, for controls the template did not create, are skipped.
      if (widget != nullptr) {
        widget->setEnabled(enable != FALSE);
      }
    }
  }
}

void CDialogPHYTemplateCalibration::UpdateTemplateFromEdits() {
  // Parses the edit's text in base 10 and keeps the low 16 bits: 70000 would become 4464. Values
  // inside the spin ranges pass through unchanged.
  auto value = [this](int id) {
    return static_cast<uint16_t>(qz::crtWcstoul(DlgItem<QLineEdit>(id)->text().toStdWString(), 10));
  };
  m_phyTemplate.driverCurrent = value(IDC_EDIT_DRIVER_CURRENT);
  m_phyTemplate.coarseTuning1000M = value(IDC_EDIT_COARSE_1000M);
  m_phyTemplate.fineTuning1000M = value(IDC_EDIT_FINE_1000M);
  m_phyTemplate.coarseTuning100M = value(IDC_EDIT_COARSE_100M);
  m_phyTemplate.fineTuning100M = value(IDC_EDIT_FINE_100M);
  m_phyTemplate.coarseTuning10M = value(IDC_EDIT_COARSE_10M);
  m_phyTemplate.fineTuning10M = value(IDC_EDIT_FINE_10M);
  m_phyTemplate.outputImpedance = value(IDC_EDIT_OUTPUT_IMPEDANCE);
  for (int step = 0; step < 8; ++step) {
    m_phyTemplate.riseFallStep[step] = value(kStepEditIds[step]);
  }
  m_phyTemplate.lowPassFilter = value(IDC_EDIT_LOW_PASS);
  // The enable flag comes from the check box, so a box changed without pressing Apply still goes
  // to the PHY, or into an exported file, with the values.
  m_phyTemplate.riseFallStepEnable = DlgItem<QCheckBox>(IDC_CHECK_RISE_FALL)->isChecked();
}

// ---- writing, files ----

BOOL CDialogPHYTemplateCalibration::ApplyTemplate() {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  // The edits are copied into m_phyTemplate first, so the PHY gets what is shown, including
  // changes made since the last read or import.
  UpdateTemplateFromEdits();
  return phy->setPhyTemplate(&m_phyTemplate) == RESULT_OK ? TRUE : FALSE;
}

BOOL CDialogPHYTemplateCalibration::ExportTemplate(const std::wstring& path) {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  PhyRegisterMap map;
  // The template is turned into the PHY's register map, and that map is what the file holds.
  if (phy->templateToRegisterMap(&m_phyTemplate, map) != RESULT_OK) {
    return FALSE;
  }
  // A key that did not reach the file makes the export a failure: the file
  // would otherwise hold a template other than the one shown.
  return PhyTemplateSection::exportTo(path, map, PhyTemplateSection::KeyWriteFailure::Fails) == 0 ? TRUE : FALSE;
}

BOOL CDialogPHYTemplateCalibration::ImportTemplate(const std::wstring& path) {
  OstrelManager* phy = phyManager();
  if (phy == nullptr) {
    return FALSE;
  }
  PhyRegisterMap map;
  // The file is converted into m_phyTemplate and shown, but nothing reaches the PHY until Apply.
  if (!PhyTemplateSection::importFrom(path, map) || phy->registerMapToTemplate(map, &m_phyTemplate) != RESULT_OK) {
    return FALSE;
  }
  ShowTemplate(m_phyTemplate);
  return TRUE;
}

// ---- handlers ----

void CDialogPHYTemplateCalibration::OnBnClickedCancel() {
  // Nothing is written: unapplied values are dropped with the dialog.
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationApply() {
  // Any failure, a missing PHY included, gives the same generic error message.
  if (ApplyTemplate()) {
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateCalibration::OnBnClickedCheckRiseFallStep() {
  EnableRiseFallSteps(DlgItem<QCheckBox>(IDC_CHECK_RISE_FALL)->isChecked() ? TRUE : FALSE);
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationRefresh() {
  // Re-reads the whole template from the PHY, replacing any unapplied edits and any imported
  // values still on screen.
  if (ReadTemplateFromPhy()) {
    showMessageById(this, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationExport() {
  // Export merges into the file: no question before replacing it.
  const std::optional<std::wstring> path =
      FileDialogService::current().askSaveFileName(this, ControllerConfigFile::EXTENSION, ControllerConfigFile::BASE_NAME,
                                                 FileDialogService::configFileFilter(), false);
  // A cancelled file dialog does nothing and shows no message.
  if (!path) {
    return;
  }
  // Taken from the edits before exporting, so the file holds what is on screen rather than the
  // last values read from the PHY.
  UpdateTemplateFromEdits();
  if (ExportTemplate(*path)) {
    showMessageById(this, IDS_SUCCESS, IDS_WRITE_CONFIG_FILE_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    showMessageById(this, IDS_ERROR, IDS_WRITE_CONFIG_FILE_FAILED, MB_ICONERROR);
  }
}

void CDialogPHYTemplateCalibration::OnBnClickedButtonCalibrationImport() {
  const std::optional<std::wstring> path =
      FileDialogService::current().askOpenFileName(this, FileDialogService::configFileFilter());
  // The import's result is not reported: on success the new values appear in the edits, and on
  // failure the edits stay as they were.
  if (path) {
    ImportTemplate(*path);
  }
}
