// The refinement program's calculated-profile file in its four layouts: the fixed-column
// layout ("3111"), the current layouts (+3 points then reflections, -3 both on one line),
// the single-crystal layout and the IGOR text. Curve 1 gets the observed pattern, curve 2
// the calculated one, curve 4 the reflection positions; the difference and the tic rows
// are computed afterwards from what was stored. Every count is checked against the store
// (16 phases, 64 vectors a phase, 100 regions, the point and reflection arrays, enlarged
// when the file announces more) before anything is written.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/allocation.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr int32_t max_phases = 16, max_vectors = 64, max_regions = 100;

Tavimore_params& P() { return tavimore_params(); }

// The status of a formatted read into ier, then judged: false when the read failed (the
// end of the file counts as success, as the values not read keep what they held).
bool judged(const fio::Status& s, const char* what) {
  reading::set_ier(s.ok() ? 0 : (s.code < 0 ? fio::iostat::end_of_file : s.code));
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return P().Lecture_ok;
}
bool at_end() { return P().ier < 0; }

// Why the last layout reader refused the file, when it says more than the layout's name.
std::string& refusal() { return P().prf_refusal; }

// A value no plot can draw: NaN, an infinity, or one beyond single precision (1e40 reads as
// an infinity). The refusal names its line; the box names the file.
bool drawable(std::size_t line, std::initializer_list<float> values) {
  for (const float v : values)
    if (!std::isfinite(v)) {
      refusal() = "line " + std::to_string(line) + ": a value that cannot be drawn (NaN, Inf or beyond 3.4E+38)";
      P().Lecture_ok = false;
      return false;
    }
  return true;
}
// The same for the values of one curve read `per_line` to a line from the line after `before` on.
bool drawable_curve(std::size_t before, int32_t per_line, int32_t n, int32_t curve, bool abscissa) {
  const Tavimore_params& p = P();
  for (int32_t i = 1; i <= n; ++i)
    if (!drawable(before + 1 + static_cast<std::size_t>((i - 1) / per_line), {abscissa ? p.X(i, curve) : p.Y(i, curve)}))
      return false;
  return true;
}

bool get_targets(const char* fmt, const char* what, const fio::InTargets& targets) {
  return judged(fio::read_items(unit1(), fio::format(fmt), targets), what);
}
template <class... R>
bool get(const char* fmt, const char* what, R&... targets) {
  fio::InTargets t;
  (fio::add_target(t, targets), ...);
  return get_targets(fmt, what, t);
}
// A text line of 128 characters, or of `width`.
bool get_line(std::string& line, const char* what, std::size_t width = 128) {
  reading::next_line(line, width);
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return P().Lecture_ok;
}

// Free values over as many lines as they take; a value that does not read fails.
bool free_counts(std::vector<float>& v) {
  reading::read_free_values(v);
  gestion_des_erreurs(reading::file_name(), std::string_view("Error reading num. of reflections & Propagation vectors"));
  return P().Lecture_ok;
}

// A refusal naming the limit the file passes.
bool beyond(const std::string& text) {
  reading::refuse(text, " => " + text);
  return false;
}

// The point arrays (X, Y, the deviations and the point codes) hold at least n points; the
// loaded curves keep their contents.
bool enlarge_points(int32_t n) {
  Tavimore_params& p = P();
  if (n <= p.MaxPoints) return true;
  try {
    const fio::RecoverableAllocation recoverable;
    if (allocation_fails("X")) throw std::bad_alloc();
    auto grow = [n](Mat<float>& m) {
      if (!m.allocated() || m.extent(1) >= n) return;
      Mat<float> bigger;
      bigger.allocate_extents({n, m.extent(2)});
      for (int32_t c = 1; c <= m.extent(2); ++c)
        for (int32_t i = 1; i <= m.extent(1); ++i) bigger(i, c) = m(i, c);
      m = std::move(bigger);
    };
    grow(p.X);
    grow(p.Y);
    grow(p.sigY);
    auto grow_vec = [n](auto& v) {
      if (!v.allocated() || v.extent(1) >= n) return;
      std::remove_reference_t<decltype(v)> bigger;
      bigger.allocate_extents({n});
      for (int32_t i = 1; i <= v.extent(1); ++i) bigger(i) = v(i);
      v = std::move(bigger);
    };
    grow_vec(p.code);
    grow_vec(p.tmp_X), grow_vec(p.tmp_Y), grow_vec(p.tmp_sigY), grow_vec(p.tempo_X), grow_vec(p.tempo_Y);
    p.MaxPoints = n;
    return true;
  } catch (const std::bad_alloc&) {
    p.info_box = it::message_box(" ! Error allocating X and Y arrays !", "Tavimore message: ");
    if (p.log_file) {
      write_log_file(" => ! Error allocating X and Y arrays !");
      write_log_file(" ");
    }
    p.Lecture_ok = false;
    return false;
  }
}

