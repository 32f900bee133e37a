// The drawing surface the plot routines paint on: a kit surface (the window's picture, a
// bitmap or a printed page) and, for tests and checks, a record of every call as one text
// line, so that what a routine drew can be compared without pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/front_items/drawing.h"

namespace tvm {

class Surface {
 public:
  // A kit surface (0: none, the calls are only recorded when recording is on).
  explicit Surface(kit::items::Surface handle = 0, bool recording = false) : handle_(handle), recording_(recording) {}
  kit::items::Surface handle() const { return handle_; }

  // A pen: colour 0xBBGGRR, style 0 solid, 1 dashed, 2 dotted; a width in portions or in
  // pixels (neither: 1 pixel).
  void pen(int32_t colour, int32_t style = 0, double width_portions = 0, int32_t width_pixels = 0);
  void brush(int32_t colour);
  void font(int32_t font);
  void line(double x1, double y1, double x2, double y2);
  // Without its second x the rectangle is a square on the device.
  void rectangle(double x1, double y1, std::optional<double> x2, double y2);
  void circle(double x, double y, double radius);
  void polygon(const std::vector<double>& xs, const std::vector<double>& ys);
  void polyline(const std::vector<double>& xs, const std::vector<double>& ys);
  void text(const std::string& s, double x, double y, int32_t colour, int32_t background = -1);
  // Width and height of a text in portions; a surface without a kit surface assumes 0.01
  // by 0.02 per character.
  std::pair<double, double> text_extent(const std::string& s);
  // A line of the record that names a step drawn elsewhere (tests).
  void note(const std::string& what);

  bool recording() const { return recording_; }
  // The record, one call a line, coordinates with four decimals.
  const std::vector<std::string>& calls() const { return calls_; }
  std::string dump() const;
  void clear_record() { calls_.clear(); }

 private:
  void put(std::string line);
  kit::items::Surface handle_;
  bool recording_;
  std::vector<std::string> calls_;
};

}  // namespace tvm
