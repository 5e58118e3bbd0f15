#include "host/provision/startup_win32.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "common/files.h"
#include "common/process_check.h"
#include "common/process_win32.h"
#include "common/system_error_win32.h"
#include "common/work_area_win32.h"
#include "common/wide_win32.h"
#include "host/provision/autostart_win32.h"
#include "host/provision/launch_win32.h"
#include "host/provision/startup_log.h"
#include "host/names.h"

namespace qv {
namespace {

constexpr auto kDepartingInstanceWait = std::chrono::milliseconds(1200);
constexpr auto kMarkerRetryPause = std::chrono::milliseconds(10);
// A core that holds its marker shows its window within moments; one that ended because another
// won the start waited for the winner's window itself, so that window is normally there already.
constexpr auto kCoreAppearLimit = std::chrono::seconds(5);
constexpr auto kCoreAppearPoll = std::chrono::milliseconds(10);

// Core programs carry this at the start of their file name, whatever their build.
constexpr std::wstring_view kCoreProgramPrefix = L"quorvell_core";
// Past the moment a young core reaches the stuck bound, so it is not met a moment too early.
constexpr auto kStuckBoundMargin = std::chrono::milliseconds(200);
// A core saving on its way out ends by itself; it is met again after this while.
constexpr auto kClosingCoreWait = std::chrono::seconds(1);

bool isCoreProgramName(const std::filesystem::path& name) {
  const std::wstring& n = name.native();
  const int prefix = int(kCoreProgramPrefix.size());
  return n.size() >= kCoreProgramPrefix.size() &&
         CompareStringOrdinal(n.c_str(), prefix, kCoreProgramPrefix.data(), prefix, TRUE) == CSTR_EQUAL;
}

// The processes that may hold the core's instance marker, each with its verdict: the window's
// owner, or without a window every process of this session named as an installed core, else
// named as any core program. Processes of other sessions hold their own session's marker.
struct Candidate {
  OpenedProcess process;
  EndVerdict verdict;
};

std::vector<Candidate> stuckCoreCandidates(HWND window, const std::vector<std::filesystem::path>& installed,
                                           const StuckCoreRule& rule) {
  std::vector<Candidate> found;
  const auto judge = [&](std::vector<OpenedProcess> processes) {
    for (OpenedProcess& p : processes) {
      const EndVerdict verdict = stuckCoreVerdict(p.facts, rule);
      if (verdict != EndVerdict::OtherSession) found.push_back({std::move(p), verdict});
    }
  };
  if (window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::vector<OpenedProcess> owner;
    // One that cannot be opened to be checked is named, as a program of another file is.
    if (auto p = openProcess(pid)) owner.push_back(std::move(*p));
    else owner.push_back(OpenedProcess{pid, OwnedHandle{nullptr}, {.session = rule.session}});
    judge(std::move(owner));
    return found;
  }
  judge(openProcessesNamed([&](const std::filesystem::path& name) {
    return std::ranges::any_of(installed, [&](const auto& p) { return sameName(name, p.filename()); });
  }));
  std::erase_if(found, [](const Candidate& c) { return c.verdict == EndVerdict::OtherProgram; });
  if (found.empty()) judge(openProcessesNamed(isCoreProgramName));
  return found;
}

Result<StuckCoreOutcome> endStuckCore(HWND window, const std::vector<std::filesystem::path>& installed) {
  std::vector<FileId> programs;
  for (const auto& p : installed)
    if (const auto id = fileFacts(p).id) programs.push_back(*id);
  const StuckCoreRule rule{currentSession(), programs, kStuckCoreAfterMs};
  const auto candidates = stuckCoreCandidates(window, installed, rule);
  if (candidates.empty()) {
    if (!coreRunning()) return StuckCoreOutcome{};  // it ended meanwhile
    return fail("另一个程序占用了 Quorvell 核心的单实例标记且没有显示窗口，请关闭它后再启动");
  }
  for (const Candidate& c : candidates)
    if (c.verdict == EndVerdict::OtherProgram)
      return fail(strf("Quorvell 核心没有响应，它由另一个程序运行，请关闭它后再启动：%s",
                       c.process.image.empty() ? "（无法读取程序路径）" : utf8Of(c.process.image).c_str()));
  int64_t youngest = kStuckCoreAfterMs;
  for (const Candidate& c : candidates)
    if (c.verdict == EndVerdict::NotYetStuck) youngest = std::min(youngest, c.process.facts.ageMs);
  if (youngest < kStuckCoreAfterMs) {
    const auto untilStuck = std::chrono::milliseconds(kStuckCoreAfterMs - std::max<int64_t>(youngest, 0));
    return StuckCoreOutcome{StuckCoreOutcome::Kind::Starting, untilStuck + kStuckBoundMargin};
  }
  if (std::ranges::any_of(candidates, [](const Candidate& c) { return c.verdict == EndVerdict::Closing; }))
    return StuckCoreOutcome{StuckCoreOutcome::Kind::Starting, kClosingCoreWait};
  for (const Candidate& c : candidates)
    if (!endProcess(c.process.handle.h))
      return fail(strf("无法结束没有响应的 Quorvell 核心：%s", systemErrorText(GetLastError()).c_str()));
  return StuckCoreOutcome{StuckCoreOutcome::Kind::Ended};
}

}  // namespace

bool hostRunning() {
  const OwnedHandle marker{OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMarkerName)};
  return marker.h != nullptr;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds pause) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(pause);
  }
}