bool enlarge_reflections(int32_t n) {
  Tavimore_params& p = P();
  if (n <= p.MaxRefl && p.H_ref.extent(1) >= n) return true;
  try {
    const fio::RecoverableAllocation recoverable;
    if (allocation_fails("H_ref")) throw std::bad_alloc();
    Vec<Reflection> bigger;
    bigger.allocate_extents({n});
    for (int32_t i = 1; i <= p.H_ref.extent(1); ++i) bigger(i) = p.H_ref(i);
    p.H_ref = std::move(bigger);
    p.MaxRefl = std::max(p.MaxRefl, n);
    return true;
  } catch (const std::bad_alloc&) {
    p.info_box = it::message_box(" ! Error allocating arrays !", "Tavimore message: ");
    if (p.log_file) {
      write_log_file(" => ! Error allocating arrays !");
      write_log_file(" ");
    }
    p.Lecture_ok = false;
    return false;
  }
}

// The title without the cell when the setting asks for it.
std::string title_of(std::string line) {
  if (P().exclude_CELL_from_title)
    if (const std::size_t cut = line.find("CELL"); cut != std::string::npos) line.resize(cut);
  return line;
}

// An X value freed of the zero shift of its space.
float corrected(float x) {
  Tavimore_params& p = P();
  if (p.data_tof) {
    float u = x, d = 0;
    calcul_tof(x, u, d);
    return u;
  }
  if (p.data_energy) return x - p.GLB1;
  float shift = 0;
  decalage_angulaire(x, shift);
  return x - shift;
}

void only_space(bool two_theta, bool tof, bool energy) {
  Tavimore_params& p = P();
  p.data_2theta = two_theta, p.data_tof = tof, p.data_energy = energy;
}

void set_wavelength(float lambda) {
  Tavimore_params& p = P();
  for (int32_t i = 1; i <= std::min(4, p.longueur_d_onde.extent(1)); ++i) p.longueur_d_onde(i) = lambda;
  p.wl = true;
}

// The phase counts: checked against the store; totals of reflections and vectors.
struct Counts {
  std::array<int32_t, max_phases + 1> refl{}, vk{};
  int32_t reflections = 0, vectors = 0;
};
bool check_counts(Counts& c) {
  for (int32_t k = 1; k <= P().NPHASE; ++k) {
    if (c.vk[k] < 0 || c.vk[k] > max_vectors)
      return beyond("! Phase " + std::to_string(k) + ": " + std::to_string(c.vk[k]) +
                    " propagation vectors, at most 64 can be read !");
    if (c.refl[k] < 0) return beyond("! Phase " + std::to_string(k) + ": negative number of reflections !");
    c.reflections += c.refl[k];
    c.vectors += c.vk[k];
  }
  return enlarge_reflections(c.reflections) && enlarge_points(c.reflections);
}
bool check_phases() {
  const int32_t n = P().NPHASE;
  if (n < 0 || n > max_phases) return beyond("! NPHASE = " + std::to_string(n) + ": at most 16 phases can be read !");
  return true;
}
bool check_regions() {
  const int32_t n = P().nombre_de_regions_exclues;
  if (n < 0 || n > max_regions)
    return beyond("! " + std::to_string(n) + " excluded regions: at most 100 can be read !");
  return true;
}

// The propagation vectors, one text line each, phase by phase.
bool read_vectors(const Counts& c) {
  Tavimore_params& p = P();
  std::string line;
  for (int32_t k = 1; k <= p.NPHASE; ++k)
    for (int32_t j = 1; j <= c.vk[k]; ++j) {
      if (!get_line(line, "Error reading propagation vectors")) return false;
      p.vecteur_k(k, j) = "[" + line.substr(0, std::min<std::size_t>(30, line.size())) + "]";
    }
  return true;
}

// The excluded regions, one a line, each limit freed of its zero shift.
bool read_regions(const char* fmt) {
  Tavimore_params& p = P();
  for (int32_t k = 1; k <= p.nombre_de_regions_exclues; ++k) {
    if (!get(fmt, "Error reading excluded regions", p.ALOW(k), p.AHIGH(k))) return false;
    if (!drawable(unit1().line_number(), {p.ALOW(k), p.AHIGH(k)})) return false;
    p.ALOW(k) = corrected(p.ALOW(k));
    p.AHIGH(k) = corrected(p.AHIGH(k));
  }
  return true;
}

