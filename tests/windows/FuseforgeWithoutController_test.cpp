// Fuseforge and Loopwarden started as Windows starts them, on a machine
// without the controller: Fuseforge's banner, its initialisation error in red
// and exit status -1 with all 32 bits, whatever the arguments; Loopwarden's
// title, its missing-controller line and exit status 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Banner.h"

namespace {

// QZ_BIN_DIR is a macro supplied by the build: the directory that holds the built programs.
std::wstring programFile(const char* name) { return (std::filesystem::path(QZ_BIN_DIR) / name).wstring(); }

const std::wstring kProgram = programFile("fuseforge.exe");
const std::string kError = "Error, Initialize device manager failed=-1!";

struct ProgramRun {
  DWORD exitCode = 0;
  std::string output;
};

// Runs Fuseforge with the given arguments and standard output and error on
// the handle; the caller reads what it wrote.
DWORD runOn(HANDLE output, const std::wstring& arguments, const std::wstring& program = kProgram) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  // The quoted program path repeats as the first word of the command line. Arguments follow after
  // one space, and there is no trailing space when there are none.
  std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  PROCESS_INFORMATION process{};
  // Handle inheritance (TRUE) lets the child use the given pipe or console handle as its standard
  // output and error.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return 0;
  }
  // The thread handle is not needed, so it is closed at once.
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  // exitCode is a DWORD, so an exit status of -1 reads as 0xFFFFFFFF.
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  return exitCode;
}

ProgramRun runToPipe(const std::wstring& arguments, const std::wstring& program = kProgram) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ProgramRun run;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed";
    return run;
  }
  // Only the write end goes to the child; the read end stays with this process.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  run.exitCode = runOn(writeEnd, arguments, program);
  // The parent's copy of the write end must close before reading. While it is open, ReadFile never
  // sees the pipe's end and blocks once the output is drained.
  CloseHandle(writeEnd);
  char chunk[4096];
  DWORD read = 0;
  // ReadFile fails once every writer has closed, and that ends the loop.
  while (ReadFile(readEnd, chunk, sizeof chunk, &read, nullptr) && read > 0) {
    run.output.append(chunk, read);
  }
  CloseHandle(readEnd);
  return run;
}

// Lines end in CRLF in a Windows console program's redirected text.
std::string withCrLf(const std::string& text) {
  // Example: "a\nb\n" becomes "a\r\nb\r\n"; a '\r' already in the text is kept as it is.
  std::string lines;
  for (char c : text) {
    if (c == '\n') {
      lines += '\r';
    }
    lines += c;
  }
  return lines;
}

TEST(FuseforgeWithoutController, BannerThenTheErrorAndMinusOneWhateverTheArguments) {
  for (const wchar_t* arguments : {L"", L"-h", L"-listdev", L"-index 0 -efuse", L"-mac 00:11:22:33:44:55"}) {
    const ProgramRun run = runToPipe(arguments);
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu) << "arguments: " << testing::PrintToString(std::wstring(arguments));
    // The build date sits after the version in the title line.
    const std::string title = "Kelvarine Fuseforge (Windows) v1.0.0.5 (";
    // The build date is not known to the test, so the 11 characters after the title's opening
    // parenthesis are taken as the date. They are fed to bannerText so the rest of the output can
    // be compared exactly.
    const size_t date = run.output.find(title);
    ASSERT_NE(date, std::string::npos) << run.output;
    const std::string buildDate = run.output.substr(date + title.size(), 11);
    EXPECT_EQ(run.output, withCrLf(fuseforge::bannerText(buildDate.c_str()) + kError + "\n"));
  }
}

TEST(LoopwardenWithoutController, TitleThenTheMissingControllerAndOne) {
  const std::wstring loopwarden = programFile("loopwarden.exe");
  if (!std::filesystem::exists(loopwarden)) {
    GTEST_SKIP() << "not built";
  }
  for (const wchar_t* arguments : {L"", L"-h", L"5 auto"}) {
    const ProgramRun run = runToPipe(arguments, loopwarden);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, withCrLf("Kelvarine PCIE Gigabit Ethernet Card Loopback Test Tool v1.0.0.\n"
                                   "Detected NO QZ NIC present.\n"));
  }
}

// On a console the error line is red and the console's attributes come back afterwards.
TEST(FuseforgeWithoutController, TheErrorIsRedOnAConsole) {
  // A test process started without a console is given one, since a console screen buffer needs
  // one.
  if (GetConsoleWindow() == nullptr) {
    AllocConsole();
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The buffer is created inheritable so runOn can hand it to the child as its output.
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "no console to draw on: " << GetLastError();
  }
  const COORD size{120, 40};
  SetConsoleScreenBufferSize(screen, size);
  const WORD plain = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  SetConsoleTextAttribute(screen, plain);
  DWORD written = 0;
  // Every cell starts plain, so any red cell was coloured by the program.
  FillConsoleOutputAttribute(screen, plain, size.X * size.Y, COORD{0, 0}, &written);

  EXPECT_EQ(runOn(screen, L"-listdev"), 0xFFFFFFFFu);

  std::vector<wchar_t> cells(static_cast<size_t>(size.X) * size.Y);
  std::vector<WORD> attributes(cells.size());
  DWORD read = 0;
  // Reads the whole 120 by 40 buffer, 4800 cells. A character's offset in the text is also its
  // index in attributes.
  ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, 0}, &read));
  ASSERT_TRUE(
      ReadConsoleOutputAttribute(screen, attributes.data(), static_cast<DWORD>(attributes.size()), COORD{0, 0}, &read));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
  CloseHandle(screen);

  const std::wstring text(cells.begin(), cells.end());
  const size_t banner = text.find(L"Kelvarine Fuseforge (Windows)");
  const size_t error = text.find(std::wstring(kError.begin(), kError.end()));
  ASSERT_NE(banner, std::wstring::npos);
  ASSERT_NE(error, std::wstring::npos);
  // The banner's first cell must stay plain, so only the error is coloured.
  EXPECT_EQ(attributes[banner], plain);
  // Each character of the error must carry FOREGROUND_RED alone, with no intensity or other bits.
  for (size_t i = error; i < error + kError.size(); ++i) {
    EXPECT_EQ(attributes[i], FOREGROUND_RED) << "column " << (i % size.X);
  }
  // The buffer's current attribute, read after the child exited, must be plain again.
  EXPECT_EQ(info.wAttributes, plain) << "the console's colour is restored";
}

} // namespace
