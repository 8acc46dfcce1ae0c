#include "WireLinkProbe.h"

#include <sys/stat.h>

#include <memory>

#include "ControllerState.h"
#include "StateStore.h"

namespace qzsim {

namespace {

struct FileMark {
  ino_t inode = 0;
  off_t size = -1;
  int64_t modifiedNs = -1;
  bool operator==(const FileMark&) const = default;
};

FileMark markOf(const std::filesystem::path& path) {
  struct stat info{};
  FileMark mark;
  if (::stat(path.c_str(), &info) == 0) {
    mark.inode = info.st_ino;
    mark.size = info.st_size;
    mark.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }
  return mark;
}

struct ProbeCache {
  bool up = false;
  FileMark controller;
  FileMark clock;
};

} // namespace

LinkProbe makeWireLinkProbe(const SimRoot& root, int controller) {
  auto cache = std::make_shared<ProbeCache>();
  return [root, controller, cache]() {
    const FileMark controllerMark = markOf(root.controllerFile(controller));
    const FileMark clockMark = markOf(root.clockFile());
    if (cache->up && controllerMark == cache->controller && clockMark == cache->clock) {
      return true;
    }
    StateStore store(root);
    StateStore::Session session = store.open();
    ControllerState state;
    if (!session.ok() || !session.load(controller, state)) {
      cache->up = false;
      return false;
    }
    cache->up = state.driver.enabled && state.phy.link(session.clock().nowMs()).up;
    // Marks taken before the read: a change meanwhile is seen at the next frame.
    cache->controller = controllerMark;
    cache->clock = clockMark;
    return cache->up;
  };
}

} // namespace qzsim
