// Message boxes as modal Qt boxes, with the icon and buttons of the style.
#pragma once
#include "MessageBoxService.h"

class QtMessageBoxService : public MessageBoxService {
public:
  int show(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type) override;
};
