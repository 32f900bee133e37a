// The graphics state machine, clipping in the core (so writers without a clip of their own
// draw the same picture) and the text dump of drawing lists.
#include "kit/core/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/core/dialog_model.h"

namespace kit::gfx {

namespace {

// Records drawing calls as command lists, one per target, for writers to replay later. A call maps
// its user coordinates through the current units and area, cuts or drops what the clip excludes,
// and appends a command carrying the style in force at that moment; later changes of units, colour
// or clip leave recorded commands alone. The state is shared by all targets, while select, push
// and pop only choose which list receives the commands. Free functions expand markers, discs and
// hatches into plain lines and polygons, and dump writes a list as text.
constexpr double pi = 3.14159265358979323846;

// Values that would round to zero are written as plain zero, so -0.00001 gives 0.0000 and not
// -0.0000, and dumps compare equal.
void fmt(std::string& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", std::abs(v) < 5e-5 ? 0.0 : v);
  out += buf;
}

// The mask keeps the low 24 bits, so the output is always six digits, even for a negative value.
void hex(std::string& out, int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(v) & 0xFFFFFFu);
  out += buf;
}

const char* kind_name(CmdKind k) {
  switch (k) {
    case CmdKind::Clear: return "clear";
    case CmdKind::Polyline: return "line";
    case CmdKind::Polygon: return "fill";
    case CmdKind::Marker: return "marker";
    case CmdKind::Text: return "text";
    case CmdKind::Discs: return "discs";
  }
  return "?";
}

// The sixteen standard colours, then a grey ramp.
std::array<int32_t, 256> default_palette() {
  std::array<int32_t, 256> p{};
  const int32_t base[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                            0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = base[i];
  for (int i = 16; i < 256; ++i) {
    // Spreads 240 greys over the full range: entry 16 gives 0, entry 135 gives 119*255/239 = 126,
    // entry 255 gives 255.
    int g = (i - 16) * 255 / 239;
    p[static_cast<std::size_t>(i)] = g | (g << 8) | (g << 16);
  }
  return p;
}

// Liang-Barsky: the part of segment a-b inside the box, false when none.
bool clip_segment(Pt& a, Pt& b, const Box& box) {
  // t0 and t1 bound the visible stretch as fractions of the segment. With a box from 0 to 1, a
  // segment from x = -1 to x = 1 has dx = 2; the left side gives t = -1/-2 = 0.5, so it starts at
  // x = 0.
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this side has no crossing to compute: it is out altogether or not
    // limited by this side.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  Pt a0 = a;
  // An end that needs no cut is left untouched, bit for bit. clip_polyline relies on this when it
  // compares ends for equality.
  if (t1 < 1) b = {a0.x + t1 * dx, a0.y + t1 * dy};
  if (t0 > 0) a = {a0.x + t0 * dx, a0.y + t0 * dy};
  return true;
}

// One line of a dump: the command's kind and style, then the points given.
void dump_line(std::string& out, const Command& c, const Pt* pts, std::size_t n) {
  out += kind_name(c.kind);
  out += " c=";
  hex(out, c.style.colour);
  if (c.style.mode == DrawMode::Xor) out += " xor";
  if (c.kind == CmdKind::Polyline) {
    out += " lt=" + std::to_string(static_cast<int>(c.style.line_type)) + " w=";
    fmt(out, c.style.line_width);
    if (c.style.pixel_width) out += "px";
  }
  if (c.kind == CmdKind::Polygon)
    out += " f=" + std::to_string(static_cast<int>(c.fill)) + "/" + std::to_string(c.fill_density) + "/" +
           std::to_string(c.fill_angle);
  if (c.kind == CmdKind::Marker) {
    out += " m=" + std::to_string(static_cast<int>(c.marker)) + " s=";
    fmt(out, c.size);
  }
  if (c.kind == CmdKind::Text) {
    out += " h=";
    fmt(out, c.size);
    out += " cw=";
    fmt(out, c.char_width);
    out += " j=" + std::to_string(static_cast<int>(c.justify)) + " r=";
    fmt(out, c.rotation);
    if (c.font_style != 0) out += " fs=" + std::to_string(c.font_style);
    out += " \"" + c.text + "\"";
  }
  for (std::size_t i = 0; i < n; ++i) {
    out += ' ';
    fmt(out, pts[i].x);
    out += ',';
    fmt(out, pts[i].y);
  }
  out += '\n';
}

}  // namespace

// A command of several polygons or polylines gives a line each, as a command each would.
std::string DrawList::dump() const {
  std::string out;
  for (const Command& c : commands) {
    if (c.kind == CmdKind::Polygon || c.kind == CmdKind::Polyline) {
      for_each_polygon(c, [&](const Pt* pts, std::size_t n) { dump_line(out, c, pts, n); });
    } else if (c.kind == CmdKind::Discs) {
      for_each_disc(c, [&](const Command& fill, const Command& outline) {
        // Discs without a fill colour arrive with an empty fill and give only their outline line.
        if (!fill.pts.empty()) dump_line(out, fill, fill.pts.data(), fill.pts.size());
        dump_line(out, outline, outline.pts.data(), outline.pts.size());
      });
    } else {
      dump_line(out, c, c.pts.data(), c.pts.size());
    }
  }
  return out;
}

// Calls f once per disc, in order, with the fill first so that the outline is drawn over it. Both
// commands are reused for the next disc, so f must copy what it wants to keep.
void for_each_disc(const Command& discs, const std::function<void(const Command&, const Command&)>& f) {
  Command fill, outline;
  fill.kind = CmdKind::Polygon;
  fill.style.colour = discs.fill_colour & 0xFFFFFF;
  fill.fill = FillKind::Solid;
  outline.kind = CmdKind::Polyline;
  outline.style = discs.style;
  fill.pts.reserve(disc_sides);
  outline.pts.reserve(disc_sides + 1);
  for (const Pt& c : discs.pts) {
    outline.pts.clear();
    for (int i = 0; i < disc_sides; ++i) {
      const double a = 2 * pi * i / disc_sides;
      // The centre's y is turned over (1 - y) while the outline keeps its radius, so disc centres
      // count y from the opposite edge to the points passed on.
      outline.pts.push_back({c.x + discs.radius_x * std::cos(a), 1 - (c.y - discs.radius_y * std::sin(a))});
    }
    // A negative fill colour means no fill, and fill.pts stays empty. The copy is taken before the
    // outline gets its closing point, as a polygon closes by itself.
    if (discs.fill_colour >= 0) fill.pts = outline.pts;
    outline.pts.push_back(outline.pts.front());
    f(fill, outline);
  }
}

// Gives the strokes and filled areas of a marker in target coordinates. The marker command must
// hold its centre as first point; at() throws when there is none.
Shape marker_shape(const Command& m, double aspect) {
  Shape s;
  const Pt c = m.pts.at(0);
  // With size 0.02 and aspect 2, hy is 0.01 and hx 0.005: x is a fraction of the width, which is
  // twice the height here.
  const double hy = m.size / 2, hx = hy / aspect;  // square on the target
  auto at = [&](double fx, double fy) { return Pt{c.x + fx * hx, c.y + fy * hy}; };
  auto ring = [&](int n) {
    std::vector<Pt> r;
    // Runs to i = n inclusive, so the last point meets the first and the ring also works as a
    // closed line.
    for (int i = 0; i <= n; ++i) r.push_back(at(std::cos(2 * pi * i / n), std::sin(2 * pi * i / n)));
    return r;
  };
  switch (m.marker) {
    case Marker::Dot: s.fills.push_back({at(-0.3, -0.3), at(0.3, -0.3), at(0.3, 0.3), at(-0.3, 0.3)}); break;
    case Marker::Plus:
      s.lines.push_back({at(-1, 0), at(1, 0)});
      s.lines.push_back({at(0, -1), at(0, 1)});
      break;
    case Marker::Cross:
      s.lines.push_back({at(-1, -1), at(1, 1)});
      s.lines.push_back({at(-1, 1), at(1, -1)});
      break;
    case Marker::Square: s.lines.push_back({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1), at(-1, -1)}); break;
    case Marker::FilledSquare: s.fills.push_back({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)}); break;
    case Marker::Circle: s.lines.push_back(ring(16)); break;
    case Marker::FilledCircle: s.fills.push_back(ring(16)); break;
    case Marker::Triangle: s.lines.push_back({at(-1, -1), at(1, -1), at(0, 1), at(-1, -1)}); break;
    case Marker::FilledTriangle: s.fills.push_back({at(-1, -1), at(1, -1), at(0, 1)}); break;
    case Marker::Diamond: s.lines.push_back({at(0, -1), at(1, 0), at(0, 1), at(-1, 0), at(0, -1)}); break;
  }
  return s;
}

