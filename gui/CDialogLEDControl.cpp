#include "CDialogLEDControl.h"

CDialogLEDControl::CDialogLEDControl(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex) {}

BOOL CDialogLEDControl::UpdateLanguage() { return TRUE; }

BOOL CDialogLEDControl::InitData() { return TRUE; }
