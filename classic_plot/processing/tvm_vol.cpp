// The cell-volume calculator: a, b, c and the three angles asked in a dialog, kept in the
// shell's unit_cell (and handed to the reflection generation), the volume shown in a box.
#include <cmath>
#include <numbers>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_vol.h"
#include "murvlib/murv_crystal_metrics.h"
#include "runtime/edit.h"

namespace tvm {

using namespace dlg;

namespace {

// The expression under the root of the volume, with double-precision radians and
// single-precision cosines.
float metric_factor(const std::array<float, 6>& c) {
  auto cosine = [](float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle) * std::numbers::pi * (1.0 / 180.0)));
  };
  const float ca = cosine(c[3]), cb = cosine(c[4]), cg = cosine(c[5]);
  return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
}

}  // namespace

void volume_calculation() {
  Unit_cell& u = store().unit_cell;
  u.volume = u.param[0] * u.param[1] * u.param[2] * std::sqrt(metric_factor(u.param));
}

void get_unit_cell_parameters(int32_t& ok) {
  Tavimore_params& p = store();
  auto& c = p.unit_cell.param;
  DialogItems items = {label("a (A):", 10, 10, 100),        field(fio::edit_f(c[0], 10, 5), 35, 10, 50),
                       label("b (A):", 10, 21, 100),        field(fio::edit_f(c[1], 10, 5), 35, 21, 50),
                       label("c (A):", 10, 32, 100),        field(fio::edit_f(c[2], 10, 5), 35, 32, 50),
                       label("alpha (deg):", 100, 10, 100), field(fio::edit_f(c[3], 10, 3), 150, 10, 50),
                       label("beta (deg) :", 100, 21, 100), field(fio::edit_f(c[4], 10, 3), 150, 21, 50),
                       label("gamma (deg):", 100, 32, 100), field(fio::edit_f(c[5], 10, 3), 150, 32, 50),
                       button(kind::ok, 66, 54, 30),        button(kind::cancel, 133, 54, 30)};
  Dialog d{items, [](DialogItems&) {}, "Enter unit cell parameters:", 300};
  const int32_t closed = open_dialog(d);
  ok = 0;
  for (std::size_t i = 0; i < 6; ++i)
    if (fio::trim(items[2 * i + 1].text).empty()) return;
  if (closed != kind::ok) return;
  for (std::size_t i = 0; i < 6; ++i)
    if (!read_real(items[2 * i + 1], c[i]) || c[i] < p.eps) return;
  ok = 1;
  Hkl_gen_module& m = hkl_gen_module();
  for (std::size_t i = 0; i < 3; ++i) m.hkl_cell[i] = c[i], m.hkl_angles[i] = c[3 + i];
}

void uc_volume() {
  Tavimore_params& p = store();
  int32_t ok = 0;
  get_unit_cell_parameters(ok);
  if (ok == 0) return;
  const auto& c = p.unit_cell.param;
  // Angles that close no cell have no volume.
  if (!(metric_factor(c) > 0.0f)) {
    p.info_box = it::message_box("! These cell angles cannot form a unit cell: no volume !", "Tavimore message:");
    return;
  }
  // Edges whose volume or metric single precision cannot hold (an edge of 1e38) would show
  // a volume that is no number.
  murv::Crystal_Cell built;
  murv::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, built);
  if (murv::crys_error.failed) {
    p.info_box = it::message_box("! These cell parameters describe no cell: no volume !", "Tavimore message:");
    return;
  }
  volume_calculation();
  const std::string lf = "\n", b15(15, ' ');
  const std::string text = std::string(25, ' ') + "--------- Unit cell volume calculation ---------------" + lf + lf +
                           b15 + "     a (A) = " + fio::edit_f(c[0], 12, 5) + b15 + "alpha (deg) = " +
                           fio::edit_f(c[3], 12, 3) + lf + b15 + "     b (A) = " + fio::edit_f(c[1], 12, 5) + b15 +
                           "beta  (deg) = " + fio::edit_f(c[4], 12, 3) + lf + b15 + "     c (A) = " +
                           fio::edit_f(c[2], 12, 5) + b15 + "gamma (deg) = " + fio::edit_f(c[5], 12, 3) + lf + lf +
                           std::string(30, ' ') + "           >>>> VOLUME (A3) = " + fio::edit_f(p.unit_cell.volume, 15, 3);
  p.info_box = it::message_box(text, "");
}

}  // namespace tvm