// A line that leaves the box and comes back gives several pieces, in drawing order; one that never
// touches it gives none.
std::vector<std::vector<Pt>> clip_polyline(const std::vector<Pt>& pts, const Box& box) {
  std::vector<std::vector<Pt>> out;
  std::vector<Pt> cur;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Pt a = pts[i], b = pts[i + 1];
    if (!clip_segment(a, b, box)) {
      if (cur.size() > 1) out.push_back(cur);
      cur.clear();
      continue;
    }
    // Starts a new piece unless this segment begins exactly where the piece so far ended.
    if (cur.empty() || !(cur.back() == a)) {
      if (cur.size() > 1) out.push_back(cur);
      cur = {a};
    }
    cur.push_back(b);
    if (!(b == pts[i + 1])) {  // left the box here
      out.push_back(cur);
      cur.clear();
    }
  }
  if (cur.size() > 1) out.push_back(cur);
  // A single point has no segment for the loop above, so it is tested on its own.
  if (pts.size() == 1 && box.inside(pts[0])) out.push_back(pts);
  return out;
}

// The result is one ring even when the visible area falls into separate parts: these stay joined
// along the box edge. Fewer than three points, before or after cutting, give an empty result.
std::vector<Pt> clip_polygon(const std::vector<Pt>& pts, const Box& box) {
  if (pts.size() < 3) return {};
  // Most polygons of a map lie wholly inside: they stay as they are.
  if (std::all_of(pts.begin(), pts.end(), [&](const Pt& p) { return box.inside(p); })) return pts;
  // Sutherland-Hodgman against the four edges in turn, between two buffers.
  std::vector<Pt> poly = pts, next;
  next.reserve(pts.size() + 4);
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto inside = [&](Pt p) {
      switch (edge) {
        case 0: return p.x >= box.x1;
        case 1: return p.x <= box.x2;
        case 2: return p.y >= box.y1;
        default: return p.y <= box.y2;
      }
    };
    // Called only when one end is inside and the other is not, so the two coordinates differ and
    // the division is never by zero.
    auto cross = [&](Pt a, Pt b) {
      double t = 0;
      switch (edge) {
        case 0: t = (box.x1 - a.x) / (b.x - a.x); break;
        case 1: t = (box.x2 - a.x) / (b.x - a.x); break;
        case 2: t = (box.y1 - a.y) / (b.y - a.y); break;
        default: t = (box.y2 - a.y) / (b.y - a.y); break;
      }
      return Pt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    next.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      Pt a = poly[i], b = poly[(i + 1) % poly.size()];
      bool ia = inside(a), ib = inside(b);
      // Keeps the order of the points round the ring: first the start if it is inside, then the
      // crossing, if any.
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(cross(a, b));
    }
    poly.swap(next);
  }
  return poly.size() >= 3 ? poly : std::vector<Pt>{};
}

