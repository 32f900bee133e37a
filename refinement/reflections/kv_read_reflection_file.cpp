// The reflection file of a phase: a title, a header line (which may carry the phase's ATZ),
// the propagation vectors of the phase, then one reflection per record, read list-directed:
// h k l [ivk] Mult and, by Irf, a phase value X (Sol 1), an intensity I (Irf 2) or the two
// parts of a structure factor (Irf 3). The reflections inside the pattern's range take rows
// after the earlier phases' blocks, set up as generated rows are (with the differences of a read
// row, RowForm::Read_File), and the block is sorted. The end-of-run output writes the same layout.
// Here too is stop_run, the stop box that ends the run of every producer of reflections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "murvlib/murv_math_general.h"  // asind_sp
#include "murvlib/murv_reflections_utilities.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr int32_t Unit_Hkl = 15;
constexpr int32_t Uni_Cw = 0, Uni_Tof = 1, Uni_Energy = 2, Uni_Q = 3, Uni_S = 4;
constexpr float rad_per_degree = 0.017453293f;
constexpr std::size_t Line_Width = 132;

// A stop whose reason is written to the listing and the message window first.
[[noreturn]] void stop_with(const std::string& reason, std::string_view box) {
  listing_line(reason);
  Write_Message_Line(reason);
  stop_run(box);
}

// The items of one data record.
struct HklRecord {
  int32_t h = 0, k = 0, l = 0, ivk = 0, mult = 0;
  float X = 0, I = 0, Fr = 0, Fi = 0;
};

// The acceptance window of the pattern's variable and the upper sin(theta)/lambda limit.
struct Window {
  float smax = 0, xmin = 0, xmax = 0;
};

class HklReader {
 public:
  HklReader(int32_t p, int32_t maxreflx, int32_t ph) : p_(p), maxreflx_(maxreflx), ph_(ph) {}
  void run();

 private:
  void limits();
  void dlim_lines();
  fio::LineReader& open();
  void header(fio::LineReader& in);
  void vectors(fio::LineReader& in);
  bool next_record(fio::LineReader& in, HklRecord& x);
  void check(const HklRecord& x) const;
  void place(const HklRecord& x);
  void reading_values(int32_t n, int32_t w, const HklRecord& x, const murv::Vec3f& v, float s,
                      const ReflectionPosition& pos);

  int32_t p_, maxreflx_, ph_;
  int32_t irf_ = 0, jbt_ = 0, nvk_ = 0, n0_ = 0, n_ = 0, nlambda_ = 1, record_ = 0;
  Window win_;
  std::string file_, header_;
};

void HklReader::limits() {
  const Pattern_Controls& c = pat(p_);
  const float dlim = php(ph_, p_).Dlim;
  const float l1 = c.Lambda_Pair(1), l2 = c.Lambda_Pair(2);
  Window& W = win_;
  switch (c.Uni) {
    case Uni_Cw: {
      const float tm = c.Thmax / 2.0f * rad_per_degree;
      const float t = std::tan(tm);
      const ReflectionState& R = reflections();
      float m = 0.0f;
      if (std::abs(jbt_) != 2)
        m = std::min(c.Wdt * std::sqrt(std::fabs(R.Cag_U(1, p_) * t * t + R.Cag_V(1, p_) * t + R.Cag_W(1, p_))), 10.0f);
      const float tlim = std::min(tm + (m / 2.0f) * rad_per_degree, 1.5620697f);
      W.smax = std::sin(tlim) / l1;
      W.xmax = 2.0f * tlim / rad_per_degree;
      W.xmin = c.Thmin;
      if (dlim > 0.001f && 0.5f / dlim <= W.smax) W.smax = 0.5f / dlim;
      if (l2 > 0.0f && l2 < l1) W.smax *= l1 / l2;
      break;
    }
    case Uni_Tof: {
      const float f = c.Thmin / c.Dtt1_Total;
      float dmin = f < 0.5f ? f - 0.05f : f < 0.6f ? f - 0.08f : f < 0.7f ? f - 0.1f : f - 0.15f;
      dmin = std::max(dmin, 0.1f);
      if (dlim > 0.001f && dmin <= dlim) dmin = dlim;
      W.smax = 0.5f / dmin;
      W.xmin = c.Dtt1_Total * dmin;
      W.xmax = c.Thmax;
      break;
    }
    case Uni_Energy: W = {0.5f * c.Thmax / c.Dtt1_Total, c.Thmin, c.Thmax}; break;
    case Uni_Q: W = {c.Thmax / 12.566371f, c.Thmin, c.Thmax}; break;
    case Uni_S: W = {c.Thmax / 2.0f, c.Thmin, c.Thmax}; break;
    default: W = {}; break;
  }
}

