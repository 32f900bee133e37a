// The observed points of each profile pattern: the numerical profile (.shp) and the
// intensity-correction file (.cor) read in the first pass, then the points (read, or the x
// grid of a calculation), the intensity corrections, the weights, the range listing and the
// point limit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "refinement/data/kv_pattern_data.h"  // Read_Pattern_Data
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/list.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Kind_Shp_File = 20, Kind_Cor_File = 21;
constexpr int32_t Unit_Shp = 24, Unit_Cor = 25;

fio::Unit& opened(int32_t kind, int32_t p, int32_t unit) {
  Open_Run_File(kind, p, 0);
  fio::Unit* u = run_unit(unit);
  if (Run_Failed() || u == nullptr) stop(Run_Message());
  return *u;
}

[[noreturn]] void too_many(const std::string& name) {
  stop(" => Too many coefficients or columns in file: " + name);
}

[[noreturn]] void unreadable(const std::string& name, const fio::LineReader& in) {
  stop(" => Error reading the file: " + name + " at line: " + std::to_string(in.line_number()));
}

// The x grid of a pattern that has no data file: Thmin to Thmax by Step.
void calculation_grid(int32_t p) {
  Pattern_Controls& c = pat(p);
  Data_State& d = data();
  d.CONST_STEP(p) = 1;
  const float v = (c.Thmax - c.Thmin) / c.Step + 1.5f;
  // A count that is not a number, or that no array can hold, is reported as too many points.
  const int32_t npts = std::isfinite(v) && v < 2147483520.0f ? std::max(int32_t(v), 0)
                                                             : std::numeric_limits<int32_t>::max();
  d.NPTS(p) = npts;
  if (npts > dims().MaxPOINT) return;  // the point limit stops before anything is stored
  Refinement_Arrays& a = arrays();
  for (int32_t i = 1; i <= npts; ++i) a.TXV(i, p) = c.Thmin + float(i - 1) * c.Step;
}

void announce_reading(int32_t p) {
  const Front_State& f = front();
  std::string text(fio::trim_view(fio::line("(a,i2)", " => Reading intensity file of pattern ", p)));
  text += "  " + std::string(f.File_Code(p).trimmed());
  if (!f.Data_File_Ext(p).blank()) text += f.Data_File_Ext(p).trimmed();
  Write_Message_Line(padded(text, 256));
}

// Model 1: a polynomial in x; model 2: an exponential term and Gaussian pairs.
void correction_at(const CorrectionTable& t, float x, float& corr, float& vc) {
  const auto a = [&](int32_t k) { return t.A(k); };
  const auto s = [&](int32_t k) { return t.S(k); };
  corr = vc = 0.0f;
  if (t.Model == 1) {
    float power = 1.0f;
    for (int32_t k = 1; k <= t.N; ++k) {
      corr += a(k) * power;
      vc += s(k) * s(k) * power * power;
      power *= x;
    }
    return;
  }
  const float x2 = x * x;
  const float S = std::exp(-a(3) / x2) / (x2 * x2 * x);
  corr = a(1) + a(2) * S;
  vc = s(1) * s(1) + S * S * (s(2) * s(2) - a(2) * a(2) * s(3) * s(3) / x2);
  const int32_t m = t.N >= 4 ? (t.N - 2) / 2 : 0;
  for (int32_t j = 1; j <= m && 2 * j + 3 <= NPRC; ++j) {
    const float e = std::exp(-a(2 * j + 3) * x2);
    corr += a(2 * j + 2) * e;
    const float ax = a(2 * j + 2) * x;
    vc += e * e * (s(2 * j + 2) * s(2 * j + 2) - ax * ax);
  }
}

void apply_intensity_corrections(int32_t p) {
  const CorrectionTable& t = pat(p).Corr_Table;
  if (pat(p).Cor != 2 || t.Kind != 2 || (t.Model != 1 && t.Model != 2)) return;
  Refinement_Arrays& ar = arrays();
  for (int32_t i = 1; i <= data().NPTS(p); ++i) {
    float corr, vc;
    correction_at(t, ar.TXV(i, p), corr, vc);
    const float y0 = ar.Y(i, p);
    ar.Y(i, p) = y0 / corr;
    ar.VAR(i, p) = ar.VAR(i, p) / (corr * corr);
    if (y0 > 0.0f) ar.VAR(i, p) += vc / y0;  // a point without counts gets no vc/y0 term
  }
}

void write_range(std::ostream& o, int32_t p) {
  const Pattern_Controls& c = pat(p);
  const int32_t n = data().NPTS(p);
  if (c.Uni == 1) {
    fio::write(o, "(a)", " ==> T.O.F. range, and number of points:");
    fio::write(o, "(2(a,f14.6)/a,i6)", "    TOFmin: ", c.Thmin, "  TOFmax: ", c.Thmax, "    No. of points: ", n);
  } else if (c.Uni == 2) {
    fio::write(o, "(a)", " ==> Energy range, and number of points:");
    fio::write(o, "(2(a,f14.6)/a,i6)", "   Emin: ", c.Thmin, "  Emax: ", c.Thmax, "    No. of points: ", n);
  } else {
    fio::write(o, "(a)", " ==> Angular range, step and number of points:");
    fio::write(o, "(3(a,f14.6),a,i6)", "     2Thmin: ", c.Thmin, "  2Thmax: ", c.Thmax, "  Step: ", c.Step,
               "  No. of points: ", n);
  }
}

