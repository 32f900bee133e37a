// The size or strain diagram: the normalised direction grid as a solid in the cube [-1, 1]^3,
// 61 points an axis, 5 inside the surface r(theta, phi) = grid value and 0 outside (the lower
// half mirrors the upper one through the xy plane), written in the binary map-file format
// (release "03.20") with a dummy 5 Angstrom cubic cell, the phase's space group, no atoms and
// the 184-byte dummy atom block. Every record is written field by field.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "refinement/exports/kv_export_state.h"
#include "refinement/exports/kv_size_strain_files.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/binary.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace kv {

namespace {

constexpr int32_t N = 61;

// The block that stands for the atoms of the file.
fio::ByteImage dummy_atom() {
  fio::ByteImage a(184);
  a.chars(0, 10, "Fedum").chars(10, 2, "Fe").i32(12, 26).i32(16, 1);
  a.f32(56, 1.0f).f32(60, 0.45f).i32(64, 1).chars(68, 4, "beta").chars(72, 5, "aniso");
  a.f32(136, 3.0f).f32(140, 5.0f);
  return a;
}

}  // namespace

std::vector<float> size_strain_voxels(std::span<const float> grid) {
  std::vector<float> v(std::size_t(N) * N * N, 0.0f);
  if (grid.size() < std::size_t(Grid_Size)) return v;
  const float step = 2.0f / float(N - 1);
  for (int32_t k = 0; k < N; ++k)
    for (int32_t j = 0; j < N; ++j)
      for (int32_t i = 0; i < N; ++i) {
        const murv::Vec3f p{-1.0f + float(i) * step, -1.0f + float(j) * step, -1.0f + float(k) * step};
        float r = 0, theta = 0, phi = 0;
        murv::get_spheric_coord_sp(p, r, theta, phi, "D");
        if (theta > 90.0f) theta = 180.0f - theta;
        if (phi < 0.0f) phi += 360.0f;
        const int32_t t = std::clamp(fio::nint(theta), 0, Grid_Theta - 1);
        const int32_t f = std::clamp(fio::nint(phi), 0, Grid_Phi - 1);
        const float m = grid[std::size_t(t + Grid_Theta * f)];
        v[std::size_t(i + N * (j + N * k))] = r <= m ? 5.0f : 0.0f;
      }
  return v;
}

void Write_Size_Strain_Diagram(int32_t phase, std::span<const float> grid, std::string_view base_name,
                               std::string_view kind) {
  murv::Crystal_Cell cell;
  murv::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell, "A");
  const murv::Space_Group& group = ph(phase).Phase_SpaceGroup;
  const std::vector<float> voxels = size_strain_voxels(grid);

  const std::string path = std::string(fio::trim_view(base_name)) + ".bin";
  fio::AtomicFile file;
  fio::Status st = file.open(path, true);
  if (st.ok()) {
    fio::SeqRecordWriter w(file.stream(), path);
    auto rec = [&](auto&& fill) {
      if (!st.ok()) return;
      w.begin();
      fill();
      st = w.end();
    };
    rec([&] { w.chars(kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram", 80); });
    rec([&] { w.chars("03.20", 5); });
    rec([&] { w.image(murv::crystal_cell_to_image(cell)); });
    rec([&] { w.chars(group.hm_symbol.view(), 20).image(murv::space_group_to_image(group)); });
    rec([&] { w.i32(0); });
    rec([&] { w.image(dummy_atom()); });
    rec([&] {
      for (int32_t n = 0; n < 4; ++n) w.chars("", 150);
      for (int32_t n = 0; n < 10; ++n) w.i32(0);
      w.f32(2.0f).f32(2.0f).f32(0.0f);
    });
    rec([&] { w.f32(0.0f).f32(0.0f).i32(1).f32(0.0f).f32(1.0f).f32(2.0f).i32(0); });
    rec([&] {
      w.i32(N).i32(N).i32(N).f32(0.0f).f32(5.0f);
      for (int32_t n = 0; n < 3; ++n) w.f32(0.0f).f32(1.0f);
      for (int32_t n = 0; n < 3; ++n) w.f32(1.0f / float(N - 1));
    });
    rec([&] { w.f32(5.0f).f32(0.0f); });
    for (int32_t i = 0; i < N && st.ok(); ++i)
      for (int32_t j = 0; j < N && st.ok(); ++j)
        rec([&] {
          for (int32_t k = 0; k < N; ++k) w.f32(voxels[std::size_t(i + N * (j + N * k))]);
        });
    if (st.ok()) st = file.commit();
  }
  if (!st.ok()) Stop_Warning_Box(" => Error writing the diagram file " + path + ": " + st.message, 0);
}

}  // namespace kv
