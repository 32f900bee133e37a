// The scene GL table bound to the real GL 1.1 and GLU of the current context.
#include <GL/gl.h>
#include <GL/glu.h>

#include <utility>

#include "kit/core/model3d.h"
#include "kit/gl/gl_api.h"
#include "kit/gl/renderer.h"

namespace kit::gl {

namespace {

// Passes the table's calls on to GL in the current context, and draws quadrics through GLU and
// texts through the kit's own text shapes. The outline source kept here is shared by the whole
// process and starts empty. TextFont stores a family and depth, and Text later looks up that
// family's outlines and draws with them. Drawing needs a current context; binding outlines does
// not.
Text_Outlines& text_outlines() {
  static Text_Outlines outlines;
  return outlines;
}

class Real_Gl final : public Gl_Api {
 public:
  uint32_t GenLists(int32_t r) override { return glGenLists(r); }
  void DeleteLists(uint32_t l, int32_t r) override { glDeleteLists(l, r); }
  void NewList(uint32_t l, uint32_t m) override { glNewList(l, m); }
  void EndList() override { glEndList(); }
  void CallList(uint32_t l) override { glCallList(l); }
  void PushMatrix() override { glPushMatrix(); }
  void PopMatrix() override { glPopMatrix(); }
  void Translatef(float x, float y, float z) override { glTranslatef(x, y, z); }
  void Scalef(float x, float y, float z) override { glScalef(x, y, z); }
  void Rotatef(float a, float x, float y, float z) override { glRotatef(a, x, y, z); }
  void Materialfv(uint32_t f, uint32_t n, const float* v) override { glMaterialfv(f, n, v); }
  void Materiali(uint32_t f, uint32_t n, int32_t v) override { glMateriali(f, n, v); }
  void Lightfv(uint32_t l, uint32_t n, const float* v) override { glLightfv(l, n, v); }
  void Begin(uint32_t m) override { glBegin(m); }
  void End() override { glEnd(); }
  void Vertex3f(float x, float y, float z) override { glVertex3f(x, y, z); }
  void Normal3f(float x, float y, float z) override { glNormal3f(x, y, z); }
  void Color4fv(const float* v) override { glColor4fv(v); }
  void Color3f(float r, float g, float b) override { glColor3f(r, g, b); }
  // Takes effect at once and is not compiled into an open display list: a list keeps the glyphs
  // its texts had when it was built, whatever font is set when it is called.
  void TextFont(int32_t family, float depth) override {
    family_ = family;
    depth_ = depth;
  }
  void Text(const std::string& text) override {
    m3d::Text3D t;
    t.text = text;
    // One unit high, so the caller's matrix sets the size: Scalef(2, 2, 2) doubles the letters and
    // their depth alike.
    t.height = 1;
    t.width = 0.6;  // the font's own advances
    t.depth = depth_;
    // The source is tested first because calling an empty std::function throws.
    const m3d::OutlineFont* font = text_outlines() ? text_outlines()(family_) : nullptr;
    // In the current colour, lit as the kit lights its 3-D text: the colour is the material
    // and no highlight shines, so a face square to the lamp is not washed out to white.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    const GLfloat none[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    // The mode is set before the enable: from then on the current colour overwrites the tracked
    // parameters, and an earlier mode that tracked specular would undo the black just set.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    draw_text_shape(m3d::text_shape(t, font), t.depth);
    // Brings back the caller's material, colour tracking and enables. The current normal is not
    // among the saved state, so filled glyphs leave their last one behind.
    glPopAttrib();
  }
  void LineWidth(float w) override { glLineWidth(w); }
  void Enable(uint32_t c) override { glEnable(c); }
  void Disable(uint32_t c) override { glDisable(c); }
  void PushAttrib(uint32_t m) override { glPushAttrib(m); }
  void PopAttrib() override { glPopAttrib(); }
  void ShadeModel(uint32_t m) override { glShadeModel(m); }
  void BlendFunc(uint32_t s, uint32_t d) override { glBlendFunc(s, d); }
  void ReadBuffer(uint32_t b) override { glReadBuffer(b); }
  void DrawBuffer(uint32_t b) override { glDrawBuffer(b); }
  void ClearColor(float r, float g, float b, float a) override { glClearColor(r, g, b, a); }
  void Clear(uint32_t m) override { glClear(m); }
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override { glViewport(x, y, w, h); }
  void MatrixMode(uint32_t m) override { glMatrixMode(m); }
  void LoadIdentity() override { glLoadIdentity(); }
  void Ortho(double l, double r, double b, double t, double n, double f) override { glOrtho(l, r, b, t, n, f); }
  void MultMatrixf(const float* m) override { glMultMatrixf(m); }
  // The quadric lives for this call only. In an open list GL keeps the vertices made from it, so
  // deleting it at once loses nothing.
  void Sphere(Orientation o, double r, int32_t sl, int32_t st) override {
    GLUquadric* q = make(o);
    gluSphere(q, r, sl, st);
    gluDeleteQuadric(q);
  }
  void Cylinder(Orientation o, double b, double t, double h, int32_t sl, int32_t st) override {
    GLUquadric* q = make(o);
    gluCylinder(q, b, t, h, sl, st);
    gluDeleteQuadric(q);
  }
  void Disk(Orientation o, double in, double out, int32_t sl, int32_t lo) override {
    GLUquadric* q = make(o);
    gluDisk(q, in, out, sl, lo);
    gluDeleteQuadric(q);
  }

 private:
  int32_t family_ = 0;
  double depth_ = 0;
  // The caller owns the result and must delete it.
  static GLUquadric* make(Orientation o) {
    GLUquadric* q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricOrientation(q, o == Orientation::inside ? GLU_INSIDE : GLU_OUTSIDE);
    return q;
  }
};

}  // namespace

// Construction makes no GL call, so the table can be fetched and bound before a context exists.
// The one instance carries its text font across contexts.
Gl_Api& real_gl_api() {
  static Real_Gl api;
  return api;
}

// Affects texts drawn from now on; an empty function goes back to stroke glyphs.
void bind_text_outlines(Text_Outlines outlines) { text_outlines() = std::move(outlines); }

}  // namespace kit::gl
