// The calculated-profile file in its three layouts. Intensities of the column layouts are
// scaled by a power of ten so that they fit F8 fields; the block layout writes them as they
// are. Reflection positions carry the zero and systematic shifts the profile used.
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_fitted_field.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace kv {

namespace {

// Formats one pattern's observed and calculated profile, with reflections and excluded regions,
// from the global run state into text for plotting. Write_Prf_File scales the intensities, writes
// the header lines and then one line a point, with the reflections beside or after them.
// Write_Prf_Blocks writes whole arrays one after another; its longer overload gathers Y and YC
// into a PrfBlockParts and passes it to the general one. The title, shift, count and vector
// helpers serve both layouts. Points, phases, reflections and regions are numbered from 1, and the
// only run state changed here is the pattern's Prf.
constexpr int32_t Uni_Cw = 0, Uni_Tof = 1, Uni_Energy = 2;
constexpr std::string_view Tab = "\t";

// Zero, SyCos and SySin of a constant-wavelength pattern; the total zero and the two
// conversion coefficients otherwise.
std::array<float, 3> shift_values(int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (c.Uni == Uni_Cw) return {gv(GS_Zero, p), gv(GS_SyCos, p), gv(GS_SySin, p)};
  return {gv(GS_Zero, p) + data().Zero_i(p), c.Dtt1_Total, c.Dtt2_Total};
}

// Holds Nph within 0..NPHT, so that loops over the phases never run past the last phase the arrays
// are dimensioned for.
int32_t phase_count() { return std::clamp(runc().Nph, 0, NPHT); }

// The reflection counts and vector counts of the phases, eight phases a line; the column
// layouts end the last line with Nex, the block layout does not.
void count_lines(std::ostream& out, int32_t p, int32_t width, bool with_nex) {
  const int32_t nph = phase_count();
  const std::string w = std::to_string(width);
  // One line holds the reflection counts of its phases first, then their vector counts. Ten phases
  // in a column layout give 16 numbers on the first line and 2 + 2 + 1 = 5 on the second, the last
  // being Nex.
  auto line = [&](int32_t first, int32_t last, bool last_line) {
    fio::OutItems items;
    for (int32_t k = first; k <= last; ++k) fio::add_item(items, NREF(k, p));
    for (int32_t k = first; k <= last; ++k) fio::add_item(items, ph(k).Nvk);
    const bool nex = with_nex && last_line;
    if (nex) fio::add_item(items, pat(p).Nex);
    const int32_t n = with_nex ? (last_line ? 17 : 16) : 16;
    fio::write_items(out, fio::format("(" + std::to_string(n) + "i" + w + ")"), items);
  };
  if (nph <= 8) {
    line(1, nph, true);
  } else {
    line(1, 8, false);
    line(9, nph, true);
  }
}

// One line a vector, in phase order and with no phase number: a reader can assign the vectors only
// through the Nvk values that count_lines wrote earlier.
void vector_lines(std::ostream& out) {
  const auto& kv = params().Kvec_Values;
  for (int32_t k = 1; k <= phase_count(); ++k)
    for (int32_t v = 1; v <= ph(k).Nvk; ++v) fio::write(out, "(3f10.5)", kv(k, v, 1), kv(k, v, 2), kv(k, v, 3));
}

// Both limits belong to the region, so a point exactly on Excl_Low or Excl_High counts as
// excluded. Regions beyond IEXCL are not looked at.
bool excluded(int32_t p, float x) {
  const Pattern_Controls& c = pat(p);
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e)
    if (x >= c.Excl_Low(e) && x <= c.Excl_High(e)) return true;
  return false;
}

// The decimals of the intensity fields for a (scaled) maximum.
int32_t intensity_decimals(float m) {
  // Each further digit before the point costs one decimal, so a number up to m takes seven columns
  // with its point: 99.5 is written 99.5000 and 8500 is written 8500.00. In an F8 field this
  // leaves one column for a sign. The last case holds up to 1.0e6, the bound to which
  // Write_Prf_File scales.
  if (m < 100.0f) return 4;
  if (m < 1000.0f) return 3;
  if (m < 1.0e4f) return 2;
  if (m < 1.0e5f) return 1;
  return 0;
}

}  // namespace

std::string prf_title_line(int32_t p) {
  (void)p;
  // The cell always comes from phase 1 in pattern 1, whichever pattern is being written; p plays
  // no part in the title.
  const Phase_Pattern_Controls& c = php(1, 1);
  std::string cell;
  {
    std::ostringstream s;
    fio::write(s, "(a,3f10.5,3f10.4,a)", "  CELL: ", c.Cell_Patt(1), c.Cell_Patt(2), c.Cell_Patt(3), c.Cell_Patt(4),
               c.Cell_Patt(5), c.Cell_Patt(6), "   SPGR: " + std::string(ph(1).Spg_Symbol.view()));
    cell = s.str();
    // The title must stay on one line, so a line end left by the formatted write is taken off
    // before the parts are joined.
    if (!cell.empty() && cell.back() == '\n') cell.pop_back();
  }
  std::string_view title = runc().Pcr_Title.view();
  // Only the view moves forward; the stored title keeps its "COMM".
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  return std::string(fio::trim_view(title)) + "  " + std::string(fio::trim_view(cell.substr(0, 200)));
}

