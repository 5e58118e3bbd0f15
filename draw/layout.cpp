#include "draw/layout.h"

namespace qv {

namespace {
constexpr double kMinScale = 0.65;
}

LayoutMetrics layoutMetrics(int32_t w, int32_t h, CanvasSize canvas) {
  const double sx = double(w) / canvas.w;
  const double sy = double(h) / canvas.h;
  double s = sx > sy ? sy : sx;
  if (s < kMinScale) s = kMinScale;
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

}  // namespace qv
