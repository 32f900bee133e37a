// Generation of the primary reflections of a phase with integrated data, for the simulation
// mode: the asymmetric unit between the sin(theta)/lambda limits of the pattern's 2theta range
// at the wavelength of the phase's integrated-intensity file, the satellites of its propagation
// vectors (of the origin, of H and of -H for H with a zero index), their 2theta and, with an
// orientation matrix, the magnetic-interaction factor. The block is built after the earlier
// phases' blocks, sorted, then parked at the top rows below the earlier phases' integrated rows.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"  // asind_sp
#include "murvlib/murv_reflections_utilities.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Builds one phase's block of calculated integrated reflections in two stages that share the row
// counters, limits and work group held by a generator object. The run fixes the limits and the
// group first, because the enumeration, the duplicate test and the 2theta of a row all read them.
// Each enumerated H then passes through the satellite expansion and the filters to the row writer.
// The finished block is counted, sorted and copied in reverse to the top of the same arrays.
// Earlier phases must already have their row counts set, since both areas are placed from them.
constexpr float rad_per_2theta = 0.008726646f;  // pi/360

[[noreturn]] void too_many_reflections(int32_t maxreflx) {
  Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
  Write_Message_Line(reflection_limit_text(maxreflx));
  stop_run(" Too many reflections ");
}

// Serves a single run: the counters start at zero here and are only added to, so a second run on
// the same object would shift its rows.
class IntGenerator {
 public:
  IntGenerator(int32_t maxreflx, int32_t ph, const float* ub, int32_t p)
      : maxreflx_(maxreflx), ph_(ph), p_(p), ub_(ub) {}
  void run();

 private:
  void limits();
  void work_group();
  void add(const murv::Hkl_Reflect& r);
  void origin_satellites();
  void candidate(const murv::Vec3f& v, const murv::Vec3i& Hp, int32_t j, int32_t mult);
  bool listed(const murv::Vec3f& v) const;
  void store(const murv::Vec3f& v, const murv::Vec3i& hkl, int32_t j, int32_t mult, float s);
  void park();

  int32_t maxreflx_, ph_, p_;
  // Borrowed, not owned; nine values stored column by column, or null when there is no orientation
  // matrix.
  const float* ub_;
  float lambda_ = 0, smin_ = 0, smax_ = 0;
  // Building rows are r0_ + 1 to r0_ + n_, with n_ never above cap_; g_before_ counts the top rows
  // already taken by earlier phases.
  int32_t r0_ = 0, g_before_ = 0, n_ = 0, cap_ = 0, nvk_ = 0;
  bool origin_done_ = false;
  murv::Space_Group work_;
  // Real-valued indices of the stored rows, filled only when the phase has propagation vectors;
  // the duplicate test searches it.
  std::vector<murv::Vec3f> vectors_;
};

