// The walk every vector writer makes over a drawing list: geometry as lines and filled
// outlines (markers expanded to their shapes, hatching to its strokes), texts as they are.
#pragma once

#include <vector>

#include "kit/core/graphics.h"

namespace kit::gfx {

// Calls line(style, points) and fill(style, points) for every command that draws geometry,
// and text(command) for texts; the clear command fills the whole target.
template <class Line, class Fill, class Text>
void walk(const DrawList& list, Line line, Fill fill, Text text) {
  for (const Command& c : list.commands) {
    switch (c.kind) {
      case CmdKind::Clear: fill(c.style, std::vector<Pt>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}); break;
      case CmdKind::Polyline:
        if (c.ends.empty()) line(c.style, c.pts);
        else for_each_polygon(c, [&](const Pt* pts, std::size_t n) { line(c.style, std::vector<Pt>(pts, pts + n)); });
        break;
      case CmdKind::Polygon:
        if (c.fill == FillKind::Hatched) {
          Style s = c.style;
          s.line_type = LineType::Solid;
          for (auto& l : hatch_lines(c, list.aspect)) line(s, l);
        } else if (c.ends.empty()) {
          fill(c.style, c.pts);
        } else {
          for_each_polygon(c, [&](const Pt* pts, std::size_t n) { fill(c.style, std::vector<Pt>(pts, pts + n)); });
        }
        break;
      case CmdKind::Marker: {
        Shape s = marker_shape(c, list.aspect);
        for (auto& l : s.lines) line(c.style, l);
        for (auto& f : s.fills) fill(c.style, f);
        break;
      }
      case CmdKind::Text: text(c); break;
      case CmdKind::Discs:
        for_each_disc(c, [&](const Command& f, const Command& o) {
          if (!f.pts.empty()) fill(f.style, f.pts);
          line(o.style, o.pts);
        });
        break;
    }
  }
}

}  // namespace kit::gfx
