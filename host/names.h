// The names every part of the host shares: the caption of its message boxes, the classes its
// windows are found by, and the messages a second start of the host sends the running host.
// Free of the platform, so the start-up code, the command line and the tests can use them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "contract/names.h"

namespace qv::host {

inline constexpr std::string_view kHostCaption = "Quorvell 1.4.00";

inline constexpr const auto& kControllerClass = kHostControllerClass;
inline constexpr char kCompactClass[] = "Quorvell1400CompactClean";
inline constexpr char kFinishVeilClass[] = "Quorvell1400FinishVeilClean";
inline constexpr char kFinishCardClass[] = "Quorvell1400FinishCardClean";
inline constexpr char kResetHintClass[] = "Quorvell1400ResetHintClean";
inline constexpr char kDatePlannerClass[] = "Quorvell1400DatePlanner";

inline constexpr std::array kCompactClassWide = widenAscii(kCompactClass);
inline constexpr const auto& kControllerClassWide = kHostControllerClassWide;

// Brings the widget forward and back onto a screen (the first private application message).
inline constexpr uint32_t kBringWidgetForward = 0x8000 + 1;
// Shows the waiting warning (the second private application message).
inline constexpr uint32_t kShowWarnings = 0x8000 + 2;
// Runs the queued work on the core from the controller's own loop.
inline constexpr uint32_t kRunCommands = 0x8000 + 3;

// A countdown command handed to the running host's controller window: the copied data's tag and
// its longest text (the command line tail, UTF-8).
inline constexpr uintptr_t kCountdownCommandTag = 0x51564331;  // "QVC1"
inline constexpr size_t kMaxCommandBytes = 1024;
// The sender's window, of this class, is where the host answers: it is sent kCommandBegins right
// before the host carries the command out, answered 1 while the sender still waits (it never
// answers again once it gave up, so the host drops the command); then it is posted kCommandDone
// with the command's CommandOutcome in wParam. Both are registered by name, so no other window
// takes them for its own; the host answers only a window of this class in a process of its own
// program and session.
inline constexpr char kCommandSenderClass[] = "Quorvell1400CommandSender";
inline constexpr std::array kCommandSenderClassWide = widenAscii(kCommandSenderClass);
inline constexpr char kCommandBeginsName[] = "Quorvell1400.CommandBegins";
inline constexpr char kCommandDoneName[] = "Quorvell1400.CommandDone";

// How a handed command ended. The host says why it refused one; the sender says why when the
// core did not answer or closed, as the host may not be able to.
enum class CommandOutcome : uint8_t { Refused = 0, Done = 1, CoreSilent = 2, CoreClosed = 3 };

// How long the core's window may take to handle a message before it counts as not answering,
// and what is said then.
inline constexpr uint32_t kCoreAnswerMs = 5000;
inline constexpr char kCoreSilentText[] = "Quorvell 核心没有回应";
// Why a countdown command is refused while another program holds countdown.json and the core
// shows defaults in its place.
inline constexpr char kCountdownFileHeldText[] = "countdown.json 正被其他程序占用，读取到其中的倒计时之前不能执行命令，请稍后再试";

// A screen reader pressed a button of the widget (wParam: the button), of the planner or of the
// finish card; posted, as the reader's call must not wait on the core.
inline constexpr uint32_t kPressWidgetButton = 0x8000 + 6;
inline constexpr uint32_t kPressPlannerButton = 0x8000 + 7;
inline constexpr uint32_t kPressFinishButton = 0x8000 + 10;
// Another start found the core's window silent: the host checks it at once, and replaces a core
// that does not answer as a start would (the check is the host's own: this only asks for it).
inline constexpr uint32_t kCheckCore = 0x8000 + 8;
// The host's own watch found the core stuck (counted only with the watch's word for it).
inline constexpr uint32_t kCoreStuck = 0x8000 + 9;

}  // namespace qv::host
