// The pictures built into the program (its icon, the back and refresh
// buttons'), each decoded once. Decoding the first picture of a run also
// loads the toolkit's picture readers, which takes milliseconds: at start it
// happens on another thread while the fonts load.
#pragma once
#include <QIcon>
#include <QString>
#include <thread>

class BuiltinPictures {
public:
  // The picture named (as in the program's resources: "icon.png"); GUI
  // thread only. A picture that cannot be decoded gives an empty icon.
  static QIcon icon(const QString& name);
  // Decodes every built-in picture on a new thread; joining it is optional.
  static std::jthread decodeInBackground();
};
