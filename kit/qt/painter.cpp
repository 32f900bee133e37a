// QPainter replay of drawing lists.
#include "kit/qt/painter.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cstring>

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

// Draws the list on a painter whose device is w x h units, y down.
void paint(QPainter& p, const gfx::DrawList& list, double w, double h, bool raster) {
  auto at = [&](gfx::Pt q) { return QPointF(q.x * w, (1 - q.y) * h); };
  auto mode = [&](const gfx::Style& s) {
    if (raster) p.setCompositionMode(s.mode == gfx::DrawMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                                   : QPainter::CompositionMode_SourceOver);
  };
  auto stroke = [&](const gfx::Style& s, const std::vector<gfx::Pt>& pts) {
    mode(s);
    QPen pen(colour_of(s.colour));
    pen.setWidthF(std::max(1.0, s.line_width * h / 1000));
    pen.setStyle(pen_style(s.line_type));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPolygonF poly;
    for (const auto& q : pts) poly << at(q);
    p.drawPolyline(poly);
  };
  auto fill = [&](const gfx::Style& s, const std::vector<gfx::Pt>& pts) {
    mode(s);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_of(s.colour));
    QPolygonF poly;
    for (const auto& q : pts) poly << at(q);
    p.drawPolygon(poly);
  };
  for (const gfx::Command& c : list.commands) {
    switch (c.kind) {
      case gfx::CmdKind::Clear:
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRectF(0, 0, w, h), colour_of(c.style.colour));
        break;
      case gfx::CmdKind::Polyline: stroke(c.style, c.pts); break;
      case gfx::CmdKind::Polygon: fill(c.style, c.pts); break;
      case gfx::CmdKind::Marker: {
        gfx::Shape s = gfx::marker_shape(c, list.aspect);
        for (auto& l : s.lines) stroke(c.style, l);
        for (auto& f : s.fills) fill(c.style, f);
        break;
      }
      case gfx::CmdKind::Text: {
        mode(c.style);
        QFont font("DejaVu Sans");
        font.setPixelSize(std::max(1, static_cast<int>(c.size * h)));
        p.setFont(font);
        p.setPen(colour_of(c.style.colour));
        p.save();
        p.translate(at(c.pts[0]));
        p.rotate(-c.rotation);
        double tw = p.fontMetrics().horizontalAdvance(QString::fromStdString(c.text));
        double dx = c.justify == gfx::Justify::Centre ? -tw / 2 : c.justify == gfx::Justify::Right ? -tw : 0;
        p.drawText(QPointF(dx, 0), QString::fromStdString(c.text));
        p.restore();
        break;
      }
    }
  }
}

}  // namespace

void replay(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height) {
  if (onto.width != width || onto.height != height) {
    onto.width = width;
    onto.height = height;
    onto.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  }
  // Exclusive-or needs a format without premultiplied alpha: draw on RGB32, then copy out.
  QImage img(width, height, QImage::Format_RGB32);
  for (int32_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* px = &onto.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      line[x] = qRgb(px[0], px[1], px[2]);
    }
  }
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    paint(p, list, width, height, true);
  }
  for (int32_t y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* px = &onto.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      px[0] = static_cast<uint8_t>(qRed(line[x]));
      px[1] = static_cast<uint8_t>(qGreen(line[x]));
      px[2] = static_cast<uint8_t>(qBlue(line[x]));
      px[3] = 255;
    }
  }
}

gfx::Rgba rasterise(const gfx::DrawList& list, int32_t width, int32_t height) {
  gfx::Rgba out;
  replay(list, out, width, height);
  return out;
}

gfx::Rgba load_picture(const std::string& path) {
  gfx::Rgba out;
  QImage img;
  if (!img.load(QString::fromStdString(path))) return out;
  img = img.convertToFormat(QImage::Format_RGBA8888);
  out.width = img.width();
  out.height = img.height();
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4], img.constScanLine(y),
                static_cast<std::size_t>(out.width) * 4);
  return out;
}

bool write_pdf(const gfx::DrawList& list, const std::string& path) {
  std::string tmp = path + ".part";
  {
    QPdfWriter pdf(QString::fromStdString(tmp));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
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
