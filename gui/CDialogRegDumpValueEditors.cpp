// The eFUSE page's value editors: MAC address, PCI subsystem IDs, LED mode
// and Wake-on-LAN, each read, shown, enabled and written.
#include "CDialogRegDump.h"

#include "BurnRefusalText.h"
#include "HexWord.h"
#include "KoraEFuseManager.h"
#include "MacAddressText.h"
#include "StringIds.h"
#include "UiHelpers.h"
#include "qz/crtnumbers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cwchar>
#include <optional>

namespace {

// Modes 0 to 4 are fixed entries whose combo index equals the mode. Any other mode that is read
// shows as one extra sixth entry at index 5.
constexpr int kLedModeEntries = 5;

// The output is six uppercase two-digit bytes joined by colons, e.g.
// {0x00,0x1A,0x2B,0x3C,0x4D,0x5E} gives "00:1A:2B:3C:4D:5E". That is 17 characters, well within
// 32.
QString macText(const uint8_t mac[6]) {
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return QString::fromWCharArray(text);
}

} // namespace

// ---------------------------------------------------------------------------
// Value editors: initialisation and reads

void CDialogRegDump::InitMacGroup() {
  centerEditTextVertically(m_editMac);
  // A failed read leaves the edit empty and its enabled state unchanged.
  ReadMac();
}

void CDialogRegDump::InitPciGroup() {
  centerEditTextVertically(m_editSubsysDevice);
  centerEditTextVertically(m_editSubsysVendor);
  centerEditTextVertically(m_editRevision);
  ReadPciInfo();
}

void CDialogRegDump::InitLedModeGroup() {
  for (int mode = 0; mode < kLedModeEntries; ++mode) {
    m_comboLedMode->addItem(NumberText(L"%d", static_cast<unsigned long>(mode)));
  }
  // Nothing is selected until a read succeeds. If the read fails, the index stays -1 and apply
  // asks the user to choose a mode.
  m_comboLedMode->setCurrentIndex(-1);
  ReadLedMode();
}

void CDialogRegDump::InitWolGroup() {
  // Both radios are cleared so that no WoL state is shown before the read.
  SetWolRadios(false, false);
  ReadWol();
}

// This returns FALSE when there is no manager or the read fails, and then changes nothing. Writing
// is allowed only if the items from the last refresh include a free one. Before any successful
// refresh that table is empty, so the editor stays disabled.
BOOL CDialogRegDump::ReadMac() {
  KoraEFuseManager* manager = eFuseManager();
  uint8_t mac[6] = {};
  if (manager == nullptr || manager->readMacAddress(mac) != RESULT_OK) {
    return FALSE;
  }
  m_editMac->setText(macText(mac));
  EnableMacWrite(HasFreePatchItem());
  return TRUE;
}

// This only fills the edit and selects rows. It leaves the enabled state alone and returns FALSE
// when the MAC items are not found.
BOOL CDialogRegDump::ShowMac(const uint8_t mac[6]) {
  m_editMac->setText(macText(mac));
  return SelectMacPatchRows();
}

BOOL CDialogRegDump::ReadPciInfo() {
  KoraEFuseManager* manager = eFuseManager();
  uint32_t device = 0;
  uint32_t vendor = 0;
  uint32_t revision = 0;
  if (manager == nullptr || manager->readPciInfo(&device, &vendor, &revision) != RESULT_OK) {
    return FALSE;
  }
  // Device and vendor get at least four hex digits, and the revision gets as few as needed. For
  // example, 0x1 shows as "0x0001" and "0x1".
  m_editSubsysDevice->setText(NumberText(L"0x%04X", device));
  m_editSubsysVendor->setText(NumberText(L"0x%04X", vendor));
  m_editRevision->setText(NumberText(L"0x%X", revision));
  // The revision edit is never enabled here. It is shown but not written back.
  EnablePciWrite(HasFreePatchItem());
  return TRUE;
}

BOOL CDialogRegDump::ReadLedMode() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  uint8_t mode = 0;
  if (manager->readLedMode(&mode) != RESULT_OK) {
    m_comboLedMode->setCurrentIndex(-1);
    return FALSE;
  }
  // For example, mode 3 drops any extra entry and selects index 3. Mode 31 puts "0x1F" in the
  // sixth entry and selects it.
  if (mode < kLedModeEntries) {
    RemoveExtraLedModeItems();
    m_comboLedMode->setCurrentIndex(mode);
  } else {
    SetExtraLedModeItem(mode);
    m_comboLedMode->setCurrentIndex(m_comboLedMode->count() - 1);
  }
  // The mode can be written only while it reads as 0.
  EnableLedModeWrite(mode == 0);
  return TRUE;
}

