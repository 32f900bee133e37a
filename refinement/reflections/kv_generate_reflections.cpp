// Generation of a phase's block in a pattern's reflection list from its Laue class: the space
// group used (the phase's own, its centrosymmetric form for "P 1" and the like, or the
// lattice and Laue class of a magnetic parent), the sin(theta)/lambda and position limits of
// the pattern's kind with the width margin and the user's d-spacing limit, the satellites of
// the propagation vectors, the report in the listing and the sort of the block.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"  // asind_sp
#include "murvlib/murv_reflections_utilities.h"
#include "refinement/control_file/kv_pcr_lines.h"  // pcr_place
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_given_groups.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

std::string reflection_limit_text(int32_t maxreflx) {
  const std::string file(fio::trim_view(front().Dim_File_Name.view()));
  return " => The phases give more reflections than MaxREFLX = " + std::to_string(maxreflx) +
         (file.empty() ? " (the standard value)" : " of " + file) +
         ": raise it there, or shorten the range or the d-spacing limit of the control file";
}

namespace {

constexpr int32_t Uni_Cw = 0, Uni_Tof = 1, Uni_Energy = 2, Uni_Q = 3;
constexpr float rad_per_2theta = 0.008726646f;  // pi/360: 2theta in degrees to theta in radians
constexpr float four_pi = 12.566371f;

template <class... A>
void listing_fmt(std::string_view fmt, const A&... a) {
  if (fio::Unit* u = run_unit(Unit_Listing)) fio::write(u->out(), fmt, a...);
}

[[noreturn]] void too_many_reflections(int32_t maxreflx) {
  listing_fmt("(i8,a)", maxreflx, "  Too many reflections");
  Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
  Write_Message_Line(reflection_limit_text(maxreflx));
  Stop_Warning_Box(" Too many reflections ", 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the run
}

void laue_line(std::string_view laue, int32_t p) {
  listing_fmt("(a,a5,a,i2)", " => Laue symmetry ", laue, " will be used to generate HKL for pattern# ", p);
}

// Builds the work group from a symbol; a symbol the builder refuses stops the run with its
// message, the symbol and the control-file line it was read from (line 0: a symbol derived
// from the phase's group, no line).
void build_group(std::string_view symbol, murv::Space_Group& work, int32_t line) {
  murv::init_err_symm();
  murv::Set_SpaceGroup(symbol, work);
  if (!murv::symmetry_error.failed) return;
  const std::string place = line > 0 ? pcr_place(line) + ": " : std::string();
  const std::string msg = " => " + place + "Space group symbol not accepted for generating reflections: " +
                          std::string(fio::trim_view(symbol)) + " (" + std::string(murv::symmetry_error.text()) + ")";
  listing_line(msg);
  Write_Message_Line(msg);
  Stop_Warning_Box(msg, 1);
}

// The spaced forms of the Laue classes for a magnetic parent, each with the spellings tried in
// turn: the first that builds a group of the class is taken (" m - 3 m" where the builder reads
// "- 3" as "-3", else " m -3 m"; " -3 m" for R, " -3 m 1" for P).
struct LaueForm {
  std::string_view laue;
  std::array<std::string_view, 2> spaced;
};
constexpr LaueForm laue_forms[] = {
    {"-1", {" -1", ""}},         {"2/m", {" 2/m", " 1 2/m 1"}},   {"mmm", {" m m m", ""}},
    {"4/m", {" 4/m", ""}},       {"4/mmm", {" 4/m m m", ""}},     {"-3", {" -3", ""}},
    {"-3m", {" -3 m", " -3 m 1"}}, {"6/m", {" 6/m", ""}},         {"6/mmm", {" 6/m m m", ""}},
    {"m-3", {" m -3", ""}},      {"m-3m", {" m - 3 m", " m -3 m"}}, {"-31m", {" -3 1 m", ""}},
};

// The row of a Laue class as the symmetry library spells it: its trigonal classes carry the
// axis setting ("-3m1", "-3m R", "-3 R"), which the rows name "-3m" and "-3"; "-31m", a class
// of its own, has its own row.
std::string_view laue_row(std::string_view laue) {
  if (laue == "-3m1" || laue == "-3m R") return "-3m";
  if (laue == "-3 R") return "-3";
  return laue;
}

}  // namespace

// The symbol of the centrosymmetric parent group of a magnetic phase: the lattice letter and
// the spaced form of the Laue class (" -1" for a class not in the table). When that text does
// not build a group of the class, the standard spelling of the class is taken.
std::string magnetic_parent_symbol(std::string_view letter, std::string_view laue) {
  const std::string_view row = laue_row(laue);
  const LaueForm* form = nullptr;
  for (const LaueForm& f : laue_forms)
    if (f.laue == row) form = &f;
  if (form == nullptr) return std::string(letter) + " -1";
  std::string chosen;
  for (std::string_view spaced : form->spaced) {
    if (spaced.empty()) continue;
    const std::string symbol = std::string(letter) + std::string(spaced);
    if (chosen.empty()) chosen = symbol;
    murv::Space_Group trial;
    murv::init_err_symm();
    murv::Set_SpaceGroup(symbol, trial);
    const bool ok = !murv::symmetry_error.failed && laue_row(trial.laue_class.trimmed()) == row;
    murv::init_err_symm();
    if (ok) return symbol;
  }
  return chosen;  // none builds: the generation reports the builder's refusal of the first
}

namespace {

// The group whose asymmetric unit is generated.
void work_space_group(int32_t p, int32_t ph, murv::Space_Group& work) {
  Phase_Controls& f = kv::ph(ph);
  const int32_t jbt = std::abs(f.Jbt);
  if (f.Isy != 0) {
    static constexpr std::string_view triclinic[] = {"P 1", "A 1", "B 1", "C 1", "I 1", "F 1", "R 1"};
    if (jbt == 1 || jbt == 5 || jbt == 10) {
      for (std::string_view t : triclinic)
        if (f.Spg_Symbol == t) {
          keep_given_space_group(ph, f.Spg_Symbol.view());
          f.Spg_Symbol = std::string(t.substr(0, 1)) + " -1";
        }
    }
    build_group(f.Spg_Symbol.view(), work, f.Spg_Line);
    laue_line(work.laue_class.view(), p);
  } else if ((jbt == 10 || jbt == 15) && f.MAG_SYMMETRY_FLAG != 0) {
    const std::string symbol = magnetic_parent_symbol(f.Phase_SpaceGroup.lattice_letter.trimmed(),
                                                      f.Phase_SpaceGroup.laue_class.trimmed());
    build_group(symbol, work, 0);
    laue_line(work.laue_class.view(), p);
    listing_line(" => Only Lattice reflection conditions are considered (magnetic phase)");
  } else {
    laue_line(f.Phase_SpaceGroup.laue_class.view(), p);
    work = f.Phase_SpaceGroup;
  }
}

struct Limits {
  float smin = 0, smax = 0, smin_gen = 0;  // smin_gen: the lower limit of the generation
  float dmax = 0, dmin = 0;
  float Pmin = 0, Pmax = 0;
};

// The width margin of a 2theta pattern, in degrees.
float width_margin(int32_t p, int32_t ph) {
  const Pattern_Controls& c = pat(p);
  const Phase_Controls& f = kv::ph(ph);
  if (std::abs(f.Jbt) == 2) return 0.0f;
  const auto v = [&](int32_t s) { return params().Phase_Values(ph, s, p); };
  const float x = c.Thmax * rad_per_2theta / 2.0f;
  const float tx = std::tan(x), cx = std::cos(x);
  const float hg2 = v(PS_U) * tx * tx + v(PS_V) * tx + v(PS_W) + v(PS_GauSiz) / (cx * cx);
  const float hg = hg2 < 1.0e-20f ? 1.0e-10f : std::sqrt(hg2);
  float H = hg;
  if (php(ph, p).Npr == 7) {
    float eta = 0;
    reflection_services().Pv_Fwhm_Eta(hg, v(PS_X) * tx + v(PS_Y) / cx, H, eta);
  }
  float delta = H * c.Wdt * (f.Nvk > 0 ? 6.0f : 2.0f);
  const float l1 = c.Lambda_Pair(1);
  if (l1 < 0.5f) delta *= 0.5f;
  if (l1 > 2.5f) delta *= 3.0f;
  return delta;
}

Limits limits_cw(int32_t p, int32_t ph, float dlim) {
  const Pattern_Controls& c = pat(p);
  Limits L;
  const float l1 = c.Lambda_Pair(1), l2 = c.Lambda_Pair(2);
  L.smin = std::max(std::sin(c.Thmin * rad_per_2theta) / l1, 0.001f);
  const float delta = width_margin(p, ph);
  L.smax = std::sin(std::min(c.Thmax * rad_per_2theta + delta * rad_per_2theta, 1.5620697f)) / l1;
  L.Pmax = std::min(c.Thmax + delta, 179.0f);
  L.Pmin = c.Thmin;
  if (l1 < l2) L.smin *= l1 / l2;
  if (l2 > 0.0f && l2 < l1) L.smax *= l1 / l2;
  if (dlim > 0.001f && 0.5f / dlim <= L.smax) L.smax = 0.5f / dlim;
  L.smin_gen = L.smin;
  return L;
}

Limits limits_tof(int32_t p, float dlim) {
  const Pattern_Controls& c = pat(p);
  Limits L;
  float t0 = c.Thmin;
  if (c.Nex >= 1 && c.Excl_Low(1) <= t0 && t0 < c.Excl_High(1)) t0 = c.Excl_High(1);
  const float dtt1 = c.Dtt1_Total;
  L.dmax = c.Npr == 10 ? c.Thmax / c.Dtt1t_Total : c.Thmax / dtt1;
  const float d0 = t0 / dtt1;
  const float cut = d0 < 0.5f ? 0.05f : d0 < 0.6f ? 0.08f : d0 < 0.7f ? 0.1f : 0.15f;
  L.dmin = std::max(d0 - cut, 0.1f);
  if (dlim > 0.001f && dlim >= L.dmin) L.dmin = dlim;
  L.smin = 0.5f / L.dmax;
  L.smax = 0.5f / L.dmin;
  L.Pmin = dtt1 * L.dmin;
  L.Pmax = c.Thmax;
  L.smin_gen = 0.0f;
  return L;
}

Limits limits_energy(int32_t p, float dlim) {
  const Pattern_Controls& c = pat(p);
  Limits L;
  float emax = c.Thmax;
  if (c.Nex >= 1 && c.Excl_Low(c.Nex) < emax && emax < c.Excl_High(c.Nex)) emax = c.Excl_Low(c.Nex);
  L.dmax = c.Dtt1_Total / c.Thmin;
  L.dmin = c.Dtt1_Total / emax;
  L.smin = 0.5f / L.dmax;
  L.smax = 0.5f / L.dmin;
  if (dlim > 0.001f) {
    L.smax = std::min(L.smax, 0.5f / dlim);
    L.dmin = 0.5f / L.smax;
  }
  L.Pmin = c.Thmin;
  L.Pmax = c.Thmax;
  L.smin_gen = L.smin;
  return L;
}

// The sin(theta)/lambda and position limits by the pattern's kind.
Limits generation_limits(int32_t p, int32_t ph) {
  const Pattern_Controls& c = pat(p);
  const float dlim = php(ph, p).Dlim;
  Limits L;
  if (c.Uni == Uni_Cw) L = limits_cw(p, ph, dlim);
  else if (c.Uni == Uni_Tof) L = limits_tof(p, dlim);
  else if (c.Uni == Uni_Energy) L = limits_energy(p, dlim);
  else {
    const float div = c.Uni == Uni_Q ? four_pi : 2.0f;
    L.smin = L.smin_gen = c.Thmin / div;
    L.smax = c.Thmax / div;
    L.Pmin = c.Thmin;
    L.Pmax = c.Thmax;
    return L;
  }
  if (c.Uni == Uni_Cw) {
    L.dmax = 0.5f / L.smin;
    L.dmin = 0.5f / L.smax;
  }
  return L;
}

// The report of the limits in the listing; the d-spacing limit narrows the position window.
void report_limits(int32_t p, int32_t ph, int32_t ngen, Limits& L) {
  const Pattern_Controls& c = pat(p);
  const Phase_Controls& f = kv::ph(ph);
  const float dlim = php(ph, p).Dlim;
  listing_fmt("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / L.dmax,
              " A-1 and S(1/d)max:", 1.0f / L.dmin, " A-1");
  listing_fmt("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", L.dmax, " A   and      dmin:",
              L.dmin, " A");
  listing_fmt("(a,i6)", " => The number of reflections generated is: ", ngen);
  listing_fmt("(a,f10.4)", " => The max. scatt. variable (gen.ref.) is: ", L.Pmax);
  if (f.Isy != 0) {
    if (php(ph, p).Irf == 0) {
      listing_line(" => A new file with relevant HKLs for the present model will be written");
      listing_line("    because isym/=0");
    } else if (php(ph, p).Irf < 0) {
      listing_line(" => (hkl) progenitors generated from space group symbol");
      listing_line("     a file with hkl-satellites relevant to the present model");
      listing_line("     will be written");
    }
  }
  if (!(dlim > 0.001f)) return;
  listing_fmt("(a,f8.4,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
  const float dtt1 = c.Dtt1_Total;
  if (c.Uni == Uni_Cw) {
    L.Pmax = std::min(L.Pmax, 2.0f * murv::asind_sp(c.Lambda_Pair(1) / (2.0f * dlim)));
    listing_fmt("(a,f10.4,a)", "                                         2Theta(max) = ", L.Pmax, " degrees ");
  } else if (c.Uni == Uni_Tof) {
    L.Pmin = std::max(L.Pmin, dtt1 * dlim);
    listing_fmt("(a,f10.4,a)", "                                         T.O.F.(min) = ", L.Pmin, " micro-seconds ");
  } else if (c.Uni == Uni_Energy) {
    L.Pmax = std::min(L.Pmax, dtt1 / dlim);
    listing_fmt("(a,f10.4,a)", "                                         Energy(max) = ", L.Pmax, " KeV ");
  }
}

// The rows of the block, built from the generated reflections in their order.
class BlockBuilder {
 public:
  BlockBuilder(int32_t p, int32_t ph, int32_t maxreflx, const Limits& L, int32_t first_row)
      : p_(p), ph_(ph), maxreflx_(maxreflx), L_(L), N_(first_row) {
    const Phase_Controls& f = kv::ph(ph);
    const Pattern_Controls& c = pat(p);
    nvk_ = std::clamp(f.Nvk, 0, N_EQ);
    paired_ = f.Minus_K_Added == "Y";
    eff_paired_ = f.Eff_Moment && paired_;
    tol_ = eff_paired_ ? 1.0e-5f : 1.0e-4f;
    const float l1 = c.Lambda_Pair(1), l2 = c.Lambda_Pair(2);
    nlambda_ = (std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1.0e-6f) ? 1 : 2;
    lattice_ = php(ph, p).Irf != -1;
    for (int32_t j = 1; j <= nvk_; ++j)
      for (int32_t k = 1; k <= 3; ++k) kvec_[std::size_t(j - 1)][std::size_t(k - 1)] = params().Kvec_Values(ph, j, k);
    if (nvk_ > 0) vectors_.reserve(std::size_t(std::min(maxreflx, 4096)));
  }

  int32_t rows() const { return N_; }

  void add(const murv::Hkl_Reflect& r) {
    const murv::Vec3i& H = r.h;
    for (int32_t x : H)
      if (x < Irefs_Index_Min || x > Irefs_Index_Max) return;
    if (off_layer(H)) return;
    if (nvk_ > 0 && !origin_done_) origin_satellites();
    for (int32_t sigma : {1, -1}) {
      if (sigma == -1 && nvk_ == 0) break;
      const murv::Vec3i Hp{sigma * H[0], sigma * H[1], sigma * H[2]};
      if (sigma == -1 && std::any_of(Hp.begin(), Hp.end(), [](int32_t x) { return x > Irefs_Index_Max; })) continue;
      const murv::Vec3f Hf{float(Hp[0]), float(Hp[1]), float(Hp[2])};
      if (sigma == 1 && lattice_) candidate(Hf, Hp, 0, r.mult);
      for (int32_t j = 1; j <= nvk_; ++j) {
        const murv::Vec3f& k = kvec_[std::size_t(j - 1)];
        candidate({Hf[0] + k[0], Hf[1] + k[1], Hf[2] + k[2]}, Hp, j, r.mult);
      }
    }
  }

 private:
  // LAYER phases skip reflections of the stacking row whose index along it is no multiple of n.
  bool off_layer(const murv::Vec3i& H) const {
    const Phase_Controls& f = kv::ph(ph_);
    if (f.Layer_Axis < 1 || f.Layer_Axis > 3 || f.Layer_Order == 0) return false;
    const std::size_t a = std::size_t(f.Layer_Axis - 1);
    if (H[(a + 1) % 3] != 0 || H[(a + 2) % 3] != 0) return false;
    return H[a] % f.Layer_Order != 0;
  }

  void origin_satellites() {
    origin_done_ = true;
    const PhaseCellRef cell = kv::ph(ph_).Phase_Cell;
    for (int32_t j = 1; j <= nvk_; ++j) {
      const murv::Vec3f& k = kvec_[std::size_t(j - 1)];
      if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
      const float s = murv::hs_r(k, cell);
      const ReflectionIdentity id{{0, 0, 0}, paired_ ? 1 : 2, j};
      bool stored = false;
      for (int32_t w = 1; w <= nlambda_; ++w) {
        const ReflectionPosition pos = reflection_entry_position(p_, ph_, w, N_ + 1, k, s);
        if (!pos.made) continue;
        if (N_ >= maxreflx_) too_many_reflections(maxreflx_);
        ++N_;
        if (!stored) append_vector(k);
        stored = true;
        set_up_reflection_row(p_, ph_, w, N_, k, s, pos, id);
      }
    }
  }

  bool listed(const murv::Vec3f& v) const {
    const auto same = [&](const murv::Vec3f& a, const murv::Vec3f& b) {
      return std::fabs(a[0] - b[0]) <= tol_ && std::fabs(a[1] - b[1]) <= tol_ && std::fabs(a[2] - b[2]) <= tol_;
    };
    const murv::Vec3f mv{-v[0], -v[1], -v[2]};
    for (const murv::Vec3f& u : vectors_) {
      if (eff_paired_ ? same(mv, u) : (same(v, u) || same(mv, u))) return true;
    }
    return false;
  }

  void append_vector(const murv::Vec3f& v) {
    if (int32_t(vectors_.size()) >= maxreflx_) too_many_reflections(maxreflx_);
    vectors_.push_back(v);
  }

  void candidate(const murv::Vec3f& v, const murv::Vec3i& Hp, int32_t j, int32_t mult) {
    if (nvk_ > 0 && !vectors_.empty() && listed(v)) return;
    const float s = murv::hs_r(v, kv::ph(ph_).Phase_Cell);
    if (s > L_.smax || s < L_.smin_gen) return;
    if (N_ > maxreflx_ - 2) too_many_reflections(maxreflx_);
    const ReflectionIdentity id{Hp, mult, j};
    bool stored = false;
    for (int32_t w = 1; w <= nlambda_; ++w) {
      const ReflectionPosition pos = reflection_entry_position(p_, ph_, w, N_ + 1, v, s);
      if (!pos.made) continue;
      if (nvk_ == 0 && (pos.P < L_.Pmin || pos.P > L_.Pmax)) continue;
      if (N_ >= maxreflx_) too_many_reflections(maxreflx_);
      ++N_;
      if (nvk_ > 0 && !stored) append_vector(v);
      stored = true;
      set_up_reflection_row(p_, ph_, w, N_, v, s, pos, id);
    }
  }

  using PhaseCellRef = const murv::Crystal_Cell&;
  int32_t p_, ph_, maxreflx_;
  Limits L_;
  int32_t N_;
  int32_t nvk_ = 0, nlambda_ = 1;
  bool paired_ = false, eff_paired_ = false, lattice_ = true, origin_done_ = false;
  float tol_ = 1.0e-4f;
  std::array<murv::Vec3f, N_EQ> kvec_{};
  std::vector<murv::Vec3f> vectors_;
};

}  // namespace

void Generate_Reflections(int32_t p, int32_t maxreflx, int32_t ph) {
  murv::Space_Group work;
  work_space_group(p, ph, work);
  Limits L = generation_limits(p, ph);
  std::vector<murv::Hkl_Reflect> buffer(std::size_t(std::max(maxreflx, 0)));
  int32_t ngen = 0;
  murv::hkl_gen(kv::ph(ph).Phase_Cell, work, true, L.smin_gen, L.smax, ngen, buffer);
  report_limits(p, ph, ngen, L);
  const int32_t before = rows_before_phase(ph, p);
  BlockBuilder block(p, ph, maxreflx, L, before);
  for (int32_t r = 0; r < ngen; ++r) block.add(buffer[std::size_t(r)]);
  NREF(ph, p) = block.rows() - before;
  if (php(ph, p).Dlim > 0.001f)
    listing_fmt("(a,i6)", " => The effective number of generated reflections is: ", NREF(ph, p));
  Sort_Reflections(p, maxreflx, ph);
}

}  // namespace kv
