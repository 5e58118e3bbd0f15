// A drawn window as a screen reader reads it: its client object fetched from another process (the
// probe) through oleacc, as an assistive program does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace qv::e2e {

constexpr long kRoleClient = 0x0A, kRoleStaticText = 0x29, kRolePushButton = 0x2B,
               kRolePageTab = 0x25, kRoleRadioButton = 0x2D, kRoleText = 0x2A, kRoleDropList = 0x2F,
               kRoleSpinButton = 0x34;
constexpr unsigned long kUnavailable = 0x1, kSelected = 0x2, kFocused = 0x4, kPressed = 0x8, kChecked = 0x10,
                        kReadOnly = 0x40, kInvisible = 0x8000, kOffscreen = 0x10000, kFocusable = 0x100000;
constexpr long kFocusEvent = 0x8005, kNameChange = 0x800C;

struct Child {
  long id = 0, role = 0, hit = 0;
  unsigned long state = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool window = false;
  std::string action, name, value;
};

struct Reading {
  long count = -1, role = 0, focus = 0;
  bool parent = false;
  std::string name;  // the client object's own
  std::vector<Child> children;
  std::string pressed;

  const Child* named(const std::string& name) const;
};

// The "key=value" fields of a line of the probe's, split at `sep`, and one of them as a number
// (-99 when it is missing).
std::map<std::string, std::string> fields(const std::string& line, char sep);
long number(const std::map<std::string, std::string>& f, const std::string& key, int base = 10);

// The probe's reading of the window's client object; with `press`, the default action of the
// child of that name done after the reading (pressed: its HRESULT in hex).
Reading readTree(const WindowInfo& w, const std::string& press = "");

// Reads the tree until `ok` holds for it (a window repaints after a press, soon but not at once).
template <typename Ok>
Reading readUntil(const WindowInfo& w, Ok ok) {
  Reading t;
  for (int i = 0; i < 20; ++i) {
    t = readTree(w);
    if (ok(t)) break;
    sleepMs(150);
  }
  return t;
}

}  // namespace qv::e2e
