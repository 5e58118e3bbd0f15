#include "core/canvas/font_table.h"

#include <array>

namespace qv {

namespace {

constexpr std::array<FontStyle, kFontCount> kStyles{{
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

}  // namespace

const FontStyle& fontStyle(FontId id) { return kStyles[size_t(id)]; }

}  // namespace qv
