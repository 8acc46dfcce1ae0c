#include "CDialogRegDump.h"

CDialogRegDump::CDialogRegDump(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex) {}

BOOL CDialogRegDump::UpdateLanguage() { return TRUE; }

BOOL CDialogRegDump::InitData() { return TRUE; }