void label_reflection(int32_t j, int32_t h, int32_t k, int32_t l) { P().H_ref(j).hkl = hkl_label(h, k, l); }

// Reflection phases from the tic ordinates of the current layouts: each phase's tics form
// one level, and the levels decrease with the phase number.
void phases_from_levels(int32_t reflections) {
  Tavimore_params& p = P();
  if (reflections < 1 || p.NPHASE < 1) return;
  std::vector<float> levels{p.Y(1, 4)};
  for (int32_t j = 2; j <= reflections && levels.size() < max_phases; ++j) {
    const float y = p.Y(j, 4);
    if (std::none_of(levels.begin(), levels.end(), [&](float v) { return std::fabs(v - y) <= p.eps; }))
      levels.push_back(y);
  }
  const std::size_t used = std::min<std::size_t>(levels.size(), static_cast<std::size_t>(p.NPHASE));
  std::vector<float> level(static_cast<std::size_t>(p.NPHASE) + 1, -1.0e32f);
  for (int32_t ph = 1; ph <= p.NPHASE; ++ph) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < used; ++i)
      if (levels[i] > levels[best]) best = i;
    if (used == 0) break;
    level[static_cast<std::size_t>(ph)] = levels[best];
    levels[best] = -1.0e32f;
  }
  for (int32_t j = 1; j <= reflections; ++j)
    for (int32_t ph = 1; ph <= p.NPHASE; ++ph)
      if (std::fabs(level[static_cast<std::size_t>(ph)] - p.Y(j, 4)) <= 0.1f) p.H_ref(j).i_phase = ph;
}


void layout_message(const char* which) {
  Tavimore_params& p = P();
  const std::string why = refusal().empty() ? std::string() : ": " + refusal();
  p.info_box = it::message_box("Error reading the " + reading::file_name() + which + why, "Tavimore warning!");
  p.Lecture_ok = false;
}

// A file that ends before the points or reflections its header announces is refused: the
// missing points would be drawn as zeros at x = 0.
void ends_inside(const char* what) {
  refusal() = std::string("the file ends inside its ") + what;
  P().Lecture_ok = false;
}
bool complete(int32_t read, int32_t announced, const char* what) {
  if (read >= announced) return true;
  refusal() = "the file ends after " + std::to_string(read) + " of its " + std::to_string(announced) + " " + what +
              ", at line " + std::to_string(std::max<std::size_t>(1, unit1().line_number()));
  P().Lecture_ok = false;
  return false;
}

}  // namespace

Reflection_code decode_reflection_code(int32_t code) {
  const int64_t a = std::llabs(static_cast<int64_t>(code));
  const int32_t f = code / (1 << 27);  // truncated toward zero
  Reflection_code r;
  r.l = static_cast<int32_t>(a % 256) - 128;
  r.k = static_cast<int32_t>((a / 256) % 256) - 128;
  r.h = static_cast<int32_t>((a / 65536) % 256) - 128;
  r.wave = static_cast<int32_t>((a / (1 << 24)) % 8);
  r.phase = f >= 0 ? f : 8 - f;
  return r;
}

std::string hkl_label(int32_t h, int32_t k, int32_t l) {
  return "(" + fio::edit_i(h, 3) + fio::edit_i(k, 3) + fio::edit_i(l, 3) + ")";
}

void lecture_fichier_prf() {
  Tavimore_params& p = P();
  p.Lecture_ok = true;
  if (p.MaxCourbes < 4) {
    p.Lecture_ok = false;
    p.info_box = it::message_box("!! Max_Patterns has to be greater than 4 in Tavimore.set !!", "Tavimore warning!");
    if (p.log_file) {
      write_log_file(" => !! Max_Patterns has to be greater than 4 in Tavimore.set !!");
      write_log_file(" ");
    }
    return;
  }
  refusal().clear();
  std::string line1, line2;
  // The title line whole, as long as the plot title holds: the refinement program puts the
  // cell and the space group after the job's title.
  if (!get_line(line1, "Error reading first line !", Text::width)) return;
  line1 = title_of(line1);
  if (line1.rfind("IGOR", 0) == 0) {
    lecture_fichier_prf2();
    if (!p.Lecture_ok) return;
  } else {
    p.legend_main.text = line1;
    if (!get_line(line2, "Error reading second line !")) return;
    if (line2.rfind("3111", 0) == 0) {
      lecture_fichier_prf_1();
      if (!p.Lecture_ok) return layout_message(" PRF file (IPL2 = 1)");
    } else if (line2.rfind(" Sinthet/lamb", 0) == 0) {
      p.KV_Xtal = true;
      lecture_fichier_prf_cristal();
      if (!p.click_on_ok) {
        p.Npat = 0;
        p.Lecture_ok = false;
        return;
      }
      if (!p.Lecture_ok) return layout_message(" PRF file (crystal DATA)");
    } else {
      lecture_fichier_prf_3();
      if (!p.Lecture_ok) return layout_message(" PRF file (IPL2=+/- 3)");
    }
  }
  // The X range returns to the file's whole pattern, except while reloading.
  if (!p.reload_PRF && !p.fichier_tampon) {
    const bool reset = p.multi_pattern ? (p.index_prf <= p.multi_NPAT || p.X_space != 1)
                                       : (!p.multi_prf_in_folder || p.index_prf <= p.nb_prf_in_folder);
    if (reset && p.nombre_de_points(1) >= 1) {
      p.zoom_Xmin = p.X(1, 1);
      p.zoom_Xmax = p.X(p.nombre_de_points(1), 1);
    }
  }
  position_y3y4();
}

