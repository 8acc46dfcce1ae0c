// The eFUSE page of the main window: all 256 eFuse bytes in a grid coloured by
// region, the list of the eFuse patch items, the value editors (MAC address,
// PCI subsystem IDs, LED mode, Wake-on-LAN) and the patch configuration groups
// (device stability, power optimization, LED customization).
//
// The eFuse is one-time programmable: a value's write controls are enabled
// only while a write can still succeed, and a write of the current value asks
// first. Everything runs on the GUI thread; the page reaches the controller
// only through its device's eFuse manager, asked anew for every operation.
#pragma once
#include "CDialogBaseTab.h"
#include "CellDrawColours.h"
#include "DialogLayoutResizer.h"
#include "KoraTypes.h"
#include "ResultCode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <span>
#include <vector>

class KoraEFuseManager;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;


class CDialogRegDump : public CDialogBaseTab {
  Q_OBJECT
public:
  // Control ids of the page's template.
  enum ControlId : int {
    IDC_LIST_PATCH = 1029,
    IDC_LIST_EFUSE = 1030,
    IDC_BUTTON_MAC_READ = 1031,
    IDC_BUTTON_PCI_READ = 1032,
    IDC_GROUP_MAC = 1033,
    IDC_BUTTON_LED_MODE_REFRESH = 1034,
    IDC_BUTTON_MAC_WRITE = 1035,
    IDC_EDIT_MAC = 1036,
    IDC_GROUP_PCI = 1037,
    IDC_STATIC_SUBSYS_DEVICE = 1038,
    IDC_EDIT_SUBSYS_DEVICE = 1039,
    IDC_STATIC_SUBSYS_VENDOR = 1040,
    IDC_EDIT_SUBSYS_VENDOR = 1041,
    IDC_STATIC_REVISION = 1042,
    IDC_EDIT_REVISION = 1043,
    IDC_BUTTON_PCI_WRITE = 1044,
    IDC_GROUP_LED_MODE = 1045,
    IDC_STATIC_LED_MODE = 1046,
    IDC_BUTTON_LED_MODE_APPLY = 1048,
    IDC_GROUP_WOL = 1049,
    IDC_RADIO_WOL_ENABLE = 1050,
    IDC_RADIO_WOL_DISABLE = 1051,
    IDC_BUTTON_WOL_REFRESH = 1052,
    IDC_BUTTON_WOL_APPLY = 1053,
    IDC_COMBO_LED_MODE = 1054,
    IDC_STATIC_PATCH_HEADING = 1055,
    IDC_STATIC_EFUSE_HEADING = 1056,
    IDC_GROUP_DEV_LOST = 1057,
    IDC_COMBO_DEV_LOST = 1058,
    IDC_STATIC_LEGEND_C = 1059,
    IDC_STATIC_REGION_C = 1060,
    IDC_STATIC_LEGEND_B = 1061,
    IDC_STATIC_REGION_B = 1062,
    IDC_GROUP_ASPM = 1063,
    IDC_BUTTON_DEV_LOST_REFRESH = 1064,
    IDC_STATIC_LEGEND_A = 1065,
    IDC_STATIC_REGION_A = 1066,
    IDC_BUTTON_DEV_LOST_APPLY = 1067,
    IDC_BUTTON_ASPM_REFRESH = 1068,
    IDC_BUTTON_ASPM_APPLY = 1069,
    IDC_COMBO_ASPM = 1070,
    IDC_GROUP_LED_PATCH = 1071,
    IDC_BUTTON_LED_PATCH_REFRESH = 1072,
    IDC_BUTTON_LED_PATCH_APPLY = 1073,
    IDC_CHECK_DEV_LOST = 1226,
    IDC_CHECK_ASPM = 1227,
    IDC_CHECK_LED_PATCH = 1228,
    IDC_BUTTON_REFRESH = 1277,
  };

  // Region colours of the grid and its legends.
  static constexpr COLORREF kRegionAColour = 0xF0D0FF;
  static constexpr COLORREF kRegionBColour = 0xF0F0CC;
  static constexpr COLORREF kRegionCColour = 0xF0B0CC;
  static constexpr COLORREF kFreeRowColour = 0xC0C0C0;