void IntGenerator::limits() {
  const Pattern_Controls& c = pat(p_);
  lambda_ = php(ph_, p_).Lambda;
  if (!(lambda_ > 0.0f)) lambda_ = runc().Lambda;  // the single-crystal line of the control file
  if (!(lambda_ > 0.0f)) {
    const std::string msg = " => No wavelength to generate the integrated reflections of phase " + std::to_string(ph_);
    listing_line(msg);
    Write_Message_Line(msg);
    stop_run(" No wavelength for integrated data ");
  }
  // The floor of 0.001 keeps smin_ above zero, so the dmax = 0.5/smin_ reported later stays finite
  // (500 A at most).
  smin_ = std::max(std::sin(c.Thmin * rad_per_2theta) / lambda_, 0.001f);
  smax_ = std::sin(c.Thmax * rad_per_2theta) / lambda_;
  const float dlim = php(ph_, p_).Dlim;
  if (dlim > 0.001f) {
    listing_format_line("(a,f8.4,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
    // s = 1/(2d), so a d limit is an upper limit on s: with lambda 1.54 and Thmax 120, smax_ is
    // 0.866/1.54 = 0.562, and a limit of 1 A lowers it to 0.5.
    smax_ = std::min(smax_, 0.5f / dlim);
  }
}

void IntGenerator::work_group() {
  Phase_Controls& f = kv::ph(ph_);
  if (f.Isy == 0) {
    work_ = f.Phase_SpaceGroup;
  } else {
    // The error state is shared by the symmetry library, so it is reset before the build for the
    // test below to speak of this symbol alone.
    murv::init_err_symm();
    murv::Set_SpaceGroup(f.Spg_Symbol.view(), work_);
    if (murv::symmetry_error.failed) {
      const std::string place = f.Spg_Line > 0 ? pcr_place(f.Spg_Line) + ": " : std::string();
      const std::string msg = " => " + place + "Space group symbol not accepted for generating reflections: " +
                              std::string(f.Spg_Symbol.trimmed()) + " (" + std::string(murv::symmetry_error.text()) + ")";
      listing_line(msg);
      Write_Message_Line(msg);
      stop_run(msg);
    }
  }
  listing_format_line("(a,a5,a,i2)", " => Laue symmetry ", work_.laue_class, " will be used to generate HKL for pattern# ", p_);
}

// Equivalence is judged with the work group, so work_ must be set before the first reflection is
// added. The answer does not depend on the direction of the scan.
bool IntGenerator::listed(const murv::Vec3f& v) const {
  for (auto it = vectors_.rbegin(); it != vectors_.rend(); ++it)
    if (murv::hkl_equivr(v, *it, work_, false)) return true;
  return false;
}

void IntGenerator::store(const murv::Vec3f& v, const murv::Vec3i& hkl, int32_t j, int32_t mult, float s) {
  // The bound is cap_, about half of the free rows, so the run can stop here with fewer than
  // maxreflx_ rows in use.
  if (n_ >= cap_) too_many_reflections(maxreflx_);
  if (nvk_ > 0) {
    if (int32_t(vectors_.size()) >= maxreflx_) too_many_reflections(maxreflx_);
    vectors_.push_back(v);
  }
  Refinement_Arrays& A = arrays();
  const int32_t i = r0_ + (++n_);
  // The code word holds the integer parent H, not the satellite's own indices; those are recovered
  // from H and the vector number j in IHKL, where 0 marks a lattice reflection.
  A.IREFS(i, p_) = irefs_code(ph_, 1, hkl[0], hkl[1], hkl[2]);
  A.MLT(i, p_) = mult;
  A.IHKL(i, p_) = j;
  A.REFS(i, 1, p_) = s;
  // Bragg's law in degrees: s = 0.25 at lambda 2 gives 2 asin(0.5) = 60.
  A.REFS(i, 2, p_) = 2.0f * murv::asind_sp(s * lambda_);
  A.REFS(i, 3, p_) = A.REFS(i, 4, p_) = 0.0f;
  float gam = 1.0f;
  if (ub_ != nullptr) {
    float u[3];
    for (int32_t r = 0; r < 3; ++r) u[r] = ub_[r] * v[0] + ub_[r + 3] * v[1] + ub_[r + 6] * v[2];
    const float n2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    // With u = UB v this is the squared sine of the angle between u and the third axis: u = (1, 0,
    // 1) gives 1 - 1/2 = 0.5, and u along that axis gives 0. Without a matrix, or for a zero u,
    // the factor stays 1.
    if (n2 > 0.0f) gam = 1.0f - u[2] * u[2] / n2;
  }
  A.GAM(i, p_) = gam;
}

// Runs once, ahead of the first H, so that later candidates equivalent to these satellites are
// found in the list and dropped. These rows go straight to the store, past the s limits and the
// duplicate test.
void IntGenerator::origin_satellites() {
  origin_done_ = true;
  const bool paired = kv::ph(ph_).Minus_K_Added == "Y";
  for (int32_t j = 1; j <= nvk_; ++j) {
    const murv::Vec3f k{params().Kvec_Values(ph_, j, 1), params().Kvec_Values(ph_, j, 2),
                        params().Kvec_Values(ph_, j, 3)};
    // A zero vector would give the reflection 0 0 0 itself, at s = 0.
    if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
    store(k, {0, 0, 0}, j, paired ? 1 : 2, murv::hs_r(k, kv::ph(ph_).Phase_Cell));
  }
}

void IntGenerator::candidate(const murv::Vec3f& v, const murv::Vec3i& Hp, int32_t j, int32_t mult) {
  // Lattice reflections are offered before the satellites of the same H, so for k = 0 the
  // satellite repeats H and is dropped here. With Irf = -1 the lattice row was never stored, and
  // the satellite is kept.
  if (nvk_ > 0 && !vectors_.empty() && listed(v)) return;
  const float s = murv::hs_r(v, kv::ph(ph_).Phase_Cell);
  if (s > smax_ || s < smin_) return;
  if (j == 0 && php(ph_, p_).Irf == -1) return;  // satellites only
  store(v, Hp, j, mult, s);
}

void IntGenerator::add(const murv::Hkl_Reflect& r) {
  const murv::Vec3i& H = r.h;
  if (nvk_ > 0 && !origin_done_) origin_satellites();
  const bool zero_index = H[0] == 0 || H[1] == 0 || H[2] == 0;
  for (int32_t sigma : {1, -1}) {
    // The second pass offers only satellites: H = (1, 0, 2) also yields (-1, 0, -2) + k, while an
    // H without a zero index stops after the first pass.
    if (sigma == -1 && (nvk_ == 0 || !zero_index)) break;
    const murv::Vec3i Hp{sigma * H[0], sigma * H[1], sigma * H[2]};
    for (int32_t x : Hp)
      if (x < Irefs_Index_Min || x > Irefs_Index_Max) return;  // not representable in the code word
    const murv::Vec3f Hf{float(Hp[0]), float(Hp[1]), float(Hp[2])};
    if (sigma == 1) candidate(Hf, Hp, 0, r.mult);
    for (int32_t j = 1; j <= nvk_; ++j) {
      const murv::Vec3f v{Hf[0] + params().Kvec_Values(ph_, j, 1), Hf[1] + params().Kvec_Values(ph_, j, 2),
                          Hf[2] + params().Kvec_Values(ph_, j, 3)};
      candidate(v, Hp, j, r.mult);
    }
  }
}

// The sorted block goes to the top rows: its first row to the highest free row, each further
// one a row lower, so the parked block runs in descending order of position.
void IntGenerator::park() {
  Refinement_Arrays& A = arrays();
  // With maxreflx_ 1000, 200 earlier integrated rows and a block of 3, the sorted rows 1, 2, 3 go
  // to 800, 799, 798.
  const int32_t top = maxreflx_ - g_before_;
  for (int32_t u = 0; u < n_; ++u) {
    const int32_t from = r0_ + u + 1, to = top - u;
    A.IREFS(to, p_) = A.IREFS(from, p_);
    for (int32_t k = 1; k <= 4; ++k) A.REFS(to, k, p_) = A.REFS(from, k, p_);
    A.IHKL(to, p_) = A.IHKL(from, p_);
    A.MLT(to, p_) = A.MLT(from, p_);
    A.GAM(to, p_) = A.GAM(from, p_);
    A.ICOD(to, p_) = 1;
    A.SIGM(to, p_) = 0.1f;
  }
}

void IntGenerator::run() {
  nvk_ = std::clamp(kv::ph(ph_).Nvk, 0, N_EQ);
  // Phases therefore have to be generated in ascending order: the count of each earlier one
  // decides where this block is parked.
  for (int32_t k = 1; k < ph_; ++k) g_before_ += NREF_Int(k, p_);
  r0_ = rows_before_phase(ph_, p_);
  // The block is built at rows r0 + 1 .. and parked below the earlier integrated rows; the two
  // areas must not meet.
  cap_ = std::max((maxreflx_ - r0_ - g_before_) / 2 - 1, 0);
  limits();
  work_group();
  std::vector<murv::Hkl_Reflect> buffer(std::size_t(std::max(maxreflx_, 0)));
  int32_t ngen = 0;
  murv::hkl_gen(kv::ph(ph_).Phase_Cell, work_, true, smin_, smax_, ngen, buffer);
  const float dmax = 0.5f / smin_, dmin = 0.5f / smax_;
  listing_format_line("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / dmax, " A-1 and S(1/d)max:",
              1.0f / dmin, " A-1");
  listing_format_line("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", dmax, " A   and      dmin:", dmin,
              " A");
  listing_format_line("(a,i6)", " => The number of primary reflections generated is: ", ngen);
  listing_format_line("(a,f8.4)", " => The maximum sinTheta/Lambda (gen.ref.) is: ", smax_);
  listing_format_line("(a,f8.4)", " => The wavelength used for getting limits is: ", lambda_);
  if (nvk_ > 0) vectors_.reserve(std::size_t(std::min(maxreflx_, 4096)));
  for (int32_t r = 0; r < ngen; ++r) add(buffer[std::size_t(r)]);
  // Set before the sort, which is passed no row count of its own.
  NREF(ph_, p_) = n_;
  Sort_Reflections(p_, maxreflx_, ph_);
  park();
  listing_format_line("(a,i6)", " => The final number of reflections is: ", n_);
  NREF_Int(ph_, p_) = n_;
  Nobserv(ph_, p_) = n_;
  SumF(ph_, p_) = SumF2(ph_, p_) = SumF2w(ph_, p_) = 1.0f;
}

}  // namespace

void Generate_Reflections_Int(int32_t maxreflx, int32_t ph, const float* ub, int32_t p) {
  IntGenerator gen(maxreflx, ph, ub, p);
  gen.run();
}

}  // namespace kv
