// Opening the running core: its process, its image's load address and the real platform calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "host/bridge/core_bridge.h"

namespace qv::host {

ProcessCalls win32ProcessCalls();

// Load address of the process's executable image: the first module of a module snapshot.
Result<uint64_t> moduleBase(DWORD pid);

// The bridge on the process that owns `coreWindow`. `sharedRva` belongs to the core build the
// host carries.
Result<std::unique_ptr<CoreBridge>> newCoreBridge(HWND coreWindow, uint64_t sharedRva);

}  // namespace qv::host
