// The end-of-run output of a 3-pattern, 4-phase job (4000 points and 1200 reflections per
// pattern) with every file the driver writes itself switched on (.bac, .fou, .hkl, .prf, the
// reflection table, the correlations of 60 parameters, the R-factor block, the BRAG records,
// the symbolic names and the dimensions), into a scratch folder. The peer does the same
// partition of the observed counts and writes the same .hkl, .fou and table records with
// snprintf into memory: the fastest plain way to produce those results.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/setup/kv_build_stages.h"  // the end-of-run writers bound as the programs bind them
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"

namespace {

// Each pattern holds Phases * Per_Phase = 1200 reflections on a grid of 4000 points from 10.0 to
// 10 + 0.03 * 3999 = 129.97. prepare and the peer both index with these constants, so the two
// benchmarks keep the same size when one is changed.
constexpr int32_t Patterns = 3, Phases = 4, Points = 4000, Per_Phase = 300, Params = 60;
constexpr float Thmin = 10.0f, Step = 0.03f;

// Pseudo-Voigt of unit area with H as the full width at half maximum: at x = H/2, t is 0.25 and
// both the Gaussian and the Lorentzian term drop to half their height. eta is the Lorentzian
// share. H must not be zero.
float pv(float x, float H, float eta) {
  const float t = x * x / (H * H);
  return ((1.0f - eta) * 0.9394373f * std::exp(-2.7725887f * t) + eta * 0.63661977f / (1.0f + 4.0f * t)) / H;
}

// The job as the cycles leave it; YC without background.
void prepare() {
  // The old state is cleared first and the dimensions are set before the arrays are allocated;
  // only then can the tables below be filled. Calling prepare again therefore rebuilds the whole
  // job from nothing.
  kv::reset_run_state();
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = Phases * Per_Phase + 8;
  d.MaxPOINT = Points + 8;
  d.MaxPARAM = Params;
  d.MaxOVERL = 16;
  d.npatt = Patterns;
  kv::Allocate_Refinement_Arrays();
  kv::front().File_Code(0) = "bench";
  kv::Run_Controls& r = kv::runc();
  r.Nph = Phases;
  r.Mat = 1;
  r.Rpa = 1;
  r.Pcr_Title = "End-of-run benchmark";
  kv::codes().Refined_Count = Params;
  kv::cycle().Chi2_Global = 1.5f;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= Params; ++i) {
    a.NAMPAR(i) = "Par_" + std::to_string(i);
    // A symmetric correlation matrix with a unit diagonal. Pairs whose numbers add up to a
    // multiple of 7 get 0.6, such as (3,4), and the rest 0.01, so large and small correlations
    // both occur. The diagonal test comes first, so (7,7) stays 1.
    for (int32_t j = 1; j <= Params; ++j) a.RJAC(i, j) = i == j ? 1.0f : (i + j) % 7 == 0 ? 0.6f : 0.01f;
    a.VALX(i) = 0.1f * float(i);
    a.SVALX(i) = 0.001f * float(i);
  }
  for (int32_t ph = 1; ph <= Phases; ++ph) {
    kv::ph(ph).Phase_Name = "Phase " + std::to_string(ph);
    kv::ph(ph).Spg_Symbol = "P m -3 m";
    kv::ph(ph).ATZ = 100.0f * float(ph);
  }
  for (int32_t p = 1; p <= Patterns; ++p) {
    kv::front().File_Code(p) = "data" + std::to_string(p);
    kv::Pattern_Controls& c = kv::pat(p);
    c.Pattern_Refine_Flag = 1;
    c.Thmin = Thmin, c.Step = Step, c.Thmax = Thmin + Step * float(Points - 1);
    c.Wdt = 5.0f;
    c.Ioc = 1, c.Prf = 3, c.Ppl = 2, c.Hkl = 1, c.Fou = 1;
    c.Lambda_Pair(1) = 1.5406f;
    kv::data().NPTS(p) = Points;
    kv::data().CONST_STEP(p) = 1;
    for (int32_t i = 1; i <= Points; ++i) {
      a.TXV(i, p) = Thmin + Step * float(i - 1);
      a.BK(i, p) = 200.0f;
      a.KR(i, p) = 1;
    }
    // k runs on through the phases of one pattern, so phase 1 fills rows 1 to 300, phase 2 rows
    // 301 to 600, and so on. It restarts for the next pattern.
    int32_t k = 0;
    for (int32_t ph = 1; ph <= Phases; ++ph) {
      kv::Phase_Pattern_Controls& pp = kv::php(ph, p);
      pp.Contrib = 1, pp.Npr = 5, pp.Brind = 1.0f;
      pp.Cell_Volume(1) = 100.0f + float(ph);
      for (int32_t j = 1; j <= 6; ++j) pp.Cell_Patt(j) = j <= 3 ? 5.0f : 90.0f;
      kv::params().Phase_Values(ph, kv::PS_Scale, p) = 1.0f;
      kv::params().Phase_Values(ph, kv::PS_Shape1, p) = 0.4f;
      kv::NREF(ph, p) = Per_Phase;
      for (int32_t j = 0; j < Per_Phase; ++j) {
        ++k;
        // The phases interleave evenly: neighbours of different phases are 118.2 / 1200 = 0.0985
        // apart, and those of one phase four times that. The first reflection (j 0, phase 1) falls
        // at 11.0985 and the last (j 299, phase 4) at 129.2, which leaves room for the peak tails
        // inside the pattern.
        const float t = Thmin + 1.0f + (Step * float(Points - 60)) * float(j * Phases + ph) / float(Per_Phase * Phases);
        // The indices are only filler in the packed code and have no link to the position: j = 20
        // of phase 3 gives 2 2 3, and the same triple returns 81 reflections later.
        a.IREFS(k, p) = kv::irefs_code(ph, 1, j % 9, (j / 9) % 9, ph);
        a.REFS(k, 1, p) = 0.1f, a.REFS(k, 2, p) = t, a.REFS(k, 3, p) = 10.0f;
        // Bragg's law: 0.7703 is half the wavelength 1.5406 set above, and dividing t by 114.59155
        // turns 2theta in degrees into theta in radians.
        a.REFS(k, 4, p) = 0.7703f / std::sin(t / 114.59155f);
        a.FF(k, p) = 50.0f + float(j % 13), a.CORR(k, p) = 1.0f, a.MLT(k, p) = 6;
        a.ASFA(k, p) = 5.0f, a.BSFA(k, p) = 1.0f;
      }
    }
    // The calculated profile is a sum over all reflections of the pattern, so it starts from zero
    // and is complete only after the loop below.
    for (int32_t i = 1; i <= Points; ++i) a.YC(i, p) = 0.0f;
    for (int32_t j = 1; j <= k; ++j) {
      const float t = a.REFS(j, 2, p), ic = 10.0f * a.FF(j, p);
      // c0 counts steps from Thmin, starting at zero. For t = 11.0985 it is 36, and the peak is
      // added to points 16 to 56, about 0.6 degrees or six widths on either side. This reaches
      // further than the five widths the peer integrates, so the peer never divides by a zero YC.
      const int32_t c0 = int32_t((t - Thmin) / Step);
      for (int32_t i = std::max(1, c0 - 20); i <= std::min(Points, c0 + 20); ++i)
        a.YC(i, p) += ic * pv(a.TXV(i, p) - t, 0.1f, 0.4f);
    }
    for (int32_t i = 1; i <= Points; ++i) {
      // The observed counts are the background, the calculated profile raised by 5 percent and a
      // small ripple of 0 to 6, so observed and calculated intensities differ. The variance equals
      // the count, as in counting statistics.
      a.Y(i, p) = 200.0f + 1.05f * a.YC(i, p) + float(i % 7);
      a.VAR(i, p) = a.Y(i, p);
    }
  }
  // These files stay open when prepare returns; the caller closes them through Units.close_all and
  // needs its scratch folder in place beforehand.
  kv::Open_Run_File(2, 1, 1);
  kv::Open_Run_File(4, 1, 1);
}

