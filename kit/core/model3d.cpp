// The 3-D model store, its matrices and its text dump.
#include "kit/core/model3d.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "kit/core/dialog_model.h"
#include "kit/core/text_out.h"

namespace kit::m3d {

namespace {
// Holds a 3-D scene of vertices, facets, solids, texts and materials, and supplies the matrices,
// shapes and lighting to draw it. start() sets the room for vertices and facets; vertices go in
// before the facets that name them, by numbers counted from 1. Changes to vertices and facets
// stamp a new revision, which tells vertex_normals() when its cached result is stale. Solids and
// texts are stored as descriptions, which solid_quads() and text_shape() turn into geometry.
// bounds() measures the whole scene, and depth_range() builds the near and far planes from it.
constexpr double deg = std::numbers::pi / 180;

std::string num(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  // A tiny negative such as -0.00001 rounds to "-0.0000"; dropping the sign keeps dumps equal when
  // only rounding noise differs.
  if (s == "-0.0000") s = "0.0000";
  return s;
}
std::string vec(Vec3 v) { return num(v.x) + " " + num(v.y) + " " + num(v.z); }
std::string hex(int32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c) & 0xFFFFFFu);
  return buf;
}
}  // namespace

double length(Vec3 v) { return std::sqrt(dot(v, v)); }
Vec3 unit(Vec3 v) {
  double l = length(v);
  // A zero vector comes back as zero instead of dividing by zero; callers such as text_shape() and
  // vertex_normals() can meet one.
  return l > 0 ? (1 / l) * v : Vec3{};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a(r, k) * b(k, c);
      out(r, c) = s;
    }
  return out;
}

// With w 1 the fourth column moves the point; with w 0 it drops out, as a direction needs. The
// result is not divided by the new w: after a perspective matrix the caller does that with *w_out,
// which may be null when not wanted.
Vec3 Mat4::apply(Vec3 v, double w, double* w_out) const {
  const Mat4& a = *this;
  Vec3 out{a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * w,
           a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * w,
           a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * w};
  if (w_out) *w_out = a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * w;
  return out;
}

Mat4 rotation(int32_t axis, double degrees) {
  if (axis < 1 || axis > 3) usage_error("a rotation is about axis 1, 2 or 3, not " + std::to_string(axis));
  const double c = std::cos(degrees * deg), s = std::sin(degrees * deg);
  // The two axes turned: (y, z) about x, (z, x) about y, (x, y) about z.
  const int i = axis % 3, j = (axis + 1) % 3;
  // Axis 1 gives i, j = 1, 2; axis 2 gives 2, 0; axis 3 gives 0, 1. This cyclic order makes
  // positive angles turn the same way about each axis. The entries not set here rely on a new Mat4
  // being the identity.
  Mat4 r;
  r(i, i) = c;
  r(i, j) = -s;
  r(j, i) = s;
  r(j, j) = c;
  return r;
}

// The new rotation is multiplied on the right, so it acts on a vector before what the matrix
// already held: it turns about the matrix's own axes, not the outer ones.
void Mat4::rotate(int32_t axis, double degrees) { *this = *this * rotation(axis, degrees); }

// Depends on the order of the enumerators: the methods from Flat upwards are the lit ones.
bool lit(RenderMethod m) { return static_cast<int32_t>(m) >= static_cast<int32_t>(RenderMethod::Flat); }

Solid arrow(Vec3 from, Vec3 to, double shaft, double head, double head_fraction, int32_t material) {
  // Outline points are (radius, fraction along the axis). A head_fraction of 0.25 puts the head's
  // base at t = 0.75: the outline runs out to the shaft radius, along to 0.75, out to the head
  // radius and in to the tip at 1.
  const double t = std::clamp(1 - head_fraction, 0.0, 1.0);
  Solid s;
  s.from = from;
  s.to = to;
  s.material = material;
  s.outline = {{0, 0}, {shaft, 0}, {shaft, t}, {head, t}, {0, 1}};
  return s;
}

