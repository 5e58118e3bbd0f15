// The host's start-up on Windows: launching a core and reading its outcome (with stand-in
// programs), and installing the real embedded core, including the upgrade of the real previous
// build in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/files.h"
#include "common/process_win32.h"
#include "contract/names.h"
#include "host/provision/embedded_win32.h"
#include "host/provision/install.h"
#include "host/provision/launch_win32.h"
#include "tests/win/built_programs_win32.h"
#include "host/provision/paths.h"
#include "host/provision/sha256_win32.h"
#include "host/provision/startup_win32.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::builtCore;
using test::builtPreviousCore;
using test::testFolder;

// ---- Launch ----

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = testFolder() / L"core_stub.exe";
    SetEnvironmentVariableW(L"QV_STUB_DELAY_MS", L"0");
  }
  // Has to be called before the launch, since a process that is already running does not see the
  // change.
  void mode(const wchar_t* m) { SetEnvironmentVariableW(L"QV_STUB_MODE", m); }
  fs::path stub_;
};

TEST_F(Launch, ExitBeforeTheWindowIsReportedWithItsStatus) {
  struct Case {
    const wchar_t* mode;
    LaunchFailure kind;
    const char* message;
    const char* cause;
  };
  // Each row pairs the stub's exit with the full message and the inner cause. Exit statuses are
  // printed as unsigned decimals, so 0xC0000005 reads 3221225477. Status 0 has no code worth
  // showing and gets a sentence instead, and 183 is the one status that yields a different kind.
  const Case cases[] = {
      {L"exit3", LaunchFailure::EndedEarly, "核心启动阶段退出: exit code 3", "exit code 3"},
      {L"exit0", LaunchFailure::EndedEarly, "核心启动阶段退出: 核心进程在窗口建立前退出", "核心进程在窗口建立前退出"},
      {L"exit0xC0000005", LaunchFailure::EndedEarly, "核心启动阶段退出: exit code 3221225477",
       "exit code 3221225477"},
      {L"exit183", LaunchFailure::AnotherCoreRuns, "核心启动阶段退出: 另一个核心已在运行", "另一个核心已在运行"},
  };
  for (const Case& c : cases) {
    mode(c.mode);
    const auto r = launchCore(stub_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().message(), c.message);
    // Checked with ASSERT because the next line dereferences it.
    ASSERT_NE(r.error().cause(), nullptr);
    EXPECT_EQ(r.error().cause()->message(), c.cause);
  }
}

TEST_F(Launch, AProgramThatCannotStartIsReported) {
  const auto r = launchCore(testFolder() / L"no_such_core.exe");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, LaunchFailure::NotStarted);
  // Only the start of the message is compared; the test leaves the reason after it open.
  EXPECT_TRUE(r.error().message().starts_with("启动核心失败: ")) << r.error().message();
  EXPECT_NE(r.error().cause(), nullptr);
}

TEST_F(Launch, ACoreWithoutAWindowTimesOutAndIsLeftRunning) {
  const fs::path pidFile = fs::temp_directory_path() / L"qv_stub_pid.txt";
  // A file left by an earlier run would name the wrong process.
  fs::remove(pidFile);
  SetEnvironmentVariableW(L"QV_STUB_PIDFILE", pidFile.c_str());
  mode(L"hang");
  const auto start = std::chrono::steady_clock::now();
  const auto r = launchCore(stub_);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "核心窗口启动超时");
  // The launch must wait its full five seconds, and the upper bound of eight leaves room for a
  // slow machine.
  EXPECT_GE(waited, std::chrono::seconds(5));
  EXPECT_LT(waited, std::chrono::seconds(8));
  // A missing file gives process id 0, which OpenProcess refuses, so the ASSERT below catches it.
  const DWORD pid = DWORD(std::stoul(readFile(pidFile).value_or("0")));
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  // A wait of zero that times out means that the process still runs: the launch gave up on it
  // without ending it. The test then ends it, so that it does not stay behind.
  EXPECT_EQ(WaitForSingleObject(process, 0), DWORD(WAIT_TIMEOUT));
  TerminateProcess(process, 0);
  CloseHandle(process);
}

