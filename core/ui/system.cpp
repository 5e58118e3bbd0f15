#include "core/ui/system.h"

#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/persist/config.h"
#include "common/files.h"
#include "core/ui/window_seam.h"

namespace qv {

void setSettingBool(std::string_view key, bool v) {
  if (key == "mintray") {
    st.MinimizeToTray = v;
  } else if (key == "closetray") {
    st.CloseToTray = v;
  } else if (key == "showclock") {
    st.ShowClock = v;
  } else if (key == "keepawake") {
    st.KeepAwake = v;
    applyKeepAwake();
  } else if (key == "autostart") {
    // Only a change runs the registry tool.
    if (v != st.AutoStart) {
      st.AutoStart = v;
      if (windowSeam().startAutoStartTask) windowSeam().startAutoStartTask(v);
    }
  } else if (key == "autotheme") {
    setAutoTheme(st, v);  // stores and repaints by itself
    return;
  }
  saveState();
  requestRepaint();
}

void openConfigDir() {
  if (windowSeam().openFolder) windowSeam().openFolder(utf8Of(pathOf(configPath).parent_path()));
}

std::vector<std::string> autoStartArguments(bool v, std::string_view programPath) {
  if (!v) return {"delete", std::string(kRunKey), "/v", std::string(kRunValueName), "/f"};
  std::string quotedPath = "\"";
  quotedPath.append(programPath).push_back('"');
  return {"add", std::string(kRunKey), "/v", std::string(kRunValueName), "/t", "REG_SZ", "/d", quotedPath, "/f"};
}

std::string quoteWindowsArg(std::string_view arg) {
  // Backslashes are literal except before a quote: a run of n before a quote (or before the
  // closing quote) becomes 2n, and the quote itself is escaped.
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = quoteWindowsArg(program);
  for (const std::string& a : args) line.append(" ").append(quoteWindowsArg(a));
  return line;
}

}  // namespace qv