// Starts from the stored position (REFS slot 2) and adds the shifts that belong to the pattern's
// Uni. The time-of-flight and energy cases also use slot 4 as d, and the energy case divides by
// its square, so d must not be zero there.
float prf_reflection_position(int32_t p, int32_t j) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const float r = a.REFS(j, 2, p);
  if (c.Uni == Uni_Tof) {
    // With this Npr the stored time-of-flight position is given as it stands, with neither a zero
    // nor a d-squared term.
    if (c.Npr == 10) return r;
    const float d = a.REFS(j, 4, p);
    return r + gv(GS_Zero, p) + data().Zero_i(p) + c.Dtt2_Total * d * d;
  }
  if (c.Uni == Uni_Energy) {
    const float d = a.REFS(j, 4, p);
    return r + gv(GS_Zero, p) + c.Dtt2_Total / (d * d);
  }
  // 2theta (and any other scattering variable, as the profile treats it).
  const int32_t q = std::clamp(irefs_phase(a.IREFS(j, p)), 1, NPHT);
  const float tth = r / 57.29578f;
  // The flag chooses between the cosine of 2theta and that of theta; the sine term takes 2theta
  // either way. With r = 60, no flag, a total zero of 0.02, a cosine coefficient of 0.01 and no
  // sine term, the result is 60 + 0.02 + 0.01 * 0.866 = 60.0287.
  const float cs = c.Cos2T_Flag ? std::cos(tth) : std::cos(tth / 2.0f);
  // Slots 95, 96 and 97 of the phase are added to the pattern's Zero, SyCos and SySin, so
  // reflections of two phases at the same stored position can be written at different places.
  return r + gv(GS_Zero, p) + pv(q, 95, p) + (gv(GS_SyCos, p) + pv(q, 96, p)) * cs +
         (gv(GS_SySin, p) + pv(q, 97, p)) * std::sin(tth);
}