void HklReader::dlim_lines() {
  const Pattern_Controls& c = pat(p_);
  const float dlim = php(ph_, p_).Dlim;
  if (dlim > 0.001f) {
    listing_format_line("(a,f14.6,a)", " => Reading of reflections limited by user to d > ", dlim, " Angtroms");
    if (c.Uni == Uni_Cw) {
      const float td = murv::asind_sp(0.5f * c.Lambda_Pair(1) / dlim);
      win_.xmax = std::min(win_.xmax, 2.0f * td);
      listing_format_line("(a,f14.6,a)", "                                2Theta(max) = ", win_.xmax, " degrees ");
    } else if (c.Uni == Uni_Tof) {
      win_.xmin = std::max(win_.xmin, dlim * c.Dtt1_Total);
      listing_format_line("(a,f14.6,a)", "                                T.O.F.(min) = ", win_.xmin, " micro-seconds ");
    } else if (c.Uni == Uni_Energy) {
      win_.xmax = std::min(win_.xmax, c.Dtt1_Total / dlim);
      listing_format_line("(a,f14.6,a)", "                                Energy(max) = ", win_.xmax, " KeV ");
    }
  }
  listing_line("");
  listing_format_line("(a,a5,a)", " => Given Laue symmetry ", kv::ph(ph_).Phase_SpaceGroup.laue_class,
              " Indices are read from file");
}

fio::LineReader& HklReader::open() {
  const std::string name(php(ph_, p_).Hkl_File_Name.trimmed());
  if (!name.empty()) {
    front().Units.close(Unit_Hkl);
    if (const fio::Status st = front().Units.open(Unit_Hkl, name, fio::OpenMode::Old); !st.ok())
      stop_run(" => Error opening the file " + name + " (" + fio::failure_reason(st) + ")");
    listing_line(" => Reflections file name: " + name);
  } else {
    Open_Run_File(6, p_, ph_);
    if (Run_Failed()) stop_run(Run_Message());
  }
  fio::Unit* u = run_unit(Unit_Hkl);
  file_ = u->name();
  return u->in();
}

// Title, header line (or the line after a comment line), the ATZ it may carry, the vectors.
void HklReader::header(fio::LineReader& in) {
  std::string rec;
  in.next(rec);  // the title
  if (in.next(rec) && !rec.empty() && rec[0] == '!') in.next(rec);
  header_ = rec.substr(0, Line_Width);
  const std::size_t at = header_.find("ATZ:");
  if (at != std::string::npos) {
    float atz = 0;
    if (fio::read_list(std::string_view(header_).substr(at + 4), atz).ok()) kv::ph(ph_).ATZ = atz;
  }
  if (nvk_ != 0) vectors(in);
  if (irf_ == 1 && std::abs(jbt_) == 1) in.next(rec);  // the column headings
}

