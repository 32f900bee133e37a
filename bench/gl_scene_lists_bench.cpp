// The 3-D viewer's atom and bond lists of a 200-atom P 1 scene (a 10 Å cubic cell, atoms on
// a jittered grid, two species) with three CONN rules, in a 3 x 3 x 3 box, compiled into an
// OSMesa context: the bond search and the compilation through the scene code, against the
// same spheres and half cylinders compiled by a plain GL loop over precomputed placements.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kit/gl/gl_api.h"
#include "kit/tests/gl/osmesa_context.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"

namespace {

using namespace kvs;

void make_scene() {
  frame.reset();
  scene.reset();
  shapes.reset();
  kit::gl::bind_gl_api(&kit::gl::real_gl_api());
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  Set_Scene_Box(0, 3, 0, 3, 0, 3);
  Set_Space_Group_P1();
  int n = 0;
  for (int i = 0; i < 6 && n < 200; ++i)
    for (int j = 0; j < 6 && n < 200; ++j)
      for (int k = 0; k < 6 && n < 200; ++k, ++n) {
        const float jitter = 0.01f * float((n * 7) % 5);
        const bool metal = (i + j + k) % 2 == 0;
        Add_Scene_Atom((metal ? "Fe" : "O") + std::to_string(n), metal ? "Fe" : "O",
                       {(float(i) + 0.5f) / 6 + jitter, (float(j) + 0.5f) / 6, (float(k) + 0.5f) / 6}, 1, false);
      }
}

std::size_t add_rules_search() {
  std::size_t n = 0;
  n += Search_Bond_Pairs(Find_Atoms_By_Species("Fe"), Find_Atoms_By_Species("O "), 1.4f, 2.0f, true).size();
  n += Search_Bond_Pairs(Find_Atoms_By_Species("O "), Find_Atoms_By_Species("O "), 2.0f, 2.6f, true).size();
  n += Search_Bond_Pairs(Find_Atoms_By_Species("Fe"), Find_Atoms_By_Species("Fe"), 2.0f, 2.6f, true).size();
  return n;
}

void add_rules() {
  Add_Scene_Connection("Fe", "O", 1.4f, 2.0f, 1, false);
  Add_Scene_Connection("O", "O", 2.0f, 2.6f, 1, false);
  Add_Scene_Connection("Fe", "Fe", 2.0f, 2.6f, 1, false);
}

// The whole scene as a file would build it: atoms added (each list compiled), rules added
// (bond search and bond lists).
void BM_ViewerSceneBuild(benchmark::State& state) {
  kit::test::OsMesa ctx(64, 64);
  std::size_t pairs = 0;
  for (auto _ : state) {
    make_scene();
    add_rules();
    glFinish();
  }
  for (const Scene_Bond& b : scene.bonds)
    for (const Bond_Group& g : b.groups) pairs += g.pairs.size();
  state.counters["atoms"] = double(scene.atoms.size());
  state.counters["pairs"] = double(pairs);
  kit::gl::bind_gl_api(nullptr);
}

// The bond search of the three rules alone.
void BM_ViewerBondSearch(benchmark::State& state) {
  kit::test::OsMesa ctx(64, 64);
  make_scene();
  for (auto _ : state) benchmark::DoNotOptimize(add_rules_search());
  kit::gl::bind_gl_api(nullptr);
}

// Recompiling every atom and bond list after a box change (what a redraw does then).
void BM_ViewerListCompile(benchmark::State& state) {
  kit::test::OsMesa ctx(64, 64);
  make_scene();
  add_rules();
  for (auto _ : state) {
    frame.box_changed = true;
    Rebuild_All_Atom_Lists();
    Rebuild_Box_Bond_Lists();
    glFinish();
  }
  kit::gl::bind_gl_api(nullptr);
}

// The peer: the same box placements compiled straight into GL lists, with the sphere and
// cylinder shapes, and no search (the bond ends taken from the scene code's result).
void BM_PlainGlLists(benchmark::State& state) {
  kit::test::OsMesa ctx(64, 64);
  make_scene();
  add_rules();
  std::vector<std::array<float, 3>> spheres;
  for (const Scene_Atom& a : scene.atoms)
    for (int i = -1; i <= 4; ++i)
      for (int j = -1; j <= 4; ++j)
        for (int k = -1; k <= 4; ++k)
          for (const Vec3& e : a.copies) {
            const Vec3 p{e[0] + float(i), e[1] + float(j), e[2] + float(k)};
            if (Inside_Box(p)) spheres.push_back(Frac_To_Cart(p));
          }
  std::vector<std::array<float, 6>> bonds;
  for (const Scene_Bond& b : scene.bonds)
    for (const Bond_Group& g : b.groups)
      for (int i = -1; i <= 3; ++i)
        for (int j = -1; j <= 3; ++j)
          for (int k = -1; k <= 3; ++k)
            for (const auto& pr : g.pairs) {
              const Vec3 p{pr[0] + float(i), pr[1] + float(j), pr[2] + float(k)};
              const Vec3 q{pr[3] + float(i), pr[4] + float(j), pr[5] + float(k)};
              if (Inside_Box(p) && Inside_Box(q) && p != q) {
                const Vec3 c1 = Frac_To_Cart(p), c2 = Frac_To_Cart(q);
                bonds.push_back({c1[0], c1[1], c1[2], c2[0], c2[1], c2[2]});
              }
            }
  kit::gl::bind_gl_api(nullptr);
  const GLuint sphere = glGenLists(1), cyl = glGenLists(1), atoms = glGenLists(1), bl = glGenLists(1);
  GLUquadric* quad = gluNewQuadric();
  for (auto _ : state) {
    glNewList(sphere, GL_COMPILE);
    gluSphere(quad, 0.3, 20, 20);
    glEndList();
    glNewList(cyl, GL_COMPILE);
    gluCylinder(quad, 0.05, 0.05, 1, 20, 1);
    glEndList();
    glNewList(atoms, GL_COMPILE);
    for (const auto& s : spheres) {
      glPushMatrix();
      glTranslatef(s[0], s[1], s[2]);
      glCallList(sphere);
      glPopMatrix();
    }
    glEndList();
    glNewList(bl, GL_COMPILE);
    for (const auto& b : bonds)
      for (int half = 0; half < 2; ++half) {
        glPushMatrix();
        glTranslatef(b[0], b[1], b[2]);
        glScalef(0.5f, 1, 1);
        glCallList(cyl);
        glPopMatrix();
      }
    glEndList();
    glFinish();
  }
  gluDeleteQuadric(quad);
  state.counters["spheres"] = double(spheres.size());
  state.counters["bonds"] = double(bonds.size());
}

}  // namespace

BENCHMARK(BM_ViewerSceneBuild)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ViewerBondSearch)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ViewerListCompile)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainGlLists)->Unit(benchmark::kMillisecond)->MinTime(2);