TextShape text_shape(const Text3D& t, const OutlineFont* font) {
  TextShape out;
  const Vec3 d = unit(t.direction);
  Vec3 u = t.up - dot(t.up, d) * d;  // up made square to the baseline
  // An up direction that is zero or parallel to the baseline leaves nothing after the projection,
  // so a coordinate axis not close to the baseline is made square to it instead.
  if (length(u) < 1e-12) u = std::abs(d.y) < 0.9 ? Vec3{0, 1, 0} - d.y * d : Vec3{0, 0, 1} - d.z * d;
  u = unit(u);
  out.normal = cross(d, u);
  // The letters' front face lies in the plane of the origin and faces along the normal; the depth
  // goes back behind it.
  out.extrusion = -t.depth * out.normal;
  auto place = [&](double gx, double gy) { return t.origin + gx * d + gy * u; };
  if (!font) {
    // Without an outline font the text becomes open strokes. It is laid out at 0,0 with aspect 1,
    // so height and width both stay in model units, and place() then moves it onto the baseline.
    gfx::Command c;
    c.kind = gfx::CmdKind::Text;
    c.pts = {{0, 0}};
    c.text = t.text;
    c.size = t.height;
    c.char_width = t.width;
    c.justify = t.justify;
    for (const auto& line : gfx::stroke_text(c, 1.0)) {
      std::vector<Vec3> s;
      for (const gfx::Pt& p : line) s.push_back(place(p.x, p.y));
      out.strokes.push_back(std::move(s));
    }
    return out;
  }
  // Em units to model units: y by the height, x so that the nominal advance 0.6 is the width.
  const double sy = t.height, sx = t.width / 0.6;
  const std::u32string text = gfx::utf8_decode(t.text);
  double total = 0;
  for (char32_t c : text) total += font->glyph(c).advance;
  // The pen runs in em units and is scaled only in place(), so the justification offset has to be
  // in em units too.
  double pen = t.justify == gfx::Justify::Centre ? -total / 2 : t.justify == gfx::Justify::Right ? -total : 0;
  for (char32_t c : text) {
    const Glyph& g = font->glyph(c);
    for (const auto& contour : g.contours) {
      std::vector<Vec3> s;
      for (const gfx::Pt& p : contour) s.push_back(place((pen + p.x) * sx, p.y * sy));
      // Fewer than three points enclose no area.
      if (s.size() > 2) out.contours.push_back(std::move(s));
    }
    pen += g.advance;
  }
  return out;
}

