// Where the Windows tests find the programs built beside them.
#pragma once

#include <windows.h>

#include <filesystem>

namespace qv::test {

// The folder of the running test program.
inline std::filesystem::path testFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path();
}

inline std::filesystem::path builtCore() { return testFolder() / L"../../core/Quorvell_core.exe"; }
inline std::filesystem::path builtPreviousCore() { return testFolder() / L"../../core/Quorvell_core_previous.exe"; }

}  // namespace qv::test