TEST_F(Launch, TheWindowOfTheStartedProcessIsFoundNotAnotherCore) {
  mode(L"window");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION other{};
  // CreateProcessW may write into its command line, so it needs a buffer of its own, and the
  // quotes keep a path with spaces in one piece.
  std::wstring cmd = L"\"" + stub_.wstring() + L"\"";
  ASSERT_TRUE(CreateProcessW(stub_.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &other));
  HWND otherWindow = nullptr;
  // Looks for the window for about four seconds, 400 tries at 10 ms. It must exist before the
  // second launch, or there would be no wrong window to pick.
  for (int i = 0; i < 400 && !otherWindow; ++i, Sleep(10)) otherWindow = findCoreWindowForPID(other.dwProcessId);
  ASSERT_NE(otherWindow, nullptr);

  SetEnvironmentVariableW(L"QV_STUB_DELAY_MS", L"300");  // the other core's window is there first
  const auto r = launchCore(stub_);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_NE(*r, otherWindow);
  DWORD owner = 0;
  GetWindowThreadProcessId(*r, &owner);
  EXPECT_NE(owner, other.dwProcessId);
  // The search by process id must lead back to the very window that the launch returned.
  EXPECT_EQ(findCoreWindowForPID(owner), *r);

  for (HWND w : {*r, otherWindow}) PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(other.hProcess, 10000), DWORD(WAIT_OBJECT_0));
  CloseHandle(other.hProcess);
  CloseHandle(other.hThread);
}

// ---- Which file, which process ----

// A folder's 8.3 short form names the same files as its long form, as LOCALAPPDATA may be given.
TEST(Identity, AShortFolderNameNamesTheSameFile) {
  const fs::path folder = testFolder() / L"identity folder with a long name";
  fs::create_directories(folder);
  const fs::path core = folder / L"Quorvell_core_1.4.00_deadline.exe", other = folder / L"other.exe";
  // Both files hold the same bytes, so a comparison by content would wrongly call them one file.
  for (const fs::path& p : {core, other}) ASSERT_TRUE(writeFile(p, "MZ"));
  wchar_t shortFolder[MAX_PATH];
  const DWORD n = GetShortPathNameW(folder.c_str(), shortFolder, MAX_PATH);
  // Zero means failure, and a value of MAX_PATH or more means that the buffer was too small and
  // holds no path.
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  const fs::path shortCore = fs::path(shortFolder) / core.filename();
  // On a volume without short names both paths would be equal and the comparison would prove
  // nothing, so the test fails here.
  ASSERT_NE(shortCore.wstring(), core.wstring()) << "no short form to compare";
  // The last row is the hard one: the file does not exist and cannot be opened, yet its two
  // spellings must still count as the same path.
  const struct {
    const char* name;
    fs::path a, b;
    bool same;
  } cases[] = {
      {"a file by its short and long folder", shortCore, core, true},
      {"two files", shortCore, other, false},
      {"a file and a missing one", core, folder / L"gone.exe", false},
      {"a missing file by its short and long folder", fs::path(shortFolder) / L"gone.exe", folder / L"gone.exe", true},
  };
  for (const auto& c : cases) EXPECT_EQ(sameFilePath(c.a, c.b), c.same) << c.name;
  fs::remove_all(folder);
}

// What may decide that a process is ended is read on the handle that would end it.
TEST_F(Launch, AProcessIsReadOnTheHandleThatWouldEndIt) {
  const fs::path pidFile = fs::temp_directory_path() / L"qv_stub_pid.txt";
  fs::remove(pidFile);
  SetEnvironmentVariableW(L"QV_STUB_PIDFILE", pidFile.c_str());
  mode(L"hang");
  ASSERT_FALSE(launchCore(stub_));  // no window: left running
  const DWORD pid = DWORD(std::stoul(readFile(pidFile).value_or("0")));
  auto p = openProcess(pid);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->facts.session, currentSession());
  // The program file is checked in two ways, by its identity here and by its path below.
  ASSERT_TRUE(p->facts.program);
  EXPECT_EQ(*p->facts.program, fileFacts(stub_).id);
  EXPECT_TRUE(sameFilePath(p->image, stub_));
  // The lower bound stays a second under the five-second wait to allow for timing differences.
  EXPECT_GE(p->facts.ageMs, 4000) << "the launch waited five seconds for its window";
  EXPECT_LT(p->facts.ageMs, 60000);
  EXPECT_TRUE(endProcess(p->handle.h));
  // The handle must already be signalled, so endProcess may return true only once the process is
  // gone.
  EXPECT_EQ(WaitForSingleObject(p->handle.h, 0), DWORD(WAIT_OBJECT_0));
}

