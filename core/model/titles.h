// Goal titles and plan texts: pure functions of st and uiTab, computed on every use.
#pragma once

#include <string>

namespace qv {

std::string autoTitle();
std::string displayGoalTitle();
std::string planText();

}  // namespace qv
