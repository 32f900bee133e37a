// The plot's drawing surface: each call goes to the kit surface and, when recording, into
// the text record.
#include "classic_plot/utilities/surface.h"

#include <cstdio>

namespace tvm {

namespace it = kit::items;

namespace {
// A tiny negative value such as -0.00001 prints as "-0.0000"; it is turned into "0.0000" so that
// the sign of a rounded zero cannot make two records differ.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  std::string s(b);
  return s == "-0.0000" ? "0.0000" : s;
}
// Keeps the low 24 bits as six hex digits, so 255 gives "0000FF" and -1 gives "FFFFFF".
std::string colour_text(int32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "%06X", static_cast<unsigned>(c) & 0xFFFFFFu);
  return b;
}
// Stops at the shorter of the two lists; polygon and polyline write the length of xs in front of
// these pairs.
std::string points(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::string s;
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) s += " " + num(xs[i]) + "," + num(ys[i]);
  return s;
}
}  // namespace

void Surface::put(std::string line) { calls_.push_back(std::move(line)); }

void Surface::pen(int32_t colour, int32_t style, double width_portions, int32_t width_pixels) {
  if (handle_) it::set_pen(handle_, colour, style, width_portions, width_pixels);
  if (recording_) {
    // A positive width in portions wins over one in pixels, and with neither the record says 1px:
    // pen(255) gives "pen 0000FF s0 w1px". The kit call above gets both widths as they came.
    std::string w = width_portions > 0 ? num(width_portions) : std::to_string(width_pixels > 0 ? width_pixels : 1) + "px";
    put("pen " + colour_text(colour) + " s" + std::to_string(style) + " w" + w);
  }
}

void Surface::brush(int32_t colour) {
  if (handle_) it::set_brush(handle_, colour);
  if (recording_) put("brush " + colour_text(colour));
}

void Surface::font(int32_t f) {
  // Handle 0 is not selected into the kit surface, yet the call still leaves its line in the
  // record.
  if (handle_ && f != 0) it::set_font(handle_, f);
  if (recording_) put("font");  // handles differ from run to run
}

void Surface::line(double x1, double y1, double x2, double y2) {
  if (handle_) it::line(handle_, x1, y1, x2, y2);
  if (recording_) put("line " + num(x1) + "," + num(y1) + " " + num(x2) + "," + num(y2));
}

void Surface::rectangle(double x1, double y1, std::optional<double> x2, double y2) {
  if (handle_) it::rectangle(handle_, x1, y1, x2, y2);
  if (recording_) put("rectangle " + num(x1) + "," + num(y1) + " " + (x2 ? num(*x2) : std::string("square")) + "," + num(y2));
}

void Surface::circle(double x, double y, double radius) {
  if (handle_) it::circle(handle_, x, y, radius);
  if (recording_) put("circle " + num(x) + "," + num(y) + " r" + num(radius));
}

void Surface::polygon(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (handle_) it::polygon(handle_, xs, ys);
  if (recording_) put("polygon " + std::to_string(xs.size()) + points(xs, ys));
}

void Surface::polyline(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (handle_) it::polyline(handle_, xs, ys);
  if (recording_) put("polyline " + std::to_string(xs.size()) + points(xs, ys));
}

void Surface::text(const std::string& s, double x, double y, int32_t colour, int32_t background) {
  if (handle_) it::text(handle_, s, x, y, colour, background);
  // The background goes to the kit surface only, so two texts that differ in nothing else leave
  // the same line.
  if (recording_) put("text \"" + s + "\" " + num(x) + "," + num(y) + " " + colour_text(colour));
}

std::pair<double, double> Surface::text_extent(const std::string& s) {
  if (handle_) return it::text_extent(handle_, s);
  // The size counts bytes and the height is fixed: "abcd" measures 0.04 by 0.02.
  return {0.01 * static_cast<double>(s.size()), 0.02};
}

void Surface::note(const std::string& what) {
  if (recording_) put(what);
}

std::string Surface::dump() const {
  std::string out;
  // The last line ends with a newline too; an empty record gives an empty string.
  for (const std::string& l : calls_) out += l + "\n";
  return out;
}

}  // namespace tvm
