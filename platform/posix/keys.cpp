#include "qz/win32.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Only the terminal's key bytes that are there now; false when there is no
// terminal on standard input. The terminal is switched to byte-wise reading
// without echo for the moment of the read and put back as it was.
bool readPendingKeys(unsigned char* buffer, size_t size, ssize_t& count) {
  count = 0;
  if (::isatty(STDIN_FILENO) == 0) {
    return false;
  }
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    return false;
  }
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    return false;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
    count = ::read(STDIN_FILENO, buffer, size);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return count > 0;
}

// A lone escape byte is the Escape key; one followed by '[' or 'O' starts the
// sequence of another key (arrows, function keys).
bool holdsEscapeKey(const unsigned char* bytes, ssize_t count) {
  for (ssize_t i = 0; i < count; ++i) {
    if (bytes[i] != 0x1B) {
      continue;
    }
    if (i + 1 >= count || (bytes[i + 1] != '[' && bytes[i + 1] != 'O')) {
      return true;
    }
  }
  return false;
}

} // namespace

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey != VK_ESCAPE) {
    return 0;
  }
  unsigned char bytes[256];
  ssize_t count = 0;
  if (!readPendingKeys(bytes, sizeof(bytes), count)) {
    return 0;
  }
  return holdsEscapeKey(bytes, count) ? 1 : 0;
}
