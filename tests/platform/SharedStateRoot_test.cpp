// A state root that others can write (a root under /tmp) never lets them
// have a program make, empty or write a file elsewhere, nor keep it waiting:
// the root's own folders are never reached through a link, and a state file
// is taken only as a regular file of a size a state file can have. What
// stands in their place is refused at once, naming it, with the programs'
// own failure texts; nothing outside the root changes, and no other program
// is left waiting on the root's lock.
#include "qz/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

namespace fs = std::filesystem;

const fs::path BIN_DIR = QZ_BIN_DIR;

std::string shell(const std::string& command) {
  std::string out;
  qztest::runCommand(command, out, true);
  return out;
}

std::string qzsim(const std::string& args) { return shell((BIN_DIR / "qzsim").string() + " " + args); }

// What a folder holds, each entry with its size and kind, links not followed.
std::vector<std::pair<std::string, uintmax_t>> listing(const fs::path& folder) {
  std::vector<std::pair<std::string, uintmax_t>> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    entries.emplace_back(entry.path().string(),
                         fs::is_regular_file(status) ? fs::file_size(entry.path()) : static_cast<uintmax_t>(status.type()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A folder of the root that is a link to a folder someone else keeps, and a
// command that would make, replace or delete files there.
struct LinkedFolder {
  const char* name;
  const char* folder;       // relative to the root
  const char* commandLine;  // below the bin folder; {cfg} stands for an LED configuration file
  const char* ownFailure;   // on standard output
  const char* toldAs;       // the line's start on standard error
};

void PrintTo(const LinkedFolder& linked, std::ostream* os) { *os << linked.name; }

class AFolderOfTheRootThatIsALink : public ::testing::TestWithParam<LinkedFolder> {
protected:
  qztest::TempSimRoot root;
  qztest::TempDir outside;
  qztest::TempDir work;
};

TEST_P(AFolderOfTheRootThatIsALink, IsRefusedNamingItAndNothingOutsideChanges) {
  const LinkedFolder& linked = GetParam();
  qzsim("init");
  const fs::path config = work.path() / "led.cfg";
  qztest::writeBytes(config, "[LED]\nS0-A00B=0x1\n");
  // What another user keeps in the folder the link leads to: a controller
  // file, a temporary file of another program, a file of the name -ledsim uses.
  qztest::writeBytes(outside.path() / "0.json", qztest::readBytes(root.path() / "controllers" / "0.json"));
  qztest::writeBytes(outside.path() / ".settings.json.Ab12Cd", "other\n");
  qztest::writeBytes(outside.path() / "led.cfg", "theirs\n");
  const fs::path folder = root.path() / linked.folder;
  fs::remove_all(folder);
  fs::create_directory_symlink(outside.path(), folder);
  const auto before = listing(outside.path());

  std::string commandLine = linked.commandLine;
  if (const size_t at = commandLine.find("{cfg}"); at != std::string::npos) {
    commandLine.replace(at, 5, config.string());
  }
  const fs::path err = work.path() / "stderr.txt";
  std::string out;
  const int status =
      qztest::runCommand("timeout 60 " + (BIN_DIR / commandLine).string() + " </dev/null 2>" + err.string(), out);

  EXPECT_NE(status, 0) << out;
  EXPECT_NE(status, 124) << "it waited";
  EXPECT_NE(out.find(linked.ownFailure), std::string::npos) << out;
  const std::string told = qztest::readBytes(err);
  EXPECT_NE(told.find(std::string(linked.toldAs) + folder.string() +
                      " is a symbolic link, not the root's own folder"),
            std::string::npos)
      << told;
  EXPECT_EQ(listing(outside.path()), before);
  EXPECT_EQ(qztest::readBytes(outside.path() / ".settings.json.Ab12Cd"), "other\n");
}

INSTANTIATE_TEST_SUITE_P(
    StateRoot, AFolderOfTheRootThatIsALink,
    ::testing::Values(
        LinkedFolder{"Controllers", "controllers", "fuseforge -index 0 -mac 02:11:22:33:44:55",
                     "Error, Initialize device manager failed=-1!", "qz6295-sim: "},
        LinkedFolder{"ControllersBeingBuilt", "controllers.new", "fuseforge -index 0 -mac 02:11:22:33:44:55",
                     "Error, Burn MAC address 02:11:22:33:44:55 failed=-1!", "qz6295-sim: "},
        LinkedFolder{"ControllersOfAReset", "controllers.new", "qzsim reset", "", "qzsim: "},
        LinkedFolder{"NamedObjects", "objects", "fuseforge -index 0 -mac 02:11:22:33:44:55",
                     "Global\\Kelvarine-QZ6295-eFuse-burn-03-00: Access is denied.", "qz6295-sim: "},
        LinkedFolder{"SystemDirectory", "system32", "fuseforge -index 0 -ledsim -file {cfg}",
                     "Error, copy config file to \\drivers\\ failed=-1!", "qz6295-sim: "},
        LinkedFolder{"DriversFolder", "system32/drivers", "fuseforge -index 0 -ledsim -file {cfg}",
                     "Error, copy config file to \\drivers\\ failed=-1!", "qz6295-sim: "},
        LinkedFolder{"DriversFolderAtTheDriversStart", "system32/drivers", "fuseforge -index 0 -restart",
                     "Error, restart device(index=0) failed=-2!", "qz6295-sim: "},
        LinkedFolder{"Wire", "wire", "qzsim wire status", "", "qzsim: "}),
    [](const ::testing::TestParamInfo<LinkedFolder>& info) { return std::string(info.param.name); });

// The user chose the root: a root that is itself a link is used as any other.
TEST(SharedStateRoot, ARootThatIsALinkKeepsWorking) {
  const qztest::TempDir place;
  const fs::path real = place.path() / "real";
  const fs::path link = place.path() / "root";
  fs::create_directory(real);
  fs::create_directory_symlink(real, link);
  qztest::writeBytes(place.path() / "my.cfg", "[LED]\nS0-A00B=0x1\n");
  const std::string env = "QZ6295_SIM_ROOT=" + link.string() + " ";
  std::string out;
  EXPECT_EQ(qztest::runCommand(env + (BIN_DIR / "fuseforge").string() + " -index 0 -mac 02:11:22:33:44:55", out), 0)
      << out;
  EXPECT_NE(out.find("Operation succeeded!"), std::string::npos) << out;
  EXPECT_EQ(qztest::runCommand(env + (BIN_DIR / "fuseforge").string() + " -index 0 -ledsim -file " +
                                   (place.path() / "my.cfg").string(),
                               out),
            0)
      << out;
  EXPECT_EQ(qztest::readBytes(real / "system32" / "drivers" / "my.cfg"), "[LED]\nS0-A00B=0x1\n");
  EXPECT_NE(shell(env + (BIN_DIR / "qzsim").string() + " show 0").find("02:11:22:33:44:55"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(real / "controllers" / "0.json"));
}

// The programs write the LED simulation file in the drivers folder through
// the profile functions, which follow a link anywhere else: there a link in
// its place is refused, and the file it leads to is left as it was.
TEST(SharedStateRoot, AProfileWriteInTheRootNeverFollowsALink) {
  const qztest::TempSimRoot root;
  const qztest::TempDir outside;
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const fs::path victim = outside.path() / "victim.cfg";
  qztest::writeBytes(victim, "[LED]\nS0-A00B=0x1\n");
  const fs::path link = root.path() / "system32" / "drivers" / "qz6295.cfg";
  fs::create_symlink(victim, link);

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(WritePrivateProfileStringW(L"LED", L"S0-A00B", L"0x2",
                                          (std::wstring(system) + L"\\drivers\\qz6295.cfg").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(qztest::readBytes(victim), "[LED]\nS0-A00B=0x1\n");
  EXPECT_TRUE(fs::is_symlink(link));
  // Outside the root a link is followed, as Windows follows one.
  const fs::path elsewhere = outside.path() / "link.cfg";
  fs::create_symlink(victim, elsewhere);
  EXPECT_TRUE(WritePrivateProfileStringW(L"LED", L"S0-A00B", L"0x2", elsewhere.wstring().c_str()));
  EXPECT_EQ(qztest::readBytes(victim), "[LED]\nS0-A00B=0x2\n");
}

// What stands in a state file's place.
enum class Intruder { Fifo, DeviceLink, Folder, OversizedFile };

struct StateFile {
  const char* name;
  const char* path;  // relative to the root
};

void PrintTo(const StateFile& file, std::ostream* os) { *os << file.name; }

const char* nameOf(Intruder intruder) {
  switch (intruder) {
  case Intruder::Fifo: return "AFifo";
  case Intruder::DeviceLink: return "ALinkToADevice";
  case Intruder::Folder: return "AFolder";
  case Intruder::OversizedFile: return "AFileLargerThanAnyStateFile";
  }
  return "";
}

class ANonFileInPlaceOfAStateFile : public ::testing::TestWithParam<std::tuple<StateFile, Intruder>> {
protected:
  // Puts the intruder at path; the reason the programs must give.
  static std::string plant(const fs::path& path, Intruder intruder) {
    fs::remove(path);
    switch (intruder) {
    case Intruder::Fifo:
      EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
      return path.string() + " is a FIFO, not a state file";
    case Intruder::DeviceLink:
      fs::create_symlink("/dev/zero", path);
      return path.string() + " is a symbolic link, not a state file";
    case Intruder::Folder:
      fs::create_directory(path);
      return path.string() + " is a folder, not a state file";
    case Intruder::OversizedFile:
      qztest::writeBytes(path, "{}");
      fs::resize_file(path, 1ull << 30);  // sparse: no room taken
      return path.string() + " is larger than a state file can be";
    }
    return "";
  }

  qztest::TempSimRoot root;
  qztest::TempDir work;
};

// A burn and, meanwhile, another program on the same root: both end at once,
// each with its failure, and neither waits on the file or on the other.
TEST_P(ANonFileInPlaceOfAStateFile, IsRefusedAtOnceAndHoldsNoOtherProgram) {
  const auto& [file, intruder] = GetParam();
  qzsim("init");
  const fs::path path = root.path() / file.path;
  const std::string reason = plant(path, intruder);
  const fs::path w = work.path();
  const std::string burn = "timeout 20 " + (BIN_DIR / "fuseforge").string() + " -index 0 -mac 02:11:22:33:44:55";
  const std::string other = "timeout 10 " + (BIN_DIR / "qzsim").string() + " list --all";
  shell("(" + burn + " </dev/null >" + (w / "burn.txt").string() + " 2>" + (w / "burn-err.txt").string() +
        "; echo $? >" + (w / "burn-status").string() + ") & " + other + " >" + (w / "other.txt").string() +
        " 2>&1; echo $? >" + (w / "other-status").string() + "; wait");

  EXPECT_EQ(qztest::readBytes(w / "burn-status"), "255\n") << "124: it waited";
  EXPECT_NE(qztest::readBytes(w / "burn.txt").find("Error, Initialize device manager failed=-1!"), std::string::npos)
      << qztest::readBytes(w / "burn.txt");
  EXPECT_EQ(qztest::readBytes(w / "burn-err.txt"), "qz6295-sim: " + reason + "\n");
  EXPECT_EQ(qztest::readBytes(w / "other-status"), "1\n") << "124: it waited";
  EXPECT_EQ(qztest::readBytes(w / "other.txt"), "qzsim: " + reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    StateRoot, ANonFileInPlaceOfAStateFile,
    ::testing::Combine(::testing::Values(StateFile{"ControllerFile", "controllers/0.json"},
                                         StateFile{"DeviceList", "devices.json"}, StateFile{"Clock", "clock.json"}),
                       ::testing::Values(Intruder::Fifo, Intruder::DeviceLink, Intruder::Folder,
                                         Intruder::OversizedFile)),
    [](const auto& info) {
      return std::string(nameOf(std::get<1>(info.param))) + "AsThe" + std::get<0>(info.param).name;
    });

} // namespace
