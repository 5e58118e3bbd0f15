#include "core/canvas/widgets.h"

#include "common/utf.h"
#include "draw/hits.h"

namespace qv {

namespace {

constexpr double kPressBlend = 0.18;
constexpr double kDisabledBlend = 0.35;
constexpr int32_t kButtonRadius = 10;
constexpr int32_t kInputRadius = 9;
constexpr int32_t kIconButtonRadius = 6;
constexpr int32_t kDotHalf = 15;
constexpr int32_t kTabBarWide = 64, kTabBarNarrow = 48;
constexpr std::string_view kEditPrefix = "edit_";

size_t codePoints(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) decodeUtf8(s, pos);
  return n;
}

// The word a sighted user reads into an icon.
std::string_view iconName(IconKind icon) {
  switch (icon) {
    case IconKind::Pin: return "置顶";
    case IconKind::Gear: return "设置";
    case IconKind::Compact: return "紧凑模式";
  }
  return {};
}

}  // namespace

void addHit(Canvas& c, std::string_view id, Rect r, bool enabled, RegionLabel label) {
  appendHit(c.hits, c.intern(id), r, enabled);
  if (c.labels) c.labels->push_back(std::move(label));
}

void drawFocusRing(Canvas& c) {
  if (c.pointer.ringID.empty()) return;
  for (int64_t i = 0; i < c.hits.len; ++i) {
    const HitRecord& h = c.hits.ptr[i];
    if (!h.enabled || h.id.view() != c.pointer.ringID) continue;
    // Four strokes just outside the region, so the region's own edge stays as drawn.
    const int32_t L = h.Left - kFocusRingGap, T = h.Top - kFocusRingGap;
    const int32_t R = h.Right + kFocusRingGap, B = h.Bottom + kFocusRingGap;
    const Color ring = focusRingColor(c.p);
    c.dc.drawLine(L, T, R, T, ring, kFocusRingWidth);
    c.dc.drawLine(R, T, R, B, ring, kFocusRingWidth);
    c.dc.drawLine(R, B, L, B, ring, kFocusRingWidth);
    c.dc.drawLine(L, B, L, T, ring, kFocusRingWidth);
    return;
  }
}

void drawButton(Canvas& c, std::string_view id, std::string_view label, Rect r, ButtonLook look, bool enabled,
                bool active, std::string_view readName) {
  addHit(c, id, r, enabled, {AccessRole::PushButton, std::string(readName.empty() ? label : readName), active});
  const Palette& p = c.p;
  const bool hovered = id == c.pointer.hoverID;
  const bool pressed = id == c.pointer.pressedID;
  Color fill = p.card, border = p.line, ink = p.text;
  switch (look) {
    case ButtonLook::Ghost:
    case ButtonLook::GhostAccentHover: fill = p.panel; break;
    case ButtonLook::Primary: fill = p.accent, border = p.accent, ink = p.onAccent; break;
    case ButtonLook::Soft: fill = p.accentSoft, border = p.accent; break;
    case ButtonLook::Card: break;
  }
  if (active) fill = p.accentSoft, border = p.accent, ink = p.text;
  if (hovered && enabled) border = p.hint;
  // System colours are shown as they are, never blended: a press shows by the hover border.
  if (pressed && enabled && !p.system) fill = mixColor(fill, p.bg, kPressBlend);
  if (!enabled) {
    fill = mixColor(p.card, p.bg, kDisabledBlend);
    border = p.system ? p.disabled : mixColor(p.line, p.bg, kDisabledBlend);
    ink = p.disabled;
  }
  if (look == ButtonLook::GhostAccentHover && hovered) border = p.accent;
  c.dc.fillRound(r, fill, border, kButtonRadius);
  c.dc.drawText(label, r, FontId::Small, ink, textflags::kLineCentered);
}

void drawTab(Canvas& c, std::string_view id, std::string_view label, Rect r, bool active, bool enabled) {
  addHit(c, id, r, enabled, {AccessRole::PageTab, std::string(label), active});
  const Palette& p = c.p;
  Color ink = active ? p.hint : p.muted;
  if (!enabled) ink = p.disabled;
  c.dc.drawText(label, r, FontId::Bold, ink, textflags::kLineCentered);
  if (!active) return;
  const int32_t cx = (r.Left + r.Right) / 2;
  const int32_t half = (codePoints(label) > 3 ? kTabBarWide : kTabBarNarrow) / 2;
  c.dc.fillRound({cx - half, r.Bottom - 5, cx + half, r.Bottom - 2}, p.hint, p.hint, 2);
}

std::string editId(std::string_view field) { return std::string(kEditPrefix) + std::string(field); }

std::optional<std::string_view> editedField(std::string_view id) {
  if (!id.starts_with(kEditPrefix)) return std::nullopt;
  return id.substr(kEditPrefix.size());
}

void drawInput(Canvas& c, std::string_view field, std::string_view label, std::string_view value, Rect r,
               bool enabled) {
  const Palette& p = c.p;
  if (!label.empty())
    c.dc.drawText(label, {r.Left, r.Top - 24, r.Right, r.Top - 5}, FontId::Caption, p.muted,
                  textflags::kLineCenterTop);
  c.dc.fillRound(r, p.edit, p.line, kInputRadius);
  // While the inline editor edits this field, its control shows the value.
  if (field != c.activeField) c.dc.drawText(value, r, FontId::Input, p.text, textflags::kLineCentered);
  addHit(c, editId(field), r, enabled, {AccessRole::EditableText, std::string(label), false, std::string(value)});
}

void drawThemeDot(Canvas& c, std::string_view id, std::string_view name, Color color, int32_t cx, int32_t cy,
                  bool active) {
  const Rect box{cx - kDotHalf, cy - kDotHalf, cx + kDotHalf, cy + kDotHalf};
  addHit(c, id, box, true, {AccessRole::RadioButton, std::string(name), active});
  if (active) c.dc.drawGlyph(Glyph::Dot, FontId::Glyph24, box, c.p.hint);
  if (c.wide)
    c.dc.drawGlyph(Glyph::FullscreenDot, FontId::Glyph24, box, color);
  else
    c.dc.drawGlyph(Glyph::Dot, FontId::Glyph16, box, color);
}

void drawIconButton(Canvas& c, std::string_view id, Rect r, bool active, IconKind icon) {
  addHit(c, id, r, true, {AccessRole::PushButton, std::string(iconName(icon)), active});
  const Palette& p = c.p;
  const bool hovered = id == c.pointer.hoverID;
  const Color fill = hovered ? p.card2 : p.card;
  Color border = hovered ? p.accent : p.line;
  Color ink = p.text;
  if (active) ink = accentTextColor(p), border = p.accent;
  c.dc.fillRound(r, fill, border, kIconButtonRadius);
  switch (icon) {
    case IconKind::Compact: c.dc.drawGlyph(Glyph::Compact, FontId::Glyph20, r, ink); break;
    case IconKind::Pin: c.dc.drawGlyph(Glyph::Pin, FontId::Icon, r, ink); break;
    case IconKind::Gear: c.dc.drawGlyph(Glyph::Gear, FontId::Icon, r, ink); break;
  }
}

}  // namespace qv
