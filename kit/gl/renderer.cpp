// The OpenGL 1.1 renderer of the kit's 3-D models. Facets go out in immediate mode, one
// glBegin a kind (four-sided and three-sided facets, larger polygons one by one), with the
// normals kept while the model's geometry stays.
#include "kit/gl/renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

namespace kit::gl {

namespace {

using m3d::Vec3;

void colour(int32_t c) {
  glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
             static_cast<GLubyte>((c >> 16) & 0xFF));
}

void normal(Vec3 n) { glNormal3d(n.x, n.y, n.z); }
void vertex(Vec3 p) { glVertex3d(p.x, p.y, p.z); }

// The fixed lighting of the core: one positional white light (diffuse only), a global
// ambient part, material colours following glColor, both faces lit.
void set_lighting(const m3d::Model& m) {
  const GLfloat ambient[4] = {static_cast<GLfloat>(m3d::light_ambient), static_cast<GLfloat>(m3d::light_ambient),
                              static_cast<GLfloat>(m3d::light_ambient), 1};
  const GLfloat diffuse[4] = {static_cast<GLfloat>(m3d::light_diffuse), static_cast<GLfloat>(m3d::light_diffuse),
                              static_cast<GLfloat>(m3d::light_diffuse), 1};
  const GLfloat none[4] = {0, 0, 0, 1};
  // The position goes through the viewing matrix loaded before: it is given in model space.
  const GLfloat position[4] = {static_cast<GLfloat>(m.light.x), static_cast<GLfloat>(m.light.y),
                               static_cast<GLfloat>(m.light.z), 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  // Normals are unit and the viewing matrix keeps lengths: no GL_NORMALIZE, which costs here.
  glDisable(GL_NORMALIZE);
}

void lighting(bool on) {
  if (on)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
}

// What the renderer derives from a model's geometry, kept while the geometry stays (a model
// turned and drawn again reuses it): the facet and vertex normals as GL takes them.
struct Geometry {
  uint64_t revision = 0;
  bool ready = false;
  std::vector<GLfloat> facet_normal, vertex_normal;  // three a facet, three a vertex
};

void push(std::vector<GLfloat>& v, Vec3 p) {
  v.push_back(static_cast<GLfloat>(p.x));
  v.push_back(static_cast<GLfloat>(p.y));
  v.push_back(static_cast<GLfloat>(p.z));
}

const Geometry& geometry_of(const m3d::Model& m) {
  static Geometry g;
  if (g.ready && g.revision == m.revision()) return g;
  g = Geometry{};
  g.revision = m.revision();
  g.facet_normal.reserve(m.facets().size() * 3);
  for (const m3d::Facet& f : m.facets()) push(g.facet_normal, m.facet_normal(f));
  g.vertex_normal.reserve(m.xs().size() * 3);
  for (const Vec3& n : m.vertex_normals()) push(g.vertex_normal, n);
  g.ready = true;
  return g;
}

enum class FacetStyle { Smooth, Flat, Unlit, OneColour, Outline };

// Facets in immediate mode, the fastest way on Mesa for models this size (faster than vertex
// arrays or a display list): filled by their materials (Smooth with vertex normals, Flat with
// one normal a facet, Unlit with none), filled all in `one_colour`, or as their edges in
// `one_colour` (in line mode).
//
// GL may split a four-sided facet into triangles on either diagonal. Mesa splits smooth quads
// on the diagonal from the first vertex, and flat-shaded ones on the diagonal from the second
// (so that the last vertex provokes both triangles); a facet that is not flat would then
// change its shape between flat and Gouraud shading. Flat quads are therefore given starting
// at their second vertex, which puts Mesa's split on the first vertex's diagonal too.
void draw_facets(const m3d::Model& m, FacetStyle style, int32_t one_colour = 0) {
  const Geometry& g = geometry_of(m);
  const auto xs = m.xs(), ys = m.ys(), zs = m.zs();
  const GLfloat* vn = g.vertex_normal.data();
  const bool by_material = style != FacetStyle::OneColour && style != FacetStyle::Outline;
  if (!by_material) colour(one_colour);
  int32_t last_material = -1;
  auto start = [&](std::size_t i, const m3d::Facet& f) {
    if (by_material && f.material != last_material) {
      colour(m.material(f.material).colour);
      last_material = f.material;
    }
    if (style == FacetStyle::Flat) glNormal3fv(g.facet_normal.data() + i * 3);
  };
  auto put = [&](int32_t k) {
    const auto i = static_cast<std::size_t>(k - 1);
    if (style == FacetStyle::Smooth) glNormal3fv(vn + i * 3);
    glVertex3f(xs[i], ys[i], zs[i]);
  };
  const auto& fs = m.facets();
  for (uint32_t sides : {4u, 3u}) {
    glBegin(sides == 4 ? GL_QUADS : GL_TRIANGLES);
    for (std::size_t i = 0; i < fs.size(); ++i) {
      const m3d::Facet& f = fs[i];
      if (f.count != sides) continue;
      start(i, f);
      const auto v = m.facet_vertices(f);
      if (sides == 4 && style == FacetStyle::Flat) {
        put(v[1]), put(v[2]), put(v[3]), put(v[0]);
      } else {
        for (int32_t k : v) put(k);
      }
    }
    glEnd();
  }
  for (std::size_t i = 0; i < fs.size(); ++i) {
    if (fs[i].count <= 4) continue;
    start(i, fs[i]);
    glBegin(GL_POLYGON);
    for (int32_t k : m.facet_vertices(fs[i])) put(k);
    glEnd();
  }
}

// A solid of revolution: each piece of its outline a GLU cylinder (cone) or disk, along the
// segment's direction.
void draw_solid(const m3d::Solid& s, int32_t c, GLUquadric* q) {
  const Vec3 axis = s.to - s.from, a = m3d::unit(axis);
  const double len = m3d::length(axis);
  colour(c);
  glPushMatrix();
  glTranslated(s.from.x, s.from.y, s.from.z);
  // Turn GLU's +z onto the axis.
  const Vec3 r = cross(Vec3{0, 0, 1}, a);
  const double angle = std::atan2(m3d::length(r), a.z) * 180 / std::numbers::pi;
  if (m3d::length(r) > 1e-12)
    glRotated(angle, r.x, r.y, r.z);
  else if (a.z < 0)
    glRotated(180, 1, 0, 0);
  for (std::size_t i = 0; i + 1 < s.outline.size(); ++i) {
    auto p = s.outline[i], e = s.outline[i + 1];
    if (p[1] > e[1]) std::swap(p, e);
    glPushMatrix();
    glTranslated(0, 0, p[1] * len);
    if (e[1] == p[1]) {
      if (p[0] != e[0]) gluDisk(q, std::min(p[0], e[0]), std::max(p[0], e[0]), s.sides, 1);
    } else if (p[0] != 0 || e[0] != 0) {
      gluCylinder(q, p[0], e[0], (e[1] - p[1]) * len, s.sides, 1);
    }
    glPopMatrix();
  }
  glPopMatrix();
}

// GLU's tessellator hands back triangles through these; a vertex it makes at a crossing of
// two contours is kept until the text is done.
struct Tess {
  std::deque<std::array<GLdouble, 3>> made;
};
void APIENTRY tess_begin(GLenum kind) { glBegin(kind); }
void APIENTRY tess_vertex(void* v) { glVertex3dv(static_cast<const GLdouble*>(v)); }
void APIENTRY tess_end() { glEnd(); }
void APIENTRY tess_combine(const GLdouble at[3], void*[4], const GLfloat[4], void** out, void* data) {
  auto& t = *static_cast<Tess*>(data);
  t.made.push_back({at[0], at[1], at[2]});
  *out = t.made.back().data();
}

using TessCallback = void(APIENTRY*)();

// One face of a text: its contours filled by the odd winding rule (holes stay open).
void text_face(GLUtesselator* tess, const std::vector<std::vector<Vec3>>& contours, Vec3 shift, Vec3 n) {
  Tess data;
  std::deque<std::array<GLdouble, 3>> points;
  normal(n);
  gluTessNormal(tess, n.x, n.y, n.z);
  gluTessBeginPolygon(tess, &data);
  for (const auto& c : contours) {
    gluTessBeginContour(tess);
    for (const Vec3& p : c) {
      points.push_back({p.x + shift.x, p.y + shift.y, p.z + shift.z});
      gluTessVertex(tess, points.back().data(), points.back().data());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
}

}  // namespace

void draw_text_shape(const m3d::TextShape& s, double depth) {
  if (!s.strokes.empty()) {
    // Lines have no normals to light: drawn in the current colour whatever the lighting.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    for (const auto& line : s.strokes) {
      glBegin(GL_LINE_STRIP);
      for (const Vec3& p : line) vertex(p);
      glEnd();
    }
    glPopAttrib();
  }
  if (s.contours.empty()) return;
  GLUtesselator* tess = gluNewTess();
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(tess_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(tess_vertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessCallback>(tess_end));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(tess_combine));
  text_face(tess, s.contours, {}, s.normal);
  if (depth > 0) {
    text_face(tess, s.contours, s.extrusion, -1 * s.normal);
    glBegin(GL_QUADS);
    for (const auto& c : s.contours)
      for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec3 a = c[i], b = c[(i + 1) % c.size()];
        normal(m3d::unit(cross(b - a, s.extrusion)));
        vertex(a);
        vertex(b);
        vertex(b + s.extrusion);
        vertex(a + s.extrusion);
      }
    glEnd();
  }
  gluDeleteTess(tess);
}

namespace {

void draw_extras(const m3d::Model& m, const m3d::OutlineFont* font, bool lit) {
  lighting(lit);
  if (!m.solids().empty()) {
    GLUquadric* q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricDrawStyle(q, GLU_FILL);
    for (const m3d::Solid& s : m.solids()) draw_solid(s, m.material(s.material).colour, q);
    gluDeleteQuadric(q);
  }
  for (const m3d::Text3D& t : m.texts()) {
    colour(m.material(t.material).colour);
    draw_text_shape(m3d::text_shape(t, font), t.depth);
  }
}

}  // namespace

void draw(const m3d::Model& m, int32_t width, int32_t height, const m3d::OutlineFont* font) {
  const double aspect = width > 0 && height > 0 ? static_cast<double>(width) / height : 4.0 / 3.0;
  double near_z = 0, far_z = 0;
  m.depth_range(near_z, far_z);
  const m3d::Mat4 projection = m3d::perspective(m.view.fov_y, aspect, near_z, far_z), eye = m3d::look_at(m.view);

  glViewport(0, 0, width, height);
  glDisable(GL_DITHER);
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLineWidth(1);
  glClearColor(static_cast<GLfloat>(m.background & 0xFF) / 255.0f,
               static_cast<GLfloat>((m.background >> 8) & 0xFF) / 255.0f,
               static_cast<GLfloat>((m.background >> 16) & 0xFF) / 255.0f, 1.0f);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection.m.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(eye.m.data());
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  set_lighting(m);

  const m3d::RenderMethod method = m.method;
  const bool lit = m3d::lit(method);
  // Phong shading has no OpenGL 1.1 form: per-pixel lighting needs shaders, so it is drawn
  // as Gouraud shading here.
  glShadeModel(method == m3d::RenderMethod::Flat ? GL_FLAT : GL_SMOOTH);
  draw_extras(m, font, lit);
  lighting(lit);
  switch (method) {
    case m3d::RenderMethod::Wireframe:
      // Every edge shows; the lines hide nothing.
      glDepthMask(GL_FALSE);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      draw_facets(m, FacetStyle::Outline, m.line_colour());
      break;
    case m3d::RenderMethod::HiddenLine:
      // The facets in the background colour, pushed back a little, hide the edges behind them.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1, 1);
      draw_facets(m, FacetStyle::OneColour, m.background);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      draw_facets(m, FacetStyle::Outline, m.line_colour());
      break;
    case m3d::RenderMethod::Solid: draw_facets(m, FacetStyle::Unlit); break;
    case m3d::RenderMethod::Flat: draw_facets(m, FacetStyle::Flat); break;
    case m3d::RenderMethod::Gouraud:
    case m3d::RenderMethod::Phong: draw_facets(m, FacetStyle::Smooth); break;
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
  lighting(false);
  glFinish();
}

gfx::Rgba read_pixels(int32_t width, int32_t height) {
  gfx::Rgba out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<std::size_t>(out.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  out.pixels.resize(bottom_up.size());
  for (int32_t y = 0; y < out.height; ++y)
    std::copy_n(bottom_up.data() + static_cast<std::size_t>(out.height - 1 - y) * row, row,
                out.pixels.data() + static_cast<std::size_t>(y) * row);
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return out;
}

std::string context_description() {
  auto text = [](GLenum what) {
    const GLubyte* s = glGetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return text(GL_RENDERER) + " | " + text(GL_VERSION);
}

}  // namespace kit::gl
