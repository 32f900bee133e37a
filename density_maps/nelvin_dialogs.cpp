// The plot window's limits and layers dialogs and its "Initialize all graphics parameters":
// dialog 110 sets new map limits and rebuilds the working grid over them; dialog 108 turns
// a From/To interval (fractions of the layer axis, possibly crossing the cell's edge) into
// one or two summing ranges with a sign filter; the reset brings the plot's settings back.
#include <algorithm>
#include <cmath>
#include <string>

#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"

namespace nelvin {

namespace res = kit::res;

namespace {

constexpr float tolerance = 1e-4f;
constexpr int32_t limits_dialog = 110, layers_dialog = 108;
constexpr std::array<int32_t, 6> limit_fields{1071, 1074, 1072, 1075, 1073, 1076};
constexpr int32_t from_field = 1115, to_field = 1173, sum_all = 1098;

float fraction(float x) { return x - std::trunc(x); }

// The steps of the limits over the map's divisions; 1 for an empty range.
void set_steps(Fourier_Map_Data& map) {
  for (std::size_t k = 0; k < 3; ++k) {
    const float d = std::abs(map.header.limits[2 * k + 1] - map.header.limits[2 * k]) /
                    float(std::max(map.header.ngrid[k], 1));
    map.header.steps[k] = d <= tolerance ? 1.0f : d;
  }
}

// Waits in a modal dialog for OK (true) or Cancel and its close box (false).
bool wait_ok(int32_t dialog) {
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == dialog) return false;
    if (m.kind == kit::MsgKind::PushButton) return m.value1 == kit::id_ok;
  }
}

}  // namespace

std::string set_summing_ranges(Fourier_Plot_State& ps, float a, float b) {
  ps.ranges = {};
  ps.summing = true;
  if (a >= 0 && b >= 0) {
    if (a > 1 && b > 1) a = fraction(a), b = fraction(b);
    ps.sum_from = std::min(a, b);
    ps.sum_to = std::max(a, b);
    if (ps.sum_to > 1) {
      ps.nranges = 2;
      ps.ranges[0] = {ps.sum_from, 1.0f};
      ps.ranges[1] = {0.0f, fraction(ps.sum_to)};
    } else {
      ps.nranges = 1;
      ps.ranges[0] = {ps.sum_from, ps.sum_to};
    }
    return "";
  }
  if (a < 0 && b < 0) {
    ps.sum_from = a + 1;
    ps.sum_to = b + 1;
    ps.nranges = 1;
    ps.ranges[0] = {std::min(ps.sum_from, ps.sum_to), std::max(ps.sum_from, ps.sum_to)};
    return "";
  }
  const float hi = std::max(a, b), lo = std::min(a, b);
  const char* fault = hi - lo > 2 ? "Interval exceedes 2 units" : hi > 1 ? "Upper conditions exceedes the unit" : nullptr;
  if (fault) {
    // As after Cancel: no summing, one range.
    ps.summing = false;
    ps.nranges = 1;
    return fault;
  }
  ps.sum_from = lo;
  ps.sum_to = hi;
  ps.nranges = 2;
  ps.ranges[0] = {0.0f, hi};
  ps.ranges[1] = {lo + 1, 1.0f};
  return "";
}

void Fourier_Limits_Dialog() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  if (ps.mode == draw_mode::isosurface) return isosurface_limits_dialog();
  ps.layer = {1, 1, 1};
  ps.summing = false;
  res::load_dialog(limits_dialog);
  for (;;) {
    res::select_dialog(limits_dialog);
    for (std::size_t k = 0; k < 6; ++k) res::put_real(limit_fields[k], double(p.map.header.limits[k]), "f8.3");
    res::show_dialog(res::Show::Modal);
    if (!wait_ok(limits_dialog)) break;
    res::select_dialog(limits_dialog);
    std::array<float, 6> lim{};
    bool bad = false;
    for (std::size_t k = 0; k < 6; ++k) {
      lim[k] = float(res::get_real(limit_fields[k]));
      bad = bad || res::last_error() != res::no_error;
    }
    if (bad) continue;
    p.map.header.limits = lim;
    set_steps(p.map);
    Build_Fourier_Work_Grid(p.map, &window_ui());
    break;
  }
  res::select_dialog(limits_dialog);
  res::hide_dialog();
  res::unload_dialog();
  redraw_fourier_plot();
}

void Fourier_Layers_Dialog() {
  Fourier_Plot_State& ps = program().plot;
  ps.ranges = {};
  res::load_dialog(layers_dialog);
  res::put_real(from_field, 0.0, "f6.4");
  res::put_real(to_field, 1.0, "f6.4");
  res::put_real_range(from_field, -1.0, 1.999);
  res::put_real_range(to_field, -1.0, 1.999);
  float a = 0, b = 0;
  for (;;) {
    res::show_dialog(res::Show::Modal);
    if (!wait_ok(layers_dialog)) {
      res::select_dialog(layers_dialog);
      res::unload_dialog();
      ps.summing = false;
      ps.nranges = 1;
      return;
    }
    res::select_dialog(layers_dialog);
    a = float(res::get_real(from_field));
    bool bad = res::last_error() != res::no_error;
    b = float(res::get_real(to_field));
    bad = bad || res::last_error() != res::no_error;
    const int32_t radio = res::get_radio(sum_all);
    if (bad) continue;
    ps.sign = radio == 1099 ? SignFilter::SumPositive : radio == 1100 ? SignFilter::SumNegative : SignFilter::SumAll;
    break;
  }
  res::select_dialog(layers_dialog);
  res::unload_dialog();
  const std::string fault = set_summing_ranges(ps, a, b);
  if (!fault.empty()) {
    murv::Show_Error_Box(fault);
    return;
  }
  redraw_fourier_plot();
}

void Reset_Fourier_Plot() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  ps.summing = false;
  ps.nranges = 1;
  ps.atoms = false;
  ps.layer = {1, 1, 1};
  ps.legend = false;
  ps.plane = false;
  ps.user_range = false;
  ps.sign = SignFilter::SumAll;
  // The isosurface view keeps its commands off and its mouse on.
  const bool iso = ps.mode == draw_mode::isosurface;
  if (!iso) {
    for (int32_t c : {cmd::xyz, cmd::layer_up, cmd::layer_down, cmd::add_layers, cmd::show, cmd::pointer,
                      cmd::atoms_shown, cmd::ascii})
      res::command_enable(0, c, true);
    res::command_check(0, cmd::atoms_shown, false);
    res::command_check(0, cmd::legend, false);
    // The atoms are off: Contour 3D comes back unless the pointer holds it.
    if (!ps.pointer) res::command_enable(0, cmd::contour_3d, true);
    if (ps.mode != draw_mode::surface) {
      res::enable_messages(kit::MsgKind::MouseMove, false);
      res::enable_messages(kit::MsgKind::MouseButUp, false);
    }
  }
  ps.azimuth = -90.0f;
  ps.elevation = 22.5f;
  Reset_Plot_Area();
  auto& lim = p.map.header.limits;
  bool off_cell = false;
  for (std::size_t k = 0; k < 3; ++k)
    off_cell = off_cell || std::abs(lim[2 * k]) > tolerance || std::abs(lim[2 * k + 1] - 1.0f) > tolerance;
  if (off_cell) {
    lim = {0, 1, 0, 1, 0, 1};
    set_steps(p.map);
    Build_Fourier_Work_Grid(p.map, &window_ui());
  }
  if (iso) return reset_isosurface_view();
  redraw_fourier_plot();
}

}  // namespace nelvin
