#include <dwmapi.h>

#include "core/canvas/canvas_win32.h"

namespace qv {

HBRUSH editBrush = nullptr;

namespace {
// Attribute numbers of the desktop window manager; older headers lack some of them.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kBorderColor = 34;
constexpr DWORD kCaptionColor = 35;
constexpr DWORD kTextColor = 36;
// Lets the system choose the colour again.
constexpr DWORD kDefaultColor = 0xFFFFFFFF;

void setDwordAttribute(HWND hwnd, DWORD attribute, DWORD value) {
  DwmSetWindowAttribute(hwnd, attribute, &value, sizeof(value));
}
}  // namespace

bool readWindowsLight() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS && value != 0;
}

void applyWindowChrome(HWND hwnd, const State& st) {
  if (!hwnd) return;
  const Palette p = palette(st);
  // In high contrast the system draws the frame in its own colours.
  if (p.system) {
    setDwordAttribute(hwnd, kUseImmersiveDarkMode, 0);
    for (const DWORD attribute : {kCaptionColor, kTextColor, kBorderColor}) setDwordAttribute(hwnd, attribute, kDefaultColor);
    return;
  }
  setDwordAttribute(hwnd, kUseImmersiveDarkMode, st.Theme != kThemeLight ? 1 : 0);
  setDwordAttribute(hwnd, kCaptionColor, p.bg);
  setDwordAttribute(hwnd, kTextColor, p.text);
  setDwordAttribute(hwnd, kBorderColor, p.line);
}

void updateEditorTheme(const State& st, HWND editor) {
  if (editBrush) DeleteObject(editBrush);
  editBrush = CreateSolidBrush(palette(st).edit);
  if (editor) InvalidateRect(editor, nullptr, TRUE);
}

}  // namespace qv