void HklReader::vectors(fio::LineReader& in) {
  std::string rec;
  int32_t nk = 0;
  if (in.next(rec)) fio::read(rec, "(31x,i3)", nk);
  if (nk != kv::ph(ph_).Nvk) {
    Write_Message_Line(" => Header: " + std::string(fio::FStr<Line_Width>(header_).view()));
    Write_Message_Line(" => " + std::to_string(nk) + " propagation vectors at record " + std::to_string(in.line_number()) +
                       " of the reflection file " + file_ + ", the phase has " + std::to_string(kv::ph(ph_).Nvk));
    stop_run(" Wrong number of k-vectors!! ");
  }
  if (irf_ == 1 && std::abs(jbt_) == 1) in.next(rec);
  for (int32_t i = 1; i <= nk; ++i) {
    int32_t label = 0;
    float k[3] = {};
    if (!in.next(rec) || !fio::read_list(rec, label, k[0], k[1], k[2]).ok())
      stop_with(" => Unreadable propagation vector " + std::to_string(i) + " at record " +
                    std::to_string(in.line_number()) + " of the reflection file " + file_,
                " Error reading the k-vectors!! ");
    bool differs = false;
    for (int32_t j = 0; j < 3; ++j)
      if (std::fabs(k[j] - params().Kvec_Values(ph_, i, j + 1)) >= 1.0e-4f) differs = true;
    if (differs) Write_Message_Value(" Warning! difference between read and supplied K-vectors:", label, 0.0f, 1);
  }
}

// The next data record; false at the end of the file. A record that does not read whole is
// skipped with a warning naming it (it never repeats the values of the record before it).
bool HklReader::next_record(fio::LineReader& in, HklRecord& x) {
  std::string rec;
  while (in.next(rec)) {
    record_ = int32_t(in.line_number());
    if (rec.find_first_not_of(" \t") == std::string::npos) continue;
    x = HklRecord{};
    fio::InTargets t;
    t << x.h << x.k << x.l;
    if (nvk_ != 0) t << x.ivk;
    t << x.mult;
    const int32_t irf = std::abs(irf_);
    if (irf == 1 && kv::ph(ph_).Sol == 1) t << x.X;
    if (irf == 2) t << x.I;
    if (irf == 3) t << x.Fr << x.Fi;
    if (fio::read_list(rec, t).ok()) return true;
    const std::string msg = " => Unreadable reflection skipped: record " + std::to_string(record_) +
                            " of the reflection file " + file_;
    listing_line(msg);
    Write_Message_Line(msg);
  }
  return false;
}

// Indices outside -128..127 would run into the neighbouring fields of the code word, and a
// vector number outside 0..Nvk names no vector of the phase: both stop the run.
void HklReader::check(const HklRecord& x) const {
  for (int32_t v : {x.h, x.k, x.l})
    if (v < Irefs_Index_Min || v > Irefs_Index_Max)
      stop_with(" => Miller index " + std::to_string(v) + " outside -128..127 in record " + std::to_string(record_) +
                    " of the reflection file " + file_,
                " Miller index out of range ");
  if (x.ivk < 0 || x.ivk > nvk_)
    stop_with(" => Propagation vector number " + std::to_string(x.ivk) + " outside 0.." + std::to_string(nvk_) +
                  " in record " + std::to_string(record_) + " of the reflection file " + file_,
              " Wrong propagation vector number ");
  // A structure factor, intensity or extra value that is not a finite number (NaN, Infinity,
  // 1e40 beyond single precision) enters every computed count.
  if (!std::isfinite(x.X) || !std::isfinite(x.I) || !std::isfinite(x.Fr) || !std::isfinite(x.Fi))
    stop_with(" => A value that is not a finite number in record " + std::to_string(record_) + " of the reflection file " +
                  file_,
              " Value not a finite number in the reflection file ");
}

void HklReader::place(const HklRecord& x) {
  murv::Vec3f v{float(x.h), float(x.k), float(x.l)};
  if (x.ivk != 0)
    for (int32_t j = 0; j < 3; ++j) v[std::size_t(j)] += params().Kvec_Values(ph_, x.ivk, j + 1);
  const float s = murv::hs_r(v, kv::ph(ph_).Phase_Cell);
  if (s > win_.smax) return;
  if (n_ > maxreflx_ - 2) {
    listing_format_line("(i8,a)", maxreflx_, "  Too many reflections");
    Write_Message_Value(" Too many reflections", maxreflx_, 0.0f, 1);
    Write_Message_Value(" For pattern number: ", p_, 0.0f, 1);
    stop_run(" Too many reflections ");
  }
  const ReflectionIdentity id{{x.h, x.k, x.l}, x.mult, x.ivk};
  for (int32_t w = 1; w <= nlambda_; ++w) {
    if (n_ >= maxreflx_) stop_run(" Too many reflections ");
    const ReflectionPosition pos = reflection_entry_position(p_, ph_, w, n_ + 1, v, s);
    if (!pos.made || pos.P < win_.xmin || pos.P > win_.xmax) continue;
    ++n_;
    set_up_reflection_row(p_, ph_, w, n_, v, s, pos, id, RowForm::Read_File);
    reading_values(n_, w, x, v, s, pos);
  }
}

