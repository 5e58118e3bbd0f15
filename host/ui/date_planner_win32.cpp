#include "host/ui/date_planner_win32.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <optional>

#include "common/clock.h"
#include "contract/memory.h"
#include "draw/canvas_win32.h"
#include "draw/dpi.h"
#include "draw/layout.h"
#include "host/config/addon_config.h"
#include "host/model/palette.h"
#include "host/ui/date_planner.h"
#include "host/ui/draw_helpers_win32.h"
#include "host/ui/window_kit_win32.h"

namespace qv::host {
namespace {

constexpr Rect kPlannerClient{0, 0, kDatePlannerW, kDatePlannerH};

SYSTEMTIME toSystemTime(const PickerTime& t) {
  return {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

PickerTime fromSystemTime(const SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

Result<HWND> createPicker(HWND planner, Rect r, DWORD format) {
  return createWindow(0, DATETIMEPICK_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | format, r.Left, r.Top,
                      r.width(), r.height(), planner);
}

// The pickers draw themselves; they follow the core's light or dark look.
void applyDateControlTheme(const HostUi& ui) {
  const wchar_t* look = ui.app.state.Theme != kThemeLight ? L"DarkMode_Explorer" : L"Explorer";
  for (HWND picker : {ui.datePicker, ui.timePicker})
    if (picker) SetWindowTheme(picker, look, nullptr);
}

void layoutDatePlannerChildren(const HostUi& ui) {
  if (!ui.datePlanner || !ui.datePicker || !ui.timePicker) return;
  const DatePlannerLayout l = datePlannerLayout(layoutClientRect(ui.datePlanner));
  const int32_t dpi = windowDpi(ui.datePlanner);
  for (const auto& [picker, at] : {std::pair{ui.datePicker, l.datePicker}, std::pair{ui.timePicker, l.timePicker}}) {
    const Rect r = scaleRect(at, dpi);
    SetWindowPos(picker, HWND_TOP, r.Left, r.Top, r.width(), r.height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

// The pickers' own font, for the planner's DPI.
void makePickerFont(HostUi& ui) {
  HFONT made = makeFont(kDatePickerFont.height, kDatePickerFont.weight, windowDpi(ui.datePlanner));
  for (HWND picker : {ui.datePicker, ui.timePicker})
    SendMessageW(picker, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  if (ui.datePlannerFont) DeleteObject(ui.datePlannerFont);
  ui.datePlannerFont = made;
}

// The planner's size for its DPI, with its rounded corners.
void sizePlanner(const HostUi& ui, int32_t x, int32_t y, UINT flags) {
  const Rect size = scaleRect(kPlannerClient, windowDpi(ui.datePlanner));
  SetWindowPos(ui.datePlanner, zOrderFor(ui.datePlanner, ui.app.state.TopMost), x, y, size.width(), size.height(),
               flags);
  setRoundedWindow(ui.datePlanner, size.width(), size.height());
}

// Each control shows its own part of the one instant.
void setDatePlannerTarget(const HostUi& ui, int64_t instantMs) {
  SYSTEMTIME st = toSystemTime(timeToSystemTime(instantMs));
  for (HWND picker : {ui.datePicker, ui.timePicker})
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

Result<PickerTime> pickerValue(HWND picker, const char* unreadable) {
  SYSTEMTIME st{};
  if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return fail(unreadable);
  return fromSystemTime(st);
}

// Queued after any command under way; dropped when the planner was closed meanwhile.
void apply(HostUi& ui) {
  CommandQueue::Work work;
  work.wanted = [&ui] { return ui.app.planner.visible; };
  work.run = [&ui] {
    DatePlannerIo io;
    io.chosen = [&ui] { return datePlannerTarget(ui); };
    io.saveConfig = [&ui](const AddonConfig& cfg) { storeSettings(ui, cfg); };
    io.hide = [&ui] { hideDatePlanner(ui); };
    const Status applied = applyDatePlanner(ui.app, io);
    // The planner stays open, so the choice can be corrected or cancelled.
    if (!applied) warn(ui, ui.datePlanner, applied.error().message());
  };
  enqueue(ui, std::move(work));
}

// What a click on a button does, and a screen reader's press.
void pressButton(HostUi& ui, PlannerButton b) {
  if (b == PlannerButton::Cancel) hideDatePlanner(ui);
  if (b == PlannerButton::Apply) apply(ui);
}

// Where the keyboard is: a picker with the system's focus, else the drawn button the planner's
// keyboard stands on while the planner has the focus; none outside the planner.
PlannerStop keyboardStop(const HostUi& ui) {
  const HWND focus = GetFocus();
  if (!focus) return PlannerStop::None;
  if (focus == ui.datePicker) return PlannerStop::Date;
  if (focus == ui.timePicker) return PlannerStop::Time;
  const PlannerStop drawn = ui.app.planner.focus;
  return focus == ui.datePlanner && (drawn == PlannerStop::Cancel || drawn == PlannerStop::Apply) ? drawn
                                                                                                : PlannerStop::None;
}

// The system's focus goes where the planner's keyboard went: a picker, or the planner itself for
// a drawn button.
void focusStop(const HostUi& ui, PlannerStop stop) {
  SetFocus(stop == PlannerStop::Date ? ui.datePicker : stop == PlannerStop::Time ? ui.timePicker : ui.datePlanner);
}

std::optional<PlannerKey> plannerKeyOf(WPARAM key) {
  switch (key) {
    case VK_TAB: return GetKeyState(VK_SHIFT) < 0 ? PlannerKey::ShiftTab : PlannerKey::Tab;
    case VK_RETURN: return PlannerKey::Enter;
    case VK_SPACE: return PlannerKey::Space;
    case VK_ESCAPE: return PlannerKey::Escape;
    default: return std::nullopt;
  }
}

}  // namespace

bool takeDatePlannerMessage(HostUi& ui, const MSG& m) {
  DatePlannerState& s = ui.app.planner;
  if (!s.visible || !ui.datePlanner || (m.hwnd != ui.datePlanner && !IsChild(ui.datePlanner, m.hwnd))) return false;
  // A click on a picker hides the ring and puts the keyboard there; the picker still gets it.
  if (m.message == WM_LBUTTONDOWN && m.hwnd != ui.datePlanner) {
    s.focus = m.hwnd == ui.timePicker ? PlannerStop::Time : PlannerStop::Date;
    s.focusShown = false;
    InvalidateRect(ui.datePlanner, nullptr, FALSE);
    return false;
  }
  if (m.message != WM_KEYDOWN) return false;
  const std::optional<PlannerKey> key = plannerKeyOf(m.wParam);
  if (!key) return false;
  const PlannerAction action = plannerKey(s, keyboardStop(ui), *key);
  if (!keyActs(m.lParam, action == PlannerAction::Apply || action == PlannerAction::Cancel)) return true;
  switch (action) {
    case PlannerAction::None: return false;
    case PlannerAction::Focus: focusStop(ui, s.focus); break;
    case PlannerAction::Apply: apply(ui); break;
    case PlannerAction::Cancel: hideDatePlanner(ui); return true;
  }
  InvalidateRect(ui.datePlanner, nullptr, FALSE);
  return true;
}

AccessTree datePlannerAccessTree(const HostUi& ui) {
  if (!ui.datePlanner) return {};
  const PlannerPickers pickers{.dateWindow = uintptr_t(ui.datePicker),
                               .timeWindow = uintptr_t(ui.timePicker),
                               .date = pickerValue(ui.datePicker, "").value_or(PickerTime{}),
                               .time = pickerValue(ui.timePicker, "").value_or(PickerTime{})};
  return datePlannerAccessTree(layoutClientRect(ui.datePlanner), keyboardStop(ui), pickers,
                               windowDpi(ui.datePlanner));
}

bool createDatePlanner(HostUi& ui) {
  if (ui.datePlanner) return true;
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_DATE_CLASSES};
  InitCommonControlsEx(&classes);
  constexpr std::string_view kWhat = "日期规划窗口";
  const Rect size = scaleRect(kPlannerClient, windowDpi(ui.coreHwnd));
  // Its title names it to a screen reader.
  const Result<HWND> planner = createWindow(WS_EX_TOOLWINDOW, kDatePlannerClass, kDatePlannerTitle,
                                            WS_POPUP | WS_CLIPCHILDREN, 0, 0, size.width(), size.height(), ui.coreHwnd);
  if (!planner) {
    reportWindowFailure(kWhat, planner.error());
    return false;
  }
  const DatePlannerLayout l = datePlannerLayout(kPlannerClient);
  const Result<HWND> date = createPicker(*planner, l.datePicker, DTS_SHORTDATEFORMAT);
  const Result<HWND> time = createPicker(*planner, l.timePicker, DTS_TIMEFORMAT);
  if (!date || !time) {
    // The planner takes whichever control exists with it.
    DestroyWindow(*planner);
    reportWindowFailure(kWhat, date ? time.error() : date.error());
    return false;
  }
  ui.datePlanner = *planner;
  ui.datePicker = *date;
  ui.timePicker = *time;
  ui.plannerReader = std::make_unique<AccessibleWindow>(
      [&ui] { return datePlannerAccessTree(ui); },
      [&ui](const AccessNode& n) {
        const PlannerButton b = plannerButtonOfKey(n.key);
        return b != PlannerButton::None && postReaderPress(ui.datePlanner, kPressPlannerButton, WPARAM(b), n.enabled);
      });
  makePickerFont(ui);
  sizePlanner(ui, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  applyDateControlTheme(ui);
  layoutDatePlannerChildren(ui);
  setDatePlannerTarget(ui, initialPlannerTarget(ui.app.cfg.LastDeadline, nowMs()));
  return true;
}

void showDatePlanner(HostUi& ui) {
  if (ui.app.compact.mode || !createDatePlanner(ui)) return;
  applyDateControlTheme(ui);
  // Centred over the core window; where it was when the core window's place cannot be read.
  const std::optional<Rect> core = windowRect(ui.coreHwnd);
  const Rect size = scaleRect(kPlannerClient, windowDpi(ui.datePlanner));
  const int x = core ? core->Left + (core->width() - size.width()) / 2 : 0;
  const int y = core ? core->Top + (core->height() - size.height()) / 2 : 0;
  sizePlanner(ui, x, y, SWP_SHOWWINDOW | (core ? 0 : SWP_NOMOVE));
  InvalidateRect(ui.datePlanner, nullptr, FALSE);
  SetForegroundWindow(ui.datePlanner);
  SetFocus(ui.datePicker);
  ui.app.planner.visible = true;
  ui.app.planner.focus = PlannerStop::Date;
  ui.app.planner.focusShown = false;
}

void hideDatePlanner(HostUi& ui) {
  // The keyboard goes back to the core window it came from.
  if (ui.datePlanner && IsWindowVisible(ui.datePlanner)) handBackThenHide({ui.datePlanner}, ui.coreHwnd);
  ui.app.planner.visible = false;
  ui.app.planner.pressed = PlannerButton::None;
}

void destroyDatePlanner(HostUi& ui) {
  if (ui.datePlanner) DestroyWindow(ui.datePlanner);
  ui.datePlanner = ui.datePicker = ui.timePicker = nullptr;
  if (ui.datePlannerFont) DeleteObject(ui.datePlannerFont);
  ui.datePlannerFont = nullptr;
}

Result<int64_t> datePlannerTarget(const HostUi& ui) {
  const Result<PickerTime> date = pickerValue(ui.datePicker, "无法读取选择的日期");
  if (!date) return std::unexpected(date.error());
  const Result<PickerTime> time = pickerValue(ui.timePicker, "无法读取选择的结束时间");
  if (!time) return std::unexpected(time.error());
  return systemTimeToTarget(*date, *time);
}

LRESULT datePlannerProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      layoutDatePlannerChildren(ui);
      return 0;
    case WM_PAINT:
      withPainter(w, kDatePlannerFonts, [&ui](Painter& p, Rect client) {
        paintDatePlanner(p, client, paletteFor(ui.app.state), ui.app.planner.pressed, plannerRing(ui.app.planner));
      });
      ui.plannerReader->announce();
      return 0;
    case WM_CLOSE:
      hideDatePlanner(ui);
      return 0;
    case WM_DPICHANGED: {
      // On a monitor of another DPI: the suggested place, the size, font and children for it.
      const auto* suggested = reinterpret_cast<const RECT*>(lp);
      const std::optional<Rect> now = windowRect(w);
      if (!now) return 0;
      const Rect r = fixedDpiChangedRect(suggested ? std::optional<Rect>(rectOf(*suggested)) : std::nullopt, *now,
                                         kPlannerClient, windowDpi(w));
      makePickerFont(ui);
      sizePlanner(ui, r.Left, r.Top, SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      // Any click hides the focus ring.
      InvalidateRect(w, nullptr, FALSE);
      if (!pressDatePlanner(ui.app.planner, layoutClientRect(w), layoutPoint(w, lp)))
        return DefWindowProcW(w, msg, wp, lp);
      SetFocus(w);
      holdMouse(w);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (Alt+Tab, a box): no button stays pressed.
      if (recaptureOrLose(w, lp) && dropButton(ui.app.planner.pressed)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      if (ui.app.planner.pressed == PlannerButton::None) return DefWindowProcW(w, msg, wp, lp);
      const PlannerButton clicked = releaseDatePlanner(ui.app.planner, layoutClientRect(w), layoutPoint(w, lp));
      letMouseGo(w);
      InvalidateRect(w, nullptr, FALSE);
      pressButton(ui, clicked);
      return 0;
    }
    case kPressPlannerButton:
      if (readerPressStands(w)) pressButton(ui, PlannerButton(wp));
      return 0;
    case WM_GETOBJECT:
      return answerReader(ui.plannerReader.get(), w, wp, lp);
    case WM_DESTROY:
      ui.plannerReader->gone();
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace qv::host
