// Diffractometer angles to reciprocal space: each measured reflection's scattering vector in
// the frame of the crystal, from its setting angles (and its spot on a two-dimensional
// detector), and the reciprocal axes of every cell for the three-dimensional view.
#include <cmath>

#include "murvlib/murv_geometry.h"  // Matrix_Rot_X, Matrix_Rot_Y, Matrix_Rot_Z
#include "murvlib/murv_messages.h"
#include "reciprocal_viewer/kiprel.h"

namespace kiprel {

namespace {

Vec3f times(const fio::Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 1; i <= 3; ++i) r[std::size_t(i - 1)] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
Vec3f times_transposed(const fio::Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 1; i <= 3; ++i) r[std::size_t(i - 1)] = m(1, i) * v[0] + m(2, i) * v[1] + m(3, i) * v[2];
  return r;
}

// The scattering vector of one record, in the crystal's frame.
Vec3f scattering_vector(const Angle_Record& a, int32_t geometry) {
  Vec3f v{0, 1, 0};
  if (geometry == geometry_4c_2d || geometry == geometry_nb_2d) {
    v = {a.det_x, viewer.detector_distance, a.det_z};
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n == 0.0f) return {0, 0, 0};  // no spot direction: the point stays at the origin
    v = {v[0] / n, v[1] / n, v[2] / n};
  }
  Vec3f kf;
  if (geometry == geometry_bisecting) kf = times(murv::Matrix_Rot_Z(2.0f * a.omega, "D"), v);
  else if (geometry == geometry_4c_0d || geometry == geometry_4c_2d) kf = times(murv::Matrix_Rot_Z(a.detector_angle, "D"), v);
  else kf = times(murv::Matrix_Rot_Z(a.detector_angle, "D"), times(murv::Matrix_Rot_X(a.nu, "D"), v));  // nu tilts out of plane
  const Vec3f h_lab{kf[0] / viewer.wavelength, (kf[1] - 1.0f) / viewer.wavelength, kf[2] / viewer.wavelength};
  // The goniometer: omega, chi, phi on a four-circle, omega alone in normal beam.
  if (geometry <= geometry_4c_2d) {
    const fio::Mat3f g = murv::Matrix_Rot_Z(a.omega, "D") * murv::Matrix_Rot_Y(a.chi, "D") * murv::Matrix_Rot_Z(a.phi, "D");
    return times_transposed(g, h_lab);
  }
  return times_transposed(murv::Matrix_Rot_Z(a.omega, "D"), h_lab);
}

}  // namespace

void Angles_To_Reciprocal() {
  const int32_t n = std::min<int32_t>(viewer.angle_count, int32_t(viewer.angle_records.size()));
  const bool known = viewer.geometry >= geometry_bisecting && viewer.geometry <= geometry_nb_2d;
  if (known && n > 0 && viewer.wavelength == 0.0f) {
    murv::Show_Error_Box("Error reading the Wavelength");
  } else if (known) {
    for (int32_t r = 0; r < n; ++r) {
      Angle_Record& a = viewer.angle_records[std::size_t(r)];
      const Vec3f h = scattering_vector(a, viewer.geometry);
      a.h_x = h[0];
      a.h_y = h[1];
      a.h_z = h[2];
    }
  }
  viewer.points_3d.assign(std::size_t(std::max(0, n)), {0, 0, 0, 0});
  for (int32_t r = 0; r < n; ++r) {
    const Angle_Record& a = viewer.angle_records[std::size_t(r)];
    viewer.points_3d[std::size_t(r)] = {a.h_x, a.h_y, a.h_z, 100.0f};
  }
  viewer.point_count = std::max(0, n);
}

void Set_Cell_Axes_3D() {
  for (int32_t k = 0; k < viewer.cell_count && k < max_cells; ++k) {
    const fio::Mat3f m = Plot_Frame_Matrix({1, 0, 0}, {0, 1, 0}, viewer.cells[std::size_t(k)]);
    auto& axes = viewer.cell_axes_3d[std::size_t(k)];
    axes[0] = {0, 0, 0};
    for (int j = 1; j <= 3; ++j) axes[std::size_t(j)] = {m(1, j), m(2, j), m(3, j)};
  }
}

}  // namespace kiprel