void lecture_fichier_prf_1() {
  Tavimore_params& p = P();
  int32_t version = 0, other = 0;
  float lambda1 = 0, lambda2 = 0;
  if (!get("(2F8.3,F8.6,2I8)", "Error reading: THMAX,THMIN,STEP,IVERS", p.THmax, p.THmin, p.step, version, other))
    return;
  if (!drawable(unit1().line_number(), {p.THmax, p.THmin, p.step})) return;
  if (!get("(I3,I7,5F10.5)", "Error reading: Nphase, NPTS, Lambda1, ....", p.NPHASE, p.npts, lambda1, lambda2, p.GLB1,
           p.GLB8, p.GLB9))
    return;
  if (!drawable(unit1().line_number(), {lambda1, lambda2, p.GLB1, p.GLB8, p.GLB9})) return;
  if (!check_phases()) return;
  p.npts = std::max(p.npts, 0);
  if (!enlarge_points(p.npts)) return;
  only_space(true, false, false);
  set_wavelength(lambda1);

  Counts c;
  {
    fio::InTargets t;
    const int32_t first = std::min(p.NPHASE, 8);
    for (int32_t k = 1; k <= first; ++k) fio::add_target(t, c.refl[k]);
    for (int32_t k = 1; k <= first; ++k) fio::add_target(t, c.vk[k]);
    if (!get_targets("(8I5,8I5)", "Error reading reflexions and K numbers for each phase", t)) return;
    if (p.NPHASE > 8) {
      const int32_t n = p.NPHASE - 8;
      fio::InTargets t2;
      for (int32_t k = 9; k <= p.NPHASE; ++k) fio::add_target(t2, c.refl[k]);
      for (int32_t k = 9; k <= p.NPHASE; ++k) fio::add_target(t2, c.vk[k]);
      fio::add_target(t2, p.nombre_de_regions_exclues);
      const std::string fmt = "(" + std::to_string(n) + "I5," + std::to_string(n) + "I5,I5)";
      if (!judged(fio::read_items(unit1(), fio::format(fmt), t2), "Error reading reflexions and K numbers for each phase"))
        return;
    }
  }
  if (!check_counts(c)) return;
  const int32_t R = c.reflections;

  fio::InTargets obs, calc, codes, positions;
  for (int32_t i = 1; i <= p.npts; ++i) fio::add_target(obs, p.Y(i, 1)), fio::add_target(calc, p.Y(i, 2));
  std::size_t before = unit1().line_number();
  if (!get_targets("(8(F7.0,1X))", "Error reading observed pattern: scale factor problem ?", obs)) return;
  if (at_end()) return ends_inside("observed pattern");
  if (!drawable_curve(before, 8, p.npts, 1, false)) return;
  before = unit1().line_number();
  if (!get_targets("(8(F7.0,1X))", "Error reading calculated pattern: scale factor problem ?", calc)) return;
  if (at_end()) return ends_inside("calculated pattern");
  if (!drawable_curve(before, 8, p.npts, 2, false)) return;
  for (int32_t j = 1; j <= R; ++j) fio::add_target(codes, p.H_ref(j).code);
  if (R > 0 && !get_targets("(8I10)", "Error reading reflexion codes", codes)) return;
  for (int32_t j = 1; j <= R; ++j) {
    Reflection& r = p.H_ref(j);
    const Reflection_code d = decode_reflection_code(r.code);
    r.i_phase = d.phase;
    r.i_wave = d.wave;
    if (d.wave == 1) r.wave = lambda1;
    else if (d.wave == 2) r.wave = lambda2;
    label_reflection(j, d.h, d.k, d.l);
  }
  // The positions are taken as written; a failure here is not reported.
  for (int32_t j = 1; j <= R; ++j) fio::add_target(positions, p.X(j, 4));
  before = unit1().line_number();
  if (R > 0) (void)fio::read_items(unit1(), fio::format("(10F8.3)"), positions);
  if (!drawable_curve(before, 10, R, 4, true)) return;

  if (!get("(I8)", "Error reading number of excluded regions", p.nombre_de_regions_exclues)) return;
  if (at_end()) p.nombre_de_regions_exclues = 0;
  if (!check_regions()) return;
  if (!read_regions("(2F8.2)")) return;
  if (c.vectors == 0) {
    for (int32_t j = 1; j <= R; ++j) p.H_ref(j).i_vk = 0;
  } else {
    if (!read_vectors(c)) return;
    fio::InTargets vk;
    for (int32_t j = 1; j <= R; ++j) fio::add_target(vk, p.H_ref(j).i_vk);
    if (!get_targets("(24I3)", "Error reading indicators of propagation vectors", vk)) return;
  }
  for (int32_t k = 1; k <= 3; ++k) p.nombre_de_points(k) = p.npts;
  p.nombre_de_points(4) = R;
  for (int32_t i = 1; i <= p.npts; ++i) {
    const float x = p.THmin + static_cast<float>(i - 1) * p.step;
    p.X(i, 1) = corrected(x);
    p.X(i, 2) = p.X(i, 3) = p.X(i, 1);
  }
}

