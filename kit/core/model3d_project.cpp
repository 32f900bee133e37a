// A 3-D model projected to a drawing list by the painter's algorithm: every piece (facet,
// piece of a solid's surface, text outline) is projected through the same viewing and
// perspective matrices as the GL renderer uses, sorted by the distance of its centre from
// the observer and drawn farthest first.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "kit/core/model3d.h"

namespace kit::m3d {

namespace {

enum class PieceKind : uint8_t { Facet, Solid, Outline, Stroke };

struct Piece {
  PieceKind kind;
  uint32_t first, count;  // points in the projected point list
  int32_t colour;         // flat colour (facets and solids), or the outline colour
  double depth;           // distance of the centre along the line of sight
  uint32_t order;         // the order given: ties keep it
};

struct Projector {
  Mat4 eye, clip;
  double near_z;
  explicit Projector(const Model& m, double aspect) {
    double n = 0, f = 0;
    m.depth_range(n, f);
    near_z = n;
    eye = look_at(m.view);
    clip = perspective(m.view.fov_y, aspect, n, f);
  }
};

struct Projected {
  std::vector<gfx::Pt> pts;
  std::vector<Piece> pieces;
  const Projector& pr;
  // Appends a piece of world points; false (nothing kept) when it reaches behind the near plane.
  template <class Points>
  bool add(PieceKind kind, const Points& world, int32_t colour, uint32_t order) {
    const auto first = static_cast<uint32_t>(pts.size());
    double depth = 0;
    for (const Vec3& p : world) {
      const Vec3 e = pr.eye.apply(p);
      if (-e.z < pr.near_z * 0.999) {
        pts.resize(first);
        return false;
      }
      double w = 0;
      const Vec3 c = pr.clip.apply(e, 1, &w);
      pts.push_back({(c.x / w + 1) / 2, (c.y / w + 1) / 2});
      depth += -e.z;
    }
    const auto n = static_cast<uint32_t>(pts.size()) - first;
    if (n == 0) return false;
    pieces.push_back({kind, first, n, colour, depth / n, order});
    return true;
  }
};

// Whether a four-sided facet lies in one plane: its fourth corner within a thousandth of the
// diagonal from the plane of the first three.
bool planar(const std::vector<Vec3>& c) {
  const Vec3 n = unit(cross(c[1] - c[0], c[2] - c[0]));
  return std::abs(dot(c[3] - c[0], n)) <= 1e-3 * length(c[2] - c[0]);
}

bool outside_view(const gfx::Pt* p, uint32_t n) {
  double x1 = p[0].x, x2 = p[0].x, y1 = p[0].y, y2 = p[0].y;
  for (uint32_t i = 1; i < n; ++i) {
    x1 = std::min(x1, p[i].x), x2 = std::max(x2, p[i].x);
    y1 = std::min(y1, p[i].y), y2 = std::max(y2, p[i].y);
  }
  return x2 < 0 || x1 > 1 || y2 < 0 || y1 > 1;
}

bool inside_view(const gfx::Pt* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (p[i].x < 0 || p[i].x > 1 || p[i].y < 0 || p[i].y > 1) return false;
  return true;
}

gfx::Command polyline(std::vector<gfx::Pt> pts, int32_t colour) {
  gfx::Command c;
  c.kind = gfx::CmdKind::Polyline;
  c.style.colour = colour;
  c.pts = std::move(pts);
  return c;
}

gfx::Command polygon(std::vector<gfx::Pt> pts, int32_t colour) {
  gfx::Command c;
  c.kind = gfx::CmdKind::Polygon;
  c.style.colour = colour;
  c.fill = gfx::FillKind::Solid;
  c.pts = std::move(pts);
  return c;
}

const gfx::Box view_box{0, 0, 1, 1};

void emit_lines(gfx::DrawList& out, const gfx::Pt* p, uint32_t n, bool closed, int32_t colour) {
  std::vector<gfx::Pt> line(p, p + n);
  if (closed) line.push_back(p[0]);
  if (inside_view(p, n)) {
    out.commands.push_back(polyline(std::move(line), colour));
    return;
  }
  for (auto& piece : gfx::clip_polyline(line, view_box)) out.commands.push_back(polyline(std::move(piece), colour));
}

void emit_fill(gfx::DrawList& out, const gfx::Pt* p, uint32_t n, int32_t colour) {
  std::vector<gfx::Pt> poly(p, p + n);
  if (!inside_view(p, n)) poly = gfx::clip_polygon(poly, view_box);
  if (poly.size() >= 3) out.commands.push_back(polygon(std::move(poly), colour));
}

}  // namespace

gfx::DrawList project(const Model& m, int32_t width, int32_t height, const OutlineFont* font) {
  gfx::DrawList out;
  out.aspect = height > 0 && width > 0 ? static_cast<double>(width) / height : 4.0 / 3.0;
  out.antialias = false;  // facets meet edge to edge; smoothing would show hairline seams
  gfx::Command clear;
  clear.kind = gfx::CmdKind::Clear;
  clear.style.colour = m.background;
  out.commands.push_back(clear);

  const Projector pr(m, out.aspect);
  Projected pj{{}, {}, pr};
  const RenderMethod method = m.method;
  const Vec3 eye = m.view.observer;
  uint32_t order = 0;

  // Facets.
  std::vector<Vec3> corners;
  for (const Facet& f : m.facets()) {
    corners.clear();
    Vec3 centre;
    for (int32_t k : m.facet_vertices(f)) {
      corners.push_back(m.vertex(k));
      centre = centre + corners.back();
    }
    centre = (1.0 / static_cast<double>(corners.size())) * centre;
    int32_t colour = m.material(f.material).colour;
    if (lit(method)) colour = lit_colour(colour, m.facet_normal(f), centre, m.light, eye);
    if (corners.size() == 4 && !planar(corners) && method != RenderMethod::Wireframe &&
        method != RenderMethod::HiddenLine) {
      // A bent four-sided facet is the two triangles on its first diagonal, as GL draws it.
      pj.add(PieceKind::Facet, std::array<Vec3, 3>{corners[0], corners[1], corners[2]}, colour, order++);
      pj.add(PieceKind::Facet, std::array<Vec3, 3>{corners[0], corners[2], corners[3]}, colour, order++);
      continue;
    }
    pj.add(PieceKind::Facet, corners, colour, order++);
  }
  // Solids: always filled, lit in the lit methods.
  for (const Solid& s : m.solids()) {
    const int32_t base = m.material(s.material).colour;
    for (const auto& q : solid_quads(s)) {
      const Vec3 centre = 0.25 * (q[0] + q[1] + q[2] + q[3]);
      Vec3 n = cross(q[2] - q[0], q[3] - q[1]);
      int32_t colour = lit(method) && length(n) > 0 ? lit_colour(base, n, centre, m.light, eye) : base;
      pj.add(PieceKind::Solid, q, colour, order++);
    }
  }
  // Texts: their outlines (or strokes) in the material colour.
  for (const Text3D& t : m.texts()) {
    const TextShape shape = text_shape(t, font);
    const int32_t colour = m.material(t.material).colour;
    for (const auto& c : shape.contours) pj.add(PieceKind::Outline, c, colour, order++);
    for (const auto& s : shape.strokes) pj.add(PieceKind::Stroke, s, colour, order++);
  }

  std::vector<uint32_t> by_depth(pj.pieces.size());
  std::iota(by_depth.begin(), by_depth.end(), 0u);
  std::stable_sort(by_depth.begin(), by_depth.end(),
                   [&](uint32_t a, uint32_t b) { return pj.pieces[a].depth > pj.pieces[b].depth; });

  out.commands.reserve(out.commands.size() + by_depth.size() * (method == RenderMethod::HiddenLine ? 2 : 1));
  for (uint32_t i : by_depth) {
    const Piece& p = pj.pieces[i];
    const gfx::Pt* pts = pj.pts.data() + p.first;
    if (outside_view(pts, p.count)) continue;
    switch (p.kind) {
      case PieceKind::Facet:
        if (method == RenderMethod::Wireframe) {
          emit_lines(out, pts, p.count, true, m.line_colour());
        } else if (method == RenderMethod::HiddenLine) {
          emit_fill(out, pts, p.count, m.background);
          emit_lines(out, pts, p.count, true, m.line_colour());
        } else {
          emit_fill(out, pts, p.count, p.colour);
        }
        break;
      case PieceKind::Solid: emit_fill(out, pts, p.count, p.colour); break;
      case PieceKind::Outline: emit_lines(out, pts, p.count, true, p.colour); break;
      case PieceKind::Stroke: emit_lines(out, pts, p.count, false, p.colour); break;
    }
  }
  return out;
}

}  // namespace kit::m3d
