// The plot program's 3-D model view of 50 profiles x 3000 points (146,951 facets) as the view
// builds it (Build_Model3D: surface, axis arrows, labels) and draws it (observer and light
// from their angles, lit Gouraud shading) through the kit's GL renderer on OSMesa at
// 800 x 600, against the peer: a plain immediate-mode loop of the same lit quads. Each GL
// case ends with glFinish, so the time is the frame's. The build itself is measured apart.
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "kit/core/model3d.h"
#include "kit/front_res/front_res.h"
#include "kit/gl/renderer.h"
#include "kit/tests/model3d_fixture.h"
#include "plot/model3d/pelv_3dmodel.h"
#include "plot/state/pelv_3dmodel_state.h"
#include "plot/state/pelv_graphics_state.h"

namespace {

using namespace kit;

constexpr int32_t W = 800, H = 600, NX = 3000, NY = 50;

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

// The series' grid, then the view's model with its observer and light.
const m3d::Model& program_model() {
  static const m3d::Model m = [] {
    pelv::Contour_View_State& c = pelv::contour_view;
    c.GridX.resize(NX), c.GridY.resize(NY), c.GridZ.resize(std::size_t(NX) * NY);
    for (int i = 0; i < NX; ++i) c.GridX[std::size_t(i)] = 10 + 0.03f * float(i);
    for (int j = 0; j < NY; ++j) c.GridY[std::size_t(j)] = float(j + 1);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i)
        c.GridZ[std::size_t(i + j * NX)] = static_cast<float>(test::profile_value(i, j, NX, NY));
    pelv::model3d.restart();
    pelv::Set_Obs_Position();
    pelv::Set_Light_Position();
    pelv::Build_Model3D();
    m3d::Model out = res::model3d();
    const auto& s = pelv::model3d;
    out.view.observer = {s.obs_pos[0], s.obs_pos[1], s.obs_pos[2]};
    out.light = {s.light_pos[0], s.light_pos[1], s.light_pos[2]};
    out.set_method(s.render_method);
    return out;
  }();
  return m;
}

void BM_ProgramModelGouraud(benchmark::State& state) {
  Context c;
  const m3d::Model& m = program_model();
  for (auto _ : state) gl::draw(m, W, H);
  state.counters["facets"] = m.facets_in_use();
}

// The peer: the same lit quads in one glBegin with a normal a vertex, matrices and light set
// as the renderer sets them.
void BM_PlainImmediateSmoothQuads(benchmark::State& state) {
  Context c;
  const m3d::Model& m = program_model();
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
    const GLfloat pos[4] = {float(m.light.x), float(m.light.y), float(m.light.z), 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glEnable(GL_COLOR_MATERIAL);
    glColor3ub(160, 50, 192);
    glBegin(GL_QUADS);
    for (const m3d::Facet& fa : m.facets())
      for (int32_t q : m.facet_vertices(fa)) {
        const auto i = static_cast<std::size_t>(q - 1);
        glNormal3d(vn[i].x, vn[i].y, vn[i].z);
        glVertex3f(xs[i], ys[i], zs[i]);
      }
    glEnd();
    glFinish();
  }
}

void BM_BuildModel3D(benchmark::State& state) {
  program_model();
  for (auto _ : state) pelv::Build_Model3D();
}

}  // namespace

BENCHMARK(BM_ProgramModelGouraud)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainImmediateSmoothQuads)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BuildModel3D)->Unit(benchmark::kMillisecond)->MinTime(1);