// This keeps at most one extra entry: an existing sixth entry is relabelled, otherwise one is
// appended.
void CDialogRegDump::SetExtraLedModeItem(uint32_t mode) {
  const QString text = NumberText(L"0x%X", mode);
  if (m_comboLedMode->count() > kLedModeEntries) {
    m_comboLedMode->setItemText(kLedModeEntries, text);
  } else {
    m_comboLedMode->addItem(text);
  }
}

void CDialogRegDump::RemoveExtraLedModeItems() {
  while (m_comboLedMode->count() > kLedModeEntries) {
    m_comboLedMode->removeItem(m_comboLedMode->count() - 1);
  }
}

void CDialogRegDump::SetWolRadios(bool enableChecked, bool disableChecked) {
  // Automatic radio buttons cannot both be cleared while they exclude each other.
  m_radioWolEnable->setAutoExclusive(false);
  m_radioWolDisable->setAutoExclusive(false);
  m_radioWolEnable->setChecked(enableChecked);
  m_radioWolDisable->setChecked(disableChecked);
  // Exclusivity is restored afterwards, so the user's clicks still switch between the two radios.
  // Passing (false, false) shows the state as unknown.
  m_radioWolEnable->setAutoExclusive(true);
  m_radioWolDisable->setAutoExclusive(true);
}

BOOL CDialogRegDump::ReadWol() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  bool enabled = false;
  if (manager->readWolStatus(&enabled) != RESULT_OK) {
    SetWolRadios(false, false);
    return FALSE;
  }
  SetWolRadios(enabled, !enabled);
  // WoL can be written only while it reads as disabled.
  EnableWolWrite(!enabled);
  return TRUE;
}

// This returns TRUE and does nothing else. It is called after a successful LED-mode refresh or
// apply.
BOOL CDialogRegDump::OnLedModeRefreshed() { return TRUE; }

BOOL CDialogRegDump::OnWolRefreshed() { return TRUE; }

// ---------------------------------------------------------------------------
// Value editors: what may be written

void CDialogRegDump::EnableMacWrite(BOOL enable) {
  m_editMac->setEnabled(enable);
  m_btnMacWrite->setEnabled(enable);
}

void CDialogRegDump::EnablePciWrite(BOOL enable) {
  m_editSubsysDevice->setEnabled(enable);
  m_editSubsysVendor->setEnabled(enable);
  m_btnPciWrite->setEnabled(enable);
}

void CDialogRegDump::EnableLedModeWrite(BOOL enable) {
  m_comboLedMode->setEnabled(enable);
  m_btnLedModeApply->setEnabled(enable);
}

void CDialogRegDump::EnableWolWrite(BOOL enable) {
  m_radioWolEnable->setEnabled(enable);
  m_radioWolDisable->setEnabled(enable);
  m_btnWolApply->setEnabled(enable);
}

// ---------------------------------------------------------------------------
// Value editors: handlers

bool CDialogRegDump::ParseSubsystemIdText(const std::wstring& text, uint32_t& id) {
  return parseHexWord(text, id); // read whole: no blanks, not empty
}

void CDialogRegDump::OnBnClickedButtonMacRead() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  uint8_t mac[6] = {};
  if (manager->readMacAddress(mac) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_READ_MAC_FAILED, MB_ICONERROR);
    return;
  }
  ShowMac(mac);
}

void CDialogRegDump::OnBnClickedButtonMacWrite() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  // The address is split on ':'. A parse failure and an address the manager rejects give the same
  // format message.
  const std::optional<MacAddressText::Bytes> typed = MacAddressText::parse(m_editMac->text().toStdWString(), L":");
  if (!typed || !manager->isValidMacAddress(typed->data())) {
    ShowBox(IDS_ERROR, IDS_MAC_FORMAT_INVALID, MB_ICONERROR);
    return;
  }
  uint8_t current[6] = {};
  manager->readMacAddress(current); // after a failed read the zeros match no valid address
  // The prompt appears only when the typed address equals the burned one. Cancel stops here, and
  // OK burns the same value again.
  if (std::equal(typed->begin(), typed->end(), current) &&
      ShowBox(IDS_WARNING, IDS_SAME_VALUE_CONTINUE, MB_OKCANCEL | MB_ICONERROR) == IDCANCEL) {
    return;
  }
  // This is sampled before the burn so the success message reflects the LED area as it was before
  // this write.
  const bool ledAreaHeldItems = manager->ledAreaHoldsPatchItems();
  BurnRefusal why;
  if (manager->writeMacAddress(typed->data(), &why) != RESULT_OK) {
    // The failure text joins the base message with the reason the manager reported in why.
    showMessageWithCaptionId(this, IDS_ERROR, BurnRefusalText::failureText(IDS_WRITE_MAC_FAILED, why), MB_ICONERROR);
    return;
  }
  // The views are renewed first. ReadMac then re-evaluates write access against the new free
  // items, and the row selection searches the renewed list.
  RefreshEFuseView();
  ShowWriteSucceeded(IDS_WRITE_MAC_SUCCEEDED, ledAreaHeldItems);
  ReadMac();
  SelectMacPatchRows();
}

