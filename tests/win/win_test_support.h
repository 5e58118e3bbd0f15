// What the Windows tests and benchmarks share: a memory surface to draw into and read back (a
// 32-bit top-down DIB selected into its own memory context) and a microsecond clock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "draw/basics.h"

namespace qv {

class DibSurface {
 public:
  DibSurface(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
  }
  ~DibSurface() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC dc() const { return dc_; }
  void fill(Color c) const {
    const RECT all{0, 0, w_, h_};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  Color at(int x, int y) const { return GetPixel(dc_, x, y); }
  // Pixels of r that are not `paper`.
  int inked(Rect r, Color paper) const {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += at(x, y) != paper;
    return n;
  }
  // Every pixel as a Color (red in the low byte, as GetPixel gives it), rows top to bottom.
  std::vector<Color> pixels() const {
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits_);
    std::vector<Color> out(size_t(w_) * size_t(h_));
    // The bitmap stores blue in the low byte.
    for (size_t i = 0; i < out.size(); ++i) out[i] = rgb(uint8_t(p[i] >> 16), uint8_t(p[i] >> 8), uint8_t(p[i]));
    return out;
  }

 private:
  int w_, h_;
  HDC dc_{};
  HBITMAP bmp_{};
  HGDIOBJ old_{};
  void* bits_ = nullptr;
};

// Microseconds of the performance counter, for the benchmarks.
inline double nowUs() {
  static const double perUs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart) / 1e6;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / perUs;
}

}  // namespace qv
