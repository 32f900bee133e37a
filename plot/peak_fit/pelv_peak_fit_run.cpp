// The peak-fit runs: the pattern points strictly between the two background points fitted by
// the library's Marquardt fit with the constant-wavelength or time-of-flight model until it
// converges or the user stops it, the listing (and, when asked, the resolution file)
// written, the fitted curve shown as a calculated profile with one tick per peak, and the
// fitted values copied back into the start values.
#include <algorithm>
#include <filesystem>
#include <new>
#include <sstream>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_optimization_lsq.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/allocation.h"
#include "runtime/files.h"

namespace pelv {

namespace {

enum class Fit_Kind { CW, TOF };

// The CW copy-back turns the fitted integrated intensity back into a peak height.
constexpr float Height_To_Intensity = 1.6064467f;

int32_t used_peaks() {
  int32_t n = 0;
  for (int32_t j = 1; j <= fit_state.n_fit_peaks; ++j)
    if (fit_state.fit_peaks(j).picked && fit_state.fit_peaks(j).use > 0) ++n;
  return n;
}

// The used peaks of the list, in order.
std::vector<Fit_Peak*> used_peak_list() {
  std::vector<Fit_Peak*> list;
  for (int32_t j = 1; j <= fit_state.n_fit_peaks; ++j) {
    Fit_Peak& p = fit_state.fit_peaks(j);
    if (p.picked && p.use > 0) list.push_back(&p);
  }
  return list;
}

struct Work_Arrays {
  std::vector<float> fx, fy, fw, fyc;
};

bool inside(float x) { return x > fit_state.bck_x[0] && x < fit_state.bck_x[1]; }

int32_t count_points(const murv::Diffraction_Pattern& p) {
  int32_t m = 0;
  for (int32_t i = 1; i <= p.npts; ++i)
    if (inside(p.x(i))) ++m;
  return m;
}

// The points between the background points; the weight is the inverse variance, or 1 where
// the pattern has no variance or a variance that is not positive.
void fill_work(const murv::Diffraction_Pattern& p, Work_Arrays& w) {
  const bool with_sigma = p.sigma.allocated() && p.sigma.extent(1) >= p.npts;
  std::size_t k = 0;
  for (int32_t i = 1; i <= p.npts; ++i) {
    if (!inside(p.x(i))) continue;
    w.fx[k] = p.x(i);
    w.fy[k] = p.y(i);
    const float s = with_sigma ? p.sigma(i) : 0.0f;
    w.fw[k] = s > 0.0f ? 1.0f / s : 1.0f;
    ++k;
  }
}

// The fit, called again while it has not converged and the user asks to go on.
void run_marquardt(Fit_Kind kind, Work_Arrays& w, std::ostream& listing) {
  const murv::Point_Model_V1 model = kind == Fit_Kind::CW ? murv::Point_Model_V1(CW_Peaks_Model)
                                                          : murv::Point_Model_V1(TOF_Peaks_Model);
  Peak_Fit_State& s = peak_fit;
  std::vector<std::string> progress(8, std::string(80, ' '));
  const int32_t m = int32_t(w.fx.size());
  for (;;) {
    murv::marquardt_fit_v1(model, w.fx, w.fy, w.fw, w.fyc, m, s.fit_conditions, s.fit_parameters, listing,
                           s.fit_chi2, std::span<std::string>(progress));
    if (s.fit_conditions.reached) return;
    murv::Show_Question_Box("Convergence not reached!. Do you want continue it?");
    if (!murv::question_answered_yes()) return;
  }
}

// ycalc of the pattern: the fitted values between the background points, the observed ones
// elsewhere.
void store_ycalc(murv::Diffraction_Pattern& p, const Work_Arrays& w) {
  if (!p.ycalc.allocated() || p.ycalc.extent(1) < p.npts) {
    p.ycalc.allocate({fio::Bounds{1, std::max(p.npts, 0)}});
    p.ycalc_allocated = true;
  }
  p.ycalc_given = true;
  std::size_t k = 0;
  for (int32_t i = 1; i <= p.npts; ++i) p.ycalc(i) = inside(p.x(i)) ? w.fyc[k++] : p.y(i);
}

// The fit shown as a calculated profile of one phase with a tick at each fitted peak.
void show_fit(const Work_Arrays& w, const std::vector<float>& positions) {
  float top = w.fy.front(), bottom = w.fy.front();
  for (std::size_t i = 0; i < w.fy.size(); ++i) {
    top = std::max({top, w.fy[i], w.fyc[i]});
    bottom = std::min({bottom, w.fy[i], w.fyc[i]});
  }
  const float span = top - bottom, band = 0.14f * span;
  Graphics_State& g = graphics_state;
  Profile_Slots& slots = profile_slots;
  slots.ProfilePRFloaded = true;
  g.ShowYcalc = g.ShowYdif = g.ShowRefl = true;
  g.DiffOffset = bottom - band;
  g.PRFPhases = 1;
  g.ReflTickTop(1) = band - 10.0f / 28.0f * band;
  g.ReflTickBottom(1) = band - 17.0f / 28.0f * band;
  slots.ProfilePRFactive = 1;
  Profile_Info& info = slots.Profiles_Info(1);
  const int32_t n = int32_t(positions.size());
  info.nphases = 1;
  info.nrefl = n;
  // Every reflection array of the slot has the n entries, as after a .prf load.
  info.ref_phase.allocate({fio::Bounds{1, n}});
  info.ref_pos.allocate({fio::Bounds{1, n}});
  info.ref_code.allocate({fio::Bounds{1, n}});
  info.ref_vk.allocate({fio::Bounds{1, n}});
  info.ref_label.allocate({fio::Bounds{1, n}});
  for (int32_t i = 1; i <= n; ++i) info.ref_phase(i) = 1, info.ref_pos(i) = positions[std::size_t(i - 1)];
  if (root_window.window_open)
    plot_graph2d(1, fit_state.bck_x[0], fit_state.bck_x[1], bottom - 0.3f * span, top + 0.05f * span);
  slots.ProfilePRFloaded = false;
}

void copy_back(Fit_Kind kind) {
  Fit_State& f = fit_state;
  const auto& pv = peak_fit.fit_parameters.pv;
  auto v = [&pv](int32_t k) { return pv[std::size_t(k - 1)]; };
  const std::vector<Fit_Peak*> peaks = used_peak_list();
  if (kind == Fit_Kind::CW) {
    f.ratio = v(1), f.s_l = v(2), f.d_l = v(3);
    for (int32_t i = 0; i < 6; ++i) f.glb[std::size_t(i)] = v(4 + i);
    f.bck_line(1).y = v(10), f.bck_line(2).y = v(11);
    for (std::size_t j = 0; j < peaks.size(); ++j) {
      const int32_t h = f.n_bck + 10 + 4 * int32_t(j);
      Fit_Peak& p = *peaks[j];
      p.pos = v(h), p.shape3 = v(h + 2), p.shape4 = v(h + 3);
      // A width shift of 0 would divide by zero: the old height stays.
      if (v(h + 2) != 0.0f) p.inten = v(h + 1) / (v(h + 2) * Height_To_Intensity);
    }
    return;
  }
  for (int32_t i = 0; i < 6; ++i) f.glb[std::size_t(i)] = v(1 + i);
  f.bck_line(1).y = v(7), f.bck_line(2).y = v(8);
  for (std::size_t j = 0; j < peaks.size(); ++j) {
    const int32_t h = f.n_bck + 7 + 6 * int32_t(j);
    Fit_Peak& p = *peaks[j];
    p.pos = v(h), p.inten = v(h + 1);
    p.shape1 = v(h + 2), p.shape2 = v(h + 3), p.shape3 = v(h + 4), p.shape4 = v(h + 5);
  }
}

// An output file of the run: what it holds so far (an existing resolution file's lines, or
// the new head), written whole when the run ends, so that a failed run never leaves half a
// file.
struct Output_File {
  std::string name;
  std::ostringstream text;
  bool wanted = false;
  void write() const {
    if (!wanted) return;
    if (const fio::Status st = fio::write_file_atomic(name, text.str()); !st.ok())
      murv::Show_Error_Box("Error writing the file: " + name + ": " + fio::failure_reason(st));
  }
};

// The resolution file continues an existing one without a new head.
void start_resolution_file(Output_File& out, int32_t n) {
  out.wanted = true;
  std::string old;
  if (std::filesystem::exists(out.name) && fio::read_file(out.name, old).ok()) out.text << old;
  else Write_IRF_Head(out.text, n);
}

void run_fit(Fit_Kind kind, const std::string& file_name, murv::Diffraction_Pattern& pattern, int32_t& status) {
  const bool cw = kind == Fit_Kind::CW;
  Peak_Fit_State& s = peak_fit;
  Fit_State& f = fit_state;
  status = 0;
  s.fit_chi2 = 0.0f;
  s.fit_conditions.reached = false;
  s.fit_conditions.corrmax = 50;
  const int32_t n = used_peaks();
  if (cw) s.prof_asym_on = f.s_l > 0.000001f || f.d_l > 0.000001f;
  f.bck_x = {f.bck_line(1).x, f.bck_line(2).x};
  const int32_t m = count_points(pattern);
  if (m == 0) {
    murv::Show_Error_Box("No pattern points between the background points");
    status = 1;
    return;
  }
  const std::string base = Peak_Fit_Base_Name(file_name);
  Output_File resolution, listing;
  resolution.name = base + "_pf.IRF";
  listing.name = base + "_pf.out";
  // Neither output goes over a loaded pattern; an existing resolution file is continued.
  if (output_refused(listing.name) || (cw && f.make_irf && output_refused(resolution.name))) {
    status = 1;
    return;
  }
  if (cw && f.make_irf) start_resolution_file(resolution, n);
  listing.wanted = true;
  if (cw) Write_CW_Fit_Head(listing.text, pattern, n);
  else Write_TOF_Fit_Head(listing.text, pattern, n);
  Work_Arrays w;
  try {
    const fio::RecoverableAllocation recoverable;
    for (std::vector<float>* a : {&w.fx, &w.fy, &w.fw, &w.fyc}) a->assign(std::size_t(m), 0.0f);
  } catch (const std::bad_alloc&) {
    resolution.write();
    listing.write();
    murv::Show_Error_Box(cw ? "Error allocating Space for Fitting Procedure!"
                            : "Error allocating Space for TOF Fitting Procedure!");
    status = 1;
    return;
  }
  fill_work(pattern, w);
  run_marquardt(kind, w, listing.text);
  listing.write();
  const int32_t first = cw ? f.n_bck + 10 : f.n_bck + 7;
  const int32_t per_peak = cw ? 4 : 6;
  std::vector<float> positions;
  for (int32_t j = 0; j < n; ++j) positions.push_back(s.fit_parameters.pv[std::size_t(first - 1 + per_peak * j)]);
  if (resolution.wanted) {
    for (int32_t j = 0; j < n; ++j)
      Write_IRF_Line(resolution.text, positions[std::size_t(j)], s.h1[std::size_t(j)], s.eta1[std::size_t(j)],
                     s.fit_parameters.pv[1], s.fit_parameters.pv[2]);
    resolution.write();
  }
  store_ycalc(pattern, w);
  show_fit(w, positions);
  copy_back(kind);
}

}  // namespace

void Fit_CW_Peaks(const std::string& file_name, murv::Diffraction_Pattern& pattern, int32_t& status, int32_t) {
  run_fit(Fit_Kind::CW, file_name, pattern, status);
}

void Fit_TOF_Peaks(const std::string& file_name, murv::Diffraction_Pattern& pattern, int32_t& status, int32_t) {
  run_fit(Fit_Kind::TOF, file_name, pattern, status);
}

}  // namespace pelv
