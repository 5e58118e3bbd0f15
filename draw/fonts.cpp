#include "core/canvas/fonts.h"

#include <array>
#include <initializer_list>

namespace qv {

namespace {

constexpr std::array<FontSpec, kFontCount> kSpecs{{
    {12, 400, FontFace::Text},  // Caption
    {14, 400, FontFace::Text},  // Normal
    {13, 500, FontFace::Text},  // Small
    {16, 600, FontFace::Text},  // Bold
    {30, 600, FontFace::Text},  // Title
    {42, 600, FontFace::Text},  // AppTitle
    {48, 650, FontFace::Text},  // Metric
    {78, 650, FontFace::Text},  // BigMetric
    {17, 600, FontFace::Text},  // Input
    {20, 400, FontFace::Icon},
    {20, 400, FontFace::Glyph},
    {24, 400, FontFace::Glyph},
    {16, 400, FontFace::Glyph},
}};

constexpr std::string_view kMdl2 = "Segoe MDL2 Assets";
constexpr std::string_view kFluent = "Segoe Fluent Icons";

std::string firstInstalled(const std::function<bool(std::string_view)>& installed,
                           std::initializer_list<std::string_view> faces) {
  for (std::string_view f : faces)
    if (installed(f)) return std::string(f);
  return {};
}

}  // namespace

const FontSpec& fontSpec(FontId id) { return kSpecs[size_t(id)]; }

FontFaces chooseFontFaces(const std::function<bool(std::string_view)>& installed) {
  return {
      firstInstalled(installed, {"DengXian", "Microsoft YaHei", "SimHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC"}),
      firstInstalled(installed, {kMdl2, kFluent}),
      firstInstalled(installed, {kFluent, kMdl2}),
  };
}

}  // namespace qv