namespace {

// The counts of the current layout, free: phases 1-8 of both lists, then the others with the
// region count last; false after a read error.
bool free_counts_3(Counts& c) {
  Tavimore_params& p = P();
  const int32_t first = std::min(p.NPHASE, 8);
  std::vector<float> v(static_cast<std::size_t>(2 * first + (p.NPHASE > 8 ? 0 : 1)));
  if (!free_counts(v)) return false;
  for (int32_t k = 1; k <= first; ++k) c.refl[k] = static_cast<int32_t>(v[k - 1]), c.vk[k] = static_cast<int32_t>(v[first + k - 1]);
  float nex = p.NPHASE > 8 ? 0.0f : v.back();
  if (p.NPHASE > 8) {
    const int32_t n = p.NPHASE - 8;
    std::vector<float> w(static_cast<std::size_t>(2 * n + 1));
    if (!free_counts(w)) return false;
    for (int32_t k = 1; k <= n; ++k)
      c.refl[8 + k] = static_cast<int32_t>(w[k - 1]), c.vk[8 + k] = static_cast<int32_t>(w[n + k - 1]);
    nex = w.back();
  }
  p.nombre_de_regions_exclues = static_cast<int32_t>(nex);
  return true;
}

// Lines 1 and 2 of the current layout: the title, then the phase and point counts, the two
// wavelengths, the three coefficients and (with eight values) the space code; the point arrays
// made ready and the wavelength or the time-of-flight coefficients set. false after a read
// error or a refusal.
bool header_3(float& lambda1, float& lambda2) {
  Tavimore_params& p = P();
  close_unit1();
  if (!open_unit1(reading::file_name())) {
    p.Lecture_ok = false;
    return false;
  }
  std::string title, line;
  if (!get_line(title, "Error reading Title", Text::width)) return false;
  p.legend_main.text = title_of(title);
  if (!get_line(line, "Error reading second line !")) return false;
  if (at_end()) {
    refusal() = unit1().line_number() == 0 ? std::string("the file is empty")
                                           : "the file ends at line " + std::to_string(unit1().line_number());
    p.Lecture_ok = false;
    return false;
  }
  int32_t words = 0;
  nombre_de_colonnes(line, words);
  if (!p.Lecture_ok) return false;
  if (words == 7) {
    if (!judged(fio::read(line, "(I3,I7,5F12.5)", p.NPHASE, p.npts, lambda1, lambda2, p.GLB1, p.GLB8, p.GLB9),
                "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9"))
      return false;
    if (!drawable(unit1().line_number(), {lambda1, lambda2, p.GLB1, p.GLB8, p.GLB9})) return false;
    if (p.GLB8 <= 10.0f) only_space(true, false, false);
    else only_space(false, true, false);
  } else if (words == 8) {
    int32_t space = -1;
    if (!judged(fio::read(line, "(I3,I7,5F12.5,I5)", p.NPHASE, p.npts, lambda1, lambda2, p.GLB1, p.GLB8, p.GLB9, space),
                "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code"))
      return false;
    if (!drawable(unit1().line_number(), {lambda1, lambda2, p.GLB1, p.GLB8, p.GLB9})) return false;
    if (space >= 0 && space <= 2) only_space(space == 0, space == 1, space == 2);
  } else {
    refusal() = "line 2 holds " + std::to_string(words) + " values, not the 7 or 8 of a profile file";
    p.Lecture_ok = false;
    return false;
  }
  if (!check_phases()) return false;
  p.npts = std::max(p.npts, 0);
  if (!enlarge_points(p.npts)) return false;
  if (p.data_2theta) {
    set_wavelength(lambda1);
  } else {
    for (int32_t i = 1; i <= std::min(4, p.p1.extent(1)); ++i) p.p1(i) = p.GLB8, p.p2(i) = p.GLB9;
    p.coef_p1 = true;
  }
  return true;
}

// The tabbed lines after the regions: the column header (or, without one, the first data
// line), then the points. Form 52 holds a reflection beside each of the first points, form 46
// lists the R reflections after the points. false after a read error or a short file.
bool points_and_reflections_3(int32_t R, float lambda1, float lambda2) {
  Tavimore_params& p = P();
  std::string header;
  if (!get_line(header, "Error reading comment line !")) return false;
  std::size_t form = fio::len_trim(header);
  if (form != 46 && form != 52) {
    // No column header (the profile of another X variable): the line is the first data line,
    // and it holds a reflection too when it has more than the five point fields.
    if (at_end()) return false;
    form = std::count(header.begin(), header.end(), '\t') > 4 ? 52 : 46;
    unit1().backspace();
  }
  char sep = ' ';
  float unused1 = 0, unused2 = 0;
  int32_t h = 0, k = 0, l = 0;
  auto point = [&](int32_t i) {
    p.X(i, 1) = corrected(p.X(i, 1));
    p.X(i, 2) = p.X(i, 3) = p.X(i, 1);
  };
  int32_t stored = 0;
  int32_t first_point_line = 1;
  if (form == 52) {
    // Form -3: a point and a reflection on each of the first lines; no wavelength index.
    const int32_t both = std::min(p.npts, R);
    for (int32_t i = 1; i <= both; ++i) {
      Reflection& r = p.H_ref(i);
      const fio::Status s =
          fio::read(unit1(), "(F12.4,4(A,F8.0),A,F12.4,A,F8.0,A,A,3I3,A,A,I3)", p.X(i, 1), sep, p.Y(i, 1), sep,
                    p.Y(i, 2), sep, unused1, sep, unused2, sep, p.X(i, 4), sep, p.Y(i, 4), sep, sep, h, k, l, sep, sep,
                    r.i_vk);
      if (s.code < 0) break;
      if (!drawable(unit1().line_number(), {p.X(i, 1), p.Y(i, 1), p.Y(i, 2), p.X(i, 4)})) return false;
      point(i);
      p.X(i, 4) = corrected(p.X(i, 4));
      label_reflection(i, h, k, l);
      stored = i;
      first_point_line = i + 1;
    }
    // The file carries no more reflections than points.
    p.nombre_de_points(4) = stored;
  }
  int32_t points = first_point_line - 1;
  for (int32_t i = first_point_line; i <= p.npts; ++i) {
    const fio::Status s =
        fio::read(unit1(), "(F12.4,4(A,F8.0))", p.X(i, 1), sep, p.Y(i, 1), sep, p.Y(i, 2), sep, unused1, sep, unused2);
    if (s.code < 0) break;
    if (!drawable(unit1().line_number(), {p.X(i, 1), p.Y(i, 1), p.Y(i, 2)})) return false;
    point(i);
    points = i;
  }
  if (!complete(points, p.npts, "points")) return false;
  if (form == 46) {
    for (int32_t j = 1; j <= R; ++j) {
      Reflection& r = p.H_ref(j);
      int32_t wave = 0;
      const fio::Status s = fio::read(unit1(), "(F12.4,37X,F8.0,A,A,3I3,A,A,2I3)", p.X(j, 4), p.Y(j, 4), sep, sep, h,
                                      k, l, sep, sep, r.i_vk, wave);
      if (s.code < 0) break;
      if (!drawable(unit1().line_number(), {p.X(j, 4)})) return false;
      r.i_wave = wave;
      if (wave < 2) r.wave = lambda1;
      else if (wave == 2) r.wave = lambda2;
      p.X(j, 4) = corrected(p.X(j, 4));
      label_reflection(j, h, k, l);
      stored = j;
    }
    if (!complete(stored, R, "reflections")) return false;
    p.nombre_de_points(4) = R;
  }
  return true;
}

}  // namespace