void Write_Prf_File(std::ostream& out, int32_t p, int32_t nrefl_total, int32_t nkvec_total, float bkg_min,
                    float y_max) {
  // Not const, because the switch from Prf -3 to 3 below is stored in the pattern itself.
  Pattern_Controls& c = pat(p);
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p);

  // Finds the power of ten that brings the maximum below 1.0e6. A y_max of 2500000 gives s = 0.1
  // and m = 250000, hence no decimals; a maximum already below the limit keeps s = 1.
  float s = 1.0f;
  while (y_max * s >= 1.0e6f) s /= 10.0f;
  const float m = y_max * s;
  const std::string dec = std::to_string(intensity_decimals(m));
  const fio::Format& point_fmt = fio::format("(f12.4,4(a,f8." + dec + "))");
  const fio::Format& combined_fmt = fio::format("(f12.4,4(a,f8." + dec + "),a,f12.4,a,i8,a,3i3,a,2i3)");
  // The vertical step between the reflection rows of successive phases, a sixteenth of the scaled
  // maximum: 15625 for m = 250000.
  const int32_t tick = int32_t(m / 16.0f);

  // Reflections beside the points only while every reflection finds a point line; the
  // switch stays for the rest of the run (the control file then shows Prf 3).
  int32_t nrefl_sum = 0;
  for (int32_t k = 1; k <= NPHT; ++k) nrefl_sum += NREF(k, p);
  // The larger of the two counts decides, so once beside is true nrefl_total cannot exceed npts.
  // This must come before the count lines and the heading, whose widths and columns depend on
  // beside.
  if (c.Prf == -3 && std::max(nrefl_sum, nrefl_total) > npts) c.Prf = 3;
  const bool beside = c.Prf == -3;

  fio::write(out, "(a)", prf_title_line(p));
  const std::array<float, 3> sh = shift_values(p);
  fio::write(out, "(i3,i7,5f12.5,i5)", runc().Nph, npts, c.Lambda_Pair(1), c.Lambda_Pair(2), sh[0], sh[1], sh[2],
             c.Uni);
  count_lines(out, p, beside ? 5 : 6, true);
  if (nkvec_total != 0) vector_lines(out);
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e) fio::write(out, "(2f14.5)", c.Excl_Low(e), c.Excl_High(e));

  // Uni indexes x_name, so any other value gets no heading line at all.
  if (c.Uni >= 0 && c.Uni <= 2) {
    static constexpr std::string_view x_name[] = {" 2Theta", " T.O.F.", " Energy"};
    fio::OutItems h;
    for (std::string_view t : {x_name[c.Uni], Tab, std::string_view("Yobs"), Tab, std::string_view("Ycal"), Tab,
                               std::string_view("Yobs-Ycal"), Tab, std::string_view("Backg"), Tab})
      fio::add_item(h, t);
    // Reflections beside the points need a position column of their own. After the points they
    // reuse the x column, hence 17 items here against 15 without it.
    if (beside) {
      fio::add_item(h, "Bragg");
      fio::add_item(h, Tab);
    }
    for (std::string_view t : {std::string_view("Posr"), Tab, std::string_view("(hkl)"), Tab, std::string_view("K")})
      fio::add_item(h, t);
    fio::write_items(out, fio::format(beside ? "(17a)" : "(15a)"), h);
  }

  // The difference curve is lowered by a quarter of the scaled maximum, and the background by a
  // quarter of its scaled minimum. With m = 250000 a perfect fit is drawn at -62500.
  const float shift_diff = m / 4.0f, shift_bkg = s * bkg_min / 4.0f;
  fio::OutItems items;
  items.reserve(32);
  auto add_point = [&](int32_t i) {
    const float x = a.TXV(i, p);
    // Inside an excluded region the difference is set to zero, so the curve runs flat at its
    // offset there, while Yobs and Ycal are still written.
    const float diff = excluded(p, x) ? 0.0f : s * (a.Y(i, p) - a.YC(i, p));
    fio::add_item(items, x);
    fio::add_item(items, Tab);
    fio::add_item(items, s * a.Y(i, p));
    fio::add_item(items, Tab);
    fio::add_item(items, s * a.YC(i, p));
    fio::add_item(items, Tab);
    fio::add_item(items, diff - shift_diff);
    fio::add_item(items, Tab);
    fio::add_item(items, s * Background_At_Point(i, p) - shift_bkg);
  };
  struct Refl {
    float pos;
    int32_t posr, h, k, l, ihkl, wave;
  };
  auto refl = [&](int32_t j) {
    const IrefsFields f = irefs_decode(a.IREFS(j, p));
    // Phase 1 lies at height 0 and each later phase one tick lower: with a tick of 15625, phase 3
    // is at -31250.
    return Refl{prf_reflection_position(p, j), -(f.phase - 1) * tick, f.h, f.k, f.l, a.IHKL(j, p), f.wave};
  };
  static const std::string open_hkl = "\t(", close_hkl = ")\t", blank_field(8, ' ');

  // Reflection i shares the line of point i only to save lines; the two have no other relation.
  // Points after the last reflection get the short line.
  const int32_t ncomb = beside ? std::min(npts, nrefl_total) : 0;
  for (int32_t i = 1; i <= npts; ++i) {
    items.clear();
    add_point(i);
    if (i <= ncomb) {
      const Refl r = refl(i);
      fio::add_item(items, Tab);
      fio::add_item(items, r.pos);
      fio::add_item(items, Tab);
      fio::add_item(items, r.posr);
      fio::add_item(items, open_hkl);
      for (int32_t v : {r.h, r.k, r.l}) fio::add_item(items, v);
      fio::add_item(items, close_hkl);
      fio::add_item(items, r.ihkl);
      fio::add_item(items, r.wave);
      fio::write_items(out, combined_fmt, items);
    } else {
      fio::write_items(out, point_fmt, items);
    }
  }
  if (beside) return;
  const fio::Format& refl_fmt = fio::format("(f12.4,9a,i8,a,3i3,a,2i3)");
  for (int32_t j = 1; j <= nrefl_total; ++j) {
    const Refl r = refl(j);
    items.clear();
    fio::add_item(items, r.pos);
    // Four empty fields stand in for Yobs, Ycal, the difference and the background, so that the
    // reflection height falls under its own heading.
    for (int32_t q = 0; q < 4; ++q) {
      fio::add_item(items, Tab);
      fio::add_item(items, blank_field);
    }
    fio::add_item(items, Tab);
    fio::add_item(items, r.posr);
    fio::add_item(items, open_hkl);
    for (int32_t v : {r.h, r.k, r.l}) fio::add_item(items, v);
    fio::add_item(items, close_hkl);
    fio::add_item(items, r.ihkl);
    fio::add_item(items, r.wave);
    fio::write_items(out, refl_fmt, items);
  }
}

