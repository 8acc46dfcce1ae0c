// Answers file dialogs from a script instead of showing them, and records what
// each dialog was asked with. Installed for the lifetime of the object; a
// dialog with no answer left is cancelled.
#pragma once
#include "FileDialogService.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class ScriptedFileDialogService : public FileDialogService {
public:
  struct Request {
    bool save;
    std::wstring defaultExtension;
    std::wstring fileName;
    std::wstring filter;
    bool askBeforeReplacing = false;
  };

  ScriptedFileDialogService() { FileDialogService::install(this); }
  ~ScriptedFileDialogService() override { FileDialogService::install(nullptr); }

  std::optional<std::wstring> askSaveFileName(QWidget*, const std::wstring& defaultExtension,
                                              const std::wstring& fileName, const std::wstring& filter,
                                              bool askBeforeReplacing) override {
    requests.push_back({true, defaultExtension, fileName, filter, askBeforeReplacing});
    return next();
  }
  std::optional<std::wstring> askOpenFileName(QWidget*, const std::wstring& filter) override {
    requests.push_back({false, {}, {}, filter});
    return next();
  }

  // The next dialog returns this path; nullopt answers it with Cancel.
  void answerNext(std::optional<std::wstring> path) { m_answers.push_back(std::move(path)); }

  std::vector<Request> requests;

private:
  std::optional<std::wstring> next() {
    if (m_answers.empty()) {
      return std::nullopt;
    }
    std::optional<std::wstring> answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }

  std::deque<std::optional<std::wstring>> m_answers;
};