Mat4 look_at(const View& v) {
  const Vec3 f = unit(v.target - v.observer);
  Vec3 up = v.up;
  // An up direction along the line of sight leaves no picture plane: take another axis.
  if (length(cross(f, unit(up))) < 1e-9) up = std::abs(f.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  const Vec3 s = unit(cross(f, up)), u = cross(s, f);
  Mat4 m;
  m(0, 0) = s.x, m(0, 1) = s.y, m(0, 2) = s.z;
  m(1, 0) = u.x, m(1, 1) = u.y, m(1, 2) = u.z;
  // The rows are right, up and backwards, so what the observer looks at has negative z;
  // perspective() expects this. The last column then brings the observer to the origin.
  m(2, 0) = -f.x, m(2, 1) = -f.y, m(2, 2) = -f.z;
  m(0, 3) = -dot(s, v.observer);
  m(1, 3) = -dot(u, v.observer);
  m(2, 3) = dot(f, v.observer);
  return m;
}

Mat4 perspective(double fov_y, double aspect, double n, double f) {
  const double t = 1 / std::tan(fov_y * deg / 2);
  Mat4 m;
  m(0, 0) = t / aspect;
  m(1, 1) = t;
  // After division by w = -z, depth n maps to -1 and f to 1. With n = 1 and f = 3 the entries are
  // -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
  m(2, 2) = (f + n) / (n - f);
  m(2, 3) = 2 * f * n / (n - f);
  m(3, 2) = -1;
  m(3, 3) = 0;
  return m;
}

// --- the store -----------------------------------------------------------------------------

void Model::changed() {
  // One counter serves every model, so two models changed separately never share a revision, and a
  // revision can be compared without asking which model it came from.
  static std::atomic<uint64_t> next{1};
  revision_ = next++;
}

// Discards the contents but keeps view, light, background and method; reset() restores those as
// well.
void Model::start(int32_t max_vertices, int32_t max_facets) {
  if (max_vertices < 0 || max_facets < 0)
    usage_error("a 3-D model needs room for 0 or more vertices and facets, not " + std::to_string(max_vertices) +
                " and " + std::to_string(max_facets));
  max_vertices_ = max_vertices;
  max_facets_ = max_facets;
  x_.clear();
  y_.clear();
  z_.clear();
  index_.clear();
  facets_.clear();
  materials_.clear();
  solids_.clear();
  texts_.clear();
  current_material_ = 1;
  changed();
}

void Model::set_vertices(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  if (x.size() != y.size() || x.size() != z.size())
    usage_error("3-D model vertices need three arrays of one length, not " + std::to_string(x.size()) + ", " +
                std::to_string(y.size()) + " and " + std::to_string(z.size()));
  if (x.size() > static_cast<std::size_t>(max_vertices_))
    usage_error("the 3-D model has room for " + std::to_string(max_vertices_) + " vertices, not " +
                std::to_string(x.size()));
  // Facets hold vertex numbers, not copies, so the new set must still cover the old numbers.
  // Replacing 8 vertices with 8 or more moves the shape and keeps its facets.
  if (!facets_.empty() && x.size() < x_.size())
    usage_error("the 3-D model's facets name vertices up to " + std::to_string(x_.size()) + ": " +
                std::to_string(x.size()) + " vertices cannot replace them");
  x_.assign(x.begin(), x.end());
  y_.assign(y.begin(), y.end());
  z_.assign(z.begin(), z.end());
  changed();
}

int32_t Model::add_vertex(double x, double y, double z) {
  if (vertices_in_use() >= max_vertices_)
    usage_error("the 3-D model has room for " + std::to_string(max_vertices_) + " vertices, not " +
                std::to_string(vertices_in_use() + 1));
  x_.push_back(static_cast<float>(x));
  y_.push_back(static_cast<float>(y));
  z_.push_back(static_cast<float>(z));
  changed();
  // The count after the insertion is the new vertex's number, as numbers start at 1.
  return vertices_in_use();
}

Vec3 Model::vertex(int32_t n) const {
  if (n < 1 || n > vertices_in_use())
    usage_error("the 3-D model has no vertex " + std::to_string(n) + " (1.." + std::to_string(vertices_in_use()) + ")");
  const auto i = static_cast<std::size_t>(n - 1);
  return {x_[i], y_[i], z_[i]};
}

void Model::check_room_for_facet() const {
  if (facets_in_use() >= max_facets_)
    usage_error("the 3-D model has room for " + std::to_string(max_facets_) + " facets, not " +
                std::to_string(facets_in_use() + 1));
}

void Model::add_facet(std::span<const int32_t> v) { add_facet(v, current_material_); }

void Model::add_facet(std::span<const int32_t> v, int32_t material) {
  check_room_for_facet();
  std::size_t n = v.size();
  // The list 1 2 3 1 is stored as the triangle 1 2 3, while 1 2 1 shrinks to two vertices and is
  // refused below.
  if (n > 1 && v[n - 1] == v[0]) --n;  // a closed list repeats its first vertex
  const std::string which = "facet " + std::to_string(facets_in_use() + 1);
  if (n < 3) usage_error(which + " has " + std::to_string(n) + " vertices; a facet needs 3 or more");
  for (std::size_t i = 0; i < n; ++i)
    if (v[i] < 1 || v[i] > vertices_in_use())
      usage_error(which + " names vertex " + std::to_string(v[i]) + ", outside 1.." + std::to_string(vertices_in_use()));
  Facet f;
  f.first = static_cast<uint32_t>(index_.size());
  f.count = static_cast<uint32_t>(n);
  f.material = material;
  // The vertex numbers of all facets lie end to end in index_, each facet keeping its start and
  // count. The checks above come first, so no refused number gets in here.
  index_.insert(index_.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  facets_.push_back(f);
  changed();
}

namespace {
// Twice the area vector of a polygon (Newell): its direction is the right-hand normal.
template <class VertexOf>
Vec3 newell(std::span<const int32_t> idx, VertexOf vertex_of) {
  Vec3 n;
  // Summing over every edge, including the one from last to first, also works for concave
  // polygons. A unit square in the xy plane, anticlockwise, gives n.z = 2, twice its area.
  for (std::size_t i = 0; i < idx.size(); ++i) {
    Vec3 a = vertex_of(idx[i]), b = vertex_of(idx[(i + 1) % idx.size()]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}
}  // namespace

Vec3 Model::facet_normal(const Facet& f) const {
  return unit(newell(facet_vertices(f), [this](int32_t k) { return vertex(k); }));
}

// Recomputed only when the revision has moved since the last call. The reference is to the cache
// itself, so its contents change at the first call after a model change.
const std::vector<Vec3>& Model::vertex_normals() const {
  if (normals_revision_ == revision_) return vertex_normals_;
  std::vector<Vec3>& n = vertex_normals_;
  n.assign(x_.size(), Vec3{});
  // Reads the arrays without vertex()'s range check: add_facet() has checked the numbers, and
  // set_vertices() cannot shrink the set below them.
  auto at = [this](int32_t k) {
    const auto i = static_cast<std::size_t>(k - 1);
    return Vec3{x_[i], y_[i], z_[i]};
  };
  for (const Facet& f : facets_) {
    auto idx = facet_vertices(f);
    const Vec3 a = newell(idx, at);
    // The unscaled area vector is added, so large facets weigh more than small ones. A vertex that
    // no facet names keeps a zero normal.
    for (int32_t k : idx) n[static_cast<std::size_t>(k - 1)] = n[static_cast<std::size_t>(k - 1)] + a;
  }
  for (Vec3& v : n) v = unit(v);
  normals_revision_ = revision_;
  return n;
}

// Facets, solids and texts refer to materials by number, so a new colour also applies to those
// added earlier.
void Model::set_material(int32_t number, int32_t colour) {
  for (auto& [n, m] : materials_)
    if (n == number) {
      m.colour = colour;
      return;
    }
  materials_.push_back({number, Material{colour}});
}

Material Model::material(int32_t number) const {
  for (const auto& [n, m] : materials_)
    if (n == number) return m;
  // A number that was never set gives a default Material, not an error.
  return {};
}

void Model::add_solid(const Solid& s) {
  if (s.outline.size() < 2) usage_error("a solid of revolution needs an outline of 2 or more points");
  if (length(s.to - s.from) <= 0) usage_error("a solid of revolution needs an axis of some length");
  solids_.push_back(s);
  // Fewer than three sides would enclose no volume, so the stored copy is raised to 3; the
  // caller's solid is untouched.
  if (solids_.back().sides < 3) solids_.back().sides = 3;
}

void Model::add_text(const Text3D& t) { texts_.push_back(t); }

void Model::set_method(int32_t code) {
  if (code < 0 || code > 5) usage_error("render method " + std::to_string(code) + " is not one of 0 to 5");
  method = static_cast<RenderMethod>(code);
}

void Model::bounds(Vec3& centre, double& radius) const {
  const double inf = std::numeric_limits<double>::infinity();
  // The box starts inside out, so the first item taken sets both corners.
  Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  auto take = [&](Vec3 p, double r) {
    lo = {std::min(lo.x, p.x - r), std::min(lo.y, p.y - r), std::min(lo.z, p.z - r)};
    hi = {std::max(hi.x, p.x + r), std::max(hi.y, p.y + r), std::max(hi.z, p.z + r)};
  };
  for (std::size_t i = 0; i < x_.size(); ++i) take({x_[i], y_[i], z_[i]}, 0);
  for (const Solid& s : solids_) {
    double r = 0;
    for (const auto& p : s.outline) r = std::max(r, std::abs(p[0]));
    take(s.from, r);
    take(s.to, r);
  }
  for (const Text3D& t : texts_) {
    // A generous reach in every direction, whatever the baseline, up direction or justification.
    // "ABC" with width 0.5, height 1 and depth 0.2 gives 4 * 0.5 + 1 + 0.2 = 3.2.
    const double extent = (static_cast<double>(gfx::text_length(t.text)) + 1) * t.width + t.height + t.depth;
    take(t.origin, extent);
  }
  // Still inside out: nothing was taken, and the infinities must not reach the centre.
  if (!(lo.x <= hi.x)) {
    centre = {};
    radius = 0;
    return;
  }
  centre = 0.5 * (lo + hi);
  radius = length(hi - lo) / 2;
}

void Model::depth_range(double& near_z, double& far_z) const {
  Vec3 c;
  double r = 0;
  bounds(c, r);
  const double d = length(c - view.observer);
  // The margin keeps surfaces on the sphere from being cut by the planes. An observer 10 away from
  // a radius of 1 gets about 8.99 to 11.01.
  r = r * 1.01 + 1e-6;
  far_z = std::max(d + r, 1e-3);
  // With the observer inside the sphere d - r is negative; the floor keeps the near plane in front
  // of the observer, as perspective() needs.
  near_z = std::max(d - r, far_z / 1000);
}

void Model::reset() {
  // Leaves room for 0 vertices and facets, so start() must be called again before any are added.
  start(0, 0);
  view = View{};
  light = {0, 10, 10};
  background = 0xC0C0C0;
  method = RenderMethod::Gouraud;
  line_colour_ = 0;
}

std::string Model::dump() const {
  std::string s;
  s += "vertices " + std::to_string(vertices_in_use()) + " of " + std::to_string(max_vertices_) + "\n";
  s += "facets " + std::to_string(facets_in_use()) + " of " + std::to_string(max_facets_) + "\n";
  // An empty model has no smallest or largest element to dereference.
  if (!x_.empty()) {
    auto [x1, x2] = std::minmax_element(x_.begin(), x_.end());
    auto [y1, y2] = std::minmax_element(y_.begin(), y_.end());
    auto [z1, z2] = std::minmax_element(z_.begin(), z_.end());
    s += "span x " + num(*x1) + " " + num(*x2) + " y " + num(*y1) + " " + num(*y2) + " z " + num(*z1) + " " +
         num(*z2) + "\n";
  }
  s += "method " + std::to_string(static_cast<int32_t>(method)) + " line " + hex(line_colour_) + " background " +
       hex(background) + "\n";
  s += "observer " + vec(view.observer) + " target " + vec(view.target) + " up " + vec(view.up) + " fov " +
       num(view.fov_y) + "\n";
  s += "light " + vec(light) + "\n";
  for (const auto& [n, m] : materials_) s += "material " + std::to_string(n) + " " + hex(m.colour) + "\n";
  for (std::size_t i = 0; i < x_.size(); ++i)
    s += "v " + std::to_string(i + 1) + " " + vec({x_[i], y_[i], z_[i]}) + "\n";
  for (std::size_t i = 0; i < facets_.size(); ++i) {
    s += "f " + std::to_string(i + 1) + " m" + std::to_string(facets_[i].material);
    for (int32_t k : facet_vertices(facets_[i])) s += " " + std::to_string(k);
    s += "\n";
  }
  for (const Solid& so : solids_) {
    s += "solid m" + std::to_string(so.material) + " " + vec(so.from) + " to " + vec(so.to) + " sides " +
         std::to_string(so.sides) + " outline";
    for (const auto& p : so.outline) s += " " + num(p[0]) + "," + num(p[1]);
    s += "\n";
  }
  for (const Text3D& t : texts_)
    s += "text m" + std::to_string(t.material) + " \"" + t.text + "\" at " + vec(t.origin) + " along " +
         vec(t.direction) + " up " + vec(t.up) + " size " + num(t.width) + " " + num(t.height) + " " +
         num(t.depth) + " justify " + std::to_string(static_cast<int32_t>(t.justify)) + "\n";
  return s;
}

// --- lighting ------------------------------------------------------------------------------

int32_t lit_colour(int32_t colour, Vec3 normal, Vec3 point, Vec3 light, Vec3 observer) {
  Vec3 n = unit(normal);
  if (dot(n, observer - point) < 0) n = -1 * n;  // both faces are lit: the one seen
  const double k = light_ambient + light_diffuse * std::max(0.0, dot(n, unit(light - point)));
  // The cap stops a bright channel from spilling into the next one when the three are packed: 200
  // at k = 1.5 gives 255, not 300.
  auto channel = [k](int32_t c) { return static_cast<int32_t>(std::lround(std::min(255.0, c * k))); };
  return channel(colour & 0xFF) | channel((colour >> 8) & 0xFF) << 8 | channel((colour >> 16) & 0xFF) << 16;
}

std::vector<std::array<Vec3, 4>> solid_quads(const Solid& s) {
  std::vector<std::array<Vec3, 4>> out;
  const Vec3 axis = s.to - s.from, a = unit(axis);
  // Two unit vectors square to the axis and to each other.
  Vec3 e1 = std::abs(a.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  // Removing the part along the axis makes e1 square to it. The starting axis is picked away from
  // a, so something is always left.
  e1 = unit(e1 - dot(e1, a) * a);
  const Vec3 e2 = cross(a, e1);
  auto at = [&](double r, double t, int k) {
    const double phi = 2 * std::numbers::pi * k / s.sides;
    return s.from + t * axis + (r * std::cos(phi)) * e1 + (r * std::sin(phi)) * e2;
  };
  for (std::size_t i = 0; i + 1 < s.outline.size(); ++i) {
    const auto p = s.outline[i], q = s.outline[i + 1];
    // A piece lying on the axis sweeps no surface. If just one end is on it, as at an arrow's tip,
    // two corners coincide and the quad is really a triangle.
    if (p[0] == 0 && q[0] == 0) continue;
    // The corner order makes right-hand normals point outwards when the outline runs from `from`
    // to `to`, as arrow()'s does. An arrow of 12 sides has 4 pieces and gives 48 quads.
    for (int k = 0; k < s.sides; ++k)
      out.push_back({at(p[0], p[1], k), at(p[0], p[1], k + 1), at(q[0], q[1], k + 1), at(q[0], q[1], k)});
  }
  return out;
}

}  // namespace kit::m3d
