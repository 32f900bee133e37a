// QPainter replay of drawing lists.
#include "kit/qt/painter.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "kit/core/dialog_model.h"
#include "kit/qt/qt_text.h"
#include "runtime/files.h"

namespace kit::qt {

namespace {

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

// The pixels an image's painter draws on, for painters of its strips on other threads.
struct Canvas {
  uchar* bits = nullptr;
  qsizetype bytes_per_line = 0;
  QImage::Format format = QImage::Format_RGB32;
  int strips = 1;  // how many strips a long run of fills is drawn in at once
};

// Fills drawn in plain mode one after the other: a map's bands are such a run.
bool plain_fill(const gfx::Command& c) {
  return c.kind == gfx::CmdKind::Polygon && c.fill != gfx::FillKind::Hatched && c.style.mode == gfx::DrawMode::Normal;
}

// Runs of at least this many fills are drawn in strips at once.
constexpr std::size_t strip_run = 4096;

// Draws a list on a painter whose device is w x h units, y down. Pens, brushes, fonts and
// modes are set only when they change: setting them is much of a plot's cost.
class Replayer {
 public:
  Replayer(QPainter& p, const gfx::DrawList& list, double w, double h, bool raster, const Canvas* canvas = nullptr)
      : p_(p), list_(list), w_(w), h_(h), raster_(raster), smooth_(raster && list.antialias), canvas_(canvas) {}

  void run() {
    const std::vector<gfx::Command>& cs = list_.commands;
    for (std::size_t i = 0; i < cs.size(); ++i) {
      const gfx::Command& c = cs[i];
      if (canvas_ && canvas_->strips > 1 && plain_fill(c)) {
        std::size_t end = i, polygons = 0;
        for (; end < cs.size() && plain_fill(cs[end]); ++end) polygons += std::max<std::size_t>(1, cs[end].ends.size());
        if (polygons >= strip_run) {
          flush();
          fill_in_strips(i, end, polygons);
          i = end - 1;
          continue;
        }
      }
      switch (c.kind) {
        case gfx::CmdKind::Clear:
          flush();
          p_.setCompositionMode(QPainter::CompositionMode_Source);
          mode_now_ = -1;
          p_.fillRect(QRectF(0, 0, w_, h_), colour_of(c.style.colour));
          break;
        case gfx::CmdKind::Polyline:
          gfx::for_each_polygon(c, [&](const gfx::Pt* pts, std::size_t n) { stroke(c.style, pts, n); });
          break;
        case gfx::CmdKind::Polygon:
          if (c.fill == gfx::FillKind::Hatched) {
            gfx::Style s = c.style;
            s.line_type = gfx::LineType::Solid;
            for (auto& l : gfx::hatch_lines(c, list_.aspect)) stroke(s, l);
          } else {
            gfx::for_each_polygon(c, [&](const gfx::Pt* pts, std::size_t n) { fill(c.style, pts, n); });
          }
          break;
        case gfx::CmdKind::Marker: marker(c); break;
        case gfx::CmdKind::Text: text(c); break;
        case gfx::CmdKind::Discs:
          gfx::for_each_disc(c, [&](const gfx::Command& f, const gfx::Command& o) {
            if (!f.pts.empty()) fill(f.style, f.pts.data(), f.pts.size());
            stroke(o.style, o.pts);
          });
          break;
      }
    }
    flush();
  }

 private:
  struct PenKey {
    int32_t colour = -1;
    double width = -1;
    gfx::LineType type = gfx::LineType::Solid;
    bool operator==(const PenKey&) const = default;
  };

  QPointF at(gfx::Pt q) const { return QPointF(q.x * w_, (1 - q.y) * h_); }