// Returns the strokes as two-point lines in target coordinates. All points are read as one ring,
// which holds because polygons() puts several rings in one command for solid fills only.
std::vector<std::vector<Pt>> hatch_lines(const Command& c, double aspect) {
  std::vector<std::vector<Pt>> out;
  if (c.pts.size() < 3) return out;
  // Work in a square frame (x stretched by the aspect) turned so that the strokes run along x.
  const double a = c.fill_angle * pi / 180, ca = std::cos(a), sa = std::sin(a);
  // A density of 4 gives strokes 0.025 apart and 10 gives 0.01; zero or less counts as 4.
  const double spacing = 0.1 / (c.fill_density > 0 ? c.fill_density : 4);
  std::vector<Pt> poly;
  double lo = 1e300, hi = -1e300;
  for (const Pt& p : c.pts) {
    double x = p.x * aspect, y = p.y;
    Pt q{x * ca + y * sa, -x * sa + y * ca};
    lo = std::min(lo, q.y);
    hi = std::max(hi, q.y);
    poly.push_back(q);
  }
  // Strokes sit at multiples of the spacing, not at the polygon's own edge, so neighbours with the
  // same angle, density and aspect line up. With lo = 0.03 and spacing 0.025 the first is at 0.05.
  for (double y = std::ceil(lo / spacing) * spacing; y <= hi; y += spacing) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      Pt p = poly[i], q = poly[(i + 1) % poly.size()];
      // A point exactly on the stroke counts as below it, so a corner is not counted twice and
      // crossings come in pairs. An edge along the stroke fails the test, which keeps the divisor
      // from being zero.
      if ((p.y <= y) != (q.y <= y)) xs.push_back(p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x));
    }
    std::sort(xs.begin(), xs.end());
    // Between sorted crossings 1 and 2, 3 and 4 and so on lies the inside; the gaps between the
    // pairs stay blank.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      std::vector<Pt> seg;
      for (double x : {xs[i], xs[i + 1]}) {
        // Turns the point back by the same angle, then the division below undoes the stretch of x.
        double ux = x * ca - y * sa, uy = x * sa + y * ca;
        seg.push_back({ux / aspect, uy});
      }
      out.push_back(std::move(seg));
    }
  }
  return out;
}

