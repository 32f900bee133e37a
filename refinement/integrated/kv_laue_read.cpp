// The reader of the Laue (or monochromatic) raw intensities of a pattern: each intensity file
// holds a title record, then one reflection per line (h k l [m] F2 sigma R3 d R5 beta lambda R8
// R9 [phase]) up to a line of zero indices or one that does not read. The reflections go into
// the pattern's rows from MaxREFLX down, after those of the earlier phases; the observation
// statistics go into state/kv_integrated.h.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_reflections_utilities.h"           // hkl_absenti
#include "refinement/integrated/kv_laue.h"
#include "refinement/reflections/kv_reflection_lists.h"  // listing_line, stop_run
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr int32_t Unit_Laue = 15;
// Longer records are cut to this many characters before parsing, so text beyond that column is
// ignored.
constexpr std::size_t Record_Width = 200;

// One reflection line as read.
struct LaueLine {
  // m stays 0 when the phase reads three indices, so such a reflection is counted with the
  // fundamental ones.
  int32_t h = 0, k = 0, l = 0, m = 0;
  float R[9] = {};  // F2, sigma, R3, d, R5, beta, lambda, R8, R9
  float phase_code = 0;
  float F2() const { return R[0]; }
  float sigma() const { return R[1]; }
  float d() const { return R[3]; }
  float lambda() const { return R[6]; }
};

// Reads the intensity files of pattern n_ for phase D_. run() calls start(), then read_file() for
// each set, then finish(). The running number c_ and the sum var_sum_ carry over from one file to
// the next, so a reader object serves one run().
class LaueReader {
 public:
  LaueReader(int32_t n, int32_t D) : n_(n), D_(D) {}
  void run();

 private:
  void start();
  void read_file(int32_t j);
  bool read_line(std::string_view rec, LaueLine& x) const;
  void check_line(const LaueLine& x, int32_t j, int32_t record);
  void store(const LaueLine& x, int32_t j);
  void list_reflection(const LaueLine& x, int32_t j, std::string_view tail) const;
  void finish();

  std::string file_name(int32_t j) const;

  int32_t n_, D_;
  // c0_ counts the integrated reflections of the earlier phases, P_ sums their NREF, and c_ is the
  // running number of the last stored reflection. This phase's reflections are therefore numbers
  // c0_ + 1 to c_.
  int32_t c0_ = 0, P_ = 0, c_ = 0;
  int32_t nvk_ = 0;
  bool multiphase_ = false;
  float dmin_ = 0, rmub_ = 0, lmin_ = 0, lmax_ = 0;
  // Sum of sigma^2 over the reflections counted in Nobserv; finish() divides it by that count to
  // get the mean variance.
  float var_sum_ = 0;
  std::string file_;
};

// Sums the counts of phases 1 to D_ - 1 to find where this phase's block begins, clears its
// statistics and copies the controls used for each line. The counts of the earlier phases must be
// final by now, since the row numbers follow from them.
void LaueReader::start() {
  for (int32_t j = 1; j < D_; ++j) {
    c0_ += NREF_Int(j, n_);
    P_ += NREF(j, n_);
  }
  NREF_Int(D_, n_) = Nobserv(D_, n_) = Nobserv_Fund(D_, n_) = Nobserv_Sat(D_, n_) = 0;
  for (float* v : {&SumF2(D_, n_), &SumF2_Fund(D_, n_), &SumF2_Sat(D_, n_), &SumF(D_, n_), &SumF_Fund(D_, n_),
                   &SumF_Sat(D_, n_), &SumF2w(D_, n_), &SumF2w_Fund(D_, n_), &SumF2w_Sat(D_, n_),
                   &MeanVariance(D_, n_)})
    *v = 0.0f;
  const Pattern_Controls& c = pat(n_);
  nvk_ = ph(D_).Nvk;
  multiphase_ = c.Multiphase_Flag;
  dmin_ = php(D_, n_).Dlim;
  rmub_ = php(D_, n_).Rmub;
  lmin_ = c.Lambda_min;
  lmax_ = c.Lambda_max;
  c_ = c0_;
}

// Gives an empty name when the name table is not allocated or has no entry for this set and
// pattern, instead of indexing past its bounds.
std::string LaueReader::file_name(int32_t j) const {
  const auto& names = program().Laue_File_Name;
  if (!names.allocated() || j > names.ubound(1) || n_ > names.ubound(2)) return "";
  return std::string(names(j, n_).trimmed());
}

