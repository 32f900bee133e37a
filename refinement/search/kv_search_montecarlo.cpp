// The Monte Carlo search of a starting configuration (run mode 2; mode -2, announced as a grid
// search, draws the same way): for each phase with integrated intensities, Nconfg random
// configurations of the limits block's parameters, each rated by RF2 over the first Num_Ref
// reflections with the ordinary kernels, the Nsolu best kept and listed, the best installed
// and rated on all reflections of the phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/kernels/kv_kernels.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/edit.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Serves both as the starting rating of an empty rank, which any ordinary RF2 beats, and as the
// rating without an observed total. Since ranking needs a strictly smaller value, such a
// configuration never enters an empty rank.
constexpr float unrated_rf2 = 1.0e25f;

// Does nothing when the unit is not available, so callers need not test for it.
template <class... A>
void listing(int32_t unit, std::string_view fmt, const A&... a) {
  if (fio::Unit* u = run_unit(unit)) fio::write(u->out(), fmt, a...);
}
void show(const std::string& text) { Write_Message_Line(text); }

// The phase being searched: its reflections, metric, observed total and the kernel choice.
struct McPhase {
  int32_t Ipat, Iph, Iat0;
  // Reflections are walked downward from top. low ends the subset used for ranking and block_low
  // the whole phase: with top = 500, 100 reflections and Num_Ref = 30 they are 471 and 401.
  int32_t top, low, block_low;
  fio::Mat3f M;  // slots 6..11 at the start: M11 A, M22 B, M33 C, M23 D, M13 E, M12 F
  float lambda;

  float kernel(SfacKernel k, int32_t o, const HklReal3& h, float s2, const SfacOptions& opt = {}) const {
    // A kernel that is not present contributes zero instead of being called.
    if (k == nullptr) return 0.0f;
    const Phase_Controls& f = ph(Iph);
    float v = 0;
    k({Ipat, o, Iph, f.Nsym, f.Nat, Iat0, f.Cen, h, s2}, v, opt);
    return v;
  }
  // The order of the tests matters: a helix takes precedence over basis functions, and both over
  // the chiral mixture.
  float magnetic(int32_t o, const HklReal3& h, float s2) const {
    const Phase_Controls& f = ph(Iph);
    const KernelTable& kt = kernel_table();
    if (f.Hel == 2) return kernel(kt.Sfac_Magnetic_Helix, o, h, s2);
    if (f.Isy == -2) return kernel(kt.Sfac_Magnetic_Basis, o, h, s2);
    if (f.CHIRAL_FLAG) {
      const float phi = params().Phase_Values(Iph, PS_Shift2, Ipat);
      SfacOptions chiral;
      chiral.Chirality = true;
      // Mixes the two chiralities by the fraction phi: at 0.25 the result is 0.75 of the plain
      // kernel plus 0.25 of the one with Chirality set.
      return (1.0f - phi) * kernel(kt.Sfac_Magnetic, o, h, s2) + phi * kernel(kt.Sfac_Magnetic, o, h, s2, chiral);
    }
    return kernel(kt.Sfac_Magnetic, o, h, s2);
  }
  float value(int32_t o, const HklReal3& h, const std::array<int32_t, 3>& hkl, float s2, bool satellite) const {
    const Phase_Controls& f = ph(Iph);
    const KernelTable& kt = kernel_table();
    switch (f.Jbt) {
      case 0: return kernel(kt.Sfac_Nuclear, o, h, s2);
      case 4: return kernel(kt.Sfac_Rigid_Body, o, h, s2);
      case 1:
      // The assignment stores the magnetic part for the reflection and returns the same number as
      // its total.
      case -1: return stored_magnetic_part(o, Ipat) = magnetic(o, h, s2);
      case 5:
      case -5: {
        SfacOptions opt;
        // The integer indices are passed separately because h may already include the propagation
        // vector.
        opt.Hkl_Int = hkl;
        return stored_magnetic_part(o, Ipat) = kernel(kt.Sfac_Magnetic_Job5, o, h, s2, opt);
      }
      case 10:
      case -10: {
        // A satellite is purely magnetic. A fundamental reflection is nuclear, with a magnetic
        // part added only when there are magnetic matrices, Isy is not 0 and no propagation
        // vectors exist.
        if (satellite) return stored_magnetic_part(o, Ipat) = magnetic(o, h, s2);
        const float n = kernel(kt.Sfac_Nuclear, o, h, s2);
        if (f.MagMat >= 1 && f.Isy != 0 && f.Nvk == 0) {
          const float m0 = kernel(f.Isy == -2 ? kt.Sfac_Magnetic_Basis : kt.Sfac_Magnetic, o, h, s2);
          stored_magnetic_part(o, Ipat) = m0;
          return n + m0;
        }
        return n;
      }
      default: return 0.0f;  // a job without a kernel here
    }
  }

