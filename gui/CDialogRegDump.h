// The eFUSE page of the main window.
#pragma once
#include "CDialogBaseTab.h"

class CDialogRegDump : public CDialogBaseTab {
  Q_OBJECT
public:
  CDialogRegDump(QWidget* parent, uint8_t deviceIndex);

  BOOL UpdateLanguage() override;
  BOOL InitData() override;
};
