#include "core/ui/tray_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "common/popup_menu_win32.h"
#include "common/wide_win32.h"
#include "core/ui/glance.h"

namespace qv {
namespace {

constexpr UINT kIconId = 1;
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the full notification record of the current layout");

NOTIFYICONDATAW iconRecord(HWND hwnd, UINT flags) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  nid.hWnd = hwnd;
  nid.uID = kIconId;
  nid.uFlags = flags;
  return nid;
}

// Copies a text with its terminator, cut to the buffer without splitting a surrogate pair.
template <size_t N>
void copyCut(wchar_t (&dst)[N], std::string_view utf8) {
  const std::wstring w = u16(utf8);
  size_t n = std::min(w.size(), N - 1);
  if (n > 0 && n < w.size() && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
  std::copy_n(w.data(), n, dst);
  dst[n] = L'\0';
}

}  // namespace

void addTrayIcon(HWND hwnd, HICON icon) {
  NOTIFYICONDATAW nid = iconRecord(hwnd, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  nid.uCallbackMessage = kTrayMessage;
  nid.hIcon = icon;
  copyCut(nid.szTip, "Quorvell");
  Shell_NotifyIconW(NIM_ADD, &nid);
  // Version 4 callbacks carry the icon's place for a menu the keyboard asked for.
  NOTIFYICONDATAW version = iconRecord(hwnd, 0);
  version.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &version);
}

void removeTrayIcon(HWND hwnd) {
  NOTIFYICONDATAW nid = iconRecord(hwnd, 0);
  Shell_NotifyIconW(NIM_DELETE, &nid);
}

void setTrayIcon(HWND hwnd, HICON icon) {
  NOTIFYICONDATAW nid = iconRecord(hwnd, NIF_ICON);
  nid.hIcon = icon;
  Shell_NotifyIconW(NIM_MODIFY, &nid);
}

void setTrayTip(HWND hwnd, std::string_view text) {
  NOTIFYICONDATAW nid = iconRecord(hwnd, NIF_TIP);
  copyCut(nid.szTip, text);
  Shell_NotifyIconW(NIM_MODIFY, &nid);
}

HICON makeRingIcon(int32_t size, double fraction, uint32_t accent, uint32_t face) {
  const RingIcon ring = ringIcon(size, fraction, accent, kRingTrack, face);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size;
  bi.bmiHeader.biHeight = -size;  // rows from the top
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!colour) return nullptr;
  std::copy(ring.colour.begin(), ring.colour.end(), static_cast<uint32_t*>(bits));
  // The alpha channel blends the colour in a normal draw; the mask, made from the same alpha, is
  // what the shell uses where it draws the mask alone.
  HBITMAP mask = CreateBitmap(size, size, 1, 1, ring.mask.data());
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

void trayBalloon(HWND hwnd, std::string_view title, std::string_view text) {
  NOTIFYICONDATAW nid = iconRecord(hwnd, NIF_INFO);
  copyCut(nid.szInfoTitle, title);
  copyCut(nid.szInfo, text);
  nid.dwInfoFlags = NIIF_INFO;
  Shell_NotifyIconW(NIM_MODIFY, &nid);
}

TrayMenuItem trayEvent(HWND hwnd, WPARAM wParam, LPARAM lParam, bool finishShown) {
  switch (trayRequest(LOWORD(lParam))) {
    case TrayRequest::Show: return {TrayChoice::Show, {}};
    case TrayRequest::Menu: {
      const std::vector<TrayMenuItem> offered = trayMenu(finishShown);
      std::vector<MenuItem> items;
      // Menu ids count from 1: 0 is no choice.
      for (size_t i = 0; i < offered.size(); ++i) items.push_back({UINT_PTR(i + 1), offered[i].text});
      const Point at = trayAnchor(wParam);
      const UINT_PTR chosen = choosePopupMenu(hwnd, POINT{at.X, at.Y}, items);
      return chosen == 0 || chosen > offered.size() ? TrayMenuItem{TrayChoice::None, {}} : offered[chosen - 1];
    }
    case TrayRequest::None: return {TrayChoice::None, {}};
  }
  return {TrayChoice::None, {}};
}

}  // namespace qv
