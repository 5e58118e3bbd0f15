/*
 * Runs the probe's access command on a window and turns the text it prints into a Reading. Each
 * line is told apart by its prefix: one fills the window's own fields, one adds a child in printed
 * order, one keeps the result of a press. Lines of fields are first split into a map, from which
 * numbers are then read by key.
 */
#include "tests/e2e/access_reading.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace qv::e2e {

std::map<std::string, std::string> fields(const std::string& line, char sep) {
  std::map<std::string, std::string> out;
  std::istringstream in(line);
  // Splits at the first '=', so a value may hold more of them; a piece without one is dropped, and
  // a repeated key keeps its last value.
  for (std::string f; std::getline(in, f, sep);)
    if (const size_t eq = f.find('='); eq != std::string::npos) out[f.substr(0, eq)] = f.substr(eq + 1);
  return out;
}

long number(const std::map<std::string, std::string>& f, const std::string& key, int base) {
  const auto at = f.find(key);
  // Text that does not start with a number gives 0, not -99.
  return at == f.end() ? -99 : std::strtol(at->second.c_str(), nullptr, base);
}

Reading readTree(const WindowInfo& w, const std::string& press) {
  const CommandResult r =
      probe("access " + std::to_string(w.hwnd) + (press.empty() ? "" : " " + shellQuote(press)));
  Reading out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // The probe's console ends its lines with CR LF.
    if (line.ends_with('\r')) line.pop_back();
    if (line.starts_with("children=")) {
      const auto f = fields(line, ' ');
      out.count = number(f, "children"), out.role = number(f, "role"), out.focus = number(f, "focus");
      out.parent = number(f, "parent") == 1;
      // The window's name is the rest of the line: it may hold spaces.
      if (const size_t at = line.find(" name="); at != std::string::npos) out.name = line.substr(at + 6);
    } else if (line.starts_with("child=")) {
      // Split at tabs, so names and values may hold spaces. Not const: f["action"] below inserts
      // an empty string when the field is missing.
      auto f = fields(line, '\t');
      // The state is read as hex: "state=100040" gives kFocusable | kReadOnly.
      Child c{number(f, "child"), number(f, "role"), number(f, "hit"), static_cast<unsigned long>(number(f, "state", 16)),
              int(number(f, "x")), int(number(f, "y")), int(number(f, "w")), int(number(f, "h")), number(f, "window") == 1,
              f["action"], f["name"], f["value"]};
      out.children.push_back(c);
    } else if (line.starts_with("pressed=")) {
      out.pressed = line.substr(8);
    }
  }
  // A failed probe marks the test but does not stop it; the caller still gets what was parsed.
  EXPECT_EQ(r.exitCode, 0) << r.out;
  return out;
}

const Child* Reading::named(const std::string& name) const {
  const auto at = std::ranges::find(children, name, &Child::name);
  // The first child of that name wins. The pointer leads into children, so it must not outlive
  // this Reading.
  return at == children.end() ? nullptr : &*at;
}

}  // namespace qv::e2e