void weights_and_range(int32_t p) {
  Pattern_Controls& c = pat(p);
  const int32_t n = data().NPTS(p);
  if (c.Iwg == 2) {
    for (int32_t i = 1; i <= n; ++i) arrays().VAR(i, p) = 1.0f;
  } else if (c.Iwg == 3) {
    Read_Variance_Correction(p, n);
  }
  if (c.Ste >= 2) out7("(a,i2)", " => The number of data points has been reduced by a factor of ", c.Ste);
  write_range(summary_out(), p);
  write_range(listing_out(), p);
}

void check_points(int32_t p) {
  const int32_t n = data().NPTS(p), max_point = dims().MaxPOINT;
  if (n <= max_point) return;
  // Five columns as a rule, more when a count needs them, always after a blank (never asterisks).
  const auto iw = [](int32_t v) {
    return "(i" + std::to_string(std::max<std::size_t>(5, std::to_string(v).size() + 1)) + ")";
  };
  out7("(a,a,a/5x,a,a)", " => Program can handle only", fio::line(iw(max_point), max_point), " points",
       fio::line(iw(n), n), " points were input");
  Write_Message_Line(" Too many data points NPTS>MaxPOINT!");
  stop(" Too many data points ");
}

}  // namespace

void read_numerical_profile() {
  fio::Unit& u = opened(Kind_Shp_File, 1, Unit_Shp);
  fio::LineReader& in = u.in();
  const std::string name = u.name();
  NumericalProfile& np = runc().Shp_Profile;
  np = NumericalProfile{};
  std::string title;
  if (!in.next(title)) unreadable(name, in);
  if (!fio::read_list(in, np.NP, np.NT).ok()) unreadable(name, in);
  if (np.NP >= NPR + 1) stop(" => Too many points in numerical profile!");
  if (np.NT > INPR) too_many(name);
  np.NP = std::max(np.NP, 0);
  np.NT = std::max(np.NT, 0);
  if (np.NT > 0) {
    // The NT shape values belong to the statement of NP and NT: their record is read again.
    in.backspace();
    fio::InTargets t;
    int32_t again_np = 0, again_nt = 0;
    fio::add_target(t, again_np);
    fio::add_target(t, again_nt);
    for (int32_t k = 1; k <= np.NT; ++k) fio::add_target(t, np.Shape_Head(k));
    if (!fio::read_list(in, t).ok()) unreadable(name, in);
  }
  for (int32_t i = 1; i <= np.NP; ++i) {
    fio::InTargets t;
    fio::add_target(t, np.X(i));
    for (int32_t k = 1; k <= np.NT; ++k) {
      fio::add_target(t, np.Values(1, k, i));
      fio::add_target(t, np.Values(2, k, i));
    }
    if (!fio::read_list(in, t).ok()) unreadable(name, in);
  }
  front().Units.close(Unit_Shp);
  setup().Shp_Read = true;
}

void read_correction_file(int32_t p) {
  fio::Unit& u = opened(Kind_Cor_File, p, Unit_Cor);
  fio::LineReader& in = u.in();
  const std::string name = u.name();
  CorrectionTable& t = pat(p).Corr_Table;
  t = CorrectionTable{};  // coefficients past the count read as 0
  std::string title;
  in.next(title);
  if (pat(p).Cor == 1) {
    std::string rec;
    while (t.N < NPRC && in.next(rec)) {
      float s = 0, a = 0;
      if (!fio::read_list(rec, s, a).ok()) break;
      ++t.N;
      t.S(t.N) = s;
      t.A(t.N) = a;
    }
  } else if (pat(p).Cor == 2) {
    if (!fio::read_list(in, t.Kind, t.Model, t.N).ok()) unreadable(name, in);
    if (t.N > NPRC) too_many(name);
    t.N = std::max(t.N, 0);
    fio::InTargets targets;
    if (t.Kind == 1) {
      for (int32_t b = 1; b <= t.N; ++b) fio::add_target(targets, t.A(b));
    } else if (t.Kind == 2) {
      for (int32_t b = 1; b <= t.N; ++b) {
        fio::add_target(targets, t.A(b));
        fio::add_target(targets, t.S(b));
      }
    }
    if (!targets.empty() && !fio::read_list(in, targets).ok()) unreadable(name, in);
  }
  front().Units.close(Unit_Cor);
}

void read_pattern_points(int32_t p) {
  Pattern_Controls& c = pat(p);
  if (computed_pattern(c)) {
    calculation_grid(p);
  } else {
    announce_reading(p);
    Read_Pattern_Data(p);
    apply_intensity_corrections(p);
    if (data().CONST_STEP(p) == 0 && c.Prf == 1) c.Prf = -3;
    weights_and_range(p);
  }
  check_points(p);
}

}  // namespace kv