// The four layouts as scalar targets (no list built per line).
bool LaueReader::read_line(std::string_view rec, LaueLine& x) const {
  float* R = x.R;
  // The leading indices come in as a pack, so the three- and four-index layouts share the same
  // list of values; the phase code is read as a last item for multiphase patterns.
  auto values = [&](auto&... head) {
    if (multiphase_)
      return fio::read_list(rec, head..., R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8], x.phase_code).ok();
    return fio::read_list(rec, head..., R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8]).ok();
  };
  return nvk_ != 0 ? values(x.h, x.k, x.l, x.m) : values(x.h, x.k, x.l);
}

// Indices the code word cannot hold, and d-spacings or wavelengths that give no sin
// theta/lambda, stop the run with the record that carries them.
void LaueReader::check_line(const LaueLine& x, int32_t j, int32_t record) {
  const std::string where = " in record " + std::to_string(record) + " of the Laue intensity file " + file_;
  for (int32_t i : {x.h, x.k, x.l})
    if (i < Irefs_Index_Min || i > Irefs_Index_Max) {
      const std::string msg = " => Miller index " + std::to_string(i) + " outside -128..127" + where;
      listing_line(msg);
      Write_Message_Line(msg);
      stop_run(" Miller index out of range ");
    }
  for (const float v : x.R)
    if (!std::isfinite(v)) {
      // NaN, Infinity, 1e40 beyond single precision: no intensity, sigma or correction.
      const std::string msg = " => A value that is not a finite number" + where;
      listing_line(msg);
      Write_Message_Line(msg);
      stop_run(" Value not a finite number in a Laue intensity file ");
    }
  // Written as negated comparisons on values already known to be finite. store() divides by both d
  // and lambda, so a zero in either must not get that far.
  if (!(x.d() > 0.0f) || !(x.lambda() > 0.0f)) {
    const std::string msg = " => d-spacing and wavelength must be positive" + where;
    listing_line(msg);
    Write_Message_Line(msg);
    stop_run(" Wrong d-spacing or wavelength in a Laue intensity file ");
  }
  (void)j;
}

void LaueReader::list_reflection(const LaueLine& x, int32_t j, std::string_view tail) const {
  listing_format_line("(a,3i4,a,f12.2,a,f12.2,a,i2,a)", " -> Reflection: (", x.h, x.k, x.l, ") with intensity:", x.F2(), "(",
              x.sigma(), ")  of set ", j, tail);
}

