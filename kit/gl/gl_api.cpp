// The scene GL table: the bound table and the text recorder (no GL library needed).
#include "kit/gl/gl_api.h"

#include <cmath>
#include <cstdio>

namespace kit::gl {

namespace {

// Picks the table scene code draws through, and writes the calls out as text while no other table
// is bound. gl_api() reads this pointer on each call and falls back to the one recorder when it is
// null. The recorder turns arguments into words with num, name_of and orient and appends a line to
// its dump in call order, keeping no matrix or colour. The pointer does not own its table, which
// must outlive the binding.
Gl_Api* bound = nullptr;

// Numbers as %g with 6 significant digits, and anything below 1e-6 in size (the rounding
// left of cos 90° in single precision, -0) written 0, so dumps are stable.
std::string num(double v) {
  // The test is strict and ignores the sign: -3e-7 becomes 0, while a double 1e-6 stays and prints
  // 1e-06. Floats arrive widened to double, and six digits hide the difference: 0.1f prints 0.1.
  if (std::abs(v) < 1e-6) v = 0;
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// Matches the whole value, so a combination of bits has no name: ENABLE_BIT | LIGHTING_BIT comes
// out as 0x2040. A constant without a case does the same, as TRIANGLES gives 0x4. Adding a case
// changes the dumps that tests compare.
std::string name_of(uint32_t e) {
  using namespace glc;
  switch (e) {
    case COMPILE: return "COMPILE";
    case LINES: return "LINES";
    case FRONT_AND_BACK: return "FRONT_AND_BACK";
    case FRONT: return "FRONT";
    case BACK: return "BACK";
    case AMBIENT_AND_DIFFUSE: return "AMBIENT_AND_DIFFUSE";
    case SPECULAR: return "SPECULAR";
    case SHININESS: return "SHININESS";
    case AMBIENT: return "AMBIENT";
    case DIFFUSE: return "DIFFUSE";
    case POSITION: return "POSITION";
    case LIGHTING: return "LIGHTING";
    case LIGHT0: return "LIGHT0";
    case DEPTH_TEST: return "DEPTH_TEST";
    case LINE_SMOOTH: return "LINE_SMOOTH";
    case BLEND: return "BLEND";
    case NORMALIZE: return "NORMALIZE";
    case MODELVIEW: return "MODELVIEW";
    case PROJECTION: return "PROJECTION";
    case SMOOTH: return "SMOOTH";
    case SRC_ALPHA: return "SRC_ALPHA";
    case ONE_MINUS_SRC_ALPHA: return "ONE_MINUS_SRC_ALPHA";
    default: return "0x" + [&] { char b[16]; std::snprintf(b, sizeof b, "%X", e); return std::string(b); }();
  }
}

const char* orient(Orientation o) { return o == Orientation::inside ? "INSIDE" : "OUTSIDE"; }

}  // namespace

// Built at the first call and the same object from then on, so dump and list counter run on across
// its users until clear().
Gl_Recorder& gl_recorder() {
  static Gl_Recorder r;
  return r;
}

// Looked up afresh each time: a reference kept from before a bind_gl_api() call still names the
// earlier table.
Gl_Api& gl_api() { return bound ? *bound : gl_recorder(); }
void bind_gl_api(Gl_Api* api) { bound = api; }

// Hands out a consecutive block: with next_list at 1, a range of 3 returns 1 and leaves 4 for the
// next call. DeleteLists does not move the counter back, so deleted names are not reused before
// clear().
uint32_t Gl_Recorder::GenLists(int32_t range) {
  const uint32_t first = next_list;
  next_list += uint32_t(range);
  line("GenLists " + std::to_string(range) + " -> " + std::to_string(first));
  return first;
}
void Gl_Recorder::DeleteLists(uint32_t list, int32_t range) {
  line("DeleteLists " + std::to_string(list) + " " + std::to_string(range));
}
void Gl_Recorder::NewList(uint32_t list, uint32_t mode) { line("NewList " + std::to_string(list) + " " + name_of(mode)); }
void Gl_Recorder::EndList() { line("EndList"); }
void Gl_Recorder::CallList(uint32_t list) { line("CallList " + std::to_string(list)); }
void Gl_Recorder::PushMatrix() { line("PushMatrix"); }
void Gl_Recorder::PopMatrix() { line("PopMatrix"); }
void Gl_Recorder::Translatef(float x, float y, float z) { line("Translatef " + num(x) + " " + num(y) + " " + num(z)); }
void Gl_Recorder::Scalef(float x, float y, float z) { line("Scalef " + num(x) + " " + num(y) + " " + num(z)); }
void Gl_Recorder::Rotatef(float a, float x, float y, float z) {
  line("Rotatef " + num(a) + " " + num(x) + " " + num(y) + " " + num(z));
}
void Gl_Recorder::Materialfv(uint32_t face, uint32_t name, const float* v) {
  // SHININESS is a single float, so reading more could run past the caller's value; for other
  // names v must hold four.
  const int n = name == glc::SHININESS ? 1 : 4;
  std::string s = "Materialfv " + name_of(face) + " " + name_of(name);
  for (int i = 0; i < n; ++i) s += " " + num(v[i]);
  line(s);
}
void Gl_Recorder::Materiali(uint32_t face, uint32_t name, int32_t v) {
  line("Materiali " + name_of(face) + " " + name_of(name) + " " + std::to_string(v));
}
void Gl_Recorder::Lightfv(uint32_t light, uint32_t name, const float* v) {
  line("Lightfv " + name_of(light) + " " + name_of(name) + " " + num(v[0]) + " " + num(v[1]) + " " + num(v[2]) + " " +
       num(v[3]));
}
void Gl_Recorder::Begin(uint32_t mode) { line("Begin " + name_of(mode)); }
void Gl_Recorder::End() { line("End"); }
void Gl_Recorder::Vertex3f(float x, float y, float z) { line("Vertex3f " + num(x) + " " + num(y) + " " + num(z)); }
void Gl_Recorder::Normal3f(float x, float y, float z) { line("Normal3f " + num(x) + " " + num(y) + " " + num(z)); }
void Gl_Recorder::Color4fv(const float* v) {
  line("Color4fv " + num(v[0]) + " " + num(v[1]) + " " + num(v[2]) + " " + num(v[3]));
}
void Gl_Recorder::Color3f(float r, float g, float b) { line("Color3f " + num(r) + " " + num(g) + " " + num(b)); }
// The Text lines carry no font of their own: in a dump, the last TextFont line before them tells
// it.
void Gl_Recorder::TextFont(int32_t family, float depth) { line("TextFont " + std::to_string(family) + " " + num(depth)); }
void Gl_Recorder::Text(const std::string& text) { line("Text " + text); }
void Gl_Recorder::LineWidth(float w) { line("LineWidth " + num(w)); }
void Gl_Recorder::Enable(uint32_t cap) { line("Enable " + name_of(cap)); }
void Gl_Recorder::Disable(uint32_t cap) { line("Disable " + name_of(cap)); }
void Gl_Recorder::PushAttrib(uint32_t mask) { line("PushAttrib " + name_of(mask)); }
void Gl_Recorder::PopAttrib() { line("PopAttrib"); }
void Gl_Recorder::ShadeModel(uint32_t mode) { line("ShadeModel " + name_of(mode)); }
void Gl_Recorder::BlendFunc(uint32_t s, uint32_t d) { line("BlendFunc " + name_of(s) + " " + name_of(d)); }
void Gl_Recorder::ReadBuffer(uint32_t b) { line("ReadBuffer " + name_of(b)); }
void Gl_Recorder::DrawBuffer(uint32_t b) { line("DrawBuffer " + name_of(b)); }
void Gl_Recorder::Sphere(Orientation o, double radius, int32_t slices, int32_t stacks) {
  line(std::string("Sphere ") + orient(o) + " " + num(radius) + " " + std::to_string(slices) + " " +
       std::to_string(stacks));
}
void Gl_Recorder::Cylinder(Orientation o, double base, double top, double height, int32_t slices, int32_t stacks) {
  line(std::string("Cylinder ") + orient(o) + " " + num(base) + " " + num(top) + " " + num(height) + " " +
       std::to_string(slices) + " " + std::to_string(stacks));
}
void Gl_Recorder::Disk(Orientation o, double inner, double outer, int32_t slices, int32_t loops) {
  line(std::string("Disk ") + orient(o) + " " + num(inner) + " " + num(outer) + " " + std::to_string(slices) + " " +
       std::to_string(loops));
}

void Gl_Recorder::ClearColor(float r, float g, float b, float a) {
  line("ClearColor " + num(r) + " " + num(g) + " " + num(b) + " " + num(a));
}
void Gl_Recorder::Clear(uint32_t mask) {
  char b[16];
  // Written as a number because name_of would give the wrong word: COLOR_BUFFER_BIT and LIGHT0 are
  // both 0x4000. Clearing colour and depth, 0x4000 | 0x0100, records Clear 0x4100.
  std::snprintf(b, sizeof b, "0x%X", mask);
  line(std::string("Clear ") + b);
}
void Gl_Recorder::Viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  line("Viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
}
void Gl_Recorder::MatrixMode(uint32_t mode) { line("MatrixMode " + name_of(mode)); }
void Gl_Recorder::LoadIdentity() { line("LoadIdentity"); }
void Gl_Recorder::Ortho(double l, double r, double b, double t, double n, double f) {
  line("Ortho " + num(l) + " " + num(r) + " " + num(b) + " " + num(t) + " " + num(n) + " " + num(f));
}
// Writes the 16 floats in memory order, which GL reads column by column, so a translation shows as
// the 13th to 15th numbers.
void Gl_Recorder::MultMatrixf(const float* m) {
  std::string s = "MultMatrixf";
  for (int i = 0; i < 16; ++i) s += " " + num(m[i]);
  line(s);
}

}  // namespace kit::gl
