// The start-value dialogs of the peak fits: dialog 170 (constant wavelength) and dialog 178
// (time of flight) show the stored start values and the picked peaks, may take instrumental
// values from a resolution file, and on OK read everything back into the start values and
// the fit's parameter list.
#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "runtime/format.h"

namespace pelv {

namespace res = kit::res;

namespace {

// The fields of dialog 170 and of dialog 178.
namespace cw {
constexpr int32_t Cycles = 1612, Radio_None = 1621, Radio_Irf = 1622, Radio_Ipc = 1623, Background = 1624,
                  Wavelength = 1614, Profile = 1615, Asymmetry = 1619, Irf_Name = 1632, Peaks = 1625;
}
namespace tof {
constexpr int32_t Cycles = 1051, Irf_Name = 1035, Background = 1052, Dtt1 = 1631, Globals = 1053, Peaks = 1630;
}
constexpr int32_t Load_Irf_Button = 1050;
constexpr int32_t Min_Peak_Rows = 5;
// The dialog shows a constant-wavelength peak's integrated intensity: height x width x this.
constexpr float Height_To_Intensity = 1.6064467f;

const char* const Irf_Filter = "Instrumental Resolution Files|*.irf|";
const char* const Irf_Title = "Tavimore: TOF Fitting Procedure";

bool is_used(const Fit_Peak& p) { return p.picked && p.use > 0; }

bool start_refused() {
  if (!fit_state.bck_line(1).selected || !fit_state.bck_line(2).selected) {
    murv::Show_Error_Box("ERROR: The background line is not yet selected!");
    return true;
  }
  if (fit_state.n_fit_peaks == 0) {
    murv::Show_Error_Box("ERROR: No peak has been selected!");
    return true;
  }
  return false;
}

// Reads the real cells of one grid row; false when any of them does not read.
template <std::size_t N>
bool read_cells(int32_t grid, int32_t row, const std::array<int32_t, N>& columns, std::array<float, N>& values) {
  bool ok = true;
  for (std::size_t i = 0; i < N; ++i) {
    const double v = res::get_cell_real(grid, columns[i], row);
    if (res::last_error() != res::no_error) ok = false;
    else values[i] = float(v);
  }
  return ok;
}

int32_t cell_flag(int32_t grid, int32_t col, int32_t row) { return res::get_cell_check(grid, col, row) ? 1 : 0; }

murv::Lsq_State_Vector& params() { return peak_fit.fit_parameters; }
void set_par(int32_t k, float value, int32_t refine) {
  params().pv[std::size_t(k - 1)] = value;
  params().code[std::size_t(k - 1)] = refine;
}

void put_background_grid(int32_t grid) {
  const Fit_State& f = fit_state;
  res::put_cell_real(grid, 1, 1, f.bck_line(1).x);
  res::put_cell_real(grid, 2, 1, f.bck_line(1).y);
  res::put_cell_check(grid, 3, 1, f.bck_ref1 != 0);
  res::put_cell_real(grid, 4, 1, f.bck_line(2).x);
  res::put_cell_real(grid, 5, 1, f.bck_line(2).y);
  res::put_cell_check(grid, 6, 1, f.bck_ref2 != 0);
}

// The six values of a one-row grid, each followed by its check box.
void put_value_pairs(int32_t grid, const std::array<float, 6>& v, const std::array<int32_t, 6>& ref) {
  for (int32_t i = 0; i < 6; ++i) {
    res::put_cell_real(grid, 2 * i + 1, 1, v[std::size_t(i)]);
    res::put_cell_check(grid, 2 * i + 2, 1, ref[std::size_t(i)] != 0);
  }
}

// The peak grid: one row per picked peak, at least five rows, the rows without a peak
// read-only. values(p) gives the peak's shown values, each followed by its flag.
template <class Values>
void put_peak_grid(int32_t grid, int32_t n_values, Values values) {
  const int32_t n = fit_state.n_fit_peaks;
  const int32_t rows = std::max(n, Min_Peak_Rows);
  res::grid_rows(grid, rows);
  for (int32_t j = 1; j <= n; ++j) {
    const Fit_Peak& p = fit_state.fit_peaks(j);
    const std::array<float, 6> v = values(p);
    res::put_cell_check(grid, 1, j, p.use != 0);
    for (int32_t c = 0; c < n_values; ++c) {
      res::put_cell_real(grid, 2 + 2 * c, j, v[std::size_t(c)]);
      res::put_cell_check(grid, 3 + 2 * c, j, p.ref[std::size_t(c)] != 0);
    }
  }
  for (int32_t j = n + 1; j <= rows; ++j)
    for (int32_t c = 1; c <= 1 + 2 * n_values; ++c) res::put_cell_state(grid, c, j, kit::FieldState::ReadOnly);
}

// Reads the peak rows back: an unreadable row is reported and left out of the fit.
template <class Store>
void read_peak_grid(int32_t grid, int32_t n_values, Store store) {
  for (int32_t j = 1; j <= fit_state.n_fit_peaks; ++j) {
    Fit_Peak& p = fit_state.fit_peaks(j);
    std::array<float, 6> v{};
    bool ok = true;
    for (int32_t c = 0; c < n_values; ++c) {
      const double x = res::get_cell_real(grid, 2 + 2 * c, j);
      if (res::last_error() != res::no_error) ok = false;
      else v[std::size_t(c)] = float(x);
    }
    if (!ok) {
      const int32_t dialog = res::selected_dialog();
      murv::Show_Error_Box(" Error in the Peak parameters on line: " + fio::line("(i2)", j) + "!");
      res::select_dialog(dialog);
      p.use = 0;
      p.ref.fill(0);
      continue;
    }
    p.use = cell_flag(grid, 1, j);
    for (int32_t c = 0; c < n_values; ++c) p.ref[std::size_t(c)] = cell_flag(grid, 3 + 2 * c, j);
    store(p, v);
  }
}

// The used peaks into the parameter list from index first, per_peak entries each; the
// number of used peaks.
template <class Values>
int32_t list_peaks(int32_t first, int32_t per_peak, Values values) {
  int32_t n = 0;
  for (int32_t j = 1; j <= fit_state.n_fit_peaks; ++j) {
    const Fit_Peak& p = fit_state.fit_peaks(j);
    if (!is_used(p)) continue;
    const std::array<float, 6> v = values(p);
    const int32_t h = first + per_peak * n;
    for (int32_t c = 0; c < per_peak && h + c <= murv::max_free_par; ++c) set_par(h + c, v[std::size_t(c)], p.ref[std::size_t(c)]);
    ++n;
  }
  return n;
}

// The chosen resolution file read into fit_irf; false when nothing was read.
bool load_irf(int32_t name_field) {
  std::string name = " ";
  res::select_file(0, Irf_Filter, Irf_Title, name);
  if (res::exit_button() == 0) {
    res::put_text(name_field, " ");
    return false;
  }
  name = fio::trim(name);
  res::put_text(name_field, name);
  if (fio::trim_view(name).empty()) return false;
  // The reader appends ".irf" to the name without its extension.
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  int32_t error = 0;
  Load_IRF_File(name, error);
  return error == 0;
}

void cw_take_irf() {
  Fit_State& f = fit_state;
  const Fit_IRF_Record& r = fit_irf;
  if (r.wave_given) {
    f.lambda1 = r.wave[0], f.lambda2 = r.wave[1], f.ratio = r.wave[2];
    for (int32_t c = 1; c <= 3; ++c) res::put_cell_real(cw::Wavelength, c, 1, r.wave[std::size_t(c - 1)]);
  }
  if (r.asym_given) {
    f.s_l = r.asym[0], f.d_l = r.asym[1];
    res::put_cell_real(cw::Asymmetry, 1, 1, f.s_l);
    res::put_cell_real(cw::Asymmetry, 3, 1, f.d_l);
  }
  if (r.rows_given) {
    const auto& p = r.rows[0];
    // The row holds U, V, W, X, Eta0, Z; the grid and glb hold U, V, W, Z, Eta0, X.
    f.glb = {p[0], p[1], p[2], p[5], p[4], p[3]};
    for (int32_t i = 0; i < 6; ++i) res::put_cell_real(cw::Profile, 2 * i + 1, 1, f.glb[std::size_t(i)]);
  }
}

void tof_take_irf() {
  Fit_State& f = fit_state;
  const Fit_IRF_Record& r = fit_irf;
  if (r.d2tof_given) {
    f.tof_dtt1 = r.d2tof[0];
    res::put_real(tof::Dtt1, f.tof_dtt1);
  }
  if (r.sigma_given) {
    for (int32_t i = 0; i < 3; ++i) {
      f.glb[std::size_t(2 + i)] = r.sigma[std::size_t(i)];
      res::put_cell_real(tof::Globals, 2 * (2 + i) + 1, 1, r.sigma[std::size_t(i)]);
    }
  }
}

// ---- constant wavelength ---------------------------------------------------------------

void cw_fill() {
  const Fit_State& f = fit_state;
  res::put_integer(cw::Cycles, f.fit_cycles);
  fit_state.make_irf = fit_state.make_ipc = false;
  res::put_radio(cw::Radio_None);
  put_background_grid(cw::Background);
  res::put_cell_real(cw::Wavelength, 1, 1, f.lambda1);
  res::put_cell_real(cw::Wavelength, 2, 1, f.lambda2);
  res::put_cell_real(cw::Wavelength, 3, 1, f.ratio);
  res::put_cell_check(cw::Wavelength, 4, 1, f.ratio_ref != 0);
  put_value_pairs(cw::Profile, f.glb, f.glb_ref);
  res::put_cell_real(cw::Asymmetry, 1, 1, f.s_l);
  res::put_cell_check(cw::Asymmetry, 2, 1, f.s_l_ref != 0);
  res::put_cell_real(cw::Asymmetry, 3, 1, f.d_l);
  res::put_cell_check(cw::Asymmetry, 4, 1, f.d_l_ref != 0);
  put_peak_grid(cw::Peaks, 4, [](const Fit_Peak& p) {
    return std::array<float, 6>{p.pos, p.inten * Height_To_Intensity * p.shape3, p.shape3, p.shape4, 0, 0};
  });
}

// OK of dialog 170: false (after the message) when a grid does not read; what was read
// before the faulty grid stays stored.
bool cw_read() {
  Fit_State& f = fit_state;
  f.fit_cycles = res::get_integer(cw::Cycles);
  peak_fit.fit_conditions.icyc = f.fit_cycles;
  const int32_t radio = res::get_radio(cw::Radio_None);
  f.make_irf = radio == cw::Radio_Irf;
  f.make_ipc = radio == cw::Radio_Ipc;

  std::array<float, 4> b{};
  if (!read_cells<4>(cw::Background, 1, {1, 2, 4, 5}, b)) {
    murv::Show_Error_Box(" Error in the limits of Background definitions!");
    return false;
  }
  f.bck_ref1 = cell_flag(cw::Background, 3, 1);
  f.bck_ref2 = cell_flag(cw::Background, 6, 1);
  f.bck_line(1).x = b[0], f.bck_line(1).y = b[1], f.bck_line(2).x = b[2], f.bck_line(2).y = b[3];
  set_par(10, b[1], f.bck_ref1);
  set_par(11, b[3], f.bck_ref2);
  f.n_bck = 2;
  f.bck_x = {b[0], b[2]};

  std::array<float, 3> w{};
  if (!read_cells<3>(cw::Wavelength, 1, {1, 2, 3}, w)) {
    murv::Show_Error_Box(" Error in the wavelength fields!");
    return false;
  }
  f.lambda1 = w[0], f.lambda2 = w[1], f.ratio = w[2];
  f.ratio_ref = cell_flag(cw::Wavelength, 4, 1);
  set_par(1, f.ratio, f.ratio_ref);
  f.lambda_ratio = f.lambda2 / f.lambda1;

  std::array<float, 6> g{};
  if (!read_cells<6>(cw::Profile, 1, {1, 3, 5, 7, 9, 11}, g)) {
    murv::Show_Error_Box(" Errors in the Profiles parameters!");
    return false;
  }
  f.glb = g;
  for (int32_t i = 0; i < 6; ++i) {
    f.glb_ref[std::size_t(i)] = cell_flag(cw::Profile, 2 * i + 2, 1);
    set_par(4 + i, g[std::size_t(i)], f.glb_ref[std::size_t(i)]);
  }

  std::array<float, 2> a{};
  if (!read_cells<2>(cw::Asymmetry, 1, {1, 3}, a)) {
    murv::Show_Error_Box(" Errors in the Asymmetry parameters!");
    return false;
  }
  f.s_l = a[0], f.d_l = a[1];
  f.s_l_ref = cell_flag(cw::Asymmetry, 2, 1);
  f.d_l_ref = cell_flag(cw::Asymmetry, 4, 1);
  set_par(2, f.s_l, f.s_l_ref);
  set_par(3, f.d_l, f.d_l_ref);

  read_peak_grid(cw::Peaks, 4, [](Fit_Peak& p, const std::array<float, 6>& v) {
    p.pos = v[0], p.inten = v[1], p.shape3 = v[2], p.shape4 = v[3];
  });
  const int32_t n = list_peaks(f.n_bck + 10, 4, [](const Fit_Peak& p) {
    return std::array<float, 6>{p.pos, p.inten, p.shape3, p.shape4, 0, 0};
  });
  Set_CW_Fit_Names(f.n_bck, n);
  return true;
}

// ---- time of flight --------------------------------------------------------------------

void tof_fill() {
  Fit_State& f = fit_state;
  res::put_integer(tof::Cycles, f.fit_cycles);
  f.n_bck = 2;
  res::put_real(tof::Dtt1, f.tof_dtt1);
  put_background_grid(tof::Background);
  put_value_pairs(tof::Globals, f.glb, f.glb_ref);
  put_peak_grid(tof::Peaks, 6, [](const Fit_Peak& p) {
    return std::array<float, 6>{p.pos, p.inten, p.shape1, p.shape2, p.shape3, p.shape4};
  });
}

// OK of dialog 178: false (after the message) when the dialog must stay open.
bool tof_read() {
  Fit_State& f = fit_state;
  f.fit_cycles = res::get_integer(tof::Cycles);
  peak_fit.fit_conditions.icyc = f.fit_cycles;
  const double dtt1 = res::get_real(tof::Dtt1);
  const bool dtt1_read = res::last_error() == res::no_error;
  if (dtt1_read) f.tof_dtt1 = float(dtt1);

  std::array<float, 4> b{};
  if (!read_cells<4>(tof::Background, 1, {1, 2, 4, 5}, b)) {
    murv::Show_Error_Box("Background values were undefined! Please check it!");
    return false;
  }
  f.bck_ref1 = cell_flag(tof::Background, 3, 1);
  f.bck_ref2 = cell_flag(tof::Background, 6, 1);
  f.bck_line(1).x = b[0], f.bck_line(1).y = b[1], f.bck_line(2).x = b[2], f.bck_line(2).y = b[3];
  f.bck_x = {b[0], b[2]};
  set_par(7, b[1], f.bck_ref1);
  set_par(8, b[3], f.bck_ref2);

  // A d-to-TOF coefficient that is not positive would divide the peak positions by zero.
  std::array<float, 6> g{};
  if (!read_cells<6>(tof::Globals, 1, {1, 3, 5, 7, 9, 11}, g) || !dtt1_read || f.tof_dtt1 <= 0.0f) {
    murv::Show_Error_Box("Profiles values were undefined! Please check it!");
    return false;
  }
  f.glb = g;
  for (int32_t i = 0; i < 6; ++i) {
    f.glb_ref[std::size_t(i)] = cell_flag(tof::Globals, 2 * i + 2, 1);
    set_par(1 + i, g[std::size_t(i)], f.glb_ref[std::size_t(i)]);
  }

  read_peak_grid(tof::Peaks, 6, [](Fit_Peak& p, const std::array<float, 6>& v) {
    p.pos = v[0], p.inten = v[1], p.shape1 = v[2], p.shape2 = v[3], p.shape3 = v[4], p.shape4 = v[5];
  });
  const int32_t n = list_peaks(f.n_bck + 7, 6, [](const Fit_Peak& p) {
    return std::array<float, 6>{p.pos, p.inten, p.shape1, p.shape2, p.shape3, p.shape4};
  });
  Set_TOF_Fit_Names(f.n_bck, n);
  return true;
}

// The dialog's own loop: "Load IRF file" takes the file's values at once; OK reads the
// values back (read returns false to keep the dialog open, or sets closing to close it
// with status -1).
template <class Read, class TakeIrf>
void run_dialog(int32_t dialog, int32_t name_field, bool close_on_error, Read read, TakeIrf take_irf,
                int32_t& status) {
  status = -1;
  if (peak_fit_dialog_probe()) peak_fit_dialog_probe()(dialog);
  res::select_dialog(dialog);
  res::show_dialog(res::Show::Modal);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == dialog) break;
    if (m.kind != kit::MsgKind::PushButton || m.win != dialog) continue;
    if (m.value1 == 2) break;
    if (m.value1 == Load_Irf_Button) {
      if (load_irf(name_field)) take_irf();
      res::select_dialog(dialog);
      continue;
    }
    if (m.value1 != 1) continue;
    if (read()) {
      status = 0;
      break;
    }
    res::select_dialog(dialog);
    if (close_on_error) break;
  }
  res::unload_dialog();
}

}  // namespace

std::function<void(int32_t)>& peak_fit_dialog_probe() {
  static std::function<void(int32_t)> probe;
  return probe;
}

void Fit_CW_Peaks_Dialog(int32_t& status) {
  status = -1;
  if (start_refused()) return;
  res::load_dialog(CW_Fit_Dialog_Id);
  cw_fill();
  run_dialog(CW_Fit_Dialog_Id, cw::Irf_Name, true, cw_read, cw_take_irf, status);
}

void Fit_TOF_Peaks_Dialog(int32_t& status) {
  status = -1;
  if (start_refused()) return;
  res::load_dialog(TOF_Fit_Dialog_Id);
  tof_fill();
  run_dialog(TOF_Fit_Dialog_Id, tof::Irf_Name, false, tof_read, tof_take_irf, status);
}

}  // namespace pelv
