// The kit's 3-D model store: vertices, facets by vertex number, numbered materials, solids of
// revolution and 3-D text, with the observer, the light, the background and the render
// method that draw them; the 4 x 4 matrices of the views and the projection of a model to a
// drawing list in painter's order, for the vector hard copies and for windows without an
// OpenGL context. The GL renderer (kit_gl) draws the same model through the same matrices
// and the same lighting constants, so the two pictures agree. No GL, no Qt here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kit/core/graphics.h"

namespace kit::m3d {

struct Vec3 {
  double x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
  friend double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  friend Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
};
double length(Vec3 v);
// The unit vector along v; the zero vector stays zero.
Vec3 unit(Vec3 v);

// A 4 x 4 matrix stored column by column, as OpenGL takes it: element (row r, column c) is
// m[c * 4 + r].
struct Mat4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return {}; }
  double operator()(int r, int c) const { return m[static_cast<std::size_t>(c * 4 + r)]; }
  double& operator()(int r, int c) { return m[static_cast<std::size_t>(c * 4 + r)]; }
  // Column c (0-based) without its fourth element.
  Vec3 column(int c) const { return {(*this)(0, c), (*this)(1, c), (*this)(2, c)}; }
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
  // The matrix times (v, w); the fourth component in `w_out` when asked.
  Vec3 apply(Vec3 v, double w = 1, double* w_out = nullptr) const;
  // Turns the matrix about axis 1 (x), 2 (y) or 3 (z) by `degrees`, anticlockwise looking
  // down the axis: the matrix becomes M * R, as a rotation of OpenGL's current matrix does.
  // Another axis number is a programming error.
  void rotate(int32_t axis, double degrees);
};
// The rotation R of Mat4::rotate alone.
Mat4 rotation(int32_t axis, double degrees);

// Render methods, by the numbers the programs give.
enum class RenderMethod : int32_t {
  Wireframe = 0,    // facet edges in the line colour, all of them
  HiddenLine = 1,   // edges in the line colour, hidden ones removed
  Solid = 2,        // facets in their material colour, unlit
  Flat = 3,         // lit, one colour a facet
  Gouraud = 4,      // lit, colours interpolated from the vertices
  Phong = 5         // lit per pixel where the renderer can (GL 1.1 cannot: drawn as Gouraud)
};
bool lit(RenderMethod m);

// The fixed lighting both renderers use: one positional light, white, shining on both faces
// of every facet; a facet's colour is material * (ambient + diffuse * cos of the angle
// between its normal, turned towards the viewer, and the light). No specular highlight.
inline constexpr double light_ambient = 0.25;
inline constexpr double light_diffuse = 0.75;

// One material: its colour as an RGB integer, red in the low byte.
struct Material {
  int32_t colour = 0xC0C0C0;
};

// A facet: `count` vertex numbers from `first` in the model's index list.
struct Facet {
  uint32_t first = 0;
  uint32_t count = 0;
  int32_t material = 1;
};

// A solid of revolution: the outline points (r, t), r the radius in model units and t the
// place along the axis as a fraction of the segment from `from` (0) to `to` (1), turned about
// the segment. A piece of the outline between two points of one t is a flat ring (a disk), any
// other piece a cone or cylinder.
struct Solid {
  std::vector<std::array<double, 2>> outline;
  Vec3 from, to;
  int32_t material = 1;
  int32_t sides = 16;
};
// An arrow from `from` to `to`: a shaft of radius `shaft` and a head of radius `head` over the
// last `head_fraction` of the length, closed at both ends.
Solid arrow(Vec3 from, Vec3 to, double shaft, double head, double head_fraction, int32_t material);

// 3-D text: the characters laid along `direction` from `origin` (by `justify`), upright
// towards `up`, each `width` wide and `height` high (em height), extruded `depth` away from
// the viewer's side (the side that direction x up points to).
struct Text3D {
  std::string text;  // UTF-8
  Vec3 origin, direction{1, 0, 0}, up{0, 1, 0};
  double width = 0.05, height = 0.1, depth = 0;
  gfx::Justify justify = gfx::Justify::Left;
  int32_t material = 1;
};

// Glyph outlines for 3-D text: closed contours in em units (baseline at y 0, y up, the text's
// height is one em), the pen advance in the same units. The Qt backend gives the outlines of
// the pinned font; tests give a fixture. Without one, texts are drawn with the kit's stroke
// glyphs.
struct Glyph {
  std::vector<std::vector<gfx::Pt>> contours;
  double advance = 0.6;
};
class OutlineFont {
 public:
  virtual ~OutlineFont() = default;
  // The glyph of a character; a font without it returns its replacement glyph.
  virtual const Glyph& glyph(char32_t c) const = 0;
};

// Where a text lies in the model: its glyph contours (front face) or its strokes, in model
// coordinates, and the extrusion vector (front to back).
struct TextShape {
  std::vector<std::vector<Vec3>> contours;  // closed outlines (an outline font)
  std::vector<std::vector<Vec3>> strokes;   // open strokes (no outline font)
  Vec3 normal;                              // unit normal of the front face, towards the viewer's side
  Vec3 extrusion;                           // -normal * depth
};
TextShape text_shape(const Text3D& text, const OutlineFont* font);

