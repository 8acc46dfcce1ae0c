// Records every message box instead of showing it and answers from a script
// (IDOK once the script is used up). Installed for the lifetime of the object.
#pragma once
#include "MessageBoxService.h"

#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordingMessageBoxService : public MessageBoxService {
public:
  struct Box {
    QPointer<QWidget> owner;
    std::wstring caption;
    std::wstring text;
    UINT type;
    std::thread::id thread;
  };

  RecordingMessageBoxService() { MessageBoxService::install(this); }
  ~RecordingMessageBoxService() override { MessageBoxService::install(nullptr); }

  int show(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type) override {
    if (m_whileShown) {
      m_whileShown();  // what happens while the user looks at the box
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes.push_back({owner, caption, text, type, std::this_thread::get_id()});
    if (m_answers.empty()) {
      return IDOK;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }

  // Runs `action` each time a box is shown, before it is answered (GUI thread
  // boxes only: set it while no worker runs).
  void whileShown(std::function<void()> action) { m_whileShown = std::move(action); }

  void answerNext(int answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
  }

  std::vector<Box> boxes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
  }

  // "caption / text" of every box shown after the first `from`.
  std::vector<std::wstring> boxTexts(size_t from = 0) const {
    const std::vector<Box> all = boxes();
    std::vector<std::wstring> texts;
    for (size_t i = from; i < all.size(); ++i) {
      texts.push_back(all[i].caption + L" / " + all[i].text);
    }
    return texts;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<Box> m_boxes;
  std::deque<int> m_answers;
  std::function<void()> m_whileShown;
};
