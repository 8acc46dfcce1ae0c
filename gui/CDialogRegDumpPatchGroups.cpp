// The eFUSE page's patch configuration groups: device stability, power
// optimization and LED customization, each read, enabled and applied.
#include "CDialogRegDump.h"

#include "KoraEFuseManager.h"
#include "StringIds.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <cwchar>

// ---------------------------------------------------------------------------
// Patch configuration groups

void CDialogRegDump::InitDevLostGroup() {
  // The entries are numbered from 1. Each one goes in front of the first existing entry whose text
  // sorts after it, and QString compares text rather than numbers. So "Solution 10 (…)" lands
  // before "Solution 2 (…)", because '1' sorts before '2' in the tenth character.
  int number = 0;
  for (const uint32_t value : DEVICE_STABILITY_SOLUTIONS) {
    ++number;
    // The longest text, "Solution N (0xFFFFFFFF)" with N up to 10 digits, is at most 32 characters
    // plus the terminator, so 48 wide characters hold it.
    wchar_t text[48] = {};
    std::swprintf(text, 48, L"Solution %d (0x%X)", number, value);
    // The box keeps its entries sorted.
    const QString entry = QString::fromWCharArray(text);
    int at = 0;
    while (at < m_comboDevLost->count() && m_comboDevLost->itemText(at) < entry) {
      ++at;
    }
    m_comboDevLost->insertItem(at, entry);
  }
  // The box stays hidden, but EnableDevLostWrite and the check handler still enable and disable
  // it. ReadDevLostPatch then sets the checkbox from what is burned.
  m_comboDevLost->setVisible(false);
  ReadDevLostPatch();
}

// Reading the burned state also sets which of the group's controls are writable.
void CDialogRegDump::InitAspmGroup() { ReadAspmPatch(); }

void CDialogRegDump::InitLedPatchGroup() { ReadLedPatch(); }

// This covers the whole group: the checkbox, the solution box and the apply button together.
void CDialogRegDump::EnableDevLostWrite(BOOL enable) {
  m_checkDevLost->setEnabled(enable);
  m_comboDevLost->setEnabled(enable);
  m_btnDevLostApply->setEnabled(enable);
}

void CDialogRegDump::EnableAspmWrite(BOOL enable) {
  m_checkAspm->setEnabled(enable);
  m_btnAspmApply->setEnabled(enable);
}

void CDialogRegDump::EnableLedPatchWrite(BOOL enable) {
  m_checkLedPatch->setEnabled(enable);
  m_btnLedPatchApply->setEnabled(enable);
}

// This returns FALSE only when there is no manager, and then leaves the controls as they were.
BOOL CDialogRegDump::ReadDevLostPatch() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  const bool applied = manager->isDeviceStabilityApplied();
  m_checkDevLost->setChecked(applied);
  // A group that is already burned is ticked and locked, and an unburned one is unticked and
  // writable.
  EnableDevLostWrite(!applied);
  // This must come after EnableDevLostWrite, which would otherwise leave the apply button enabled.
  // The user has to tick the box to re-enable it.
  m_btnDevLostApply->setEnabled(false);
  return TRUE;
}

BOOL CDialogRegDump::ReadAspmPatch() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  const bool applied = manager->isPowerOptimizationApplied();
  m_checkAspm->setChecked(applied);
  EnableAspmWrite(!applied);
  m_btnAspmApply->setEnabled(false);
  return TRUE;
}

BOOL CDialogRegDump::ReadLedPatch() {
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    return FALSE;
  }
  uint8_t index = 0;
  // The LED customization counts as applied only when the LED initial item is found and no
  // device-stability solution is reported. The found index is not used here.
  const bool applied = manager->findLedInitialItem(&index) == RESULT_OK && !manager->hasDeviceStabilitySolution();
  m_checkLedPatch->setChecked(applied);
  EnableLedPatchWrite(!applied);
  m_btnLedPatchApply->setEnabled(false);
  return TRUE;
}

// The handler is reachable only while the checkbox is enabled, that is, while the patch is not yet
// burned. Unticking disables apply again.
void CDialogRegDump::OnBnClickedCheckDevLost() {
  const bool ticked = m_checkDevLost->isChecked();
  m_btnDevLostApply->setEnabled(ticked);
  m_comboDevLost->setEnabled(ticked);
}