void CDialogRegDump::OnBnClickedButtonPciRead() {
  if (!ReadPciInfo()) {
    ShowBox(IDS_ERROR, IDS_READ_PCI_FAILED, MB_ICONERROR);
    return;
  }
  SelectPciPatchRow();
}

void CDialogRegDump::OnBnClickedButtonPciWrite() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  uint32_t device = 0;
  uint32_t vendor = 0;
  if (!ParseSubsystemIdText(m_editSubsysDevice->text().toStdWString(), device) ||
      !ParseSubsystemIdText(m_editSubsysVendor->text().toStdWString(), vendor)) {
    ShowBox(IDS_ERROR, IDS_INVALID_DATA_FORMAT, MB_ICONERROR);
    return;
  }
  uint32_t currentDevice = 0;
  uint32_t currentVendor = 0;
  uint32_t currentRevision = 0;
  // The result is ignored. If the read fails, both current values stay 0, so the same-value prompt
  // then appears only for typed IDs of 0 and 0.
  manager->readPciInfo(&currentDevice, &currentVendor, &currentRevision);
  if (currentDevice == device && currentVendor == vendor &&
      ShowBox(IDS_WARNING, IDS_SAME_VALUE_CONTINUE, MB_OKCANCEL | MB_ICONERROR) == IDCANCEL) {
    return;
  }
  const bool ledAreaHeldItems = manager->ledAreaHoldsPatchItems();
  BurnRefusal why;
  // Only device and vendor are passed, so the revision shown is never written.
  if (manager->writePciInfo(&device, &vendor, &why) != RESULT_OK) {
    showMessageWithCaptionId(this, IDS_ERROR, BurnRefusalText::failureText(IDS_WRITE_PCI_FAILED, why), MB_ICONERROR);
    return;
  }
  RefreshEFuseView();
  ShowWriteSucceeded(IDS_WRITE_PCI_SUCCEEDED, ledAreaHeldItems);
  ReadPciInfo();
  SelectPciPatchRow();
}

void CDialogRegDump::OnBnClickedButtonLedModeRefresh() {
  if (!ReadLedMode()) {
    ShowBox(IDS_ERROR, IDS_READ_LED_MODE_FAILED, MB_ICONERROR);
    return;
  }
  OnLedModeRefreshed();
}

void CDialogRegDump::OnBnClickedButtonLedModeApply() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  const int selected = m_comboLedMode->currentIndex();
  // This catches index -1, which is what remains after a failed LED-mode read.
  if (selected < 0 || selected >= m_comboLedMode->count()) {
    ShowBox(IDS_WARNING, IDS_SELECT_LED_MODE, MB_ICONWARNING);
    return;
  }
  // The entry's text is converted in base 10, and only its low byte is passed to writeLedMode.
  const uint32_t mode = qz::crtWcstoul(m_comboLedMode->itemText(selected).toStdWString(), 10);
  if (manager->writeLedMode(static_cast<uint8_t>(mode & 0xFF)) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_WRITE_LED_MODE_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_WRITE_LED_MODE_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadLedMode();
  OnLedModeRefreshed();
}

void CDialogRegDump::OnBnClickedButtonWolRefresh() {
  if (!ReadWol()) {
    ShowBox(IDS_ERROR, IDS_READ_WOL_FAILED, MB_ICONERROR);
    return;
  }
  OnWolRefreshed();
}

void CDialogRegDump::OnBnClickedButtonWolApply() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  // The Enable radio decides the value: checked writes enabled, and anything else writes disabled,
  // including neither radio being checked.
  if (manager->writeWolStatus(m_radioWolEnable->isChecked()) != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_WRITE_WOL_FAILED, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, IDS_WRITE_WOL_SUCCEEDED, MB_ICONINFORMATION);
  RefreshEFuseView();
  ReadWol();
  OnWolRefreshed();
}