// The spans in the parts are only borrowed and must stay alive during the call. The header
// announces NPTS points while the arrays are written by their own length, so both must hold NPTS
// values.
void Write_Prf_Blocks(std::ostream& out, int32_t p, const PrfBlockParts& in) {
  const Pattern_Controls& c = pat(p);
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p);
  const fio::Format& array_fmt = fio::format(in.array_format);

  fio::write(out, "(a)", in.title);
  fio::write(out, "(a,f9.4)", "3111   1.0000", in.zero);
  // Time-of-flight ranges and steps keep their 8 columns with fewer decimals.
  out << fitted_f(c.Thmax, 8, 3) << fitted_f(c.Thmin, 8, 3) << fitted_f(c.Step, 8, 5)
      << fio::line("(2i8)", 8, c.Uni) << '\n';
  // The readers take the last two values as the cos and sin terms of the 2theta shift and
  // take them off every x; a time-of-flight or energy pattern has only its zero there (its
  // conversion constants would be read as angular shifts).
  const std::array<float, 3> sh = in.cw_shifts || c.Uni == Uni_Cw
                                      ? std::array<float, 3>{gv(GS_Zero, p), gv(GS_SyCos, p), gv(GS_SySin, p)}
                                      : std::array<float, 3>{shift_values(p)[0], 0.0f, 0.0f};
  fio::write(out, "(i3,i7,5f10.5)", runc().Nph, npts, c.Lambda_Pair(1), c.Lambda_Pair(2), sh[0], sh[1], sh[2]);
  count_lines(out, p, 5, false);

  // Each array is one statement, so that the format's reversion wraps it eight (ten,
  // twenty-four) values a line.
  fio::OutItems items;
  auto column = [&](std::span<const float> v) {
    items.clear();
    for (std::size_t i = 0; i < v.size(); ++i) fio::add_item(items, v[i]);
    fio::write_items(out, array_fmt, items);
  };
  column(in.first);
  column(in.second);
  const int32_t nrefl = in.nrefl_total;
  items.clear();
  for (int32_t j = 1; j <= nrefl; ++j) fio::add_item(items, a.IREFS(j, p));
  fio::write_items(out, fio::format("(8i10)"), items);
  // Ten positions a line, each 8 columns (time-of-flight positions with fewer decimals).
  for (int32_t j = 1; j <= nrefl; ++j) {
    out << fitted_f(a.REFS(j, 2, p), 8, 3);
    // Ends a line after every tenth position and after the last: 23 reflections break after 10, 20
    // and 23.
    if (j % 10 == 0 || j == nrefl) out << '\n';
  }
  // The loop above writes nothing without reflections, so the position block is kept as one empty
  // line.
  if (nrefl == 0) out << '\n';
  // Nex has its own line here because count_lines was told to leave it out.
  fio::write(out, "(i8)", c.Nex);
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e)
    out << fitted_f(c.Excl_Low(e), 8, 2) << fitted_f(c.Excl_High(e), 8, 2) << '\n';
  if (in.vectors) {
    vector_lines(out);
    items.clear();
    for (int32_t j = 1; j <= nrefl; ++j) fio::add_item(items, a.IHKL(j, p));
    fio::write_items(out, fio::format("(24i3)"), items);
  }
}

void Write_Prf_Blocks(std::ostream& out, int32_t p, int32_t nkvec_total, int32_t nrefl_total, float zero,
                      float y_max) {
  const Refinement_Arrays& a = arrays();
  // A negative point count would turn into a huge size when cast for the vectors, so it becomes
  // zero.
  const int32_t npts = std::max(data().NPTS(p), 0);
  std::vector<float> yo(static_cast<std::size_t>(npts)), yc(static_cast<std::size_t>(npts));
  for (int32_t i = 1; i <= npts; ++i) {
    yo[std::size_t(i - 1)] = a.Y(i, p);
    yc[std::size_t(i - 1)] = a.YC(i, p);
  }
  PrfBlockParts parts;
  parts.title = prf_title_line(p);
  // These spans look into yo and yc, which live until this function returns and so outlast the
  // call below.
  parts.first = yo;
  parts.second = yc;
  // The decimals follow the unscaled maximum: a y_max of 8500 gives "(8(f7.2,1x))".
  parts.array_format = "(8(f7." + std::to_string(intensity_decimals(y_max)) + ",1x))";
  parts.zero = zero;
  parts.nrefl_total = nrefl_total;
  parts.vectors = nkvec_total != 0;
  Write_Prf_Blocks(out, p, parts);
}

// Without a unit from run_unit nothing is written, and the Prf switch does not happen either.
void Write_Prf_File(int32_t p, int32_t nrefl_total, int32_t nkvec_total, float bkg_min, float y_max) {
  if (fio::Unit* u = run_unit(Prf_Unit)) Write_Prf_File(u->out(), p, nrefl_total, nkvec_total, bkg_min, y_max);
}

void Write_Prf_Blocks(int32_t p, int32_t nkvec_total, int32_t nrefl_total, float zero, float y_max) {
  if (fio::Unit* u = run_unit(Prf_Unit)) Write_Prf_Blocks(u->out(), p, nkvec_total, nrefl_total, zero, y_max);
}

}  // namespace kv