  void mode(const gfx::Style& s) {
    if (!raster_) return;
    const int x = s.mode == gfx::DrawMode::Xor ? 1 : 0;
    if (x == mode_now_) return;
    mode_now_ = x;
    p_.setCompositionMode(x ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
    // Smoothed edges would blend partly covered pixels: exclusive-or stays exact without.
    p_.setRenderHint(QPainter::Antialiasing, list_.antialias && !x);
  }

  // Widths scale with the surface, unless they are given in its pixels.
  double pen_width(const gfx::Style& s) const {
    return std::max(1.0, s.pixel_width ? s.line_width : s.line_width * h_ / 1000);
  }

  void use_pen(const gfx::Style& s) {
    PenKey k{s.colour, pen_width(s), s.line_type};
    if (k == pen_now_ && !no_pen_) return;
    pen_now_ = k;
    no_pen_ = false;
    QPen pen(colour_of(s.colour));
    pen.setWidthF(k.width);
    pen.setStyle(pen_style(s.line_type));
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
  }

  // Two-point strokes (ticks, marks, the arms of plus and cross markers) of one style are
  // gathered and drawn in one call. Smoothed, a one-pixel line between two pixel rows would
  // be drawn half in each: lines that run only across and up (ticks, frames, marks, plus
  // signs) are put on the pixel grid and drawn unsmoothed, so they stay crisp (and fast).
  void flush() {
    if (!straight_.isEmpty()) {
      if (smooth_ && mode_now_ == 0) p_.setRenderHint(QPainter::Antialiasing, false);
      p_.drawLines(straight_);
      if (smooth_ && mode_now_ == 0) p_.setRenderHint(QPainter::Antialiasing, true);
      straight_.clear();
    }
    if (!slanted_.isEmpty()) {
      p_.drawLines(slanted_);
      slanted_.clear();
    }
  }

  // Whether the polyline runs only across and up; then it is moved onto the pixel grid.
  bool snap(QPolygonF& pl) const {
    if (!smooth_ || mode_now_ != 0) return false;
    for (qsizetype i = 1; i < pl.size(); ++i)
      if (std::abs(pl[i].x() - pl[i - 1].x()) > 1e-9 && std::abs(pl[i].y() - pl[i - 1].y()) > 1e-9) return false;
    const double half = std::lround(pen_now_.width) % 2 ? 0.5 : 0.0;
    for (QPointF& q : pl) q = QPointF(std::floor(q.x()) + half, std::floor(q.y()) + half);
    return true;
  }

  void set_style(const gfx::Style& s) {
    const int x = s.mode == gfx::DrawMode::Xor ? 1 : 0;
    PenKey k{s.colour, pen_width(s), s.line_type};
    if ((raster_ && x != mode_now_) || !(k == pen_now_) || no_pen_) flush();
    mode(s);
    use_pen(s);
  }

  void draw_poly() {
    const bool grid = snap(poly_);
    if (poly_.size() == 2) {
      (grid ? straight_ : slanted_).append(QLineF(poly_[0], poly_[1]));
      return;
    }
    flush();
    if (grid) p_.setRenderHint(QPainter::Antialiasing, false);
    p_.drawPolyline(poly_);
    if (grid) p_.setRenderHint(QPainter::Antialiasing, true);
  }

  void stroke_points(const gfx::Style& s, std::initializer_list<gfx::Pt> pts) {
    set_style(s);
    poly_.clear();
    for (const auto& q : pts) poly_ << at(q);
    draw_poly();
  }

  void stroke(const gfx::Style& s, const std::vector<gfx::Pt>& pts) { stroke(s, pts.data(), pts.size()); }
  void stroke(const gfx::Style& s, const gfx::Pt* pts, std::size_t n) {
    set_style(s);
    poly_.clear();
    for (std::size_t i = 0; i < n; ++i) poly_ << at(pts[i]);
    draw_poly();
  }

  void fill(const gfx::Style& s, const gfx::Pt* pts, std::size_t n) {
    flush();
    mode(s);
    // The pen and the brush change only when the fill's colour does (a map's bands are
    // tens of thousands of polygons in a few colours).
    if (!no_pen_ || brush_now_ != s.colour) {
      p_.setPen(Qt::NoPen);
      no_pen_ = true;
      p_.setBrush(colour_of(s.colour));
      brush_now_ = s.colour;
    }
    poly_.clear();
    for (std::size_t i = 0; i < n; ++i) poly_ << at(pts[i]);
    p_.drawPolygon(poly_);
  }

  // The `polygons` fills of commands [from, to) drawn by one painter a strip of the image, the strips on threads of
  // Qt's pool. Each painter draws every fill that reaches its strip, in order, clipped to
  // the strip, with the brush, pen, mode and smoothing the image's own painter would use:
  // a pixel takes the same fills in the same order either way, so the picture is the same
  // one. The image's painter draws nothing meanwhile, and its pen and brush stay as they are.
  void fill_in_strips(std::size_t from, std::size_t to, std::size_t polygons) {
    const std::vector<gfx::Command>& cs = list_.commands;
    // Each polygon with its colour and its extent down the image.
    struct Piece {
      const gfx::Pt* pts;
      uint32_t n;
      int32_t colour;
      float top, bottom;
    };
    std::vector<Piece> pieces;
    pieces.reserve(polygons);
    for (std::size_t k = from; k < to; ++k)
      gfx::for_each_polygon(cs[k], [&](const gfx::Pt* pts, std::size_t n) {
        double lo = 1e300, hi = -1e300;
        for (std::size_t i = 0; i < n; ++i) {
          const double y = (1 - pts[i].y) * h_;
          lo = std::min(lo, y);
          hi = std::max(hi, y);
        }
        pieces.push_back({pts, uint32_t(n), cs[k].style.colour, float(lo), float(hi)});
      });
    const int width = int(w_), height = int(h_), strips = std::min(canvas_->strips, std::max(1, height));
    // Red-first pixels are painted as Qt's own 32-bit ones, red and blue swapped in place
    // for the while: opaque fills are blended into those directly, the same sums either
    // way, where red-first ones are converted on every span.
    const bool swap = canvas_->format == QImage::Format_RGBX8888;
    auto swap_rows = [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(canvas_->bits + qsizetype(y) * canvas_->bytes_per_line);
        for (int x = 0; x < width; ++x) {
          const uint32_t v = row[x];
          row[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
      }
    };
    std::atomic<int> next{0};
    auto draw_strips = [&] {
      QImage img(canvas_->bits, width, height, canvas_->bytes_per_line, swap ? QImage::Format_RGB32 : canvas_->format);
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing, list_.antialias);
      p.setPen(Qt::NoPen);
      QPolygonF poly;
      for (int s = next++; s < strips; s = next++) {
        const int top = height * s / strips, bottom = height * (s + 1) / strips;
        if (swap) swap_rows(top, bottom);
        p.setClipRect(QRect(0, top, width, bottom - top));
        int32_t brush = -1;
        for (const Piece& piece : pieces) {
          // A fill changes no pixel more than a row beyond its extent.
          if (piece.bottom < float(top - 1) || piece.top > float(bottom + 1)) continue;
          if (piece.colour != brush) {
            brush = piece.colour;
            p.setBrush(colour_of(brush));
          }
          poly.clear();
          for (uint32_t i = 0; i < piece.n; ++i) poly << at(piece.pts[i]);
          p.drawPolygon(poly);
        }
        if (swap) swap_rows(top, bottom);
      }
    };
    // Helpers only where the pool has a free thread; this thread draws what they leave.
    // The semaphore is shared with them: a helper may still be inside release() when
    // this thread's acquire() returns.
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto done = std::make_shared<QSemaphore>();
    int helpers = 0;
    for (int k = 1; k < strips; ++k) {
      if (!pool->tryStart([&draw_strips, done] {
            draw_strips();
            done->release();
          }))
        break;
      ++helpers;
    }
    draw_strips();
    done->acquire(helpers);
  }

  void marker(const gfx::Command& c) {
    if (c.marker == gfx::Marker::Plus || c.marker == gfx::Marker::Cross) {
      // The two arms straight from the size, without building the shape.
      const gfx::Pt m = c.pts[0];
      const double hy = c.size / 2, hx = hy / list_.aspect;
      if (c.marker == gfx::Marker::Plus) {
        stroke_points(c.style, {{m.x - hx, m.y}, {m.x + hx, m.y}});
        stroke_points(c.style, {{m.x, m.y - hy}, {m.x, m.y + hy}});
      } else {
        stroke_points(c.style, {{m.x - hx, m.y - hy}, {m.x + hx, m.y + hy}});
        stroke_points(c.style, {{m.x - hx, m.y + hy}, {m.x + hx, m.y - hy}});
      }
      return;
    }
    gfx::Shape s = gfx::marker_shape(c, list_.aspect);
    for (auto& l : s.lines) stroke(c.style, l);
    for (auto& f : s.fills) fill(c.style, f.data(), f.size());
  }

  void text(const gfx::Command& c) {
    flush();
    mode(c.style);
    const QString family = family_name(c.font_family);
    const int px = std::max(1, static_cast<int>(c.size * h_));
    if (family != font_family_ || px != font_px_ || c.font_style != font_style_) {
      font_ = QFont(family);
      font_.setPixelSize(px);
      font_.setItalic(c.font_style & gfx::text_style::italic);
      font_.setUnderline(c.font_style & gfx::text_style::underline);
      font_.setStrikeOut(c.font_style & gfx::text_style::strike_out);
      font_.setBold(c.font_style & gfx::text_style::bold);
      p_.setFont(font_);
      font_family_ = family;
      font_px_ = px;
      font_style_ = c.font_style;
    }
    if (no_pen_ || pen_now_.colour != c.style.colour || pen_now_.width != 1 || pen_now_.type != gfx::LineType::Solid) {
      p_.setPen(colour_of(c.style.colour));
      pen_now_ = {c.style.colour, 1, gfx::LineType::Solid};
      no_pen_ = false;
    }
    const QString shown = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
    const double stretch = gfx::text_stretch(c, list_.aspect);
    const QTransform keep = p_.transform();
    p_.translate(at(c.pts[0]));
    if (c.rotation != 0) p_.rotate(-c.rotation);
    if (stretch != 1) p_.scale(stretch, 1);
    double dx = 0;
    if (c.justify != gfx::Justify::Left) {
      double tw = p_.fontMetrics().horizontalAdvance(shown);
      dx = c.justify == gfx::Justify::Centre ? -tw / 2 : -tw;
    }
    p_.drawText(QPointF(dx, 0), shown);
    p_.setTransform(keep);
  }

  QPainter& p_;
  const gfx::DrawList& list_;
  const double w_, h_;
  const bool raster_;
  const bool smooth_;
  const Canvas* const canvas_;
  int mode_now_ = -1;  // 0 normal, 1 exclusive-or
  PenKey pen_now_;
  bool no_pen_ = false;
  int32_t brush_now_ = -1;  // the fill colour while no_pen_ holds
  QVector<QLineF> straight_, slanted_;
  QPolygonF poly_;
  QFont font_;
  QString font_family_;
  int font_px_ = -1;
  int32_t font_style_ = 0;
};

void paint(QPainter& p, const gfx::DrawList& list, double w, double h, bool raster, const Canvas* canvas = nullptr) {
  Replayer(p, list, w, h, raster, canvas).run();
}

// Strips for a long run of fills: one a thread the machine has, at most eight.
int machine_strips() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

// Draws the list onto an image from a thread of Qt's global pool. Qt's raster painter hands
// every batch of a few hundred spans (a long smoothed curve makes hundreds of them) to that
// pool and waits for it, unless it already runs there: on a busy machine the hand-overs
// cost several times the drawing. From a pool thread the spans are blended in place.
void paint_image(QImage& img, const gfx::DrawList& list, int strips) {
  QThreadPool* pool = QThreadPool::globalInstance();
  auto job = [&] {
    const Canvas canvas{img.bits(), img.bytesPerLine(), img.format(), strips > 0 ? strips : machine_strips()};
    QPainter p(&img);
    paint(p, list, img.width(), img.height(), true, &canvas);
  };
  if (pool->contains(QThread::currentThread())) return job();
  const auto done = std::make_shared<QSemaphore>();  // outlives a release() still running
  pool->start([&job, done] {
    job();
    done->release();
  });
  done->acquire();
}

}  // namespace

void replay(const gfx::DrawList& list, QImage& onto, int32_t width, int32_t height) {
  if (onto.width() != width || onto.height() != height || onto.format() != QImage::Format_RGB32) {
    onto = QImage(width, height, QImage::Format_RGB32);
    onto.fill(Qt::white);
  }
  paint_image(onto, list, 0);
}

void replay(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height) {
  replay_in_strips(list, onto, width, height, 0);
}

void replay_in_strips(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height, int32_t strips) {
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
  paint_image(img, list, strips);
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

fio::Status write_pdf(const gfx::DrawList& list, const std::string& path) {
  // The page is made in memory and written as every other picture is (through the write gate).
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));  // the picture from the page's top left corner
    pdf.setResolution(150);
    pdf.setCreator("Korvalin Suite");
    QPainter p;
    if (!p.begin(&pdf))
      return fio::Status::error(EIO, "Cannot write file '" + path + "': the picture could not be encoded (no page)");
    double h = pdf.height(), w = std::min<double>(pdf.width(), h * list.aspect);
    paint(p, list, w, w / list.aspect, false);
    p.end();
  }
  return fio::write_file_atomic(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                true);
}

}  // namespace kit::qt