void BM_End_Of_Run_Output(benchmark::State& state) {
  kv_bench::Scratch_Dir scratch("kv_end_of_run_bench");
  kv::bind_end_of_run_output();
  kv::EndOfRunLinks& l = kv::end_of_run_links();
  l.Write_New_Pcr = [](int32_t, int32_t) { return true; };  // the control file needs a whole read model
  l.write_scene_files = [] {};
  l.close_scene_files = [] {};
  for (auto _ : state) {
    // The job is rebuilt for each iteration, since the previous one has closed its files. Both the
    // rebuilding and the closing stay outside the measured time.
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    kv::End_Of_Run_Output(16);
    state.PauseTiming();
    kv::front().Units.close_all();
    state.ResumeTiming();
  }
  kv::end_of_run_links() = kv::EndOfRunLinks{};
}
BENCHMARK(BM_End_Of_Run_Output)->Unit(benchmark::kMillisecond);

// The peer: the same partition and the same three records per reflection with snprintf.
void BM_Peer_Partition_Snprintf(benchmark::State& state) {
  kv_bench::Scratch_Dir scratch("kv_end_of_run_peer_bench");
  // One preparation serves all iterations, because the loop only reads the arrays. It also opens
  // run files, which is why a peer that writes to memory still needs a scratch folder.
  prepare();
  const kv::Refinement_Arrays& a = kv::arrays();
  // 64 MiB is ample: 3600 reflections with three records of at most 256 bytes take under 3 MB, and
  // each iteration writes from the start again.
  std::vector<char> out(std::size_t(64) << 20);
  for (auto _ : state) {
    std::size_t at = 0;
    char* b = out.data();
    for (int32_t p = 1; p <= Patterns; ++p) {
      for (int32_t k = 1; k <= Phases * Per_Phase; ++k) {
        const float H = a.REFS(k, 1, p), T = a.REFS(k, 2, p), q = a.REFS(k, 3, p);
        // Adding 1 makes the index start at one, and the further 0.5 rounds to the nearest point.
        // For T = 11.0985 and H = 0.1 the limits 10.5985 and 11.5985 give points 21 to 54.
        const int32_t i1 = std::max(1, int32_t((T - 5.0f * H - Thmin) / Step + 1.5f));
        const int32_t i2 = std::min(Points, int32_t((T + 5.0f * H - Thmin) / Step + 1.5f));
        float S1 = 0, S2 = 0, S3 = 0;
        for (int32_t i = i1; i <= i2; ++i) {
          const float x = a.TXV(i, p) - T, om = pv(x, H, 0.4f) * Step;
          // om / c, multiplied by the intensity Ic, is this reflection's share of the calculated
          // count. S3 applies it to the observed count less background, and S2 carries the
          // variance through the same weights. With net counts of exactly 1.05 c, S3 would be 1.05
          // S1 and D about 0.976.
          const float c = a.YC(i, p), g = om / c;
          S1 += om;
          S2 += g * g * a.VAR(i, p);
          S3 += om * (a.Y(i, p) - a.BK(i, p)) / c;
        }
        const float Ic = q * a.FF(k, p), Icr = S1 * Ic, Io = S3 * Ic, D = std::sqrt(S1 / S3);
        const float Fo = std::sqrt(Io / q), Fc = std::sqrt(Icr / q), dI = Io - Icr;
        const float sig = std::sqrt(S3 * dI * S3 * dI + S2 * Icr * Icr);
        const auto hkl = kv::irefs_hkl(a.IREFS(k, p));
        const double d = a.REFS(k, 4, p), t = T, h = H, io = Io, icr = Icr, di = dI, fc = Fc, fo = Fo, dd = D;
        const double s = sig, ff = a.FF(k, p);
        // Each call advances by the length it returns, so the next record overwrites the
        // terminating zero and the text stays continuous.
        at += std::size_t(std::snprintf(b + at, 256, "%3d%4d%4d%4d%6d%10.6f%10.3f%10.6f%9.1f%9.1f%9.1f\n", 1, hkl[0],
                                        hkl[1], hkl[2], 6, d, t, h, io, icr, di));
        at += std::size_t(std::snprintf(b + at, 256, "%5d%5d%5d%10.4f%10.4f%10.4f%10.4f\n", hkl[0], hkl[1], hkl[2], fc,
                                        0.0, fo, dd));
        at += std::size_t(std::snprintf(b + at, 256,
                                        " %6d%4d   %4d%4d%4d%6d%10.6f%10.6f%12.3f%11.1f%11.1f%11.3f%16.4f%10.6f%14.6f\n", k,
                                        1, hkl[0], hkl[1], hkl[2], 6, h, 0.4, t, icr, io, s, ff, d, 1.0));
      }
    }
    benchmark::DoNotOptimize(at);
  }
  kv::front().Units.close_all();
}
BENCHMARK(BM_Peer_Partition_Snprintf)->Unit(benchmark::kMillisecond);

}  // namespace