void lecture_fichier_prf_3() {
  Tavimore_params& p = P();
  float lambda1 = 0, lambda2 = 0;
  if (!header_3(lambda1, lambda2)) return;
  Counts c;
  if (!free_counts_3(c)) return;
  if (!check_counts(c) || !check_regions()) return;
  if (c.vectors != 0 && !read_vectors(c)) return;
  if (!read_regions("(2F14.5)")) return;
  if (!points_and_reflections_3(c.reflections, lambda1, lambda2)) return;
  p.Lecture_ok = true;
  for (int32_t n = 1; n <= 3; ++n) p.nombre_de_points(n) = p.npts;
  phases_from_levels(p.nombre_de_points(4));
}

void select_plot_type() {
  Tavimore_params& p = P();
  using namespace dlg;
  DialogItems items;
  Dialog d{items,
           [](DialogItems& its) {
             its = {radio("F2calc = F2obs plot", true, 10, 10, 150),
                    radio("Intensity = f(sinTheta/lambda) plot", false, 10, 22, 150),
                    radio("Flipping ratio: I+/I-", false, 10, 34, 150),
                    check("Sort data by increasing X values", false, 10, 58, 150),
                    button(kind::ok, 35, 82), button(kind::cancel, 95, 82)};
           },
           "Select your plot type:", 200};
  run_dialog(d, Steps{[&] {
               p.F2calc_F2obs_plot = ticked(d.items[0]);
               p.sintheta_plot = ticked(d.items[1]);
               p.Flipping_ratio_plot = ticked(d.items[2]);
               p.sort_X_values = ticked(d.items[3]);
               return true;
             }});
}

