#include "CDialogPHYTemplateTab.h"

CDialogPHYTemplateTab::CDialogPHYTemplateTab(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex) {}

BOOL CDialogPHYTemplateTab::UpdateLanguage() { return TRUE; }

BOOL CDialogPHYTemplateTab::InitData() { return TRUE; }
