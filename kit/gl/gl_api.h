// One table of the GL 1.1 and GLU calls that scene code makes (display lists, matrices,
// materials and lights, vertices, normals, colours, line width, attributes, quadrics).
// Scene code calls gl_api() only, so the same code draws into the real library (kit_gl's
// binding) or into a recorder whose text dump tests compare. Enumerations are GL's own
// values; a quadric stands for its style and orientation at the time of each draw call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kit::m3d {
class OutlineFont;
}

namespace kit::gl {

// GL enumeration values the scene code passes (the library's own numbers).
namespace glc {
inline constexpr uint32_t COMPILE = 0x1300, LINES = 0x0001, FRONT_AND_BACK = 0x0408, FRONT = 0x0404,
                          AMBIENT_AND_DIFFUSE = 0x1602, SPECULAR = 0x1202, SHININESS = 0x1601, AMBIENT = 0x1200,
                          DIFFUSE = 0x1201, POSITION = 0x1203, LIGHTING = 0x0B50, LIGHT0 = 0x4000,
                          DEPTH_TEST = 0x0B71, LINE_SMOOTH = 0x0B20, BLEND = 0x0BE2, NORMALIZE = 0x0BA1,
                          SMOOTH = 0x1D01, SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303, BACK = 0x0405,
                          TRIANGLES = 0x0004, MODELVIEW = 0x1700, PROJECTION = 0x1701, COLOR_BUFFER_BIT = 0x4000,
                          DEPTH_BUFFER_BIT = 0x0100, TRIANGLE_FAN = 0x0006, LINE_STRIP = 0x0003, CURRENT_BIT = 0x0001, LIGHTING_BIT = 0x0040, LINE_BIT = 0x0004, ENABLE_BIT = 0x2000;
}  // namespace glc

// GLU quadric orientation.
enum class Orientation { outside, inside };

class Gl_Api {
 public:
  virtual ~Gl_Api() = default;
  virtual uint32_t GenLists(int32_t range) = 0;
  virtual void DeleteLists(uint32_t list, int32_t range) = 0;
  virtual void NewList(uint32_t list, uint32_t mode) = 0;
  virtual void EndList() = 0;
  virtual void CallList(uint32_t list) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  virtual void Translatef(float x, float y, float z) = 0;
  virtual void Scalef(float x, float y, float z) = 0;
  virtual void Rotatef(float angle, float x, float y, float z) = 0;
  virtual void Materialfv(uint32_t face, uint32_t name, const float* v) = 0;
  virtual void Materiali(uint32_t face, uint32_t name, int32_t v) = 0;
  virtual void Lightfv(uint32_t light, uint32_t name, const float* v) = 0;
  virtual void Begin(uint32_t mode) = 0;
  virtual void End() = 0;
  virtual void Vertex3f(float x, float y, float z) = 0;
  virtual void Normal3f(float x, float y, float z) = 0;
  virtual void Color4fv(const float* v) = 0;
  virtual void Color3f(float r, float g, float b) = 0;
  virtual void LineWidth(float w) = 0;
  virtual void Enable(uint32_t cap) = 0;
  virtual void Disable(uint32_t cap) = 0;
  virtual void PushAttrib(uint32_t mask) = 0;
  virtual void PopAttrib() = 0;
  virtual void ShadeModel(uint32_t mode) = 0;
  virtual void BlendFunc(uint32_t s, uint32_t d) = 0;
  virtual void ReadBuffer(uint32_t b) = 0;
  virtual void DrawBuffer(uint32_t b) = 0;
  // The frame: clearing, viewport and the two matrix stacks.
  virtual void ClearColor(float r, float g, float b, float a) = 0;
  virtual void Clear(uint32_t mask) = 0;
  virtual void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void MatrixMode(uint32_t mode) = 0;
  virtual void LoadIdentity() = 0;
  virtual void Ortho(double l, double r, double b, double t, double n, double f) = 0;
  virtual void MultMatrixf(const float* m) = 0;
  // GLU quadrics, each drawn with smooth normals, fill style and the given orientation.
  virtual void Sphere(Orientation o, double radius, int32_t slices, int32_t stacks) = 0;
  virtual void Cylinder(Orientation o, double base, double top, double height, int32_t slices, int32_t stacks) = 0;
  virtual void Disk(Orientation o, double inner, double outer, int32_t slices, int32_t loops) = 0;
  // 3-D text: the font (a family code 100..104 and the extrusion depth) and a text drawn
  // left-aligned at the current origin: along +x, upright towards +y, one unit high (the em),
  // its front face towards +z and extruded the depth towards -z. The real table draws it
  // as geometry in the current colour (lit where lighting is on, without a highlight), so
  // it goes into a list being compiled and moves, turns and scales with the model.
  virtual void TextFont(int32_t family, float depth) = 0;
  virtual void Text(const std::string& text) = 0;
};

// The table scene code draws through; the recorder until a program binds another.
Gl_Api& gl_api();
void bind_gl_api(Gl_Api* api);  // nullptr: back to the process's recorder

// Records every call as one text line ("NewList 3 COMPILE", "Translatef 1 0 0") and hands
// out list names from 1 upward, as a fresh context does.
class Gl_Recorder final : public Gl_Api {
 public:
  std::string dump;  // the calls so far, one a line
  uint32_t next_list = 1;
  void clear() {
    dump.clear();
    next_list = 1;
  }
  uint32_t GenLists(int32_t range) override;
  void DeleteLists(uint32_t list, int32_t range) override;
  void NewList(uint32_t list, uint32_t mode) override;
  void EndList() override;
  void CallList(uint32_t list) override;
  void PushMatrix() override;
  void PopMatrix() override;
  void Translatef(float x, float y, float z) override;
  void Scalef(float x, float y, float z) override;
  void Rotatef(float angle, float x, float y, float z) override;
  void Materialfv(uint32_t face, uint32_t name, const float* v) override;
  void Materiali(uint32_t face, uint32_t name, int32_t v) override;
  void Lightfv(uint32_t light, uint32_t name, const float* v) override;
  void Begin(uint32_t mode) override;
  void End() override;
  void Vertex3f(float x, float y, float z) override;
  void Normal3f(float x, float y, float z) override;
  void Color4fv(const float* v) override;
  void Color3f(float r, float g, float b) override;
  void LineWidth(float w) override;
  void Enable(uint32_t cap) override;
  void Disable(uint32_t cap) override;
  void PushAttrib(uint32_t mask) override;
  void PopAttrib() override;
  void ShadeModel(uint32_t mode) override;
  void BlendFunc(uint32_t s, uint32_t d) override;
  void ReadBuffer(uint32_t b) override;
  void DrawBuffer(uint32_t b) override;
  void ClearColor(float r, float g, float b, float a) override;
  void Clear(uint32_t mask) override;
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void MatrixMode(uint32_t mode) override;
  void LoadIdentity() override;
  void Ortho(double l, double r, double b, double t, double n, double f) override;
  void MultMatrixf(const float* m) override;
  void Sphere(Orientation o, double radius, int32_t slices, int32_t stacks) override;
  void Cylinder(Orientation o, double base, double top, double height, int32_t slices, int32_t stacks) override;
  void Disk(Orientation o, double inner, double outer, int32_t slices, int32_t loops) override;
  void TextFont(int32_t family, float depth) override;
  void Text(const std::string& text) override;

 private:
  void line(const std::string& s) { dump += s + '\n'; }
};

Gl_Recorder& gl_recorder();  // the process's recorder

// The binding to the real GL and GLU of the current context (kit_gl only).
Gl_Api& real_gl_api();
// The glyph outlines of the real table's texts, by font family code: the windowed backend
// binds its fonts when it makes the program's GL context. Where no outlines are bound (or
// the source gives none for a family), texts are drawn with the kit's stroke glyphs.
using Text_Outlines = std::function<const m3d::OutlineFont*(int32_t family)>;
void bind_text_outlines(Text_Outlines outlines);

}  // namespace kit::gl
