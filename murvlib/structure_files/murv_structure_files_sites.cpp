// Site symmetry with a distance tolerance, and the readers' refusal messages.
#include <cmath>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"

namespace murv {

void strfile_refuse(std::string_view what, int32_t line) {
  std::string m = " => " + std::string(what) + ", line " + std::to_string(line);
  if (!structure_files_state.source.empty()) m += " of " + structure_files_state.source;
  err_strfile.set(m);
}

int32_t site_multiplicity(Vec3f& x, const Space_Group& group, const Crystal_Cell& cell) {
  const int32_t n = group.multiplicity;
  if (n <= 0) return 0;
  // Without a cell there are no distances to compare: the exact site test.
  if (!(cell.Vol_cel > 0.0f)) return get_multip_pos(x, group);
  const double tol2 = double(structure_files_state.site_tolerance) * double(structure_files_state.site_tolerance);
  int32_t fixing = 0;
  std::array<double, 3> mean{};
  for (int32_t i = 0; i < n; ++i) {
    const Sym_Op& op = group.ops[static_cast<std::size_t>(i)];
    std::array<double, 3> image{}, d{};
    for (int r = 1; r <= 3; ++r) {
      double v = op.translation[std::size_t(r - 1)];
      for (int c = 1; c <= 3; ++c) v += double(op.rotation(r, c)) * double(x[std::size_t(c - 1)]);
      image[std::size_t(r - 1)] = v;
      d[std::size_t(r - 1)] = v - double(x[std::size_t(r - 1)]);
      d[std::size_t(r - 1)] -= std::round(d[std::size_t(r - 1)]);
    }
    double dist2 = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)
        dist2 += d[std::size_t(r - 1)] * double(cell.GD(r, c)) * d[std::size_t(c - 1)];
    if (!(dist2 <= tol2)) continue;
    ++fixing;
    for (std::size_t k = 0; k < 3; ++k) mean[k] += double(x[k]) + d[k];
  }
  // Images within the tolerance that do not make a subgroup (a tolerance wider than the
  // structure's own distances) fall back on the exact site test.
  if (fixing == 0 || n % fixing != 0) return get_multip_pos(x, group);
  if (structure_files_state.move_to_site)
    for (std::size_t k = 0; k < 3; ++k) x[k] = static_cast<float>(mean[k] / fixing);
  return n / fixing;
}

}  // namespace murv
