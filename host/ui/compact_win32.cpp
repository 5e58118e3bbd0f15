#include "host/ui/compact_win32.h"

#include <vector>

#include <windowsx.h>

#include "draw/layout.h"
#include "host/config/addon_config.h"
#include "host/ui/compact_widget.h"
#include "host/ui/draw_helpers_win32.h"

namespace qv::host {
namespace {

Rect rectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

std::vector<Rect> workAreas() {
  std::vector<Rect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM out) -> BOOL {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoW(m, &mi)) reinterpret_cast<std::vector<Rect>*>(out)->push_back(rectOf(mi.rcWork));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

bool createCompact(HostUi& ui) {
  RECT core{};
  GetWindowRect(ui.coreHwnd, &core);
  const std::vector<Rect> areas = workAreas();
  const Point at = compactOpeningPosition(ui.app.cfg, rectOf(core), areas);
  ui.compact = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCompactClass, L"Quorvell", WS_POPUP | WS_VISIBLE,
                               at.X, at.Y, kCompactW, kCompactH, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!ui.compact) return false;
  setRoundedWindow(ui.compact, kCompactW, kCompactH);
  return true;
}

// The cursor's screen position when the message being handled was made, so a drag follows the
// pointer's own path even when messages are handled late.
Point messageCursor() {
  const DWORD pos = GetMessagePos();
  return {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
}

void moveWidget(HWND w, Point at, UINT flags) {
  SetWindowPos(w, HWND_TOPMOST, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | flags);
}

void release(HostUi& ui, Point at) {
  CompactState& c = ui.app.compact;
  const CompactButton held = c.pressedButton;
  const CompactButton clicked = releaseCompact(c, at);
  ReleaseCapture();
  if (held == CompactButton::Reset) InvalidateRect(ui.compact, nullptr, FALSE);
  if (clicked == CompactButton::Close) {
    exitCompact(ui);
    return;
  }
  // The widget shows the result when the next ticks read it.
  if (const std::string_view id = compactCoreCommand(clicked, ui.app.state); !id.empty())
    ui.app.core->ClickHitForced(id);
}

}  // namespace

void enterCompact(HostUi& ui) {
  CompactState& c = ui.app.compact;
  if (c.mode) return;
  if (ui.compact) {
    ShowWindow(ui.compact, SW_SHOW);
    SetWindowPos(ui.compact, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else if (!createCompact(ui)) {
    return;
  }
  c.mode = true;
  RECT core{};
  GetWindowRect(ui.coreHwnd, &core);
  c.coreRect = rectOf(core);
  c.parked = true;
  SetWindowLongPtrW(ui.coreHwnd, GWL_EXSTYLE, ui.oldCoreExStyle);
  // Parked, not hidden: the core keeps painting and answering the host's clicks.
  const Rect parked = parkedCoreRect(c.coreRect);
  SetWindowPos(ui.coreHwnd, HWND_TOP, parked.Left, parked.Top, parked.width(), parked.height(), SWP_NOACTIVATE);
  ShowWindow(ui.coreHwnd, SW_SHOW);
  c.paintValid = false;
  repaintCompact(ui);
}

void exitCompact(HostUi& ui) {
  CompactState& c = ui.app.compact;
  if (!c.mode) return;
  c.mode = false;
  // The core window goes back before the widget hides: hiding the active widget activates the
  // parked window, and a move that comes after that activation can be lost.
  if (c.parked) {
    SetWindowPos(ui.coreHwnd, HWND_TOP, c.coreRect.Left, c.coreRect.Top, c.coreRect.width(), c.coreRect.height(),
                 SWP_NOACTIVATE);
    c.parked = false;
  }
  if (ui.compact) ShowWindow(ui.compact, SW_HIDE);
  fitMainWindowToWorkArea(ui.coreHwnd);
  SetWindowLongPtrW(ui.coreHwnd, GWL_EXSTYLE, ui.oldCoreExStyle);
  ShowWindow(ui.coreHwnd, SW_SHOW);
  SetForegroundWindow(ui.coreHwnd);
  c.paintValid = false;
}

void snapAndSave(HostUi& ui) {
  RECT r{};
  if (!ui.compact || !GetWindowRect(ui.compact, &r)) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const Point at = snapToWorkArea(rectOf(r), rectOf(mi.rcWork));
  moveWidget(ui.compact, at, 0);
  AddonConfig& cfg = ui.app.cfg;
  cfg.CompactX = at.X;
  cfg.CompactY = at.Y;
  cfg.HasPos = true;
  saveAddonConfig(cfg.CompactX, cfg.CompactY, cfg.HasPos, cfg.LastDeadline);
}

void repaintCompact(const HostUi& ui, CompactRepaint what) {
  if (!ui.compact) return;
  if (what == CompactRepaint::Whole) {
    InvalidateRect(ui.compact, nullptr, FALSE);
    return;
  }
  const Rect r = compactTimeArea(kCompactClient);
  const RECT area{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(ui.compact, &area, FALSE);
}

LRESULT compactProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  CompactState& c = ui.app.compact;
  switch (msg) {
    case WM_PAINT: {
      RECT update{};
      GetUpdateRect(w, &update, FALSE);
      withPainter(w, kCompactFonts, [&ui, &update](Painter& p, Rect client) {
        const Rect time = compactTimeArea(client);
        // Only the update region reaches the screen: a second going by repaints its own area.
        if (update.left >= time.Left && update.top >= time.Top && update.right <= time.Right &&
            update.bottom <= time.Bottom && !IsRectEmpty(&update))
          paintCompactTime(p, client, ui.app.state, ui.app.rem);
        else
          paintCompact(p, client, ui.app.state, ui.app.rem, ui.app.compact.pressedButton);
      });
      return 0;
    }
    case WM_CLOSE:
      // Hidden, not destroyed: the widget comes back where it was.
      exitCompact(ui);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      if (pressCompact(c, unpackPointParam(lp))) {
        SetCapture(w);
        if (c.pressedButton == CompactButton::Reset) InvalidateRect(w, nullptr, FALSE);
        return 0;
      }
      RECT r{};
      GetWindowRect(w, &r);
      c.drag = true;
      c.dragCursor = messageCursor();
      c.dragRect = rectOf(r);
      SetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (c.pressedButton != CompactButton::None || !c.drag || !(wp & MK_LBUTTON)) return 0;
      const Point cursor = messageCursor();
      moveWidget(w, {c.dragRect.Left + cursor.X - c.dragCursor.X, c.dragRect.Top + cursor.Y - c.dragCursor.Y}, 0);
      return 0;
    }
    case WM_LBUTTONUP:
      if (c.pressedButton != CompactButton::None) {
        release(ui, unpackPointParam(lp));
      } else if (c.drag) {
        c.drag = false;
        ReleaseCapture();
        snapAndSave(ui);
      }
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace qv::host
