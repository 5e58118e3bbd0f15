// Program entry and the main window of the core.
#include <windows.h>

namespace {

constexpr wchar_t kClassName[] = L"QuorvellCanvasV112";
constexpr wchar_t kTitle[] = L"Quorvell";
constexpr int kOuterW = 1180;
constexpr int kOuterH = 950;
constexpr DWORD kMainStyle = 0x02CF0000;  // WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN

HWND hwnd = nullptr;

void paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT rc;
  GetClientRect(w, &rc);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
  HGDIOBJ old = SelectObject(mem, bmp);
  HBRUSH bg = CreateSolidBrush(RGB(0xF4, 0xF6, 0xFA));
  FillRect(mem, &rc, bg);
  DeleteObject(bg);
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(w, &ps);
}

LRESULT CALLBACK wndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      hwnd = w;
      return 0;
    case WM_PAINT:
      paint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  SetProcessDPIAware();
  HINSTANCE hInst = GetModuleHandleW(nullptr);
  HICON icon = LoadIconW(hInst, MAKEINTRESOURCEW(1));
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = wndProc;
  wc.hInstance = hInst;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);

  const int x = (GetSystemMetrics(SM_CXSCREEN) - kOuterW) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kOuterH) / 2;
  HWND created = CreateWindowExW(0, kClassName, kTitle, kMainStyle, x, y, kOuterW, kOuterH, nullptr,
                                 nullptr, hInst, nullptr);
  if (!created) return 0;
  hwnd = created;
  ShowWindow(hwnd, SW_SHOW);

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
