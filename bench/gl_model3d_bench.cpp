// The plot program's 3-D model of 50 profiles x 3000 points (146,951 four-sided facets) at
// 800 x 600 on OSMesa: the kit's GL renderer (lit Gouraud and flat, unlit solid) against a
// plain immediate-mode loop of the same lit quads (the fastest way measured here, the peer),
// and the core's projection of the model to a drawing list (the hard copy and the picture
// where no GL context exists). Each GL case ends with glFinish, so the time is the frame's.
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "kit/core/model3d.h"
#include "kit/gl/renderer.h"
#include "kit/tests/model3d_fixture.h"

namespace {

using namespace kit;

constexpr int32_t W = 800, H = 600;

struct Context {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(static_cast<std::size_t>(W) * H * 4);
  OSMesaContext ctx = nullptr;
  Context() {
    const int attribs[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
    ctx = OSMesaCreateContextAttribs(attribs, nullptr);
    OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, W, H);
  }
  ~Context() { OSMesaDestroyContext(ctx); }
};

const m3d::Model& model() {
  static const m3d::Model m = [] {
    m3d::Model out;
    test::surface_model(out, 3000, 50);
    test::initial_view(out);
    return out;
  }();
  return m;
}

void kit_draw(benchmark::State& state, int method) {
  Context c;
  m3d::Model m = model();
  m.set_method(method);
  for (auto _ : state) gl::draw(m, W, H);
  state.counters["facets"] = m.facets_in_use();
}

void BM_KitGouraud(benchmark::State& s) { kit_draw(s, 4); }
void BM_KitFlat(benchmark::State& s) { kit_draw(s, 3); }
void BM_KitSolid(benchmark::State& s) { kit_draw(s, 2); }

// The peer: the same lit quads in one glBegin, a normal a facet (or a normal a vertex, the
// peer of Gouraud shading), matrices and light set as gluPerspective and gluLookAt would.
void plain_quads(benchmark::State& state, bool vertex_normals) {
  Context c;
  const m3d::Model& m = model();
  std::vector<m3d::Vec3> normals;
  for (const m3d::Facet& f : m.facets()) normals.push_back(m.facet_normal(f));
  const std::vector<m3d::Vec3>& vn = m.vertex_normals();
  double n = 0, f = 0;
  m.depth_range(n, f);
  const m3d::Mat4 p = m3d::perspective(m.view.fov_y, double(W) / H, n, f), v = m3d::look_at(m.view);
  const auto xs = m.xs(), ys = m.ys(), zs = m.zs();
  for (auto _ : state) {
    glViewport(0, 0, W, H);
    glClearColor(0.75f, 0.75f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(p.m.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(v.m.data());
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat pos[4] = {0, 8.49f, 8.49f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glEnable(GL_COLOR_MATERIAL);
    glColor3ub(160, 50, 192);
    glBegin(GL_QUADS);
    std::size_t k = 0;
    for (const m3d::Facet& fa : m.facets()) {
      const m3d::Vec3 nn = normals[k++];
      glNormal3d(nn.x, nn.y, nn.z);
      for (int32_t q : m.facet_vertices(fa)) {
        const auto i = static_cast<std::size_t>(q - 1);
        if (vertex_normals) glNormal3d(vn[i].x, vn[i].y, vn[i].z);
        glVertex3f(xs[i], ys[i], zs[i]);
      }
    }
    glEnd();
    glFinish();
  }
}

void BM_PlainImmediateQuads(benchmark::State& s) { plain_quads(s, false); }
void BM_PlainImmediateSmoothQuads(benchmark::State& s) { plain_quads(s, true); }

void BM_ProjectedList(benchmark::State& state) {
  m3d::Model m = model();
  m.set_method(4);
  for (auto _ : state) benchmark::DoNotOptimize(m3d::project(m, W, H));
}

}  // namespace

BENCHMARK(BM_KitGouraud)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_KitFlat)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_KitSolid)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainImmediateQuads)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainImmediateSmoothQuads)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ProjectedList)->Unit(benchmark::kMillisecond)->MinTime(2);
