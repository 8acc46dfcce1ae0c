// A program started with standard input, output or error closed (`<&-`,
// `>&-`, a careless parent) would give those numbers to the first pipes,
// sockets and files it opens itself: the console's signal pipe would be
// polled as the keyboard, error text written into it would be read as
// signals, and output would land in a lock or state file. Windows numbers no
// handles so. Before anything else runs, even the libraries' initialisers,
// each closed one is opened on /dev/null, as careful daemons and shells do:
// input at its end, output thrown away.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

void openClosedStandardDescriptors(int, char**, char**) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number, this one: those below it are open by now.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) {
      static const char reason[] = "cannot open /dev/null in place of a closed standard descriptor\n";
      [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, reason, sizeof reason - 1);
      ::_exit(EXIT_FAILURE);
    }
  }
}

} // namespace

// Named by the link (base/CMakeLists.txt), so that every program that stands
// on these libraries takes this file in, whatever else it calls.
extern "C" {
extern void (*qz_standard_descriptors_open)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] void (*qz_standard_descriptors_open)(int, char**, char**) =
    openClosedStandardDescriptors;
}
