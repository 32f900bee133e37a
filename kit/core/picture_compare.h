// Reading PNG pictures back and comparing two pictures with a tolerance: what the kit's few
// pixel tests (3-D renderings against their committed pictures) and kit/tools/imgdiff use.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/writers.h"

namespace kit::gfx {

// A PNG file's bytes as a picture: 8-bit grey, grey and alpha, RGB, RGBA or palette pictures,
// not interlaced (what the kit's writer and most others make). Anything else, or damaged
// bytes, throws std::runtime_error with the reason.
Rgba read_png(const std::string& bytes);

// How two pictures of one size differ: the pixels where some channel (red, green, blue)
// differs by more than the tolerance, and the largest difference of any channel.
struct PictureDiff {
  bool same_size = false;
  int64_t pixels = 0;           // pixels compared
  int64_t over_tolerance = 0;   // pixels differing by more than the tolerance
  int64_t differing = 0;        // pixels differing at all
  int32_t max_level = 0;        // the largest channel difference
  // Within `levels` everywhere except at most `fraction` of the pixels.
  bool within(double fraction) const {
    return same_size && static_cast<double>(over_tolerance) <= fraction * static_cast<double>(pixels);
  }
  std::string describe() const;
};
PictureDiff compare_pictures(const Rgba& a, const Rgba& b, int32_t tolerance);

}  // namespace kit::gfx