// Only the last two digits count and the sign is ignored: 102 is Serif, -3 is Mono, 0 is Sans.
Typeface typeface_of(int32_t family) {
  switch (std::abs(family) % 100) {
    case 2: return Typeface::Serif;
    case 3: return Typeface::Mono;
    default: return Typeface::Sans;
  }
}

// Gives the factor by which to widen glyphs, taking 0.6 of the height as the natural width. Width
// 0.01 and height 0.02 at aspect 1 give 0.01/0.012, about 0.83. A width or height of zero or less
// means no stretching.
double text_stretch(const Command& t, double aspect) {
  if (t.char_width <= 0 || t.size <= 0) return 1;
  return t.char_width * aspect / (0.6 * t.size);
}

Graphics::Graphics() { reset(); }

// Leaves one fresh target at index 0. The serial counter runs on, so a TargetRef taken before the
// reset matches none of the new targets.
void Graphics::reset() {
  targets_.clear();
  stack_.clear();
  targets_.push_back(std::make_unique<Target>());
  targets_.back()->serial = next_serial_++;
  current_ = 0;
  area_ = Box{};
  ux1_ = uy1_ = 0;
  ux2_ = uy2_ = 1;
  clip_on_ = false;
  style_ = Style{};
  fill_ = FillKind::Outline;
  fill_density_ = fill_angle_ = 0;
  char_w_ = 0.01;
  char_h_ = 0.02;
  family_ = 0;
  justify_ = Justify::Left;
  rotation_ = 0;
  palette_ = default_palette();
}

Target* Graphics::find_serial(uint64_t serial) const {
  for (const auto& t : targets_)
    if (t->serial == serial) return t.get();
  return nullptr;
}

// Looks the target up by serial at each use, so a reference survives other targets being added or
// dropped. It holds a plain pointer to the Graphics object, which must outlive it.
Target& TargetRef::get() const {
  Target* t = g_ ? g_->find_serial(serial_) : nullptr;
  if (!t) usage_error("a graphics target was used after it was dropped");
  return *t;
}

bool TargetRef::valid() const { return g_ && g_->find_serial(serial_) != nullptr; }

// Finds the target by kind and id, or adds it, and makes it current. A width or height of 0 keeps
// the size it has; selecting a known target again keeps its drawing.
TargetRef Graphics::select(TargetKind kind, int32_t id, int32_t width, int32_t height) {
  if (width < 0 || height < 0)
    usage_error("graphics target size " + std::to_string(width) + " x " + std::to_string(height) + " is negative");
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    Target& t = *targets_[i];
    if (t.kind == kind && t.id == id) {
      current_ = i;
      if (width > 0) t.width = width;
      if (height > 0) t.height = height;
      // Worked out anew at each selection, since either side may have changed: 800 by 400 gives 2.
      t.list.aspect = static_cast<double>(t.width) / t.height;
      return {this, t.serial};
    }
  }
  auto t = std::make_unique<Target>();
  t->kind = kind;
  t->id = id;
  t->serial = next_serial_++;
  if (width > 0) t->width = width;
  if (height > 0) t->height = height;
  t->list.aspect = static_cast<double>(t->width) / t->height;
  targets_.push_back(std::move(t));
  current_ = targets_.size() - 1;
  return {this, targets_.back()->serial};
}