// Fills the next row from one checked line and adds the reflection to the F2 sums if it counts as
// observed. An excluded reflection still takes a row and a number, with ICOD 0.
void LaueReader::store(const LaueLine& x, int32_t j) {
  Refinement_Arrays& A = arrays();
  ++c_;
  const int32_t r = integrated_row(c_);
  A.IREFS(r, n_) = irefs_code(D_, 1, x.h, x.k, x.l);
  const float F2 = x.F2();
  // A zero, tiny or negative sigma becomes 2.0, which keeps the division in the weight below
  // finite. The replaced value is the one stored, so finish() applies the same observation test.
  const float sigma = x.sigma() < 1.0e-8f ? 2.0f : x.sigma();
  A.FOBS(r, n_) = F2;
  A.SIGM(r, n_) = sigma;
  A.IHKL(r, n_) = x.m;
  // The reflection's phase: the line's code in a multiphase file, else the reading phase (so
  // that a pattern whose intensity files a later phase reads links them to that phase).
  A.Code_ph(r, n_) = int8_t(multiphase_ ? int32_t(x.phase_code) : D_);
  // Absences of nuclear and mixed phases: kept for magnetic symmetry, excluded otherwise.
  const Phase_Controls& f = ph(D_);
  A.ICOD(r, n_) = 1;
  if ((f.Jbt == 0 || f.Jbt == 4 || f.Jbt == 10) && murv::hkl_absenti({x.h, x.k, x.l}, f.Phase_SpaceGroup)) {
    if (f.MAG_SYMMETRY_FLAG == 1 || f.MagMat != 0) {
      // A negative code keeps the reflection in the calculation: the statistics take the absolute
      // value to select the scale, and leave out just the code 0.
      A.ICOD(r, n_) = -1;
    } else {
      list_reflection(x, j, " is forbidden (excluded)");
      A.ICOD(r, n_) = 0;
    }
  }
  const float lambda = x.lambda(), d = x.d();
  // The limits themselves are inside the range. This test comes after the absence test, so it also
  // overrides a code of -1.
  if (lambda < lmin_ || lambda > lmax_) {
    A.ICOD(r, n_) = 0;
    list_reflection(x, j, " is excluded");
    listing_format_line("(a,f8.5)", "    because it is outside then considered wavelength range. Observed Lambda =", lambda);
  }
  // The set number, which tells apart the reflections of different files once they lie in
  // consecutive rows.
  A.IWW(r, n_) = j;
  A.HALFG(r, n_) = x.R[2];
  A.HALFL(r, n_) = d;
  // sin(theta)/lambda from Bragg's law, 1/(2d): d = 2 gives 0.25.
  A.REFS(r, 4, n_) = 0.5f / d;
  A.ALFI(r, n_) = x.R[4];
  A.BETI(r, n_) = x.R[5];
  A.REFS(r, 5, n_) = lambda;
  // 1/sin^2(theta), since sin(theta) = lambda/(2d): d = 2 and lambda = 1 give sin(theta) = 0.25
  // and a stored value of 16.
  A.REFS(r, 3, n_) = 4.0f * (d / lambda) * (d / lambda);
  A.SL_I(r, n_) = x.R[7];
  A.DL_I(r, n_) = x.R[8];
  // The row is complete at this point; what follows is statistics. With rmub_ = 3 and sigma = 5,
  // F2 = 14 is left out and F2 = 15 counts. With a threshold of zero or more, a negative F2 is
  // left out too, though its row stays: Laue_Statistics takes it as a member of a group whose
  // observation a later reflection carries.
  if (F2 < rmub_ * sigma || A.ICOD(r, n_) == 0) return;
  const float w = (F2 / sigma) * (F2 / sigma);
  SumF2(D_, n_) += F2;
  SumF2w(D_, n_) += w;
  if (x.m == 0) {
    ++Nobserv_Fund(D_, n_);
    SumF2_Fund(D_, n_) += F2;
    SumF2w_Fund(D_, n_) += w;
  } else {
    ++Nobserv_Sat(D_, n_);
    SumF2_Sat(D_, n_) += F2;
    SumF2w_Sat(D_, n_) += w;
  }
  ++Nobserv(D_, n_);
  var_sum_ += sigma * sigma;
}

void LaueReader::read_file(int32_t j) {
  file_ = file_name(j);
  fio::UnitTable& units = front().Units;
  if (!units.open(Unit_Laue, file_, fio::OpenMode::Old).ok()) {
    const std::string msg = " => Error opening the Laue intensity file: " + file_;
    Write_Message_Line(msg);
    stop_run(msg);
  }
  fio::LineReader& in = units.find(Unit_Laue)->in();
  std::string rec;
  if (!in.next(rec)) {
    units.close(Unit_Laue);
    const std::string msg = " => The Laue intensity file " + file_ + " has no title record";
    Write_Message_Line(msg);
    stop_run(msg);
  }
  Write_Message_Line(" => Reading Laue intensities from file " + file_);
  // The title is record 1. Comment lines are counted as well, so the number in an error message is
  // the position of the line in the file.
  int32_t record = 1;
  while (in.next(rec)) {
    ++record;
    if (rec.size() > Record_Width) rec.resize(Record_Width);
    if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) continue;
    LaueLine x;
    // A line that does not parse ends this file without a message, and the lines after it are not
    // read; the next set is still opened.
    if (!read_line(rec, x)) break;
    // All four indices must be zero to end the list, so a satellite such as 0 0 0 1 is read as a
    // reflection.
    if (x.h == 0 && x.k == 0 && x.l == 0 && x.m == 0) break;
    check_line(x, j, record);
    // Skipped before store(), so the reflection takes no row, unlike one outside the wavelength
    // range. With dmin_ = 0.8, d = 0.75 is dropped; a dmin_ of 0.001 or less sets no limit.
    if (dmin_ > 0.001f && dmin_ > x.d()) continue;
    store(x, j);
  }
  units.close(Unit_Laue);
}