// The values the file gives a row: intensities, structure factors, phases, and the corrections
// and starting intensities of a profile-matching phase.
void HklReader::reading_values(int32_t n, int32_t w, const HklRecord& x, const murv::Vec3f& v, float s,
                                const ReflectionPosition& pos) {
  Refinement_Arrays& A = arrays();
  const int32_t irf = std::abs(irf_);
  float L = 0.0f;
  Lorentz_Polar_Absorption(ph_, p_, pos.refs4, pos.sinth, pos.costh, pos.bare, L, w);
  const float Rw = pat(p_).Lambda_Weight(w), scale = params().Phase_Values(ph_, PS_Scale, p_);
  const int32_t ajbt = std::abs(jbt_);
  if (ajbt == 2 || ajbt == 3) {
    if (jbt_ == -3 || (jbt_ == -2 && irf == 2)) A.FF(n, p_) = x.I * x.I;
    if (!row_correction(p_, ph_, w, n, v, s, pos)) A.CORR(n, p_) = 1.0f;  // Q and 1/d: no correction
  } else if (irf == 2) {
    A.REFS(n, 3, p_) = x.I * L;
  }
  if (irf == 3) {
    A.ASFA(n, p_) = x.Fr;
    A.BSFA(n, p_) = x.Fi;
  }
  if (kv::ph(ph_).Sol == 1 && irf == 1) A.FHASEN(n, p_) = x.X;
  const float den = float(x.mult) * L * A.CORR(n, p_);
  if (jbt_ == 3 && den != 0.0f) A.FF(n, p_) = x.I * Rw / den;
  if (jbt_ == 2 && irf == 2 && den * scale != 0.0f) A.FF(n, p_) = x.I * Rw / (den * scale);
}

void HklReader::run() {
  const Phase_Controls& f = kv::ph(ph_);
  irf_ = php(ph_, p_).Irf;
  jbt_ = f.Jbt;
  nvk_ = std::clamp(f.Nvk, 0, N_EQ);
  // Jbt +-3 takes its intensities from the file: only the layout of Irf 2 carries them.
  if (std::abs(jbt_) == 3 && std::abs(irf_) != 2)
    stop_with(" => Phase " + std::to_string(ph_) + " with Jbt " + std::to_string(jbt_) + " needs intensities (Irf 2) in pattern " +
                  std::to_string(p_) + ", not Irf " + std::to_string(irf_),
              " Jbt 3 needs a reflection file with intensities ");
  n0_ = n_ = rows_before_phase(ph_, p_);
  const Pattern_Controls& c = pat(p_);
  const float l1 = c.Lambda_Pair(1), l2 = c.Lambda_Pair(2);
  nlambda_ = (std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1.0e-6f) ? 1 : 2;
  limits();
  dlim_lines();
  fio::LineReader& in = open();
  header(in);
  HklRecord x;
  while (next_record(in, x)) {
    check(x);
    place(x);
  }
  NREF(ph_, p_) = n_ - n0_;
  listing_format_line("(a,i5,a,i3,a,i6)", " => The Number of Reflections read for phase ", ph_, " and pattern# ", p_, " is: ",
              NREF(ph_, p_));
  front().Units.close(Unit_Hkl);
  Sort_Reflections(p_, maxreflx_, ph_);
}

}  // namespace

void Read_Reflection_File(int32_t p, int32_t maxreflx, int32_t ph) {
  HklReader reader(p, maxreflx, ph);
  reader.run();
}

void stop_run(std::string_view box) {
  Stop_Warning_Box(box, 1);
  throw fio::ProgramStop(std::string(box), 1);  // not reached: the box stops the run
}

}  // namespace kv