Target& Graphics::current() { return *targets_[current_]; }

void Graphics::push(TargetKind kind, int32_t id, int32_t width, int32_t height) {
  // The index must be saved before select() overwrites current_.
  stack_.push_back(current_);
  select(kind, id, width, height);
}

// Goes back to the target that was current before the matching push; the target left keeps its
// drawing.
void Graphics::pop() {
  if (stack_.empty()) usage_error("graphics target stack is empty");
  current_ = stack_.back();
  stack_.pop_back();
}

bool Graphics::has_target(TargetKind kind, int32_t id) const {
  return std::any_of(targets_.begin(), targets_.end(),
                     [&](const std::unique_ptr<Target>& t) { return t->kind == kind && t->id == id; });
}

// The target at index 0 is never dropped, so there is always one to fall back on. An unknown
// target is ignored.
void Graphics::drop_target(TargetKind kind, int32_t id) {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i]->kind == kind && targets_[i]->id == id && i != 0) {
      targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing shifts later targets down by one. After dropping index 2, a current index of 3
      // becomes 2, 2 itself falls back to 0, and 1 stays; the stack below follows the same rule.
      if (current_ >= i) current_ = current_ == i ? 0 : current_ - 1;
      for (auto& s : stack_)
        if (s >= i) s = s == i ? 0 : s - 1;
      return;
    }
  }
}

// Setting the area puts the units back to 0..1, so units() must be called after area(), not
// before.
void Graphics::area(double x1, double y1, double x2, double y2) {
  area_ = {x1, y1, x2, y2};
  ux1_ = uy1_ = 0;
  ux2_ = uy2_ = 1;
}

void Graphics::units(double x1, double y1, double x2, double y2) {
  // The ranges are divisors in to_target(), so neither may be empty. A range that runs backwards
  // is allowed and mirrors the axis.
  if (x1 == x2 || y1 == y2) usage_error("graphics units with an empty range");
  ux1_ = x1;
  uy1_ = y1;
  ux2_ = x2;
  uy2_ = y2;
}

// The box is compared with points already mapped by to_target(), so it is given in target
// coordinates whatever the units are.
void Graphics::clip_to(const Box& box) {
  clip_ = box;
  clip_on_ = true;
}

void Graphics::clip_off() { clip_on_ = false; }

void Graphics::colour_rgb(int32_t bgr) { style_.colour = bgr & 0xFFFFFF; }

// Takes the colour out of the palette now; a later set_palette() does not change the current
// colour.
void Graphics::colour_index(int32_t index) { style_.colour = palette(index); }

void Graphics::set_palette(int32_t index, int32_t bgr) {
  if (index < 0 || index > 255) usage_error("palette index " + std::to_string(index) + " outside 0..255");
  palette_[static_cast<std::size_t>(index)] = bgr & 0xFFFFFF;
}

int32_t Graphics::palette(int32_t index) const {
  if (index < 0 || index > 255) usage_error("palette index " + std::to_string(index) + " outside 0..255");
  return palette_[static_cast<std::size_t>(index)];
}

void Graphics::fill(FillKind kind, int32_t density, int32_t angle) {
  fill_ = kind;
  fill_density_ = density;
  fill_angle_ = angle;
}

void Graphics::char_size(double width, double height) {
  char_w_ = width;
  char_h_ = height;
}

// With an area from 0.5 to 1 and units from 0 to 100, x = 50 lands at 0.5 + 0.5*0.5 = 0.75. Values
// outside the units are not held back; they land outside the area.
Pt Graphics::to_target(double x, double y) const {
  return {area_.x1 + (x - ux1_) / (ux2_ - ux1_) * (area_.x2 - area_.x1),
          area_.y1 + (y - uy1_) / (uy2_ - uy1_) * (area_.y2 - area_.y1)};
}

Pt Graphics::to_user(Pt p) const {
  return {ux1_ + (p.x - area_.x1) / (area_.x2 - area_.x1) * (ux2_ - ux1_),
          uy1_ + (p.y - area_.y1) / (area_.y2 - area_.y1) * (uy2_ - uy1_)};
}

