// The peer of the drawing benchmarks: the primitives of a drawing list turned into pixel
// coordinates once, then drawn with QPainter directly on a QImage, smoothed as the kit draws.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include <vector>

#include "kit/core/graphics.h"

namespace bench_peer {

struct Direct {
  struct Line {
    QColor colour;
    QPolygonF pts;
  };
  struct Text {
    QColor colour;
    QPointF at;
    double rotation;
    int justify;
    QString text;
  };
  std::vector<Line> lines;
  std::vector<Text> texts;
};

inline Direct direct_drawing(const kit::gfx::DrawList& list, int32_t w, int32_t h) {
  Direct d;
  auto at = [&](kit::gfx::Pt q) { return QPointF(q.x * w, (1 - q.y) * h); };
  auto colour = [](int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
  for (const kit::gfx::Command& c : list.commands) {
    if (c.kind == kit::gfx::CmdKind::Polyline || c.kind == kit::gfx::CmdKind::Polygon) {
      kit::gfx::for_each_polygon(c, [&](const kit::gfx::Pt* pts, std::size_t n) {
        Direct::Line l{colour(c.style.colour), {}};
        for (std::size_t i = 0; i < n; ++i) l.pts << at(pts[i]);
        d.lines.push_back(l);
      });
    } else if (c.kind == kit::gfx::CmdKind::Marker) {
      for (auto& s : kit::gfx::marker_shape(c, list.aspect).lines) {
        Direct::Line l{colour(c.style.colour), {}};
        for (auto& p : s) l.pts << at(p);
        d.lines.push_back(l);
      }
    } else if (c.kind == kit::gfx::CmdKind::Text) {
      d.texts.push_back({colour(c.style.colour), at(c.pts[0]), c.rotation, static_cast<int>(c.justify),
                         QString::fromStdString(c.text)});
    }
  }
  return d;
}

// The peer's font: DejaVu Sans at `pixels` pixels.
inline QFont direct_font(int pixels) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixels);
  return font;
}

// One drawing of the peer, the image filled white first.
inline void draw_direct(QImage& img, const Direct& d, const QFont& font) {
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const auto& l : d.lines) {
    p.setPen(QPen(l.colour, 1));
    p.drawPolyline(l.pts);
  }
  p.setFont(font);
  for (const auto& t : d.texts) {
    p.setPen(t.colour);
    p.save();
    p.translate(t.at);
    p.rotate(-t.rotation);
    double tw = p.fontMetrics().horizontalAdvance(t.text);
    p.drawText(QPointF(t.justify == 1 ? -tw / 2 : t.justify == 2 ? -tw : 0, 0), t.text);
    p.restore();
  }
  p.end();
}

}  // namespace bench_peer