void lecture_fichier_prf_cristal() {
  Tavimore_params& p = P();
  if (!p.run_Tavimore_by_command_line) {
    select_plot_type();
    if (!p.click_on_ok) {
      p.Npat = 0;
      return;
    }
  } else {
    p.click_on_ok = true;
  }
  p.NPHASE = 1;
  if (!enlarge_reflections(p.MaxPoints)) return;
  const bool f2 = !p.sintheta_plot && !p.Flipping_ratio_plot;
  int32_t n = 0;
  std::string line;
  while (unit1().next(line)) {
    if (fio::len_trim(line) == 0) continue;
    if (n == p.MaxPoints) {
      reading::too_many_points(n + 1);
      break;
    }
    float x = 0, obs = 0, calc = 0, u1 = 0, u2 = 0;
    int32_t h = 0, k = 0, l = 0;
    fio::FStr<64> comment;
    const fio::Status s = fio::read(line, "(F12.5,4F12.2,3I4,A)", x, obs, calc, u1, u2, h, k, l, comment);
    if (!s.ok() && s.code > 0) {
      p.Lecture_ok = false;
      p.info_box = it::message_box("! Problem !", "Tavimore message: " + reading::file_name());
      if (p.log_file) {
        write_log_file(" => Problem to read PRF file for single crystal data");
        write_log_file(" ");
      }
      return;
    }
    if (!drawable(unit1().line_number(), {x, obs, calc})) return;
    ++n;
    if (f2) {
      p.X(n, 1) = obs;
      p.Y(n, 1) = calc;
    } else {
      p.X(n, 1) = p.Flipping_ratio_plot ? static_cast<float>(n) : x;
      p.Y(n, 1) = obs;
      p.Y(n, 2) = calc;
      p.X(n, 2) = p.X(n, 3) = p.X(n, 4) = p.X(n, 1);
    }
    Reflection& r = p.H_ref(n);
    r.hkl = hkl_label(h, k, l) + comment.trim();
    r.i_phase = 1;
  }
  if (!p.Lecture_ok) return;
  p.Lecture_ok = true;
  if (f2) {
    p.nombre_de_points(1) = n;
  } else {
    for (int32_t c = 1; c <= 4; ++c) p.nombre_de_points(c) = n;
  }
  if (p.sort_X_values) sort_single_crystal_data();
}

void sort_single_crystal_data() {
  Tavimore_params& p = P();
  const int32_t n = p.nombre_de_points(1);
  struct Entry {
    float x, y1, y2;
    Text hkl;
    int32_t phase;
  };
  std::vector<Entry> e;
  e.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i) e.push_back({p.X(i, 1), p.Y(i, 1), p.Y(i, 2), p.H_ref(i).hkl, p.H_ref(i).i_phase});
  std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
  for (int32_t i = 1; i <= n; ++i) {
    const Entry& v = e[static_cast<std::size_t>(i - 1)];
    p.X(i, 1) = p.X(i, 2) = p.X(i, 3) = v.x;
    p.Y(i, 1) = v.y1;
    p.Y(i, 2) = v.y2;
    p.H_ref(i).hkl = v.hkl;
    p.H_ref(i).i_phase = v.phase;
  }
}

