// QPainter replay of drawing lists.
#include "kit/qt/painter.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>
#include <cstring>

#include "kit/core/dialog_model.h"

namespace kit::qt {

namespace {

QColor colour_of(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

Qt::PenStyle pen_style(gfx::LineType t) {
  switch (t) {
    case gfx::LineType::Dotted: return Qt::DotLine;
    case gfx::LineType::Dashed: return Qt::DashLine;
    case gfx::LineType::DashDot: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

QString family_name(int32_t family) {
  switch (gfx::typeface_of(family)) {
    case gfx::Typeface::Serif: return QStringLiteral("DejaVu Serif");
    case gfx::Typeface::Mono: return QStringLiteral("DejaVu Sans Mono");
    default: return QStringLiteral("DejaVu Sans");
  }
}

// Draws the list on a painter whose device is w x h units, y down. Pens, brushes, fonts
// and modes are set only when they change: setting them is much of a plot's cost.
void paint(QPainter& p, const gfx::DrawList& list, double w, double h, bool raster) {
  auto at = [&](gfx::Pt q) { return QPointF(q.x * w, (1 - q.y) * h); };
  int mode_now = -1;  // 0 normal, 1 exclusive-or
  auto mode = [&](const gfx::Style& s) {
    if (!raster) return;
    const int x = s.mode == gfx::DrawMode::Xor ? 1 : 0;
    if (x == mode_now) return;
    mode_now = x;
    p.setCompositionMode(x ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
    // Smoothed edges would blend partly covered pixels: exclusive-or stays exact without.
    p.setRenderHint(QPainter::Antialiasing, list.antialias && !x);
  };
  struct PenKey {
    int32_t colour = -1;
    double width = -1;
    gfx::LineType type = gfx::LineType::Solid;
    bool operator==(const PenKey&) const = default;
  } pen_now;
  // Widths scale with the surface, unless they are given in its pixels.
  auto pen_width = [&](const gfx::Style& s) { return std::max(1.0, s.pixel_width ? s.line_width : s.line_width * h / 1000); };
  bool no_pen = false;
  auto use_pen = [&](const gfx::Style& s) {
    PenKey k{s.colour, pen_width(s), s.line_type};
    if (k == pen_now && !no_pen) return;
    pen_now = k;
    no_pen = false;
    QPen pen(colour_of(s.colour));
    pen.setWidthF(k.width);
    pen.setStyle(pen_style(s.line_type));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
  };
  // Two-point strokes (ticks, marks, the arms of plus and cross markers) of one style are
  // gathered and drawn in one call. Smoothed, a one-pixel line between two pixel rows would
  // be drawn half in each: lines that run only across and up (ticks, frames, marks, plus
  // signs) are put on the pixel grid and drawn unsmoothed, so they stay crisp (and fast).
  QVector<QLineF> straight, slanted;
  const bool smooth = raster && list.antialias;
  auto flush = [&] {
    if (!straight.isEmpty()) {
      if (smooth && mode_now == 0) p.setRenderHint(QPainter::Antialiasing, false);
      p.drawLines(straight);
      if (smooth && mode_now == 0) p.setRenderHint(QPainter::Antialiasing, true);
      straight.clear();
    }
    if (!slanted.isEmpty()) {
      p.drawLines(slanted);
      slanted.clear();
    }
  };
  QPolygonF poly;
  // Whether the polyline runs only across and up; then it is moved onto the pixel grid.
  auto snap = [&](QPolygonF& pl) {
    if (!smooth || mode_now != 0) return false;
    for (qsizetype i = 1; i < pl.size(); ++i)
      if (std::abs(pl[i].x() - pl[i - 1].x()) > 1e-9 && std::abs(pl[i].y() - pl[i - 1].y()) > 1e-9) return false;
    const double half = std::lround(pen_now.width) % 2 ? 0.5 : 0.0;
    for (QPointF& q : pl) q = QPointF(std::floor(q.x()) + half, std::floor(q.y()) + half);
    return true;
  };
  auto set_style = [&](const gfx::Style& s) {
    const int x = s.mode == gfx::DrawMode::Xor ? 1 : 0;
    PenKey k{s.colour, pen_width(s), s.line_type};
    if ((raster && x != mode_now) || !(k == pen_now) || no_pen) flush();
    mode(s);
    use_pen(s);
  };
  auto draw_poly = [&] {
    const bool grid = snap(poly);
    if (poly.size() == 2) {
      (grid ? straight : slanted).append(QLineF(poly[0], poly[1]));
      return;
    }
    flush();
    if (grid) p.setRenderHint(QPainter::Antialiasing, false);
    p.drawPolyline(poly);
    if (grid) p.setRenderHint(QPainter::Antialiasing, true);
  };
  auto stroke_points = [&](const gfx::Style& s, std::initializer_list<gfx::Pt> pts) {
    set_style(s);
    poly.clear();
    for (const auto& q : pts) poly << at(q);
    draw_poly();
  };
  auto stroke = [&](const gfx::Style& s, const std::vector<gfx::Pt>& pts) {
    set_style(s);
    poly.clear();
    for (const auto& q : pts) poly << at(q);
    draw_poly();
  };
  auto fill = [&](const gfx::Style& s, const std::vector<gfx::Pt>& pts) {
    flush();
    mode(s);
    p.setPen(Qt::NoPen);
    no_pen = true;
    p.setBrush(colour_of(s.colour));
    poly.clear();
    for (const auto& q : pts) poly << at(q);
    p.drawPolygon(poly);
  };
  QFont font;
  QString font_family;
  int font_px = -1;
  int32_t font_style = 0;
  for (const gfx::Command& c : list.commands) {
    switch (c.kind) {
      case gfx::CmdKind::Clear:
        flush();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        mode_now = -1;
        p.fillRect(QRectF(0, 0, w, h), colour_of(c.style.colour));
        break;
      case gfx::CmdKind::Polyline: stroke(c.style, c.pts); break;
      case gfx::CmdKind::Polygon:
        if (c.fill == gfx::FillKind::Hatched) {
          gfx::Style s = c.style;
          s.line_type = gfx::LineType::Solid;
          for (auto& l : gfx::hatch_lines(c, list.aspect)) stroke(s, l);
        } else {
          fill(c.style, c.pts);
        }
        break;
      case gfx::CmdKind::Marker: {
        if (c.marker == gfx::Marker::Plus || c.marker == gfx::Marker::Cross) {
          // The two arms straight from the size, without building the shape.
          const gfx::Pt m = c.pts[0];
          const double hy = c.size / 2, hx = hy / list.aspect;
          if (c.marker == gfx::Marker::Plus) {
            stroke_points(c.style, {{m.x - hx, m.y}, {m.x + hx, m.y}});
            stroke_points(c.style, {{m.x, m.y - hy}, {m.x, m.y + hy}});
          } else {
            stroke_points(c.style, {{m.x - hx, m.y - hy}, {m.x + hx, m.y + hy}});
            stroke_points(c.style, {{m.x - hx, m.y + hy}, {m.x + hx, m.y - hy}});
          }
          break;
        }
        gfx::Shape s = gfx::marker_shape(c, list.aspect);
        for (auto& l : s.lines) stroke(c.style, l);
        for (auto& f : s.fills) fill(c.style, f);
        break;
      }
      case gfx::CmdKind::Text: {
        flush();
        mode(c.style);
        const QString family = family_name(c.font_family);
        const int px = std::max(1, static_cast<int>(c.size * h));
        if (family != font_family || px != font_px || c.font_style != font_style) {
          font = QFont(family);
          font.setPixelSize(px);
          font.setItalic(c.font_style & gfx::text_style::italic);
          font.setUnderline(c.font_style & gfx::text_style::underline);
          font.setStrikeOut(c.font_style & gfx::text_style::strike_out);
          font.setBold(c.font_style & gfx::text_style::bold);
          p.setFont(font);
          font_family = family;
          font_px = px;
          font_style = c.font_style;
        }
        const QColor colour = colour_of(c.style.colour);
        if (no_pen || pen_now.colour != c.style.colour || pen_now.width != 1 || pen_now.type != gfx::LineType::Solid) {
          p.setPen(colour);
          pen_now = {c.style.colour, 1, gfx::LineType::Solid};
          no_pen = false;
        }
        const QString text = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
        const double stretch = gfx::text_stretch(c, list.aspect);
        const QTransform keep = p.transform();
        p.translate(at(c.pts[0]));
        if (c.rotation != 0) p.rotate(-c.rotation);
        if (stretch != 1) p.scale(stretch, 1);
        double dx = 0;
        if (c.justify != gfx::Justify::Left) {
          double tw = p.fontMetrics().horizontalAdvance(text);
          dx = c.justify == gfx::Justify::Centre ? -tw / 2 : -tw;
        }
        p.drawText(QPointF(dx, 0), text);
        p.setTransform(keep);
        break;
      }
    }
  }
  flush();
}

}  // namespace

void replay(const gfx::DrawList& list, QImage& onto, int32_t width, int32_t height) {
  if (onto.width() != width || onto.height() != height || onto.format() != QImage::Format_RGB32) {
    onto = QImage(width, height, QImage::Format_RGB32);
    onto.fill(Qt::white);
  }
  QPainter p(&onto);
  paint(p, list, width, height, true);
}

void replay(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    usage_error("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be drawn on");
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (onto.width != width || onto.height != height) {
    onto.width = width;
    onto.height = height;
    onto.pixels.assign(bytes, 255);
  }
  if (onto.pixels.size() != bytes)
    usage_error("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels holds " +
                std::to_string(onto.pixels.size()) + " bytes, not " + std::to_string(bytes) +
                " (make it with render_picture)");
  // The picture's bytes are red, green, blue and an opaque alpha: Qt paints on them in
  // place as RGBX, where the fourth byte stays 255 (so exclusive-or leaves it alone).
  QImage img(onto.pixels.data(), width, height, width * 4, QImage::Format_RGBX8888);
  QPainter p(&img);
  paint(p, list, width, height, true);
}

gfx::Rgba rasterise(const gfx::DrawList& list, int32_t width, int32_t height) {
  gfx::Rgba out;
  replay(list, out, width, height);
  return out;
}

namespace {
// The rows of an image of four bytes a pixel, red first.
gfx::Rgba copy_rows(const QImage& img) {
  gfx::Rgba out;
  out.width = img.width();
  out.height = img.height();
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4], img.constScanLine(y),
                static_cast<std::size_t>(out.width) * 4);
  return out;
}
}  // namespace

gfx::Rgba picture_of(const QImage& image) { return copy_rows(image.convertToFormat(QImage::Format_RGBX8888)); }

std::string png_by_qt(const gfx::Rgba& picture) {
  QImage img(picture.pixels.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

gfx::Rgba load_picture(const std::string& path) {
  gfx::Rgba out;
  QImage img;
  if (!img.load(QString::fromStdString(path))) return out;
  return copy_rows(img.convertToFormat(QImage::Format_RGBA8888));
}

bool write_pdf(const gfx::DrawList& list, const std::string& path) {
  std::string tmp = path + ".part";
  {
    QPdfWriter pdf(QString::fromStdString(tmp));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));  // the picture from the page's top left corner
    pdf.setResolution(150);
    pdf.setCreator("Korvalin Suite");
    QPainter p;
    if (!p.begin(&pdf)) return false;
    double h = pdf.height(), w = std::min<double>(pdf.width(), h * list.aspect);
    paint(p, list, w, w / list.aspect, false);
    p.end();
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace kit::qt