Command Graphics::base(CmdKind kind) const {
  Command c;
  c.kind = kind;
  c.style = style_;
  return c;
}

void Graphics::emit_polyline(std::vector<Pt> pts) {
  auto& cmds = current().list.commands;
  if (!clip_on_) {
    Command c = base(CmdKind::Polyline);
    c.pts = std::move(pts);
    cmds.push_back(std::move(c));
    return;
  }
  // Each visible piece becomes a command of its own, and a line wholly outside adds none.
  for (auto& piece : clip_polyline(pts, clip_)) {
    Command c = base(CmdKind::Polyline);
    c.pts = std::move(piece);
    cmds.push_back(std::move(c));
  }
}

void Graphics::emit_polygon(std::vector<Pt> pts) {
  // Needs at least one point, as it reads front(); the callers here pass three or more. An outline
  // is drawn as a line, so the first point is repeated to close it, and clipping may then leave it
  // open.
  if (fill_ == FillKind::Outline) {
    pts.push_back(pts.front());
    emit_polyline(std::move(pts));
    return;
  }
  // A polygon wholly inside the clip keeps its points without a copy.
  if (clip_on_ && (pts.size() < 3 || !std::all_of(pts.begin(), pts.end(), [&](const Pt& p) { return clip_.inside(p); })))
    pts = clip_polygon(pts, clip_);
  // Clipping may have removed the whole polygon.
  if (pts.empty()) return;
  Command c = base(CmdKind::Polygon);
  c.pts = std::move(pts);
  c.fill = fill_;
  c.fill_density = fill_density_;
  c.fill_angle = fill_angle_;
  current().list.commands.push_back(std::move(c));
}

void Graphics::clear(int32_t bgr) {
  Target& t = current();
  // Earlier commands go, since clearing would cover them, and the list starts with the clear. It
  // ignores the clip and the Xor mode, and the current style stays as it was.
  t.list.commands.clear();
  Command c = base(CmdKind::Clear);
  c.style.colour = bgr & 0xFFFFFF;
  c.style.mode = DrawMode::Normal;
  t.list.commands.push_back(std::move(c));
}

// The pen is kept in user units, so after a change of units it stands for another place on the
// target.
void Graphics::move_to(double x, double y) { pen_ = {x, y}; }

void Graphics::line_to(double x, double y) {
  line(pen_.x, pen_.y, x, y);
  pen_ = {x, y};
}

void Graphics::line(double x1, double y1, double x2, double y2) {
  emit_polyline({to_target(x1, y1), to_target(x2, y2)});
}

// Extra values in the longer list are ignored, and fewer than two points draw nothing.
void Graphics::polyline(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<Pt> pts;
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) pts.push_back(to_target(xs[i], ys[i]));
  if (pts.size() >= 2) emit_polyline(std::move(pts));
}

void Graphics::rectangle(double x1, double y1, double x2, double y2) {
  emit_polygon({to_target(x1, y1), to_target(x2, y1), to_target(x2, y2), to_target(x1, y2)});
}

void Graphics::polygon(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<Pt> pts;
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) pts.push_back(to_target(xs[i], ys[i]));
  if (pts.size() >= 3) emit_polygon(std::move(pts));
}

void Graphics::polygon(const Pt* pts, std::size_t n) {
  if (n < 3) return;
  std::vector<Pt> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = to_target(pts[i].x, pts[i].y);
  emit_polygon(std::move(out));
}

