// The virtual controller as the platform stand-ins see it: device links by
// name, one request at a time, the device list and enabling/disabling.
// Every call is one locked transaction on the state root; the first call on a
// fresh root creates one factory-fresh controller.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DeviceEntry.h"
#include "FileDescriptor.h"
#include "SimRequest.h"

namespace qzsim {

enum class SimStatus {
  Ok,
  NotFound,     // no enabled controller answers on that name / no such controller
  Disabled,     // the controller is disabled
  Stale,        // the link was opened before the driver restarted
  Refused,      // the driver refused the request (or a fault was injected)
  BadRequest,   // unknown control code
  Unavailable,  // the state root cannot be used
};

struct LinkBinding {
  int controller = -1;
  uint64_t startCount = 0;
};

class SimApi {
public:
  // The programs' system directory under the state root (its drivers folder
  // holds the LED simulation file); the stand-ins have no rule of their own.
  static std::filesystem::path systemDirectory();
  // Where the stand-ins keep the lock files of named mutexes, so that every
  // program on one state root shares them and no other root sees them.
  static std::filesystem::path namedObjectDirectory();

  // A folder of the state root made ready for the stand-ins: opened, and made
  // when missing, one part at a time and never through a link, so that a
  // root others can write cannot send a program's files elsewhere.
  struct RootFolder {
    qz::posix::FileDescriptor fd;
    std::string failure;  // the folder and the reason, for the user
    int error = 0;        // the system's errno
    bool notOwn = false;  // a link, or something else that is no folder, stands there
    bool ok() const { return fd.isOpen(); }
  };
  // The system directory's drivers folder (and the system directory).
  static RootFolder openDriversDirectory();
  static RootFolder openNamedObjectDirectory();
  // Whether a file at path lies in one of the state root's folders (the root
  // itself or below it): a file the programs keep there is never reached
  // through a link.
  static bool inStateRoot(const std::filesystem::path& path);

  // "\\.\KoraGmacN" and "\\.\qz6295_N" (N 0 to 19, decimal); the first
  // enabled controller with link index N that answers on that form of name.
  static SimStatus openLink(const std::wstring& name, LinkBinding& binding);
  static SimStatus serveRequest(const LinkBinding& binding, uint32_t code, SimRequest& record);

  // Ordinary devices and controllers, in device-list order.
  static SimStatus listDevices(std::vector<DeviceEntry>& entries);
  // Enabling a disabled controller runs the driver's start-up.
  static SimStatus setControllerEnabled(int controller, bool enabled);

  // Parses a link name; false when it is not one of ours.
  static bool parseLinkName(const std::wstring& name, int& index, bool& alternative);
  static constexpr int MAX_LINK_INDEX = 19;

  // A seam for tests of the layers above: sees each request record as it
  // arrives (after the link checks) and may answer it itself. Process-local;
  // an empty function removes it.
  enum class HookAnswer { Serve, Answered, Refuse };
  using RequestHook = std::function<HookAnswer(int controller, uint32_t code, SimRequest& record)>;
  static void setRequestHook(RequestHook hook);

  // Text of the last failure in this thread, for diagnostics: with
  // Unavailable, the file and the system's reason, for the user to fix.
  static const std::string& lastError();

  // Told the reason (as lastError gives it) whenever a call ends Unavailable,
  // in the calling thread: the platform's stand-ins install one to tell the
  // user. Process-wide; an empty function removes it.
  using FailureHook = std::function<void(const std::string& reason)>;
  static void setFailureHook(FailureHook hook);
};

} // namespace qzsim
