// The IGOR text form of the calculated-profile file (Prf 2): waves for the pattern, one tick
// wave per phase and one per excluded region, then the commands that draw the plot.
#include <algorithm>
#include <string>
#include <vector>

#include "refinement/exports/kv_plot_detail.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Wave and region numbers are written with as many digits as they need, so that phase 12 and
// region 10 get names of their own (Phase12, tik12, excl10).
std::string num(int32_t k) { return std::to_string(k); }

}  // namespace

// Emits the whole IGOR text to the given stream: first the WAVES blocks, then the lines starting
// with X, which IGOR runs as commands. The waves have to come first because Display and Append
// refer to them by name.
void Write_Igor_File(std::ostream& out, int32_t p, int32_t nref, int32_t nph, int32_t npts, std::string_view date,
                     std::string_view time) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  npts = std::max(npts, 0);
  nph = std::clamp(nph, 0, NPHT);
  // The magnitude of Job decides whether observed data exist, and its sign decides the axis: -1
  // gives observed intensities against TOF, 2 gives a calculated curve against TwoTheta.
  const bool observed = std::abs(c.Job) <= 1;
  const bool tof = c.Job < 0;
  const std::string xw = tof ? "TOF" : "TwoTheta";

  // The largest intensity and the largest difference inside Thmin .. Thmax.
  float d = 0.0f, b = -99999.0f;
  // The first point inside the range seeds both maxima, so a pattern whose differences are all
  // negative still gets its true maximum in b.
  bool any = false;
  std::vector<float> diff(static_cast<std::size_t>(npts), 0.0f);
  for (int32_t i = 1; i <= npts; ++i) {
    const float x = a.TXV(i, p);
    // Points outside the range keep a difference of 0 and do not affect the scaling, but they are
    // still written below, so the columns of the wave block stay equally long.
    if (x < c.Thmin || x > c.Thmax) continue;
    const float y = a.Y(i, p), yc = a.YC(i, p);
    const float m = observed ? std::max(y, yc) : yc;
    d = any ? std::max(d, m) : m;
    diff[std::size_t(i - 1)] = y - yc;
    if (observed) b = any ? std::max(b, y - yc) : y - yc;
    any = true;
  }
  // Vertical layout below the zero line: h is the tick height, a thirtieth of the largest
  // intensity, and q is the gap between phase rows. With d = 3000, h is 100 and q is 25.
  const int32_t h = plot_detail::trunc_int(double(d / 30.0f)), q = h / 4;
  // Lower edge of the last tick row, also used as the depth of the excluded-region bars. Two
  // phases with h = 100 and q = 25 give -225.
  const int32_t y0 = -(nph * h + (nph - 1) * q);
  // Moves the difference curve down until its highest point lies one gap below the last tick row.
  // With b = 400 and two rows of 125, the offset is -650, so the peak of the curve lands at -250,
  // under the row that ends at -225.
  const int32_t diff_offset = -plot_detail::trunc_int(double(b + float(nph * (h + q))));

  fio::write(out, "(a)", "IGOR");
  if (observed) {
    fio::write(out, "(a,/,a)", tof ? "WAVES     TOF,       Iobs,   Icalc,  Diff" : "WAVES     TwoTheta,       Iobs,   Icalc,  Diff",
               "BEGIN");
    for (int32_t i = 1; i <= npts; ++i)
      fio::write(out, "(f12.3,3f12.2)", a.TXV(i, p), a.Y(i, p), a.YC(i, p), diff[std::size_t(i - 1)]);
  } else {
    fio::write(out, "(a,/,a)", tof ? "WAVES     TOF,       Icalc" : "WAVES     TwoTheta,       Icalc", "BEGIN");
    for (int32_t i = 1; i <= npts; ++i) fio::write(out, "(f12.3,f12.2)", a.TXV(i, p), a.YC(i, p));
  }
  fio::write(out, "(a)", "END");

  // The zero shift is added to the reflection positions so that the ticks line up with the scale
  // of the measured pattern.
  const float zero = params().Global_Values(GS_Zero, p);
  for (int32_t k = 1; k <= nph; ++k) {
    fio::write(out, "(a,/,a)", "WAVES     Phase" + num(k) + ", tik" + num(k), "BEGIN");
    // The reflection list mixes phases, so it is scanned once per phase and filtered by the phase
    // held in IREFS. Each tick has the value -h and is drawn as a stick from zero.
    for (int32_t r = 1; r <= nref; ++r)
      if (irefs_phase(a.IREFS(r, p)) == k) fio::write(out, "(f12.3,1x,i10)", a.REFS(r, 2, p) + zero, -h);
    fio::write(out, "(a)", "END");
  }
  const int32_t nex = std::clamp(c.Nex, 0, IEXCL);
  for (int32_t j = 1; j <= nex; ++j) {
    // Clips the region to the plotted range: 10 to 20 with Thmin = 15 becomes 15 to 20. Its two
    // points at y0 are later filled up to zero as a bar.
    const float low = std::max(c.Thmin, c.Excl_Low(j)), high = std::min(c.Thmax, c.Excl_High(j));
    fio::write(out, "(a,/,a)", "WAVES Excrg" + num(j) + ", excl" + num(j), "BEGIN");
    fio::write(out, "(f12.2,1x,i10,/,f12.2,1x,i10,/,'END')", low, y0, high, y0);
  }
  fio::write(out, "('X Silent 1',/,'X DefaultFont Times')");
  if (observed) {
    fio::write(out, "(a)", "X Display Iobs, Icalc, Diff vs " + xw);
    fio::write(out,
               "('X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0),',' rgb(Diff)=(3800,44400,4000)',/,'X SetAxis bottom ',"
               "f8.2,', ',f8.2,/,'X Modify lsize(Iobs)=2',/,'X Modify offset(Diff)={0,',i7,'}')",
               c.Thmin, c.Thmax, diff_offset);
  } else {
    fio::write(out, "(a)", "X Display Icalc vs " + xw);
  }
  fio::write(out,
             "('X Modify wbRGB=(48483,64909,65535),',' gbRGB=(64612,65535,49415)',/,"
             "'X Modify mirror(left)=2, mirror(bottom)=2',/,'X Modify gfSize=12')");
  // Append adds to the graph made by Display above, so these commands must follow it. Mode 7 fills
  // between the wave and zero.
  for (int32_t j = 1; j <= nex; ++j) {
    const std::string e = num(j);
    fio::write(out, "(a)", "X Append excl" + e + " vs Excrg" + e);
    fio::write(out, "(a)", "X Modify mode(excl" + e + ")=7, hbFill(excl" + e + ")=4");
    fio::write(out, "(a)", "X Modify rgb(excl" + e + ")=(6421,62320,64794)");
  }
  for (int32_t k = 1; k <= nph; ++k) {
    fio::write(out, "(a)", "X Append tik" + num(k) + " vs Phase" + num(k));
    fio::write(out, "(a)", "X Modify mode(tik" + num(k) + ")=1");
  }
  // Row k is shifted down by k - 1 row pitches; phase 1 stays at zero, hence the start at 2. With
  // h = 100 and q = 25, phase 3 is offset by -250 and its ticks end at -350.
  for (int32_t k = 2; k <= nph; ++k) fio::write(out, "(a,i6,a)", "X Modify offset(tik" + num(k) + ")={0,", -(k - 1) * (h + q), "}");

  // The phase names (30 characters each at most) joined by IGOR's line escape.
  std::string phases;
  for (int32_t k = 1; k <= nph; ++k) {
    // The doubled backslash puts a literal \r into the file, which IGOR turns into a line break
    // inside the text box.
    if (k > 1) phases += "\\r";
    phases += fio::trim(ph(k).Phase_Name.view().substr(0, 30));
  }
  phases = fio::trim(std::string_view(phases).substr(0, 240));
  const std::string code(front().Job_Code());
  const std::string box = "X TextBox /F=2/S=3/A=RT \"";
  if (observed) {
    fio::write(out, "(9a,f7.2,a)", box + "Files: ", code, "\\rDate of fit: \\Z09 ", date, "/ ", time, "\\Z12\\r", phases,
               "\\rChi2 = ", cycle().Chi2_Pattern(p), "\"");
  } else if (runc().Dum != 0) {
    fio::write(out, "(9a)", box + "File:", code, "\\rPattern calculation: \\Z09 ", date, "/ ", time,
               "\\Z12\\rRandomized with Poisson noise\\r", phases, "\"");
  } else {
    fio::write(out, "(9a)", box + "File:", code, "   \\rPattern calculation: \\Z09 ", date, "/ ", time, "\\Z12\\r", phases,
               "\"");
  }
  fio::write(out, "(a,/,a,/,a,/,a)", "X Label left \"\\Z14Intensity\"",
             tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"",
             "X TileWindows/O=1/C", "X ShowInfo");
  fio::write(out, "(a,a)", "X | Title of data set: ", plot_detail::title_text());
  fio::write(out, "('X | Date of run: ',a,' / ',a,/,'X Beep',/,'X Beep')", date, time);
}

// Writes to the run's Prf unit and does nothing if there is none. The unit is closed afterwards,
// so this is the last step for that file.
void Write_Igor_File(int32_t p, int32_t nref, int32_t nph, int32_t npts) {
  fio::Unit* u = run_unit(Prf_Unit);
  if (u == nullptr) return;
  fio::FStr<10> d, t;
  Date_Time_String(d, t);
  // dd/mm/yyyy and hh:mm:ss.s from CCYYMMDD and hhmmss.sss.
  const std::string_view ds = d.view(), ts = t.view();
  // The pieces are picked by fixed position: 20240307 becomes 07/03/2024, and 143005.250 becomes
  // 14:30:05.2, with the time cut after the first decimal.
  const std::string date = std::string(ds.substr(6, 2)) + "/" + std::string(ds.substr(4, 2)) + "/" + std::string(ds.substr(0, 4));
  const std::string time =
      std::string(ts.substr(0, 2)) + ":" + std::string(ts.substr(2, 2)) + ":" + std::string(ts.substr(4, 4));
  Write_Igor_File(u->out(), p, nref, nph, npts, date, time);
  front().Units.close(Prf_Unit);
}

}  // namespace kv
