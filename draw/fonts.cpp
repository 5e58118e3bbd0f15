/*
 * Picks an installed face for each kind of text or symbol by asking the caller's predicate about
 * candidates in order of preference.
 */
#include "draw/fonts.h"

#include <initializer_list>

namespace qv {

namespace {

constexpr std::string_view kMdl2 = "Segoe MDL2 Assets";
constexpr std::string_view kFluent = "Segoe Fluent Icons";

std::string firstInstalled(const std::function<bool(std::string_view)>& installed,
                           std::initializer_list<std::string_view> faces) {
  for (std::string_view f : faces)
    if (installed(f)) return std::string(f);
  return {};
}

}  // namespace

// The results fill text, icon and glyph in that order. With only kFluent installed, both icon and
// glyph get it.
FontFaces chooseFontFaces(const std::function<bool(std::string_view)>& installed) {
  return {
      firstInstalled(installed, {"DengXian", "Microsoft YaHei", "SimHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC"}),
      firstInstalled(installed, {kMdl2, kFluent}),
      firstInstalled(installed, {kFluent, kMdl2}),
  };
}

}  // namespace qv