// Each entry of ends is the index just past a polygon's last point: ends of 4 and 7 mean points 0
// to 3 and 4 to 6. Solid polygons are gathered into one command; other fills are recorded one by
// one.
void Graphics::polygons(const Pt* pts, const std::size_t* ends, std::size_t count) {
  if (fill_ != FillKind::Solid) {
    for (std::size_t k = 0, from = 0; k < count; from = ends[k++]) polygon(pts + from, ends[k] - from);
    return;
  }
  Command c = base(CmdKind::Polygon);
  c.fill = fill_;
  c.fill_density = fill_density_;
  c.fill_angle = fill_angle_;
  c.pts.reserve(count ? ends[count - 1] : 0);
  c.ends.reserve(count);
  std::vector<Pt> cut;
  for (std::size_t k = 0, from = 0; k < count; from = ends[k++]) {
    if (ends[k] - from < 3) continue;
    // Positions in the output differ from those in the input once a polygon has been skipped or
    // cut, so ends are taken from c.pts.
    const std::size_t start = c.pts.size();
    bool inside = true;
    for (std::size_t i = from; i < ends[k]; ++i) {
      c.pts.push_back(to_target(pts[i].x, pts[i].y));
      inside = inside && clip_.inside(c.pts.back());
    }
    // Only a polygon that reaches outside the clip is cut (into a buffer of its own).
    if (clip_on_ && !inside) {
      cut = clip_polygon(std::vector<Pt>(c.pts.begin() + std::ptrdiff_t(start), c.pts.end()), clip_);
      // Takes the uncut points off the end again before the cut ones are put in their place.
      c.pts.resize(start);
      c.pts.insert(c.pts.end(), cut.begin(), cut.end());
    }
    // A polygon cut away entirely gets no entry.
    if (c.pts.size() > start) c.ends.push_back(c.pts.size());
  }
  if (c.ends.empty()) return;
  if (c.ends.size() == 1) c.ends.clear();  // one polygon, recorded as polygon() records it
  current().list.commands.push_back(std::move(c));
}

// Takes over the caller's buffers when nothing needs to be skipped or cut, which saves copying the
// points.
void Graphics::polygons(std::vector<Pt>&& pts, std::vector<std::size_t>&& ends) {
  bool whole = fill_ == FillKind::Solid && !ends.empty() && ends.back() == pts.size();
  // All polygons must have three points or more, and ends must rise; otherwise the copying version
  // does the work.
  for (std::size_t k = 0, from = 0; whole && k < ends.size(); from = ends[k++]) whole = ends[k] >= from + 3;
  if (whole && clip_on_)
    whole = std::all_of(pts.begin(), pts.end(), [&](const Pt& p) { return clip_.inside(to_target(p.x, p.y)); });
  if (!whole) {
    // The points are still in user units here, as the tests above map them without storing the
    // result; the other version maps them itself.
    polygons(pts.data(), ends.data(), ends.size());
    return;
  }
  Command c = base(CmdKind::Polygon);
  c.fill = fill_;
  c.fill_density = fill_density_;
  c.fill_angle = fill_angle_;
  // Maps in place, so this must come after the last test that could still choose the copying
  // version.
  for (Pt& p : pts) p = to_target(p.x, p.y);
  c.pts = std::move(pts);
  if (ends.size() > 1) c.ends = std::move(ends);  // one polygon, recorded as polygon() records it
  current().list.commands.push_back(std::move(c));
}

void Graphics::circle(double x, double y, double radius_x) {
  Pt c = to_target(x, y);
  Pt e = to_target(x + radius_x, y);
  // The radius is measured along x in user units and taken as positive, as the units may run
  // backwards. On a target of aspect 2, rx = 0.1 gives ry = 0.2, which looks round.
  double rx = std::abs(e.x - c.x), ry = rx * current().list.aspect;
  std::vector<Pt> pts;
  for (int i = 0; i < 48; ++i) pts.push_back({c.x + rx * std::cos(2 * pi * i / 48), c.y + ry * std::sin(2 * pi * i / 48)});
  emit_polygon(std::move(pts));
}

void Graphics::marker(double x, double y, Marker m, double size) {
  Pt p = to_target(x, y);
  // A marker is kept or dropped whole by its centre; it is not cut at the clip's edge. Its size is
  // stored as given, not mapped through the units.
  if (clip_on_ && !clip_.inside(p)) return;
  Command c = base(CmdKind::Marker);
  c.pts = {p};
  c.marker = m;
  c.size = size;
  current().list.commands.push_back(std::move(c));
}

void Graphics::text(double x, double y, const std::string& s) {
  Pt p = to_target(x, y);
  // Only the anchor point is tested, so text that starts inside the clip may run past it.
  if (clip_on_ && !clip_.inside(p)) return;
  Command c = base(CmdKind::Text);
  c.pts = {p};
  c.text = s;
  c.size = char_h_;
  c.char_width = char_w_;
  c.font_family = family_;
  c.justify = justify_;
  c.rotation = rotation_;
  current().list.commands.push_back(std::move(c));
}

}  // namespace kit::gfx
