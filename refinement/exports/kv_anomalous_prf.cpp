// The simulated anomalous differences: the resonant pattern's reflections and profiles (the
// cycles' own peak code) with the squared structure factors of the matching reflections of the
// non-resonant reference give the non-resonant calculated pattern; Poisson counting noise on it
// gives a simulated non-resonant observation. Everything is scaled so that the resonant net
// observed maximum is 100, and written as a block-layout profile file and a four-curve plot file.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_random_deviates.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_anomalous_files.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Held to 0..NPHT, so loops from 1 to this count stay within the phase numbers that taking_part
// also walks.
int32_t phase_count() { return std::clamp(runc().Nph, 0, NPHT); }

// The reflections of the phases that take part (skip flag clear), as the profile writers
// count them.
int32_t taking_part(int32_t p) {
  // The sum runs over all NPHT phase slots, not just the phases in use, and is capped at MaxREFLX
  // so that reflection indices derived from it stay within that dimension.
  int32_t n = 0;
  for (int32_t k = 1; k <= NPHT; ++k)
    if (!codes().Phase_Fixed(k)) n += NREF(k, p);
  return std::clamp(n, 0, dims().MaxREFLX);
}

// jLP CORR Omega A of reflection j at x, by the path of the pattern's x variable.
float peak_term(int32_t j, int32_t p, float x) {
  // Uni 1 takes the time-of-flight path and 2 the energy-dispersive one; every other value, 0
  // included, falls to the constant-wavelength path.
  switch (pat(p).Uni) {
    case 1: return tof_peak_contribution(j, p, x).jlpc;
    case 2: return ed_peak_contribution(j, p, x).jlpc;
    default: return cw_peak_contribution(j, p, x, true).jlpc;
  }
}

// The job title without a leading "COMM", trailing blanks removed.
std::string plain_title() {
  // Only an upper-case "COMM" in the first four columns is dropped; a title that starts with a
  // blank keeps it.
  std::string_view t = runc().Pcr_Title.view();
  if (t.substr(0, 4) == "COMM") t.remove_prefix(4);
  return std::string(fio::trim_view(t));
}

}  // namespace

std::vector<int32_t> match_reference_reflections(int32_t res, int32_t ref) {
  const Refinement_Arrays& a = arrays();
  const int32_t nres = taking_part(res), nref = taking_part(ref);
  std::vector<int32_t> m(std::size_t(nres), 0);
  // s is where the next search starts. It stays at most nref once there is a match, so the test in
  // the loop skips reflections only when the reference has none.
  int32_t s = 1;
  for (int32_t j = 1; j <= nres; ++j) {
    if (s > nref) continue;
    const int32_t code = a.IREFS(j, res);
    for (int32_t f = s; f <= nref; ++f) {
      if (a.IREFS(f, ref) != code) continue;
      m[std::size_t(j - 1)] = f;
      // Stepping back tolerates small differences of order between the two lists: a match at 12
      // restarts at 7, one at 3 restarts at 1. A search without a match leaves s alone, so an
      // absent reflection does not cost the later ones their partners.
      s = std::max(f - 5, 1);
      break;
    }
  }
  return m;
}

void Calc_NonResonant_Profile(int32_t res, int32_t ref, std::span<float> profile) {
  const Refinement_Arrays& a = arrays();
  const std::vector<int32_t> m = match_reference_reflections(res, ref);
  const int32_t R = dims().MaxREFLX, nres = int32_t(m.size()), nph = phase_count();
  const int32_t npts = std::min(int32_t(profile.size()), data().NPTS(res));
  // Points skipped below, and elements past npts, keep this zero.
  std::fill(profile.begin(), profile.end(), 0.0f);
  for (int32_t k = 1; k <= npts; ++k) {
    const int32_t kr = a.KR(k, res);
    // KR packs the range of contributing reflections as first + R * last: with R = 1000, 12005
    // means reflections 5 to 12. Capping last at nres keeps the index into m valid.
    const int32_t first = kr % R, last = std::min((kr / R) % R, nres);
    if (kr == R || first == 0 || last == 0 || last < first) continue;
    const float x = a.TXV(k, res);
    float F = 0.0f;
    // Phase after phase, as the sums of the profile go.
    for (int32_t q = 1; q <= nph; ++q) {
      const float scale = params().Phase_Values(q, PS_Scale, res);
      for (int32_t j = first; j <= last; ++j) {
        const int32_t mj = m[std::size_t(j - 1)];
        // A resonant reflection without a partner adds nothing, so it is missing from the
        // simulated pattern instead of keeping its resonant intensity.
        if (mj == 0 || irefs_phase(a.IREFS(j, res)) != q) continue;
        // Only FF comes from the reference, at its own index mj; scale, position and shape are
        // those of resonant reflection j.
        F += scale * a.FF(mj, ref) * peak_term(j, res, x);
      }
    }
    profile[std::size_t(k - 1)] = F;
  }
}

