// The core's autostart value in the test prefix's registry, through Wine's registry tool.
#pragma once

#include <string>

#include "contract/names.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {

// Wine's registry tool can take long on a busy machine.
inline constexpr int kRegistryToolSeconds = 90;

// What the registry tool prints of the value; no "REG_SZ" in it when there is none.
inline std::string autostartQuery() {
  return run("wine reg query " + shellQuote(std::string(kRunKey)) + " /v " + shellQuote(std::string(kRunValueName)),
             kRegistryToolSeconds)
      .out;
}

// Whether the registry tool answered that there is no such value. A query that failed otherwise
// (Wine not starting, the key unreadable, no answer in time) is no such answer.
inline bool autostartValueAbsent() {
  const CommandResult r = run("wine reg query " + shellQuote(std::string(kRunKey)) + " /v " +
                                  shellQuote(std::string(kRunValueName)),
                              kRegistryToolSeconds);
  return r.exitCode == 1 && r.out.find("Unable to find the specified registry value") != std::string::npos;
}

// Sets the value to start `windowsProgram`, quoted as the core writes it.
inline bool setAutostartValue(const std::string& windowsProgram) {
  return run("wine reg add " + shellQuote(std::string(kRunKey)) + " /v " + shellQuote(std::string(kRunValueName)) +
                 " /t REG_SZ /d " + shellQuote("\"" + windowsProgram + "\"") + " /f",
             kRegistryToolSeconds)
                 .exitCode == 0 &&
         autostartQuery().find(windowsProgram) != std::string::npos;
}

inline void deleteAutostartValue() {
  run("wine reg delete " + shellQuote(std::string(kRunKey)) + " /v " + shellQuote(std::string(kRunValueName)) + " /f",
      kRegistryToolSeconds);
}

}  // namespace qv::e2e