void lecture_fichier_prf2() {
  Tavimore_params& p = P();
  p.NPHASE = 0;
  p.nombre_de_points(4) = 0;
  p.nombre_de_regions_exclues = 0;
  int32_t R = 0;
  std::string line;
  // The line after a block line must begin "BEGIN"; otherwise the file is reported and the
  // reading goes on.
  auto begin_line = [&](const char* what) {
    if (!get_line(line, what)) return false;
    if (line.rfind("BEGIN", 0) != 0) info_erroneous_format();
    return true;
  };
  // Free values of a data line; false at "END" or at the end of the file.
  auto data_line = [&](const char* what, std::vector<float>& v) {
    if (!get_line(line, what) || at_end() || line.rfind("END", 0) == 0) return false;
    std::fill(v.begin(), v.end(), 0.0f);
    fio::InTargets t;
    for (float& x : v) fio::add_target(t, x);
    (void)fio::read_list(line, t);
    return true;
  };
  auto point_block = [&](bool observed) {
    const char* what = observed ? "Error reading \"X Yobs Ycalc Ydiff\" line !" : "Error reading \"X Y\" line !";
    std::vector<float> v(observed ? 4 : 2);
    int32_t n = 0;
    while (data_line(what, v)) {
      if (n >= p.MaxPoints) {
        increase_maxpoints(n + 1);
        continue;
      }
      ++n;
      p.X(n, 1) = p.X(n, 2) = p.X(n, 3) = v[0];
      p.Y(n, 1) = v[1];
      p.Y(n, 2) = observed ? v[2] : v[1];
    }
    for (int32_t c = 1; c <= 3; ++c) p.nombre_de_points(c) = n;
  };
  while (true) {
    if (!get_line(line, "Error reading IGOR line !")) return;
    if (at_end()) break;  // no "X" line: the data end with the file
    if (line.rfind("WAVES     TwoTheta,       Iobs,   Icalc,  Diff", 0) == 0) {
      if (!begin_line("Error reading \"WAVES     TwoTheta,       Iobs,   Icalc,  Diff\" line !")) return;
      point_block(true);
    } else if (line.rfind("WAVES     TwoTheta,       Icalc", 0) == 0) {
      if (!begin_line("Error reading \"WAVES     TwoTheta,       Icalc\" line !")) return;
      point_block(false);
    } else if (line.rfind("WAVES     Phase", 0) == 0) {
      const int32_t phase = line.size() > 15 && line[15] >= '1' && line[15] <= '9' ? line[15] - '0' : p.NPHASE + 1;
      if (p.NPHASE >= max_phases) return (void)beyond("! More than 16 phases: at most 16 can be read !");
      ++p.NPHASE;
      if (!begin_line("Error reading \"WAVES     Phase\" line !")) return;
      std::vector<float> v(2);
      while (data_line("Error reading \"X_ref    Ydiff\" line !", v)) {
        if (R >= std::min(p.MaxPoints, p.H_ref.extent(1))) {
          increase_maxpoints(R + 1);
          continue;
        }
        ++R;
        p.X(R, 4) = v[0];
        p.H_ref(R).i_phase = phase;
        p.H_ref(R).hkl = "(  ?  ?  ?)";
      }
      p.nombre_de_points(4) = R;
    } else if (line.rfind("WAVES Excrg", 0) == 0) {
      const int32_t region = line.size() > 11 && line[11] >= '1' && line[11] <= '9' ? line[11] - '0'
                                                                                     : p.nombre_de_regions_exclues + 1;
      if (region > max_regions) return (void)beyond("! More than 100 excluded regions !");
      p.nombre_de_regions_exclues = std::max(p.nombre_de_regions_exclues + 1, region);
      if (!begin_line("Error reading \"WAVES Excrg\" line !")) return;
      std::vector<float> v(2);
      if (!data_line("Error reading \"ALOW Ydiff\" line !", v)) break;
      p.ALOW(region) = v[0];
      if (!data_line("Error reading \"AHIGH Ydiff\" line !", v)) break;
      p.AHIGH(region) = v[0];
      if (p.AHIGH(region) < p.ALOW(region)) std::swap(p.ALOW(region), p.AHIGH(region));
    } else if (line.rfind("X", 0) == 0) {
      only_space(true, false, false);
      break;
    }
  }
  p.Lecture_ok = true;
}

}  // namespace tvm