  struct CellColour {
    int32_t row = 0;
    int32_t column = 0;
    COLORREF textColour = 0;
    COLORREF backgroundColour = 0;
  };

  // The colours a view's cell is drawn with.
  using DrawColours = CellDrawColours;

  CDialogRegDump(QWidget* parent, uint8_t deviceIndex);
  ~CDialogRegDump() override;

  BOOL UpdateLanguage() override;
  void RefreshPage() override;
  BOOL InitData() override;
  void InitToolTip() override;

  QTableWidget* patchList() const { return m_listPatch; }
  QTableWidget* efuseGrid() const { return m_listEFuse; }

  const std::vector<PatchItem>& patchItems() const { return m_patchItemList; }
  const uint8_t* efuseBytes() const { return m_efuseBytes; }
  const std::vector<CellColour>& cellColours() const { return m_cellColours; }

  // The grid's column widths for a client width: column 0, then each of 1 to 16.
  static std::pair<int, int> GridColumnWidths(int clientWidth);
  // Region colour of an eFuse offset.
  static COLORREF RegionColour(uint32_t offset);

  // What the views' custom drawing gives a cell.
  DrawColours OnNMCustomdrawListEFuse(int row, int column) const;
  DrawColours OnNMCustomdrawListPatch(int row, int column) const;
  // The patch list's double-click: nothing happens.
  int OnNMDblclkListPatch();

  // Views, refresh and lookups.
  virtual BOOL RefreshAll();
  virtual BOOL ShowMac(const uint8_t mac[6]);
  virtual BOOL SelectMacPatchRows();
  virtual BOOL SelectPciPatchRow();
  virtual BOOL OnLedModeRefreshed();
  virtual BOOL OnWolRefreshed();
  virtual BOOL SelectDevLostPatchRow();
  virtual BOOL SelectAspmPatchRow();
  virtual BOOL SelectLedPatchRow();
  virtual BOOL RefreshEFuseView();
  virtual void InitLayout();
  virtual void InitRefreshButton();
  virtual void InitLists();
  virtual void BuildCellColours();
  virtual void InitMacGroup();
  virtual void InitPciGroup();
  virtual void InitLedModeGroup();
  virtual void InitWolGroup();
  virtual void InitDevLostGroup();
  virtual void InitAspmGroup();
  virtual void InitLedPatchGroup();
  virtual void EnableMacWrite(BOOL enable);
  virtual void EnablePciWrite(BOOL enable);
  virtual void EnableLedModeWrite(BOOL enable);
  virtual void EnableWolWrite(BOOL enable);
  virtual void EnableDevLostWrite(BOOL enable);
  virtual void EnableAspmWrite(BOOL enable);
  virtual void EnableLedPatchWrite(BOOL enable);
  virtual int32_t FindPatchRow(int32_t index);
  virtual BOOL IsRowUnusedPatch(int32_t row) const;
  virtual BOOL IsPatchItemUnused(int32_t position) const;
  virtual BOOL HasFreePatchItem() const;
  virtual BOOL FillPatchList();
  virtual BOOL RefresheFuseReg();
  virtual BOOL FillEFuseGrid();
  virtual BOOL ReadMac();
  virtual BOOL ReadPciInfo();
  virtual BOOL ReadLedMode();
  virtual BOOL ReadWol();
  virtual BOOL ReadDevLostPatch();
  virtual BOOL ReadAspmPatch();
  virtual BOOL ReadLedPatch();
  virtual void SetExtraLedModeItem(uint32_t mode);
  virtual void RemoveExtraLedModeItems();
  virtual BOOL FindMacPatchItems(uint32_t* first, uint32_t* second) const;
  virtual BOOL FindPciPatchItems(uint32_t* item) const;
  virtual BOOL OffsetToCell(uint32_t offset, int32_t* row, int32_t* column) const;