  // RF2 of the current configuration over slots top..low with observed total t; s receives the
  // scale ratio (t over the calculated total with Nscalef, else 1).
  float rate(int32_t from, int32_t to, float t, float& s) const {
    // Works in two passes: the first fills FF and CORR and sums the calculated total, the second
    // needs that total for the scale before it can compare anything.
    Refinement_Arrays& ra = arrays();
    const Param_State& prm = params();
    const float rmub = php(Iph, Ipat).Rmub;
    const ExtinctionRoutine ext = search_services().Extinction_Correction;
    float calc = 0;
    for (int32_t o = from; o >= to; --o) {
      if (ra.ICOD(o, Ipat) == 0) continue;
      const std::array<int32_t, 3> hkl = irefs_hkl(ra.IREFS(o, Ipat));
      HklReal3 h{float(hkl[0]), float(hkl[1]), float(hkl[2])};
      // A nonzero entry marks a satellite; its size selects the propagation vector that is added
      // to the indices.
      const int32_t kv = ra.IHKL(o, Ipat);
      if (kv != 0)
        for (int32_t c = 0; c < 3; ++c) h[std::size_t(c)] = h[std::size_t(c)] + prm.Kvec_Values(Iph, std::abs(kv), c + 1);
      // The cross terms enter once, without a factor 2, so the off-diagonal elements of M must
      // already hold the doubled products.
      const float s2 = 0.25f * (M(1, 1) * h[0] * h[0] + M(2, 2) * h[1] * h[1] + M(3, 3) * h[2] * h[2] +
                                M(1, 2) * h[0] * h[1] + M(1, 3) * h[0] * h[2] + M(2, 3) * h[1] * h[2]);
      ra.FF(o, Ipat) = value(o, h, hkl, s2, kv != 0);
      // With Jtyp = -1 the wavelength belongs to the reflection and is read from its record;
      // otherwise the phase has a single one.
      const float lam = php(Iph, Ipat).Jtyp == -1 ? ra.REFS(o, 5, Ipat) : lambda;
      if (ext != nullptr) {
        ext(Ipat, o, Iph, h, s2, lam);
      } else {
        ra.CORR(o, Ipat) = 1.0f;
      }
      calc += scale(o) * ra.FF(o, Ipat) * ra.CORR(o, Ipat);
    }
    // The two comparisons reject both zero and NaN, and the ratio then stays 1.
    s = runc().Nscalef != 0 && (calc > 0.0f || calc < 0.0f) ? t / calc : 1.0f;
    // r gathers calculated intensity until a slot passes the sigma threshold, and the sum is
    // compared with that slot's observation. Contributions of 20 and 30 closed by an observed 52
    // add 2 to d. What is left after the last such slot is not counted.
    float r = 0, d = 0;
    for (int32_t o = from; o >= to; --o) {
      if (ra.ICOD(o, Ipat) == 0) continue;
      r += s * scale(o) * ra.CORR(o, Ipat) * ra.FF(o, Ipat);
      if (ra.FOBS(o, Ipat) >= rmub * ra.SIGM(o, Ipat)) {
        d += std::abs(ra.FOBS(o, Ipat) - r);
        r = 0;
      }
    }
    return t > 0.0f ? 100.0f * d / t : unrated_rf2;
  }
  float scale(int32_t o) const {
    // Reflections whose code gives no slot of its own fall back to the phase's general scale.
    const int32_t slot = Scale_Slot(std::abs(arrays().ICOD(o, Ipat)));
    return params().Phase_Values(Iph, slot > 0 ? slot : PS_Scale, Ipat);
  }
};

// Parameter numbers and values in Nre/8 + 1 groups of up to eight (the last one empty when
// Nre is a multiple of 8).
std::vector<std::string> group_lines(int32_t k, std::string_view int_fmt, std::string_view real_fmt) {
  const Refinement_Arrays& ra = arrays();
  const int32_t nre = runc().Nre;
  std::vector<std::string> out;
  // Ten parameters give groups of 8 and 2. ILI turns the running position j into the parameter
  // number that indexes SOLUC.
  for (int32_t g = 1; g <= nre / 8 + 1; ++g) {
    std::vector<int32_t> numbers;
    std::vector<float> values;
    for (int32_t j = 8 * g - 7; j <= std::min(nre, 8 * g); ++j) {
      numbers.push_back(ra.ILI(j));
      values.push_back(ra.SOLUC(ra.ILI(j), k));
    }
    out.push_back(fio::line(int_fmt, numbers));
    out.push_back(fio::line(real_fmt, values));
  }
  return out;
}

}  // namespace