// What a core says of itself is read with its process: nothing before it says anything, then when
// its window last answered, then that it is closing.
TEST(CoreLife, WhatACoreSaysOfItselfIsReadWithItsProcess) {
  // The test's own process stands in for the core. The facts are read when a process is opened, so
  // each stage opens it again, and the first read has to come before publish().
  const DWORD self = GetCurrentProcessId();
  const auto silent = openProcess(self);
  ASSERT_TRUE(silent);
  EXPECT_FALSE(silent->facts.sinceAnswerMs);
  EXPECT_FALSE(silent->facts.closing);
  CoreLifeRecord life = CoreLifeRecord::publish();
  const auto told = openProcess(self);
  // Both the process and the optional time are checked, since the lines below dereference the
  // time.
  ASSERT_TRUE(told && told->facts.sinceAnswerMs);
  EXPECT_GE(*told->facts.sinceAnswerMs, 0);
  EXPECT_LT(*told->facts.sinceAnswerMs, 5000);
  EXPECT_FALSE(told->facts.closing);
  // Only this call may turn the flag on; the read just before it still shows the core as not
  // closing.
  life.closing();
  const auto closing = openProcess(self);
  ASSERT_TRUE(closing);
  EXPECT_TRUE(closing->facts.closing);
}

// ---- The real embedded core ----

class RealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    local_ = fs::temp_directory_path() / L"qv_host_local";
    fs::remove_all(local_);
    fs::create_directories(local_);
    // _wputenv_s changes the C runtime's copy of the environment as well as the process's own.
    // SetEnvironmentVariableW would leave the runtime's copy, which getenv reads, unchanged.
    ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", local_.c_str()), 0);
  }
  void TearDown() override { fs::remove_all(local_); }

  // The file's identity on its volume: the same after a rename, new after a rewrite.
  static uint64_t fileId(const fs::path& p) {
    // Asks for no access rights and shares everything, which is enough to query the file and does
    // not get in the way of other users of it.
    HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // Joins the two 32-bit halves: high 1 and low 5 give 4294967301. Zero stands for a failure, so
    // callers must rule it out before comparing, or two failures would look like one file.
    return ok ? (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
  }

  fs::path local_;
};

TEST_F(RealCore, FirstInstallWritesTheBuiltCoreByteForByte) {
  const EmbeddedCore core = embeddedCore();
  ASSERT_FALSE(core.gzip.empty());
  const auto path = ensureCoreAndIcon(core, sha256File);
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(*path, local_ / kHostDataFolder / L"Quorvell_core_1.4.00_deadline.exe");
  // Compares the bytes themselves, so a wrong embedded digest could not hide a wrong file.
  EXPECT_TRUE(readFile(*path) == readFile(builtCore())) << "the installed core differs from the built one";
  EXPECT_EQ(sha256File(*path), std::string(core.digest));
  EXPECT_EQ(readFile(withSuffix(*path, ".sha256")), std::string(core.digest));
  // No file with the .new suffix may remain beside the core after a successful install.
  EXPECT_FALSE(fs::exists(withSuffix(*path, ".new")));
}

TEST_F(RealCore, PreviousBuildIsUpgradedInPlaceToTheCurrentBytes) {
  const EmbeddedCore core = embeddedCore();
  // The upgrade is recognised by this digest, so the previous build on disk must be the very one
  // that the embedded data names.
  ASSERT_EQ(sha256File(builtPreviousCore()), std::string(core.previousDigest));
  const fs::path dir = local_ / kHostDataFolder;
  const fs::path previous = dir / L"Quorvell_core_1.3.00_r3safe.exe";
  fs::create_directories(dir);
  fs::copy_file(builtPreviousCore(), previous);
  // Together with the copy above, this lays out the folder as an installed previous core: the
  // program and its digest file beside it.
  ASSERT_TRUE(writeFile(withSuffix(previous, ".sha256"), core.previousDigest));
  // Taken before the upgrade, because the old name is gone afterwards.
  const uint64_t identity = fileId(previous);
  ASSERT_NE(identity, 0u);

  const auto path = ensureCoreAndIcon(core, sha256File);
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_FALSE(fs::exists(previous));
  EXPECT_EQ(fileId(*path), identity);  // patched, not written out again
  EXPECT_TRUE(readFile(*path) == readFile(builtCore())) << "the installed core differs from the built one";
  // The digest file must follow the core to its new name and hold the new digest.
  EXPECT_EQ(readFile(withSuffix(*path, ".sha256")), std::string(core.digest));
}