  // Button handlers.
  void OnBnClickedButtonRefresh();
  void OnBnClickedButtonMacRead();
  void OnBnClickedButtonMacWrite();
  void OnBnClickedButtonPciRead();
  void OnBnClickedButtonPciWrite();
  void OnBnClickedButtonLedModeRefresh();
  void OnBnClickedButtonLedModeApply();
  void OnBnClickedButtonWolRefresh();
  void OnBnClickedButtonWolApply();
  void OnBnClickedCheckDevLost();
  void OnBnClickedButtonDevLostRefresh();
  void OnBnClickedButtonDevLostApply();
  void OnBnClickedCheckAspm();
  void OnBnClickedButtonAspmRefresh();
  void OnBnClickedButtonAspmApply();
  void OnBnClickedCheckLedPatch();
  void OnBnClickedButtonLedPatchRefresh();
  void OnBnClickedButtonLedPatchApply();

  // A subsystem ID text: an optional "0x", then hexadecimal digits worth at most 16 bits; nothing else.
  static bool ParseSubsystemIdText(const std::wstring& text, uint32_t& id);

protected:
  void BuildControls() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  KoraEFuseManager* eFuseManager() const;
  KoraEFuseManager* tableManager() const;
  void CreateControls();
  void DoDataExchange();
  void ConnectHandlers();
  int ShowBox(UINT captionId, UINT textId, UINT type);
  // A write's success box after the eFuse view is renewed; when the write put
  // the first patch item into the LED area (`ledAreaHeldItems`: as before the
  // write), a second line says that no LED configuration can be burned any more.
  void ShowWriteSucceeded(UINT succeededId, bool ledAreaHeldItems);
  // A patch group's Apply while its box is ticked: `burn` adds its items, a
  // box says how it went, and on success the eFuse view and the group's own
  // view (`showGroup`) are renewed.
  void ApplyPatchGroup(QCheckBox* enable, const std::function<ResultCode(KoraEFuseManager&)>& burn, UINT failedId,
                       UINT succeededId, const std::function<void()>& showGroup);
  void SetWolRadios(bool enableChecked, bool disableChecked);
  void FitButtonTexts();
  // Selects the rows that show the given patch items.
  BOOL SelectPatchItems(const std::vector<int32_t>& items);
  // The patch item a row of the list shows, or -1.
  int32_t PatchIndexOfRow(int32_t row) const;
  // A number as the page shows it: a C format with one number.
  static QString NumberText(const wchar_t* pattern, unsigned long value);

  DialogLayoutResizer m_layoutResizer;
  std::map<const QWidget*, int> m_templateWidths;

  // Bound controls.
  QTableWidget* m_listPatch = nullptr;
  QTableWidget* m_listEFuse = nullptr;
  QPushButton* m_btnRefresh = nullptr;
  QLineEdit* m_editMac = nullptr;
  QPushButton* m_btnMacRead = nullptr;
  QPushButton* m_btnMacWrite = nullptr;
  QLineEdit* m_editSubsysDevice = nullptr;
  QLineEdit* m_editSubsysVendor = nullptr;
  QLineEdit* m_editRevision = nullptr;
  QPushButton* m_btnPciRead = nullptr;
  QPushButton* m_btnPciWrite = nullptr;
  QComboBox* m_comboLedMode = nullptr;
  QPushButton* m_btnLedModeRefresh = nullptr;
  QPushButton* m_btnLedModeApply = nullptr;
  QRadioButton* m_radioWolEnable = nullptr;
  QRadioButton* m_radioWolDisable = nullptr;
  QPushButton* m_btnWolRefresh = nullptr;
  QPushButton* m_btnWolApply = nullptr;
  QCheckBox* m_checkDevLost = nullptr;
  QComboBox* m_comboDevLost = nullptr;
  QPushButton* m_btnDevLostRefresh = nullptr;
  QPushButton* m_btnDevLostApply = nullptr;
  QCheckBox* m_checkAspm = nullptr;
  QPushButton* m_btnAspmRefresh = nullptr;
  QPushButton* m_btnAspmApply = nullptr;
  QCheckBox* m_checkLedPatch = nullptr;
  QPushButton* m_btnLedPatchRefresh = nullptr;
  QPushButton* m_btnLedPatchApply = nullptr;

  std::vector<PatchItem> m_patchItemList;
  uint8_t m_efuseBytes[EFUSE_SIZE] = {};
  std::vector<CellColour> m_cellColours;
};
