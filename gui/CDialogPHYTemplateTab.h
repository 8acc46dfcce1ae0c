// The PHY Template page of the main window.
#pragma once
#include "CDialogBaseTab.h"

class CDialogPHYTemplateTab : public CDialogBaseTab {
  Q_OBJECT
public:
  CDialogPHYTemplateTab(QWidget* parent, uint8_t deviceIndex);

  BOOL UpdateLanguage() override;
  BOOL InitData() override;
};
