// The far end of the virtual wire: a process in the wire's namespace that
// sends every frame arriving on the far interface back as the control block
// says (reflect, lose, change a byte, add foreign frames), only while the
// link probe reports a link.
#pragma once
#include <functional>

#include "WireControl.h"

namespace qzsim {

using LinkProbe = std::function<bool()>;

class WireReflector {
public:
  WireReflector(WireControl* control, int controlFd, LinkProbe linkProbe)
      : m_control(control), m_controlFd(controlFd), m_linkProbe(std::move(linkProbe)) {}

  // Binds to the far interface; false (with errno) when it cannot.
  bool open();
  // Until the wire is stopped, its interface goes or its control file is removed.
  // Returns true when the control file was removed (nobody will take the wire down).
  bool run();

  // The frame sent ahead of an echo as other traffic on the segment.
  static constexpr int FOREIGN_FRAME_LENGTH = 60;
  static void buildForeignFrame(unsigned char* frame);

private:
  void handleFrame(unsigned char* frame, int length);
  bool controlFileRemoved() const;

  WireControl* m_control;
  int m_controlFd;
  LinkProbe m_linkProbe;
  int m_socket = -1;
};

} // namespace qzsim