// The view of a model: observer, target and up direction (Y up), vertical field of view.
struct View {
  Vec3 observer{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
  double fov_y = 20;  // degrees
};
// The viewing matrix (observer at the origin looking down -z) and the perspective matrix of a
// picture of `aspect` = width / height with depth from `near_z` to `far_z`.
Mat4 look_at(const View& v);
Mat4 perspective(double fov_y_degrees, double aspect, double near_z, double far_z);

class Model {
 public:
  // Starts a new model with room for `max_vertices` vertices and `max_facets` facets;
  // everything given before is dropped, the view, light, background and method stay.
  void start(int32_t max_vertices, int32_t max_facets);
  int32_t vertices_in_use() const { return static_cast<int32_t>(x_.size()); }
  int32_t facets_in_use() const { return static_cast<int32_t>(facets_.size()); }
  int32_t max_vertices() const { return max_vertices_; }
  int32_t max_facets() const { return max_facets_; }

  // Vertices: three arrays of one length, replacing those given before (numbered from 1).
  void set_vertices(std::span<const float> x, std::span<const float> y, std::span<const float> z);
  int32_t add_vertex(double x, double y, double z);  // its number
  Vec3 vertex(int32_t number) const;                 // from 1
  std::span<const float> xs() const { return x_; }
  std::span<const float> ys() const { return y_; }
  std::span<const float> zs() const { return z_; }

  // Facets by vertex numbers from 1; a list that repeats its first vertex at the end is the
  // same facet without the repeat. Without a material number the current one is used.
  void select_material(int32_t number) { current_material_ = number; }
  void add_facet(std::span<const int32_t> vertices);
  void add_facet(std::span<const int32_t> vertices, int32_t material);
  const std::vector<Facet>& facets() const { return facets_; }
  std::span<const int32_t> facet_vertices(const Facet& f) const {
    return std::span<const int32_t>(index_).subspan(f.first, f.count);
  }
  // The facet's unit normal by the right-hand rule over its vertex order (Newell's method).
  Vec3 facet_normal(const Facet& f) const;
  // Per-vertex normals: the sum of the normals of the facets around each vertex, weighted by
  // their areas, made unit (zero for a vertex of no facet). Made once for each geometry.
  const std::vector<Vec3>& vertex_normals() const;
  // A number that changes whenever the vertices or facets change, unique among all models
  // (a copy keeps it): renderers keep what they derive from the geometry under it.
  uint64_t revision() const { return revision_; }

  // Materials by number; an undefined one is grey.
  void set_material(int32_t number, int32_t colour);
  Material material(int32_t number) const;
  void set_line_colour(int32_t colour) { line_colour_ = colour; }
  int32_t line_colour() const { return line_colour_; }

  void add_solid(const Solid& s);
  const std::vector<Solid>& solids() const { return solids_; }
  void add_text(const Text3D& t);
  const std::vector<Text3D>& texts() const { return texts_; }

  View view;
  Vec3 light{0, 10, 10};
  int32_t background = 0xC0C0C0;
  RenderMethod method = RenderMethod::Gouraud;
  void set_method(int32_t code);  // 0..5; another code is a programming error

  // The smallest sphere-ish bound of everything drawn (centre of the box, half its diagonal).
  void bounds(Vec3& centre, double& radius) const;
  // Near and far planes that hold the whole model as seen from the observer.
  void depth_range(double& near_z, double& far_z) const;

  // Everything in the model, one line an item, numbers to four decimals: what tests compare.
  std::string dump() const;
  void reset();

 private:
  void check_room_for_facet() const;
  void changed();
  std::vector<float> x_, y_, z_;
  std::vector<int32_t> index_;
  std::vector<Facet> facets_;
  std::vector<std::pair<int32_t, Material>> materials_;
  std::vector<Solid> solids_;
  std::vector<Text3D> texts_;
  int32_t max_vertices_ = 0, max_facets_ = 0;
  int32_t current_material_ = 1;
  int32_t line_colour_ = 0;
  uint64_t revision_ = 0;
  mutable std::vector<Vec3> vertex_normals_;
  mutable uint64_t normals_revision_ = ~uint64_t{0};
};

// The colour of a lit surface of material colour `colour` at `point` with unit normal `normal`
// (either side), as the fixed lighting gives it.
int32_t lit_colour(int32_t colour, Vec3 normal, Vec3 point, Vec3 light, Vec3 observer);

// Quads of a solid's surface, each four points (a disk piece repeats its centre point), for
// the projection; the GL renderer draws solids with GLU quadrics instead.
std::vector<std::array<Vec3, 4>> solid_quads(const Solid& s);

// The model as seen from its observer, projected to a drawing list for a picture of
// width x height pixels: the background, then every facet, solid piece and text outline,
// farthest first, coloured by the render method (lit methods by the fixed lighting, one
// colour a facet). A bent four-sided facet is drawn as the two triangles on its first
// diagonal, as the GL renderer draws it. Pieces that reach behind the observer's near plane
// are left out.
gfx::DrawList project(const Model& model, int32_t width, int32_t height, const OutlineFont* font = nullptr);

}  // namespace kit::m3d