// ---- Real cores running ----

class RunningCores : public ::testing::Test {
 protected:
  void SetUp() override {
    appData_ = fs::temp_directory_path() / L"qv_running_cores";
    fs::remove_all(appData_);
    fs::create_directories(appData_);
    // Cores launched by the tests inherit this folder, so they do not touch the user's own
    // settings.
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", appData_.c_str()));
  }
  void TearDown() override {
    // Looks again after each close, as more than one core may be open. A window that will not
    // close fails the ASSERT, which leaves the function and so keeps the loop from running
    // forever.
    for (HWND w = findCoreWindow(); w; w = findCoreWindow()) ASSERT_TRUE(closeCoreWindow(w));
    fs::remove_all(appData_);
  }
  // EnumWindows also visits hidden top-level windows, so a core closed to the tray is counted too.
  // The callback captures nothing and reaches the counter through its LPARAM; returning TRUE keeps
  // the enumeration going.
  static int coreWindows() {
    int n = 0;
    EnumWindows(
        [](HWND w, LPARAM count) {
          wchar_t cls[64];
          if (GetClassNameW(w, cls, 64) && std::wstring_view(cls) == kCoreWindowClassW) ++*reinterpret_cast<int*>(count);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
  }
  fs::path appData_;
};

TEST_F(RunningCores, ASecondCoreBringsTheFirstForwardAndEnds) {
  const auto first = launchCore(builtCore());
  ASSERT_TRUE(first) << first.error().message();
  // With the window hidden first, its being visible later can only be the work of the second core.
  ShowWindow(*first, SW_HIDE);  // closed to the tray
  const auto second = launchCore(builtCore());
  ASSERT_FALSE(second) << "a second core opened a window";
  EXPECT_EQ(second.error().kind, LaunchFailure::AnotherCoreRuns) << second.error().message();
  EXPECT_TRUE(IsWindowVisible(*first));
  // One window is left, the first core's, so the second did not leave one of its own.
  EXPECT_EQ(coreWindows(), 1);
}

// The real core says, from its window's own loop, that it answers.
TEST_F(RunningCores, ARunningCoreSaysItsWindowAnswers) {
  const auto window = launchCore(builtCore());
  ASSERT_TRUE(window) << window.error().message();
  DWORD pid = 0;
  GetWindowThreadProcessId(*window, &pid);
  const auto core = openProcess(pid);
  ASSERT_TRUE(core && core->facts.sinceAnswerMs) << "the core says nothing of itself";
  // Five seconds is a generous limit: the answer has to be recent, not exact.
  EXPECT_LT(*core->facts.sinceAnswerMs, 5000);
  EXPECT_FALSE(core->facts.closing);
}

TEST_F(RunningCores, TheRunningBuildIsToldByItsProgramFileAndAskedToClose) {
  // The calls are built once with the current build's digest, so the previous build's program file
  // has to compare as different.
  const StartCalls calls = win32StartCalls(embeddedCore().digest, sha256File);
  const struct {
    fs::path program;
    bool thisBuild;
  } cases[] = {{builtCore(), true}, {builtPreviousCore(), false}};
  // Each core must be gone before the next round, or the next launch would be turned away because
  // another core runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.string());
    const auto window = launchCore(c.program);
    ASSERT_TRUE(window) << window.error().message();
    EXPECT_EQ(calls.runsThisBuild(*window), c.thisBuild);
    EXPECT_TRUE(calls.closeCore(*window)) << "the core did not end when asked to close";
    // closeCore may report success only when the window is really gone.
    EXPECT_EQ(coreWindows(), 0);
  }
}

}  // namespace
}  // namespace qv
