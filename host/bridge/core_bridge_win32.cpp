/*
 * Opens the process behind the core's window and supplies the Windows calls the bridge runs on.
 * newCoreBridge goes from the window to its process id, then to a process handle and the image's
 * load address, and hands these to a CoreBridge together with the table from win32ProcessCalls. A
 * step that fails ends the opening with its own error. The table's functions keep no state, so the
 * handles come in with each call.
 */
#include "host/bridge/core_bridge_win32.h"

#include <tlhelp32.h>

#include "common/system_error_win32.h"
#include "host/names.h"

namespace qv::host {
namespace {

// WriteProcessMemory needs both PROCESS_VM_WRITE and PROCESS_VM_OPERATION; without either, writes
// fail while reads still work.
constexpr DWORD kCoreProcessAccess = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION;
static_assert(kCoreProcessAccess == 0x438);
constexpr DWORD kModuleSnapshotFlags = TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32;
static_assert(kModuleSnapshotFlags == 24);
// The core paints what is invalid when it is sent WM_PAINT, as an immediate update does; sent
// here within the bound instead, as an immediate update would wait on a hung core for ever.
constexpr UINT kInvalidateAll = RDW_INVALIDATE | RDW_ALLCHILDREN;

// True means the window procedure returned in time, not that it agreed: its answer lands in
// `result` and is dropped. SMTO_ABORTIFHUNG gives up early on a window already known to hang.
bool sendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, host::kCoreAnswerMs, &result) != 0;
}

Error systemError(DWORD code) { return Error(systemErrorText(code)); }

}  // namespace

ProcessCalls win32ProcessCalls() {
  // `steadyMs` is not set below and keeps its portable default.
  ProcessCalls c;
  c.read = [](void* process, uint64_t address, void* out, size_t size) -> Result<size_t> {
    SIZE_T n = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), out, size, &n))
      return std::unexpected(systemError(GetLastError()));
    return size_t(n);
  };
  c.write = [](void* process, uint64_t address, const void* data, size_t size) -> Result<size_t> {
    SIZE_T n = 0;
    if (!WriteProcessMemory(process, reinterpret_cast<LPVOID>(address), data, size, &n))
      return std::unexpected(systemError(GetLastError()));
    return size_t(n);
  };
  c.send = [](void* window, uint32_t message, uint64_t wParam, uint64_t lParam) {
    return sendBounded(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam));
  };
  c.redraw = [](void* window) {
    const HWND w = static_cast<HWND>(window);
    return RedrawWindow(w, nullptr, nullptr, kInvalidateAll) && sendBounded(w, WM_PAINT, 0, 0);
  };
  c.clientRect = [](void* window) {
    RECT rc{};
    if (!GetClientRect(static_cast<HWND>(window), &rc)) return Rect{};
    return Rect{int32_t(rc.left), int32_t(rc.top), int32_t(rc.right), int32_t(rc.bottom)};
  };
  c.pause = [](int32_t ms) { Sleep(DWORD(ms)); };
  c.close = [](void* process) { CloseHandle(process); };
  return c;
}

Result<uint64_t> moduleBase(DWORD pid) {
  const HANDLE snap = CreateToolhelp32Snapshot(kModuleSnapshotFlags, pid);
  if (snap == INVALID_HANDLE_VALUE) return std::unexpected(wrapError("模块快照失败", systemError(GetLastError())));
  MODULEENTRY32W entry{};
  // Module32FirstW fails unless the size is filled in first.
  entry.dwSize = sizeof entry;
  const bool found = Module32FirstW(snap, &entry);
  // Taken before CloseHandle, which may overwrite the thread's last error.
  const DWORD code = GetLastError();
  CloseHandle(snap);
  if (!found) return std::unexpected(wrapError("Module32FirstW", systemError(code)));
  return reinterpret_cast<uint64_t>(entry.modBaseAddr);
}

Result<std::unique_ptr<CoreBridge>> newCoreBridge(HWND coreWindow, uint64_t sharedRva) {
  DWORD pid = 0;
  GetWindowThreadProcessId(coreWindow, &pid);
  // The id stays 0 when the window no longer exists.
  if (pid == 0) return fail("无法读取核心进程 PID");
  const HANDLE process = OpenProcess(kCoreProcessAccess, FALSE, pid);
  if (!process) return std::unexpected(wrapError("OpenProcess", systemError(GetLastError())));
  const auto base = moduleBase(pid);
  if (!base) {
    // No bridge owns the handle yet, so this path must close it.
    CloseHandle(process);
    return std::unexpected(base.error());
  }
  return std::make_unique<CoreBridge>(win32ProcessCalls(), coreWindow, uint32_t(pid), process, *base, sharedRva);
}

}  // namespace qv::host