// Checks the totals against the array dimensions, turns the running number into this phase's own
// count, and completes the statistics that need the whole block.
void LaueReader::finish() {
  const Dimensions& dm = dims();
  // Holds the running total for the moment; the phase's own count replaces it below, once the
  // checks have passed.
  NREF_Int(D_, n_) = c_;
  // By the first condition, the integrated reflections and the NREF of the earlier phases share
  // MaxREFLX: with MaxREFLX = 1000 and P_ = 300, up to 700 integrated reflections pass.
  if (dm.MaxREFLX < c_ + P_ || P_ + dm.MaxPOINT + c_ - dm.MaxREFLX < data().NPTS(n_)) {
    listing_format_line("(a,i4)", " -> Too many reflections!!! More than :", dm.MaxREFLX);
    Write_Message_Value(" Too many reflections, more than :", dm.MaxREFLX, 0.0f, 1);
    stop_run(" Too many reflections ");
  }
  // c_ includes the earlier phases, so this stops the run when the pattern has no integrated
  // reflection so far, not when this phase alone adds none.
  if (c_ < 1) {
    Write_Message_Line(" No reflection read: Probably the format given in the INT file is wrong");
    stop_run(" Zero reflections!! ");
  }
  // The flag belongs to the pattern, not the phase: once set, run() opens no more files for this
  // pattern.
  integrated().LAUE_READ_DONE(n_) = 1;
  NREF_Int(D_, n_) = c_ - c0_;
  const Refinement_Arrays& A = arrays();
  for (int32_t g = c0_ + 1; g <= c_; ++g) {
    const int32_t r = integrated_row(g);
    const float F = A.FOBS(r, n_);
    if (F < rmub_ * A.SIGM(r, n_) || A.ICOD(r, n_) == 0) continue;
    // With a negative rmub_ a negative F can pass the test above; the clamp makes it add 0 instead
    // of a NaN that would spoil the sums.
    const float root = std::sqrt(std::max(F, 0.0f));
    SumF(D_, n_) += root;
    if (A.IHKL(r, n_) == 0) SumF_Fund(D_, n_) += root;
    else SumF_Sat(D_, n_) += root;
  }
  const int32_t nobs = Nobserv(D_, n_);
  // Zero when nothing counts as observed, which also turns off the division by mv below.
  MeanVariance(D_, n_) = nobs > 0 ? var_sum_ / float(nobs) : 0.0f;
  const float mv = MeanVariance(D_, n_);
  const int32_t iwg = pat(n_).Iwg;
  if (iwg == 1 && mv > 0.0f) {
    SumF2w(D_, n_) /= mv;
    if (nvk_ != 0) {
      SumF2w_Fund(D_, n_) /= mv;
      SumF2w_Sat(D_, n_) /= mv;
    }
  }
  listing_format_line("(a,f4.1,a)", " -> Reflections included only when F2>", rmub_, "* sF2");
  listing_format_line("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", nobs, " -> Total Number of reflections: ", c_);
  listing_format_line("(3(a,f12.1))", " -> SumF:", SumF(D_, n_), " SumF2:", SumF2(D_, n_), " SumF2w:", SumF2w(D_, n_));
  listing_format_line("(/,a)", " => Weighting Scheme:");
  if (iwg == 1) {
    listing_line(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    listing_format_line("(a,f12.1)", "    Mean Variance for unit Weighting:", mv);
  } else if (iwg == 2) {
    listing_format_line("(a,/)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    listing_format_line("(a,/)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

void LaueReader::run() {
  start();
  listing_format_line("(/a)", " => Reading Laue (or monochromatic) raw intensity data:");
  if (dmin_ > 0.001f)
    listing_format_line("(a,f7.4,a)", " => Only reflections with d > dmin: ", dmin_, " Angstroms are considered");
  const int32_t sets = pat(n_).Laue_Sets;
  if (!integrated().LAUE_READ_DONE(n_) && sets > 0)
    for (int32_t j = 1; j <= sets; ++j) read_file(j);
  // Also runs when no file was read; c_ is then still c0_, and the phase's count becomes 0.
  finish();
}

}  // namespace

// Call this for the phases of a pattern in increasing order, because each block of rows starts
// after the counts of the phases before it.
void Read_Laue_Intensities(int32_t n, int32_t D) {
  LaueReader reader(n, D);
  reader.run();
}

}  // namespace kv
