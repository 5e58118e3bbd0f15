#include "draw/layout.h"

#include <cmath>

namespace qv {

namespace {
constexpr double kMinScale = 0.65;

// Device pixels per logical unit on each axis, as the platform maps with the two extents.
struct AxisScale {
  double x, y;
};
AxisScale axisScale(const LayoutMetrics& m, CanvasSize canvas) {
  return {double(m.vw) / canvas.w, double(m.vh) / canvas.h};
}

int32_t down(double v) { return int32_t(std::floor(v)); }
int32_t up(double v) { return int32_t(std::ceil(v)); }
}  // namespace

double fitScale(double w, double h, CanvasSize canvas) {
  const double sx = w / canvas.w;
  const double sy = h / canvas.h;
  const double s = sx > sy ? sy : sx;
  return s < kMinScale ? kMinScale : s;
}

LayoutMetrics layoutMetrics(int32_t w, int32_t h, CanvasSize canvas) {
  const double s = fitScale(w, h, canvas);
  LayoutMetrics m;
  m.s = s;
  m.vw = int32_t(canvas.w * s);
  m.vh = int32_t(canvas.h * s);
  m.ox = (w - m.vw) / 2;
  m.oy = (h - m.vh) / 2;
  return m;
}

Point unpackPointParam(int64_t lParam) {
  return {int16_t(uint16_t(lParam & 0xFFFF)), int16_t(uint16_t(lParam >> 16 & 0xFFFF))};
}

Point clientToLogical(Point client, int32_t w, int32_t h, CanvasSize canvas) {
  const LayoutMetrics m = layoutMetrics(w, h, canvas);
  return {int32_t((client.X - m.ox) / m.s), int32_t((client.Y - m.oy) / m.s)};
}

Rect logicalToClient(Rect r, int32_t w, int32_t h, CanvasSize canvas) {
  const LayoutMetrics m = layoutMetrics(w, h, canvas);
  return {int32_t(r.Left * m.s) + m.ox, int32_t(r.Top * m.s) + m.oy, int32_t(r.Right * m.s) + m.ox,
          int32_t(r.Bottom * m.s) + m.oy};
}

Rect clientCover(Rect r, int32_t w, int32_t h, CanvasSize canvas) {
  const LayoutMetrics m = layoutMetrics(w, h, canvas);
  const AxisScale k = axisScale(m, canvas);
  return {down(r.Left * k.x) + m.ox - 1, down(r.Top * k.y) + m.oy - 1, up(r.Right * k.x) + m.ox + 1,
          up(r.Bottom * k.y) + m.oy + 1};
}

Rect logicalCover(Rect c, int32_t w, int32_t h, CanvasSize canvas) {
  const LayoutMetrics m = layoutMetrics(w, h, canvas);
  const AxisScale k = axisScale(m, canvas);
  return {down((c.Left - m.ox) / k.x) - 1, down((c.Top - m.oy) / k.y) - 1, up((c.Right - m.ox) / k.x) + 1,
          up((c.Bottom - m.oy) / k.y) + 1};
}

}  // namespace qv