Result<HANDLE> acquireInstanceMarker() {
  Result<HANDLE> taken = fail("上一次实例仍未完全退出，请稍后再试");
  pollUntil(
      [&] {
        HANDLE marker = CreateMutexW(nullptr, FALSE, kInstanceMarkerName);
        if (!marker) {
          taken = fail("无法创建单实例互斥量");
          return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
          taken = marker;
          return true;
        }
        CloseHandle(marker);
        HWND core = findCoreWindow();
        if (!core) return false;
        taken = nullptr;
        // A core that does not answer is the running host's to replace, as a start would; it is
        // asked to check now. Bringing the core forward would wait on it.
        if (!windowAnswers(core, host::kCoreAnswerMs)) {
          if (HWND controller = FindWindowW(host::kControllerClassWide.data(), nullptr))
            PostMessageW(controller, host::kCheckCore, 0, 0);
          return true;
        }
        // In compact mode the core window waits off-screen and the widget stands in for it.
        if (HWND widget = FindWindowW(host::kCompactClassWide.data(), nullptr); widget && IsWindowVisible(widget))
          PostMessageW(widget, host::kBringWidgetForward, 0, 0);
        else
          bringForward(core);
        return true;
      },
      kDepartingInstanceWait, kMarkerRetryPause);
  return taken;
}

StartCalls win32StartCalls(std::string_view coreDigest, FileHasher sha256) {
  StartCalls calls;
  calls.coreRunning = coreRunning;
  calls.waitForCore = [] {
    HWND w = nullptr;
    pollUntil([&w] { return (w = findCoreWindow()) != nullptr; }, kCoreAppearLimit, kCoreAppearPoll);
    return static_cast<void*>(w);
  };
  calls.answers = [](void* window) { return windowAnswers(static_cast<HWND>(window), host::kCoreAnswerMs); };
  calls.runsThisBuild = [digest = std::string(coreDigest), sha256](void* window) {
    const auto image = windowImage(static_cast<HWND>(window));
    if (!image) return false;
    const auto running = sha256(*image);
    return running && *running == digest;
  };
  calls.closeCore = [](void* window) { return closeCoreWindow(static_cast<HWND>(window)); };
  calls.endStuckCore = [](void* window, const std::vector<std::filesystem::path>& installed) {
    return endStuckCore(static_cast<HWND>(window), installed);
  };
  calls.bringForward = [](void* window) { bringForward(static_cast<HWND>(window)); };
  calls.launch = [](const std::filesystem::path& corePath) -> std::expected<void*, LaunchError> {
    auto w = launchCore(corePath);
    if (!w) return std::unexpected(w.error());
    return static_cast<void*>(*w);
  };
  calls.repointAutostart = [](const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto program = autostartProgram();
    if (!program || !*program || !sameFilePath(**program, from)) return;
    if (const Status set = setAutostartProgram(to); !set)
      writeErrorLog("无法更新开机自启动项：" + set.error().message());
  };
  calls.pause = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  calls.log = [](std::string_view line) { writeErrorLog(line); };
  return calls;
}

UINT registeredMessage(std::string_view name) { return RegisterWindowMessageW(u16(name).c_str()); }

void showHostBox(HWND owner, std::string_view text, UINT style) {
  MessageBoxW(owner, u16(text).c_str(), u16(host::kHostCaption).c_str(), MB_OK | style);
}

void showStartupError(std::string_view message) {
  const auto log = writeErrorLog(message);
  showHostBox(nullptr, startupErrorText(message, log), MB_ICONERROR);
}

}  // namespace qv
