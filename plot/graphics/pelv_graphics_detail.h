// Small drawing steps shared by the 2-D plot, the contour and 3-D views and the quick view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"

namespace pelv::detail {

// The kit's text style bits of style index 1..9.
inline int32_t text_style_bits(int32_t index) {
  static constexpr int32_t codes[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  return index >= 1 && index <= 9 ? codes[index - 1] : 0;
}

// The kit's font family of font index 1..4.
inline int32_t font_family(int32_t index) { return 100 + std::clamp(index, 1, 4); }

// Gives the texts drawn since command `from` the style bits of a text preference.
inline void style_texts_since(kit::gfx::Graphics& g, std::size_t from, int32_t style_index) {
  std::vector<kit::gfx::Command>& cmds = g.current().list.commands;
  const int32_t bits = text_style_bits(style_index);
  for (std::size_t i = from; i < cmds.size(); ++i)
    if (cmds[i].kind == kit::gfx::CmdKind::Text) cmds[i].font_style = bits;
}

// Font, size and colour of a text preference on the graphics state and on a plot.
inline void use_text(kit::gfx::Graphics& g, kit::pg::Plot& plot, const Text_Style& t) {
  g.font(font_family(t.font));
  g.colour_rgb(t.colour);
  g.char_size(Milli_To_Unit(t.size), Milli_To_Unit2(t.size));
  plot.char_size(Milli_To_Unit(t.size), Milli_To_Unit2(t.size));
}

// The same, `scale` times the preference's size (sizes in thousandths taken in double).
inline void use_text_scaled(kit::gfx::Graphics& g, kit::pg::Plot& plot, const Text_Style& t, double scale = 1.0) {
  const double w = scale * (double(t.size) / 1000.0), h = scale * (2.0 * double(t.size) / 1000.0);
  g.font(font_family(t.font));
  g.colour_rgb(t.colour);
  g.char_size(w, h);
  plot.char_size(w, h);
}

// How much smaller than its size a text of `characters` characters, each `char_width` of the
// window wide, is written so that it takes at most `room` of the window's width, a tenth of
// the room kept free for wide letters: 1 when it fits.
inline double fitting_scale(std::size_t characters, double char_width, double room) {
  const double width = double(characters) * char_width;
  if (width <= 0.0) return 1.0;
  return std::clamp(0.9 * room / width, 0.0, 1.0);
}

// A profile's own title as the plots show it: without the cell and group that follow "CELL:".
inline std::string title_without_cell(std::string_view title) {
  const std::string t(title);
  const std::size_t at = t.find("CELL:");
  const std::string kept = at == std::string::npos ? t : t.substr(0, at);
  const std::size_t first = kept.find_first_not_of(' '), last = kept.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : kept.substr(first, last - first + 1);
}

// The room across the window of a title placed by the position 2 "Left" (from the frame's left
// side to the window's right edge), 4 "Right" (from the window's left edge to the frame's right
// side) or 3 "Centre" (centred on the frame, as far as the nearer edge allows on both sides).
inline double title_room(int32_t position) {
  const Graphics_State& s = graphics_state;
  const double mid = 0.5 * double(s.FrameLeft + s.FrameRight);
  if (position == 2) return 1.0 - double(s.FrameLeft);
  if (position == 4) return double(s.FrameRight);
  return 2.0 * std::min(mid, 1.0 - mid);
}

// A text at height y (window units), left, centred or right between the frame's sides by the
// position 2 "Left", 3 "Centre" or 4 "Right" of a text preference.
inline void placed_text(kit::gfx::Graphics& g, int32_t position, double y, const std::string& text) {
  const Graphics_State& s = graphics_state;
  double x = 0.5 * double(s.FrameLeft + s.FrameRight) * double(s.WinUnitsX);
  kit::gfx::Justify j = kit::gfx::Justify::Centre;
  if (position == 2) x = double(s.FrameLeft * s.WinUnitsX), j = kit::gfx::Justify::Left;
  if (position == 4) x = double(s.FrameRight * s.WinUnitsX), j = kit::gfx::Justify::Right;
  g.justify(j);
  g.text(x, y, text);
  g.justify(kit::gfx::Justify::Left);
}

// The title, the axis labels and the numbered axes of a map (the contour views and the detector
// image) in the text preferences; the axes cross at (x1, y1), numbered by `axis_options`.
void draw_map_texts_and_axes(kit::gfx::Graphics& g, kit::pg::Plot& plot, const std::string& xlabel,
                             const std::string& ylabel, double x1, double y1, std::string_view axis_options);

// The whole window in window units, unclipped.
inline void whole_window(kit::gfx::Graphics& g) {
  g.area(0, 0, 1, 1);
  g.units(0, 0, graphics_state.WinUnitsX, graphics_state.WinUnitsY);
  g.clip_off();
}

// The window cleared to `background` and the frame filled with `foreground`; the fill is
// left as outlines.
inline void paint_window_and_frame(kit::gfx::Graphics& g, int32_t background, int32_t foreground) {
  const Graphics_State& s = graphics_state;
  g.clear(background);
  g.colour_rgb(foreground);
  g.fill(kit::gfx::FillKind::Solid);
  g.rectangle(s.FrameLeft * s.WinUnitsX, s.FrameBottom * s.WinUnitsY, s.FrameRight * s.WinUnitsX,
              s.FrameTop * s.WinUnitsY);
  g.fill(kit::gfx::FillKind::Outline);
}

// The picture file a hard-copy driver writes; a printer is a PostScript file on these systems.
inline kit::res::PictureFile picture_kind(kit::res::HardCopyDriver d) {
  using D = kit::res::HardCopyDriver;
  using P = kit::res::PictureFile;
  switch (d) {
    case D::Eps: return P::Eps;
    case D::Svg: return P::Svg;
    case D::Hpgl: return P::Hpgl;
    case D::Dxf: return P::Dxf;
    case D::Cgm: return P::Cgm;
    case D::Bmp: return P::Bmp;
    case D::Pcx: return P::Pcx;
    case D::Png: return P::Png;
    case D::Pdf: return P::Pdf;
    case D::Wmf: return P::Wmf;
    case D::Emf: return P::Emf;
    case D::Printer:
    case D::PostScript: break;
  }
  return P::PostScript;
}

}  // namespace pelv::detail
