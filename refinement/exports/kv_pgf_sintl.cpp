// The plot file of the classic plot program and the observed anomalous differences of a
// resonant pattern against its reference: both patterns' net and calculated profiles divided
// by the Lorentz-polarization factor, the resonant one normalised to the reference's
// calculated sum, both resampled on one grid of 2 sin(theta)/lambda over their common range.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/exports/kv_anomalous_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/clock.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Pads to at least two digits, so 7 becomes 07.
std::string two(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", int(v));
  return b;
}

}  // namespace

// Writes the header, then each curve as its own block of settings and points. Limits, texts and
// colours come ready in plot; nothing is rescaled here, so the caller must set limits that suit
// the curves.
void write_pgf_plot(std::ostream& out, const PgfPlot& plot) {
  auto line = [&](std::string_view t) { fio::write(out, "(a)", t); };
  line("");
  line("# .PGF (Tavimore Graphics file) created by Korvalin:");
  const fio::DateTime t = fio::local_date_time();
  char year[16];
  std::snprintf(year, sizeof year, "%04d", int(t.year));
  line("# " + two(t.day) + "-" + two(t.month) + "-" + year + "  at " + two(t.hour) + ":" + two(t.minute) + ":" +
       two(t.second));
  line("#");
  line("# X SPACE:           1  0");
  for (const std::string& l : plot.legends) line("# MAIN LEGEND TEXT:  " + l);
  line("# X LEGEND TEXT   : " + plot.x_text);
  line("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  fio::write(out, "(a,4f14.6,2i4)", "# XMIN XMAX: ", plot.xmin, plot.xmax, plot.xmin, plot.xmax, 1, 1);
  fio::write(out, "(a,4f14.6,2i4)", "# YMIN YMAX: ", plot.ymin, plot.ymax, plot.ymin, plot.ymax, 1, 1);
  for (std::string_view t : {"# X AND Y GRADUATIONS:   6  8  5  5",
                             "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
                             "# GRID (X and Y):            0  0",
                             "# FRAME FEATURES:           0.70    3    3    1    4    3",
                             "# DRAW ERROR BARRS       :  N",
                             "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
                             "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
                             "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
                             "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                             "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                             "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
                             "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
                             "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
                             "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
    line(t);
  // The count is fixed text for three or four curves, so the caller must supply one of these
  // numbers for it to agree with the blocks below.
  line(plot.curves.size() == 4 ? "# NUMBER OF PATTERNS:            4          "
                               : "# NUMBER OF PATTERNS:            3          ");
  const std::string separator = "#" + std::string(128, '-');
  int32_t n = 0;
  for (const PgfCurve& c : plot.curves) {
    line(separator);
    fio::write(out, "(a,i6)", "# >>>>>>>> PATTERN #: ", ++n);
    fio::write(out, "(a,a)", "#        FILE NAME  : ", c.file_text);
    fio::write(out, "(a,a)", "#            TITLE  : ", c.title);
    // The shorter of the two vectors sets the count, so the announced number equals the rows
    // written and neither vector is read past its end.
    const std::size_t np = std::min(c.x.size(), c.y.size());
    fio::write(out, "(a,i10)", "#  NUMBER OF POINTS : ", int32_t(np));
    line("#            MARKER : 4");
    line(c.size_line);
    line(c.colour_line);
    line(c.style == 0 ? "#             STYLE : 0" : "#             STYLE : 1");
    line("#         PEN WIDTH : 1");
    line("#        DATA: X Y  ");
    for (std::size_t k = 0; k < np; ++k) fio::write(out, "(f10.6,3f14.6)", c.x[k], c.y[k]);
  }
  line("# END OF FILE ");
}

void Interpolate_To_Grid(int32_t n_src, std::span<const float> x_src, std::span<float> y, float x_min, float step,
                         int32_t n_grid) {
  // y is both source and result, so it must be sized for the larger of the two counts; a grid
  // longer than y is cut to its size. x_src is never changed, which lets a caller use it again for
  // a second profile.
  n_src = std::clamp(n_src, 0, int32_t(std::min(x_src.size(), y.size())));
  n_grid = std::clamp(n_grid, 0, int32_t(y.size()));
  // Grid points that no source interval covers keep this zero.
  std::vector<float> out(std::size_t(n_grid), 0.0f);
  // The grid and the source both increase, so the first interval holding a grid point never
  // lies before the one that held the previous point.
  int32_t i = 0;  // 0-based index of the interval's left end
  for (int32_t j = 0; j < n_grid; ++j) {
    // Computed from the index and not by repeated addition, so rounding does not build up along
    // the grid.
    const float h = x_min + float(j) * step;
    while (i < n_src - 1 && x_src[std::size_t(i + 1)] < h) ++i;
    // Past the last interval, or with fewer than two source points, there is nothing to
    // interpolate between.
    if (i >= n_src - 1) continue;
    const float x0 = x_src[std::size_t(i)], x1 = x_src[std::size_t(i + 1)];
    // Skips grid points before the first source point; written as a negation, it also skips a
    // value that is not a number.
    if (!(x0 <= h && h <= x1)) continue;
    const float y0 = y[std::size_t(i)], y1 = y[std::size_t(i + 1)];
    // Between (1.0, 10) and (1.5, 20) the point h = 1.2 gets 10 + 0.2 * 10 / 0.5 = 14. Two source
    // points at the same x would divide by zero, so the left value is taken.
    out[std::size_t(j)] = x1 > x0 ? y0 + (h - x0) * (y1 - y0) / (x1 - x0) : y0;
  }
  // Copied only at the end, since the loop still reads y as the source. Elements beyond n_grid
  // keep their old values.
  std::copy(out.begin(), out.end(), y.begin());
}

// Resonant pattern 2 against reference 1 with .pgf gives the job code followed by _21.pgf.
std::string anomalous_file_name(int32_t res, int32_t ref, std::string_view ext) {
  return std::string(front().Job_Code()) + "_" + std::to_string(res) + std::to_string(ref) + std::string(ext);
}

namespace {

// The vectors have the size of the common grid, which may exceed the pattern's own points; the
// tail stays zero. sum_C covers the real points only.
struct Reduced {
  std::vector<float> x, O, C;
  double sum_C = 0;
};

// x = 2 sin(theta)/lambda1 and the net observed and calculated intensities divided by the
// Lorentz-polarization factor at every point of pattern p.
Reduced reduce(int32_t p, int32_t npts, std::size_t size) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const float zero = params().Global_Values(GS_Zero, p), pol = c.Rpolarz, lambda = c.Lambda_Pair(1);
  Reduced r;
  r.x.assign(size, 0.0f);
  r.O.assign(size, 0.0f);
  r.C.assign(size, 0.0f);
  float sum = 0.0f;
  for (int32_t k = 1; k <= npts; ++k) {
    // TXV is a 2theta in degrees, so the zero shift is removed before halving.
    const float th = (a.TXV(k, p) - zero) / 2.0f;
    const float s = murv::sind_sp(th), c2 = murv::cosd_sp(2.0f * th);
    // With pol = 0.5 and 2theta = 60 degrees, the numerator is 0.5 + 0.5 * 0.25 = 0.625 and the
    // denominator 2 * 0.25 * 0.866 = 0.433, so lp is about 1.44. With pol = 0 the numerator is 1.
    const float lp = (1.0f - pol + pol * c2 * c2) / (2.0f * s * s * murv::cosd_sp(th));
    const std::size_t i = std::size_t(k - 1);
    r.x[i] = 2.0f * s / lambda;
    // The background is subtracted from the observed value only; YC is divided as it stands.
    r.O[i] = (a.Y(k, p) - Background_At_Point(k, p)) / lp;
    r.C[i] = a.YC(k, p) / lp;
    sum += r.C[i];
  }
  r.sum_C = sum;
  return r;
}

std::string data_name(int32_t p) { return std::string(front().File_Code(p).trimmed()); }

}  // namespace

bool Write_Pgf_Sintl(std::ostream& out, int32_t res, int32_t ref, int32_t npts_res, int32_t npts_ref,
                     std::string& why) {
  const std::string pattern = std::to_string(res);
  // The caller's counts are limited to the stored points, so reduce never reads beyond a pattern's
  // data.
  npts_res = std::clamp(npts_res, 0, data().NPTS(res));
  npts_ref = std::clamp(npts_ref, 0, data().NPTS(ref));
  const int32_t N = std::max(npts_res, npts_ref);
  // Two points per pattern are the least that form an interval, and N - 1 divides the range below.
  // On each refusal why is set and nothing has been written to out.
  if (N < 2 || npts_res < 2 || npts_ref < 2) {
    why = " => Anomalous differences of pattern " + pattern + " not written: too few points for a grid";
    return false;
  }
  // Both are sized to N, because the interpolation writes N grid values back into the same
  // vectors.
  Reduced a = reduce(res, npts_res, std::size_t(N)), b = reduce(ref, npts_ref, std::size_t(N));
  if (float(a.sum_C) == 0.0f) {
    why = " => Anomalous differences of pattern " + pattern + " not written: its calculated profile sums to zero";
    return false;
  }
  // One factor scales both resonant profiles: sums of 800 for the resonant pattern and 1000 for
  // the reference give 1.25. The zero test above protects this division.
  const float f = float(b.sum_C) / float(a.sum_C);
  for (int32_t k = 0; k < npts_res; ++k) {
    a.O[std::size_t(k)] *= f;
    a.C[std::size_t(k)] *= f;
  }
  // The overlap runs from the later start to the earlier end, which relies on x increasing in both
  // patterns. The ends are read at the real last points, not in the zero tail.
  const float x_min = std::max(a.x[0], b.x[0]);
  const float x_max = std::min(a.x[std::size_t(npts_res - 1)], b.x[std::size_t(npts_ref - 1)]);
  if (!(x_max > x_min)) {
    why = " => Anomalous differences of pattern " + pattern + " not written: no x range in common with pattern " +
          std::to_string(ref);
    return false;
  }
  const float step = (x_max - x_min) / float(N - 1);
  // Each profile is interpolated with its pattern's own x. After these four calls index j means
  // the same grid point in all of them, which the subtractions below need.
  Interpolate_To_Grid(npts_res, a.x, a.O, x_min, step, N);
  Interpolate_To_Grid(npts_ref, b.x, b.O, x_min, step, N);
  Interpolate_To_Grid(npts_res, a.x, a.C, x_min, step, N);
  Interpolate_To_Grid(npts_ref, b.x, b.C, x_min, step, N);

  const std::size_t n = static_cast<std::size_t>(N);
  std::vector<float> x(n), dobs(n), dcal(n), diff(n);
  float D = std::numeric_limits<float>::max();
  for (std::size_t j = 0; j < n; ++j) {
    x[j] = x_min + float(j) * step;
    dobs[j] = a.O[j] - b.O[j];
    dcal[j] = a.C[j] - b.C[j];
    D = std::min(D, dobs[j]);
  }
  // D shifts the difference curve. If the lowest observed difference is -50, D is -60, and a
  // perfect agreement is drawn at -60, below that point.
  D *= 1.2f;
  PgfPlot plot;
  plot.legends = {std::string(runc().Pcr_Title.trimmed())};
  plot.x_text = "SinTheta/Lambda (1/Angtr.)";
  plot.xmin = x_min;
  plot.xmax = x_max;
  plot.ymin = std::numeric_limits<float>::max();
  plot.ymax = -std::numeric_limits<float>::max();
  for (std::size_t j = 0; j < n; ++j) {
    diff[j] = dobs[j] - dcal[j] + D;
    // Gathered without the shift; D is added once after the loop, so ymin ends as the lowest point
    // of the shifted difference curve.
    plot.ymin = std::min(plot.ymin, dobs[j] - dcal[j]);
    plot.ymax = std::max(plot.ymax, dobs[j]);
  }
  plot.ymin += D;
  const std::string names = data_name(res) + " minus " + data_name(ref);
  // The three curves share the grid x, and their number matches the fixed count line in
  // write_pgf_plot.
  plot.curves = {
      {" Observed: " + names, " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
       "#          RGBCOLOR : RGB(  0,  0,255)", 0, x, dobs},
      {" Calculated: " + names, " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, x, dcal},
      {" Difference: " + names, " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(255,  0,  0) ", 1, x, diff},
  };
  write_pgf_plot(out, plot);
  return true;
}

void Write_Pgf_Sintl(int32_t res, int32_t ref, int32_t npts_res, int32_t npts_ref) {
  // Formed first, so that a refusal leaves an earlier file as it was.
  std::ostringstream text;
  std::string why;
  if (!Write_Pgf_Sintl(text, res, ref, npts_res, npts_ref, why)) {
    Write_Message_Line(why);
    return;
  }
  // Reached only after the whole plot has been formed in memory, since opening the file replaces
  // its contents.
  write_text_file(anomalous_file_name(res, ref, ".pgf"), text.str());
}

void write_text_file(const std::string& path, const std::string& text) {
  fio::UnitTable& units = front().Units;
  const int unit = units.free_unit();
  // Having no free unit is turned into an error status, so both kinds of failure take the same
  // warning and return before find() is used.
  const fio::Status st = unit > 0 ? units.open(unit, path, fio::OpenMode::Replace)
                                  : fio::Status::error(1, "no free unit");
  if (!st.ok()) {
    Stop_Warning_Box(" => Error opening file: " + path + " (" + st.message + ")", 0);
    return;
  }
  units.find(unit)->out() << text;
  units.close(unit);
}

}  // namespace kv