void CDialogRegDump::OnBnClickedCheckAspm() { m_btnAspmApply->setEnabled(m_checkAspm->isChecked()); }

void CDialogRegDump::OnBnClickedCheckLedPatch() { m_btnLedPatchApply->setEnabled(m_checkLedPatch->isChecked()); }

// The row is reselected only after a successful read. The lookup asks the manager directly and
// then searches the rows the list shows.
void CDialogRegDump::OnBnClickedButtonDevLostRefresh() {
  if (ReadDevLostPatch()) {
    SelectDevLostPatchRow();
  }
}

void CDialogRegDump::OnBnClickedButtonAspmRefresh() {
  if (ReadAspmPatch()) {
    SelectAspmPatchRow();
  }
}

void CDialogRegDump::OnBnClickedButtonLedPatchRefresh() {
  if (ReadLedPatch()) {
    SelectLedPatchRow();
  }
}

// An unticked box returns silently. With no manager a generic error is shown. A failed burn shows
// failedId and refreshes nothing. On success the grid and list are renewed before showGroup runs,
// so the row search in showGroup sees the new item.
void CDialogRegDump::ApplyPatchGroup(QCheckBox* enable, const std::function<ResultCode(KoraEFuseManager&)>& burn,
                                     UINT failedId, UINT succeededId, const std::function<void()>& showGroup) {
  if (!enable->isChecked()) {
    return;
  }
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  if (burn(*manager) != RESULT_OK) {
    ShowBox(IDS_ERROR, failedId, MB_ICONERROR);
    return;
  }
  ShowBox(IDS_SUCCESS, succeededId, MB_ICONINFORMATION);
  RefreshEFuseView();
  showGroup();
}

void CDialogRegDump::OnBnClickedButtonDevLostApply() {
  ApplyPatchGroup(
      m_checkDevLost, [](KoraEFuseManager& manager) { return manager.addDeviceStabilityItem(); },
      IDS_APPLY_STABILITY_FAILED, IDS_APPLY_STABILITY_SUCCEEDED, [this] {
        ReadDevLostPatch();
        SelectDevLostPatchRow();
      });
}

void CDialogRegDump::OnBnClickedButtonAspmApply() {
  ApplyPatchGroup(
      m_checkAspm, [](KoraEFuseManager& manager) { return manager.addPowerOptimizationItems(); },
      IDS_APPLY_POWER_FAILED, IDS_APPLY_POWER_SUCCEEDED, [this] {
        ReadAspmPatch();
        SelectAspmPatchRow();
      });
}

void CDialogRegDump::OnBnClickedButtonLedPatchApply() {
  if (!m_checkLedPatch->isChecked()) {
    return;
  }
  KoraEFuseManager* manager = eFuseManager();
  if (manager == nullptr) {
    ShowBox(IDS_ERROR, IDS_OPERATION_FAILED, MB_ICONERROR);
    return;
  }
  // The && short-circuits, so an LED item that is already burned skips straight to the stability
  // check rather than being burned again.
  if (!manager->isLedInitialApplied() && manager->addLedInitialItem() != RESULT_OK) {
    ShowBox(IDS_ERROR, IDS_APPLY_LED_CUSTOMIZATION_FAILED, MB_ICONERROR);
    return;
  }
  // A newer plain 0x1188 item ends a device-stability solution. Its burn is a
  // burn like any other: a failure is reported, and the views are renewed
  // either way, since the LED item may already have been burned.
  bool burned = true;
  if (manager->hasDeviceStabilitySolution()) {
    burned = manager->addDeviceStabilityItem() == RESULT_OK;
  }
  if (burned) {
    ShowBox(IDS_SUCCESS, IDS_APPLY_LED_CUSTOMIZATION_SUCCEEDED, MB_ICONINFORMATION);
  } else {
    ShowBox(IDS_ERROR, IDS_APPLY_LED_CUSTOMIZATION_FAILED, MB_ICONERROR);
  }
  // ReadDevLostPatch is included because the second burn changes the stability group. The LED
  // group's applied state also depends on hasDeviceStabilitySolution.
  RefreshEFuseView();
  ReadDevLostPatch();
  ReadLedPatch();
  SelectLedPatchRow();
}
