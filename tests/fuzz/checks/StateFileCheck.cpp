#include "StateFileCheck.h"

#include <fstream>
#include <iterator>

#include "FuzzFolder.h"
#include "StateStore.h"

namespace qzfuzz {

namespace {

using qzsim::ControllerState;
using qzsim::StateStore;

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file put in place as an editor would save it: a new file under the name.
void replaceFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path next = path.string() + ".edit";
  std::ofstream(next, std::ios::binary) << bytes;
  std::filesystem::rename(next, path);
}

const StateStore& store() {
  static const StateStore initialized = [] {
    StateStore fresh(qzsim::SimRoot(FuzzFolder::path() / "state"));
    if (!fresh.open().initialize(1)) {
      std::abort();
    }
    return fresh;
  }();
  return initialized;
}

} // namespace

std::string checkStateFile(std::string_view input) {
  const std::filesystem::path path = store().root().controllerFile(0);
  replaceFile(path, input);
  ControllerState loaded;
  {
    StateStore::Session session = store().open();
    if (!session.load(0, loaded)) {
      return fileBytes(path) == input ? std::string() : "a state file that does not load was changed";
    }
    if (!session.save(loaded)) {
      return "a loaded state does not save: " + session.error();
    }
  }
  const std::string written = fileBytes(path);
  if (written != loaded.toJson().dump(2) + "\n") {
    return "a loaded state was written back in another form than its canonical text";
  }
  ControllerState reloaded;
  StateStore::Session session = store().open();
  if (!session.load(0, reloaded)) {
    return "the state file written back does not load: " + session.error();
  }
  if (!(reloaded == loaded)) {
    return "the state file written back loads as another state";
  }
  return {};
}

} // namespace qzfuzz