// Each configuration is placed in the model, rated there and, if good enough, copied to a solution
// column. The model therefore holds the last draw until the best one is installed again after the
// loop.
void Montecarlo_Search(int32_t Ipat) {
  Run_Controls& run = runc();
  Refinement_Arrays& ra = arrays();
  SearchState& st = search();
  std::array<int32_t, 8> seed{};
  for (int32_t i = 1; i <= 8; ++i) seed[std::size_t(i - 1)] = run.Seed_Random(i);
  // Seeded once, before the phase loop, so that seeding does not restart for every phase.
  Set_Random_Seed(seed);
  // The lowered count is stored in the run controls, so whatever reads Nsolu later stays within
  // the NSOL columns.
  if (run.Nsolu > NSOL) {
    Write_Message_Line(" Nsolu = " + fio::edit_i(run.Nsolu, 0) + " is above " + fio::edit_i(NSOL, 0) +
                       ": the best " + fio::edit_i(NSOL, 0) + " configurations are kept");
    run.Nsolu = NSOL;
  }
  const int32_t nsolu = std::max(run.Nsolu, 0);
  const int32_t refined = std::min(codes().Refined_Count, dims().MaxPARAM);
  int32_t c_h = 0, iat0 = 0;
  for (int32_t h = 1; h <= run.Nph; ++h) {
    const std::string title = run.Cry == -2 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                            : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
    const int32_t n_h = NREF_Int(h, Ipat);
    // The running counts of reflections and atoms advance before the test that skips a phase,
    // because skipped phases still occupy their slots and atom numbers.
    c_h += n_h;
    const int32_t first_atom = iat0;
    iat0 += ph(h).Nat;
    // Phases fill the reflection slots from the top down. With MaxREFLX = 1000 and phases of 100
    // and 50 reflections, the first starts at 1000 and the second at 50 + 1000 - 150 = 900.
    const int32_t top = n_h + std::max(0, dims().MaxREFLX - c_h);
    // Zero, or more than the phase has, means all its reflections. This has to be settled before
    // low is computed from it.
    if (run.Num_Ref == 0 || n_h < run.Num_Ref) run.Num_Ref = n_h;
    const int32_t irf = php(h, Ipat).Irf;
    if (irf != 4 && irf != -4) continue;

    McPhase mc{Ipat, h, first_atom, top, std::max(0, top - run.Num_Ref) + 1, top - n_h + 1, {}, php(h, Ipat).Lambda};
    const Param_State& prm = params();
    mc.M(1, 1) = prm.Phase_Values(h, 6, Ipat), mc.M(2, 2) = prm.Phase_Values(h, 7, Ipat);
    mc.M(3, 3) = prm.Phase_Values(h, 8, Ipat), mc.M(2, 3) = prm.Phase_Values(h, 9, Ipat);
    mc.M(1, 3) = prm.Phase_Values(h, 10, Ipat), mc.M(1, 2) = prm.Phase_Values(h, 11, Ipat);
    float t_obs = 0;
    const float rmub = php(h, Ipat).Rmub;
    // Uses the same slots and sigma threshold as rate(), so the observed total matches the
    // differences it will divide.
    for (int32_t o = mc.top; o >= mc.low; --o)
      if (ra.FOBS(o, Ipat) >= rmub * ra.SIGM(o, Ipat) && ra.FOBS(o, Ipat) > 0.0f) t_obs += ra.FOBS(o, Ipat);
    // Clears the marks of all NSOL columns, not just the first nsolu, so no column still counts as
    // filled from before.
    for (int32_t s = 1; s <= NSOL; ++s) st.Filled(s) = 0;
    for (int32_t s = 1; s <= nsolu; ++s) st.SOLRF(s) = unrated_rf2;
    // A column no configuration of this run fills keeps and shows the current values.
    const std::vector<float> now = Current_Parameter_Values(Ipat, h, first_atom, ph(h).Nat);
    for (int32_t s = 1; s <= nsolu; ++s)
      for (int32_t n = 1; n <= refined; ++n)
        if (ra.NUMPAR(n) != 0) ra.SOLUC(n, s) = now[std::size_t(n)];
    int32_t improvements = 0;

    if (run.Nconfg < 1) {
      cycle().Icyc = 0;
      show(" No configuration was drawn (Nconfg = " + fio::edit_i(run.Nconfg, 0) + ")");
    } else {
      cycle().Icyc = 1;
      for (int32_t c = 1; c <= run.Nconfg; ++c) {
        Random_Configuration(Ipat, h, first_atom, ph(h).Nat);
        float scale_ratio = 1;
        const float rf2 = mc.rate(mc.top, mc.low, t_obs, scale_ratio);
        if (run.Nconfg == 1) {
          show("");
          show(fio::line("(a,f8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
          show("");
        } else {
          // Finds the first rank this configuration beats; 0 means it is not kept. Against 12, 15
          // and 20 a rating of 14 takes rank 2, while a rating of exactly 15 takes rank 3 because
          // ties go behind.
          int32_t s = 0;
          for (int32_t k = 1; k <= nsolu && s == 0; ++k)
            if (rf2 < st.SOLRF(k)) s = k;
          if (s != 0) {
            // Repeats the title before the first improvement and before every fourth one after it.
            if (improvements % 4 == 0) show(""), show(title), show("");
            ++improvements;
            show("");
            show(fio::line("(a,i2,a,f8.3)", " => RF2-Factor for the best", s, "th solution: ", rf2));
            // Has to precede group_lines, which reads the parameters back from solution column s.
            Write_Config_Params(Ipat, s, h, first_atom, ph(h).Nat, rf2);
            if (c != 1) Write_Message_Value(" -> Parameters of configuration no.: ", c, 0.0f, 1);
            for (const std::string& l : group_lines(s, "(8i9)", "(8f9.4)")) show(l);
          }
        }
        // Not advanced after the last draw, so Icyc ends at Nconfg and the final rating below
        // counts as one cycle more.
        if (c < run.Nconfg) ++cycle().Icyc;
      }
    }

    // The best configuration back into the model, the kept ones listed.
    Install_Best_Configuration(Ipat, h, first_atom, ph(h).Nat);
    show(std::string(64, ' '));
    const std::string head = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
    Write_Message_Value(head, h, 0.0f, 1);
    for (int32_t u : {Unit_Listing, Unit_Summary}) listing(u, "(/,5x,a,i3,/)", "=> BEST STARTING CONFIGURATIONS FOR PHASE:", h);
    std::string conf = " -> Configuration parameters (       reflections):";
    // Overwrites six of the seven blanks after the bracket, leaving one between the count and the
    // word.
    conf.replace(30, 6, fio::line("(i6)", run.Num_Ref));
    conf.resize(80, ' ');
    show(conf);
    for (int32_t u : {Unit_Listing, Unit_Summary}) listing(u, "(a,/)", conf);
    for (int32_t s = 1; s <= nsolu; ++s) {
      show("");
      show(fio::line("(a,i2,a,f8.3,a)", " Sol#:", s, " RF2=", st.SOLRF(s), " :: "));
      for (int32_t u : {Unit_Summary, Unit_Listing}) listing(u, "(/,a,i2,a,f8.3,a)", " Sol#:", s, " RF2=", st.SOLRF(s), " :: ");
      for (const std::string& l : group_lines(s, "(2x,8i9)", "(2x,8f9.4)")) {
        show(l);
        listing(Unit_Listing, "(a)", l);
        listing(Unit_Summary, "(a)", l);
      }
    }
    // The best one rated on every reflection of the phase.
    ++cycle().Icyc;
    float scale_ratio = 1;
    // Runs down to block_low with the phase's full observed total, so scale_ratio now refers to
    // all reflections and not to the ranking subset.
    const float rf2 = mc.rate(mc.top, mc.block_low, SumF2(h, Ipat), scale_ratio);
    show("");
    show(fio::line("(a,f8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
    show("");
    if (run.Nscalef != 0)
      for (int32_t slot : {1, 2, 3, 4, 5, 12}) {
        float& v = params().Phase_Values(h, slot, Ipat);
        v = v * scale_ratio;
      }
  }
  // Called once after the loop, since the writer goes through all the phases itself; a null entry
  // means no such output.
  if (anneal_outputs().Write_Current_Phase != nullptr) anneal_outputs().Write_Current_Phase(Ipat);
}

}  // namespace kv