AnomalousCurves anomalous_simulation(int32_t res, int32_t ref, int32_t npts_res) {
  const Refinement_Arrays& a = arrays();
  const int32_t npts = std::clamp(npts_res, 0, data().NPTS(res));
  const std::size_t n = std::size_t(npts);
  AnomalousCurves c;
  std::vector<float> net(n), bkg(n);
  // Starting from the lowest float lets the maximum come out negative when all net values are,
  // which the test below then catches.
  float t = -std::numeric_limits<float>::max();
  for (int32_t k = 1; k <= npts; ++k) {
    bkg[std::size_t(k - 1)] = Background_At_Point(k, res);
    net[std::size_t(k - 1)] = a.Y(k, res) - bkg[std::size_t(k - 1)];
    t = std::max(t, net[std::size_t(k - 1)]);
  }
  if (npts > 0 && t > 0.0f) {
    // A largest net value of 2500 gives w = 0.04, so a net 500 is drawn at 20.
    c.w = 100.0f / t;
  } else {
    c.w = 0.0f;
    Write_Message_Line(" => Anomalous simulated differences of pattern " + std::to_string(res) +
                       ": no positive net observed intensity, the curves are zero");
  }
  c.no.resize(n);
  c.cr.resize(n);
  c.F.resize(n);
  c.sn.resize(n);
  c.Dobs.resize(n);
  c.Dcal.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    c.no[i] = c.w * net[i];
    c.cr[i] = c.w * a.YC(int32_t(i + 1), res);
  }
  // F stays in unscaled intensity units until the noise is drawn, because the Poisson spread
  // depends on the actual counts and not on the 100 scale.
  Calc_NonResonant_Profile(res, ref, c.F);
  const std::array<int32_t, 8> zero_seed{};
  Set_Random_Seed(zero_seed);
  for (std::size_t i = 0; i < n; ++i) {
    // The deviate is drawn about profile plus background, then the background is taken off again.
    // With F = 900, background 100 and w = 0.04, a draw of 1030 gives sn = 37.2 against a scaled F
    // of 36. F must be read here before it is scaled two lines down.
    const float counts = float(murv::random_Poisson(c.F[i] + bkg[i]));
    c.sn[i] = c.w * (counts - bkg[i]);
    c.F[i] *= c.w;
  }
  float low = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < n; ++i) {
    c.Dobs[i] = c.no[i] - c.sn[i];
    c.Dcal[i] = c.cr[i] - c.F[i];
    low = std::min(low, c.Dobs[i]);
  }
  // Offset for the calculated difference curve in the plot: a lowest observed difference of -10
  // gives -12. Without points, low still holds its starting value, hence the explicit 0.
  c.L = n > 0 ? 1.2f * low : 0.0f;
  return c;
}

void Write_Anomalous_Prf(std::ostream& prf, std::ostream& pgf, int32_t res, int32_t ref, const AnomalousCurves& c) {
  const Pattern_Controls& pc = pat(res);
  // Only whether this sum is zero matters: it tells the block writer if a participating phase has
  // propagation vectors.
  int32_t nvk = 0;
  for (int32_t q = 1; q <= phase_count(); ++q)
    if (!codes().Phase_Fixed(q)) nvk += ph(q).Nvk;
  PrfBlockParts parts;
  parts.title = std::string(fio::trim_view("Anomalous-Difference patterns for : " + plain_title()));
  parts.first = c.Dobs;
  parts.second = c.Dcal;
  parts.array_format = "(8(f7.3,1x))";
  parts.zero = params().Global_Values(GS_Zero, res);
  parts.cw_shifts = true;
  parts.nrefl_total = taking_part(res);
  parts.vectors = nvk != 0;
  Write_Prf_Blocks(prf, res, parts);

  const std::size_t n = c.Dobs.size();
  const Refinement_Arrays& a = arrays();
  std::vector<float> x(n), diff(n);
  PgfPlot plot;
  plot.legends = {std::string(runc().Pcr_Title.trimmed()),
                  std::string(fio::trim_view("Anomalous dispersion patterns for : " + plain_title()))};
  plot.x_text = "2Theta (degrees)";
  plot.xmin = pc.Thmin;
  plot.xmax = pc.Thmax;
  plot.ymin = std::numeric_limits<float>::max();
  plot.ymax = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = a.TXV(int32_t(i + 1), res);
    diff[i] = c.cr[i] - c.F[i] + c.L;
    plot.ymin = std::min(plot.ymin, c.Dobs[i] - c.Dcal[i]);
    plot.ymax = std::max(plot.ymax, c.Dobs[i]);
  }
  // Without points the limits would still be the float extremes they started from.
  if (n == 0) plot.ymin = plot.ymax = 0.0f;
  plot.ymin += c.L;
  const std::string names =
      std::string(front().File_Code(res).trimmed()) + " minus " + std::string(front().File_Code(ref).trimmed());
  // The initialisers follow the member order of PgfCurve. The four curves share the abscissae x,
  // and the size and colour views stay valid because they refer to string literals.
  plot.curves = {
      {" Observed: " + names, " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)", 0,
       x, c.no},
      {" Observed: " + names, " Ycal(res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,255)", 1,
       x, c.cr},
      {" Observed: " + names, " Ycal(non-res) ", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  255,  0,0)", 1, x, c.F},
      {" Calculated: " + names, "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, x, diff},
  };
  write_pgf_plot(pgf, plot);
}

void Write_Anomalous_Prf(int32_t res, int32_t ref, int32_t npts_res) {
  const AnomalousCurves c = anomalous_simulation(res, ref, npts_res);
  // Both texts are completed in memory before either file is opened, and a failure to open the
  // first does not keep the second from being written.
  std::ostringstream prf, pgf;
  Write_Anomalous_Prf(prf, pgf, res, ref, c);
  write_text_file(anomalous_file_name(res, ref, ".prf"), prf.str());
  write_text_file(anomalous_file_name(res, ref, ".pgf"), pgf.str());
}

}  // namespace kv
