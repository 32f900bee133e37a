// The agreement factors of a phase's Laue integrated intensities in a pattern (RF2, RF2w, RF,
// Chi2, and those of the fundamental and satellite reflections), kept for the weights of the
// next cycle and for the control file, with the end-of-run listing and its side files: the
// phase's reflection list (.prf), the badly fitted reflections (job_bad_refl.hkl), the records
// of the Fourier file and correction_file.inf.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"  // sort_r
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_laue_detail.h"
#include "refinement/integrated/kv_sxtal.h"  // SCALE_SLOT
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace {

constexpr int32_t Fourier_Unit = 9, Profile_Unit = 17, Bad_Unit = 77;
constexpr float Excluded_Variance = 1.0e20f;
constexpr float Rad_To_Deg = 57.29578f;

// The two report layouts: without and with RF.
constexpr std::string_view F3 =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";
constexpr std::string_view F4 =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' "
    "=>    Chi2(Intens): ',g10.3)";

constexpr std::string_view Ical_Line = " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2";
constexpr std::string_view Member_Format = "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)";
constexpr std::string_view Row_Format = "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)";
constexpr std::string_view Bad_Format = "(4i4,i6,2f13.4,f14.4)";
constexpr std::string_view Dashes = "     -----------------------------------------------------";

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// The factors of one set of observations (all, fundamental or satellite).
struct Sums {
  float SRF = 0, SRF2 = 0, SW = 0;
};
struct Factors {
  float RF2 = 0, RF2w = 0, RF = 0;
};
float ratio(float num, float den) { return den != 0.0f ? num / den : 0.0f; }
Factors factors(const Sums& s, float wiobs2, float sqrt_iobs, float iobs) {
  Factors f;
  f.RF2w = 100.0f * std::sqrt(ratio(s.SW, wiobs2));
  f.RF = 100.0f * ratio(s.SRF, sqrt_iobs);
  f.RF2 = 100.0f * ratio(s.SRF2, iobs);
  return f;
}

// The scale of a reflection by its code: the selected scale factor, or with domains the
// phase's scale times the selected domain's population (the last one 1 minus the others).
class Scales {
 public:
  Scales(int32_t i, int32_t p) : i_(i), p_(p), n_(std::clamp(ph(i).N_Domains, 0, N_DOMAINS)) {
    if (n_ == 0) return;
    float sum = 0.0f;
    for (int32_t j = 1; j < n_; ++j) {
      P_[std::size_t(j)] = params().Phase_Values(i, SCALE_SLOT[std::size_t(j + 1)], p);
      sum += P_[std::size_t(j)];
    }
    P_[std::size_t(n_)] = 1.0f - sum;
  }
  float operator()(int32_t icod) const {
    const int32_t m = abs32(icod);
    if (m > 24) return 0.0f;
    if (n_ == 0) return params().Phase_Values(i_, SCALE_SLOT[std::size_t(m)], p_);
    return params().Phase_Values(i_, PS_Scale, p_) * P_[std::size_t(m)];
  }

 private:
  int32_t i_, p_, n_;
  std::array<float, N_DOMAINS + 1> P_{};
};

// Two blanks and the reflection's additional text, trailing blanks removed.
std::string extra_text(int32_t r, int32_t p) {
  const std::string_view t = arrays().extraSXinfo(r, p).trimmed();
  return t.empty() ? std::string() : "  " + std::string(t);
}

// One row of the reflection list.
struct ListRow {
  float s, Iobs, G, sigma, ds;
  int32_t h, k, l, t;
  std::string text;
};

// The Fourier records of a closed group: members first .. r (down the slots) with a code.
void fourier_records(std::ostream& out, int32_t first, int32_t r, int32_t p, float Iobs, float sigma, float G,
                     const Scales& scale) {
  const Refinement_Arrays& a = arrays();
  const int32_t kind = abs32(pat(p).Fou);
  // Observed moduli on the scale of the calculated ones, F_o' = F_c sqrt(I_o / G), with the
  // sigma of I_o carried through the square root; an observation at or below zero gives
  // F_o' = 0 with the sigma of a modulus whose square is sigma (as the single-crystal records).
  const float u = G > 0.0f ? (Iobs > 0.0f ? std::sqrt(Iobs / G) : 0.0f) : 1.0f;
  for (int32_t m = first; m >= r; --m) {
    if (a.ICOD(m, p) == 0) continue;  // no entry; the one before it stays as it is
    const std::array<int32_t, 3> hkl = irefs_hkl(a.IREFS(m, p));
    const float Fc = std::sqrt(std::max(a.FF(m, p), 0.0f));
    const float phi = a.FHASEN(m, p) * Rad_To_Deg;
    const float A = a.ASFA(m, p), B = a.BSFA(m, p), s = a.REFS(m, 4, p);
    const float Fo = Fc * u;
    const float sc = scale(a.ICOD(m, p)) * a.CORR(m, p);
    float term = 0.0f;
    if (Iobs > 0.0f) term = Fo * sigma / (2.0f * Iobs);
    else if (G > 0.0f) term = Fc * std::sqrt(std::max(sigma, 0.0f) / G);
    else term = sc > 0.0f ? std::sqrt(std::max(sigma, 0.0f) / sc) : 1.0f;
    const float sF = std::max(0.001f * Fo, term);
    switch (kind) {
      case 1: fio::write(out, "(3i5,4f10.4)", hkl[0], hkl[1], hkl[2], Fc, phi, Fo, sF); break;
      case 2: fio::write(out, "(3i4,2f8.2)", hkl[0], hkl[1], hkl[2], Fo, sF); break;
      case 3: fio::write(out, "(3i4,3f10.4,f8.5)", hkl[0], hkl[1], hkl[2], A, B, Fo, s); break;
      case 4: fio::write(out, "(3i4,3f12.4)", hkl[0], hkl[1], hkl[2], Fo, Fc, phi); break;
      case 5: fio::write(out, "(3i4,5f14.6)", hkl[0], hkl[1], hkl[2], Fc, phi, Fo, sF, s); break;
      default: break;
    }
  }
}

void write_correction_file() {
  Integrated_State& s = integrated();
  const int32_t n = std::clamp(s.LAUE_NCOR, 0, s.COR_LAMBDA.allocated() ? s.COR_LAMBDA.ubound(1) : 0);
  std::vector<int32_t> order(std::size_t(std::max(n, 1)));
  if (n > 0) murv::sort_r(std::span<const float>(&s.COR_LAMBDA(1), std::size_t(n)), n, order);
  fio::UnitTable& units = front().Units;
  const int32_t u = units.free_unit();
  if (u < 0 || !units.open(u, "correction_file.inf", fio::OpenMode::Replace).ok()) {
    Write_Message_Line(" => Error opening the file correction_file.inf");
    return;
  }
  std::ostream& out = units.find(u)->out();
  out << "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction\n";
  for (int32_t j = 0; j < n; ++j) {
    const int32_t c = order[std::size_t(j)];
    fio::write(out, "(3i4,5f12.5)", s.COR_HKL(1, c), s.COR_HKL(2, c), s.COR_HKL(3, c), s.COR_LAMBDA(c), s.COR_FLUX(c),
               s.COR_ABS(c), s.COR_EFF(c), s.COR_EXT(c));
  }
  units.close(u);
}

std::ostream* unit_out(int32_t n) {
  fio::Unit* u = run_unit(n);
  return u ? &u->out() : nullptr;
}

}  // namespace

namespace {

// The listing's streams: listing, summary, Fourier file, the phase's reflection list and the
// bad-reflection file (null when not written).
struct LaueOutputs {
  std::ostream *out7 = nullptr, *out8 = nullptr, *out9 = nullptr, *out17 = nullptr, *out77 = nullptr;
};

// Opens the listing's side files and writes their headers.
void open_outputs(int32_t p, int32_t i, LaueOutputs& o) {
  const Run_Controls& rc = runc();
  const Pattern_Controls& pc = pat(p);
  fio::UnitTable& units = front().Units;
  o.out7 = unit_out(Unit_Listing);
  o.out8 = unit_out(Unit_Summary);
  o.out9 = unit_out(Fourier_Unit);
  if (pc.Prf != 0) {
    Open_Run_File(11, p, -i);
    if (Run_Failed()) Stop_Warning_Box(Run_Message(), 1);
    o.out17 = unit_out(Profile_Unit);
    std::string_view title = rc.Pcr_Title.trimmed();
    if (title.substr(0, 4) == "COMM") title = title.substr(4);
    if (o.out17) {
      *o.out17 << title << '\n';
      *o.out17 << " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                  "        Additional information            \n";
    }
  }
  if (o.out9 && abs32(pc.Fou) >= 1 && abs32(pc.Fou) <= 2)
    fio::write(*o.out9, "(a,i3,1x,a30)", " Phase no.: ", i, std::string(ph(i).Phase_Name.view().substr(0, 30)));
  if (o.out7) {
    *o.out7 << Ical_Line << '\n';
    *o.out7 << "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)"
               "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda \n";
  }
  if (rc.Cry == 4) return;
  const std::string name = std::string(front().Job_Code()) + "_bad_refl.hkl";
  if (units.open(Bad_Unit, name, fio::OpenMode::Replace).ok()) {
    o.out77 = &units.find(Bad_Unit)->out();
    *o.out77 << "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)\n"
             << "  ------------------------------------------------------------\n"
             << "  => PCR-file:" << front().Job_Code() << ".pcr\n"
             << "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2\n"
             << "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   \n";
  } else {
    Write_Message_Line(" => Error opening the file " + name);
  }
}

// A line of a closing reflection for the bad-reflection file, chosen once the largest
// |delta / sigma| is known.
struct BadLine {
  float ds;
  std::string text;
};

// What the pass over the reflections gathers.
struct LauePass {
  Sums all, fund, sat;
  std::vector<ListRow> rows;
  std::vector<BadLine> bad;
  float M = 0.0f;            // the largest |delta / sigma|
  std::ostringstream body7;  // the listing's reflection lines
  int32_t npts = 0;          // points of the live plot
};

// Adds an included observation of a group with calculated G to the sums and the weighted
// sums of Iobs^2; gives its variance V and weight factor q.
void add_observation(int32_t p, int32_t i, int32_t r, int32_t t, float Iobs, float sigma, float G, float delta,
                     LauePass& lp, float& V, float& q) {
  Refinement_Arrays& a = arrays();
  Integrated_State& st = integrated();
  Sums& part = t == 0 ? lp.fund : lp.sat;
  const float dr = std::fabs(std::sqrt(Iobs) - std::sqrt(std::fabs(G)));
  const float d2 = std::fabs(delta);
  lp.all.SRF += dr;
  lp.all.SRF2 += d2;
  part.SRF += dr;
  part.SRF2 += d2;
  const laue_detail::ObservationWeight w =
      laue_detail::observation_weight(p, i, Iobs, sigma, G, a.REFS(r, 4, p), 0.04f, 0.1f);
  V = w.V;
  q = w.q;
  const float sw = q * delta * delta / V;
  const float wi = q * Iobs * Iobs / V;
  lp.all.SW += sw;
  part.SW += sw;
  st.SUM_WIOBS2(i, p) += wi;
  (t == 0 ? st.SUM_WIOBS2_FUND(i, p) : st.SUM_WIOBS2_SAT(i, p)) += wi;
}

// The reflections from the last slot down: groups of members (negative Iobs) close at the
// reflection that carries the observation.
void reflection_pass(int32_t p, int32_t i, int32_t mode, const Scales& scale, const LaueOutputs& o, LauePass& lp) {
  Refinement_Arrays& a = arrays();
  Integrated_State& st = integrated();
  const Run_Controls& rc = runc();
  const Pattern_Controls& pc = pat(p);
  const Phase_Pattern_Controls& pp = php(i, p);
  const Dimensions& dm = dims();
  const bool listing = mode == 1;
  const int32_t b = laue_detail::block_base(i, p);
  const int32_t nref = NREF_Int(i, p);
  const bool store_rows = listing && pc.Prf != 0 && o.out17;
  if (store_rows) lp.rows.reserve(std::size_t(std::max(nref, 0)));
  float G = 0.0f;
  int32_t first = 0;  // first member of the open group, 0 for none
  const bool plot = pc.Ls2 == 4 && pc.Ipr >= 0;
  const int32_t plot_limit = a.Y.allocated() ? std::min(dm.MaxPOINT, a.Y.ubound(1)) : 0;
  for (int32_t r = b + nref; r >= b + 1; --r) {
    const std::array<int32_t, 3> hkl = irefs_hkl(a.IREFS(r, p));
    const int32_t t = a.IHKL(r, p);
    const int32_t icod = a.ICOD(r, p);
    float Ical = 0.0f, Imag = 0.0f;
    std::string_view marker = " Excl";
    if (icod != 0) {
      const float sc = scale(icod);
      Ical = a.FF(r, p) * sc * a.CORR(r, p);
      const int32_t tail = dm.MaxPOINT - dm.MaxREFLX + r;
      const float mag = tail >= 1 && tail <= a.BK.ubound(1) ? a.BK(tail, p) : 0.0f;
      Imag = mag * sc * a.CORR(r, p);
      if (rc.Cry == 4) a.FOBS(r, p) = Ical;
      marker = "     ";
    }
    G += Ical;
    if (a.FOBS(r, p) < 0.0f) {
      if (first == 0) first = r;
      if (o.out7)
        fio::write(lp.body7, Member_Format, hkl[0], hkl[1], hkl[2], t, icod, Ical, Imag, a.CORR(r, p), marker,
                   a.REFS(r, 4, p), a.REFS(r, 5, p), extra_text(r, p));
      continue;
    }
    if (first == 0) first = r;
    const float Iobs = a.FOBS(r, p), sigma = a.SIGM(r, p);
    float delta = Iobs - G;
    marker = " Excl";
    float V = Excluded_Variance, q = 1.0f;
    const bool included = Iobs >= pp.Rmub * sigma && icod != 0;
    if (included) {
      if (plot && lp.npts < plot_limit) {
        ++lp.npts;
        a.Y(lp.npts, p) = Iobs;
        a.YC(lp.npts, p) = G;
        a.TXV(lp.npts, p) = a.REFS(r, 4, p);
      }
      add_observation(p, i, r, t, Iobs, sigma, G, delta, lp, V, q);
      marker = "     ";
    } else {
      delta = 0.0f;
    }
    const float ds = delta * std::sqrt(q / V);
    if (mode == 0) st.Max_Delta_Sigma_Laue = std::max(st.Max_Delta_Sigma_Laue, std::fabs(ds));
    if (listing) {
      lp.M = std::max(lp.M, std::fabs(ds));
      if (store_rows && marker == "     ")
        lp.rows.push_back({a.REFS(r, 4, p), Iobs, G, sigma, ds, hkl[0], hkl[1], hkl[2], t, extra_text(r, p)});
      if (pp.iPow == 1) {
        fio::write(lp.body7, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", hkl[0], hkl[1], hkl[2], t, icod, Ical,
                   Imag, a.CORR(r, p), marker, a.REFS(r, 4, p), a.REFS(r, 5, p));
        fio::write(lp.body7, "(22x,2f13.4,14x,f14.4)", Iobs, G, ds);
      } else {
        fio::write(lp.body7, Row_Format, hkl[0], hkl[1], hkl[2], t, icod, Iobs, Ical, Imag, ds, a.CORR(r, p), marker,
                   a.REFS(r, 4, p), a.REFS(r, 5, p));
        if (o.out77)
          lp.bad.push_back({std::fabs(ds), fio::line(Bad_Format, hkl[0], hkl[1], hkl[2], t, icod, Iobs, Ical, ds)});
      }
      if (o.out9 && pc.Fou != 0 && rc.Cry != 0) fourier_records(*o.out9, first, r, p, Iobs, sigma, G, scale);
    }
    G = 0.0f;
    first = 0;
  }
}

// The phase's reflection list in order of sin(theta)/lambda.
void write_reflection_list(std::ostream& out17, const std::vector<ListRow>& rows) {
  std::vector<float> s(rows.size());
  for (std::size_t j = 0; j < rows.size(); ++j) s[j] = rows[j].s;
  std::vector<int32_t> order(rows.size());
  murv::sort_r(s, int32_t(rows.size()), order);
  for (int32_t o : order) {
    const ListRow& w = rows[std::size_t(o - 1)];
    fio::write(out17, "(f12.5,4f12.2,3i4,i5,a)", w.s, w.Iobs, w.G, w.sigma, w.ds, w.h, w.k, w.l, w.t, w.text);
  }
}

// Closes the listing's side files, merging the Fourier file's equivalents after the last phase
// and the magnetic intensities when asked for.
void close_outputs(int32_t p, int32_t i, const LaueOutputs& o) {
  const Run_Controls& rc = runc();
  const Pattern_Controls& pc = pat(p);
  const Phase_Controls& f = ph(i);
  fio::UnitTable& units = front().Units;
  if (pc.Fou == 5 && rc.Cry != 0 && i == rc.Nph && o.out9) {
    const LaueServices& sv = laue_services();
    if (sv.Merge_Equivalents) {
      o.out9->flush();
      sv.Merge_Equivalents(Fourier_Unit, 1);
    } else {
      Write_Message_Line(" => Equivalent reflections of the Fourier file not merged: no merging in this program");
    }
    units.close(Fourier_Unit);
  }
  if (o.out77) units.close(Bad_Unit);
  if (pc.Prf != 0) units.close(Profile_Unit);
  const int32_t jbt = abs32(f.Jbt);
  if ((jbt == 1 || jbt == 5) && f.MAG_MERGE) {
    float scratch = 0.0f;
    if (laue_services().Merge_Equivalents_Int) laue_services().Merge_Equivalents_Int(p, i, scratch);
    else Write_Message_Line(" => Magnetic intensities not merged: no merging in this program");
  }
}

// The factors of the phase on the screen and the listing (mode 0) or the summary and the
// listing (mode 1), with those of the fundamental (Ff) and satellite (Fs) reflections.
void report_factors(int32_t p, int32_t i, int32_t mode, const LaueOutputs& o, const Factors& F, const Factors& Ff,
                    const Factors& Fs, float chi2) {
  const Phase_Controls& f = ph(i);
  if (abs32(php(i, p).iPow) > 1) {
    if (mode == 0) {
      Write_Message_Value(" => Phase:", i, 0.0f, 1);
      Write_Message_Value(" =>    RF2 -factor : ", 0, F.RF2, 2);
      Write_Message_Value(" =>    RF2w-factor : ", 0, F.RF2w, 2);
      Write_Message_Value(" =>    Chi2(Intens): ", 0, chi2, 2);
      if (std::ostream* u = unit_out(Unit_Listing)) fio::write(*u, F3, i, F.RF2, F.RF2w, chi2);
      return;
    }
    for (std::ostream* u : {o.out8, o.out7})
      if (u) fio::write(*u, F3, i, F.RF2, F.RF2w, chi2);
    return;
  }
  if (mode == 0) {
    Write_Message_Value(" => Phase:", i, 0.0f, 1);
    Write_Message_Value(" =>    RF2 -factor : ", 0, F.RF2, 2);
    Write_Message_Value(" =>    RF2w-factor : ", 0, F.RF2w, 2);
    Write_Message_Value(" =>    RF  -factor : ", 0, F.RF, 2);
    Write_Message_Value(" =>    Chi2(Intens): ", 0, chi2, 2);
    if (std::ostream* u = unit_out(Unit_Listing)) fio::write(*u, F4, i, F.RF2, F.RF2w, F.RF, chi2);
    if (f.Nvk != 0) {
      Write_Message_Value(" => RF2-satellites : ", 0, Fs.RF2, 2);
      Write_Message_Value(" => RF -satellites : ", 0, Fs.RF, 2);
    }
    return;
  }
  for (std::ostream* u : {o.out8, o.out7})
    if (u) fio::write(*u, F4, i, F.RF2, F.RF2w, F.RF, chi2);
  if (f.Nvk == 0) return;
  for (std::ostream* u : {o.out8, o.out7}) {
    if (!u) continue;
    fio::write(*u, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", Ff.RF2);
    fio::write(*u, "(a,g10.3)", " =>    RF  - fundamental reflections: ", Ff.RF);
    fio::write(*u, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", Ff.RF2w);
  }
  for (std::ostream* u : {o.out8, o.out7}) {
    if (!u) continue;
    fio::write(*u, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", Fs.RF2);
    fio::write(*u, "(a,g10.3)", " =>    RF  - satellite   reflections: ", Fs.RF);
    fio::write(*u, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", Fs.RF2w);
  }
}

}  // namespace

void Laue_Statistics(int32_t p, int32_t i, int32_t mode, int32_t cycle) {
  Integrated_State& st = integrated();
  const Run_Controls& rc = runc();
  const Pattern_Controls& pc = pat(p);
  const Phase_Controls& f = ph(i);
  Phase_Pattern_Controls& pp = php(i, p);
  const bool listing = mode == 1;
  const Scales scale(i, p);

  LaueOutputs o;
  if (listing) open_outputs(p, i, o);

  st.SUM_WIOBS2(i, p) = 0.0f;
  st.SUM_WIOBS2_FUND(i, p) = 0.0f;
  st.SUM_WIOBS2_SAT(i, p) = 0.0f;
  if (mode == 0) st.Max_Delta_Sigma_Laue = 0.0f;
  LauePass lp;
  reflection_pass(p, i, mode, scale, o, lp);
  if (o.out7) *o.out7 << lp.body7.str();
  if (o.out77)
    for (const BadLine& l : lp.bad)
      if (l.ds > 0.6f * lp.M) *o.out77 << l.text << '\n';

  // ---- closing sequence ----
  const bool store_rows = listing && pc.Prf != 0 && o.out17;
  if (store_rows && !lp.rows.empty()) write_reflection_list(*o.out17, lp.rows);
  const bool plot = pc.Ls2 == 4 && pc.Ipr >= 0;
  const int32_t plotted = rc.Range_Pattern == 0 ? 1 : rc.Range_Pattern;
  if (plot && p == plotted) {
    data().NPTS(p) = lp.npts;
    Update_Live_Plot(cycle);
  }
  if (listing) close_outputs(p, i, o);

  // ---- the factors ----
  const Factors F = factors(lp.all, st.SUM_WIOBS2(i, p), st.SUM_SQRT_IOBS(i, p), st.SUM_IOBS(i, p));
  const float chi2 = lp.all.SW / float(std::max(st.NOBS_PHASE(i, p) - setup().NPAR_PHASE(i), 1));
  st.CHI2_PHASE(i, p) = chi2;
  pp.R_BRAGG_PHASE = F.RF2;
  Factors Ff, Fs;
  if (f.Nvk != 0) {
    if (st.SUM_SQRT_IOBS_FUND(i, p) > 1.0f)
      Ff = factors(lp.fund, st.SUM_WIOBS2_FUND(i, p), st.SUM_SQRT_IOBS_FUND(i, p), st.SUM_IOBS_FUND(i, p));
    if (st.SUM_SQRT_IOBS_SAT(i, p) > 1.0f)
      Fs = factors(lp.sat, st.SUM_WIOBS2_SAT(i, p), st.SUM_SQRT_IOBS_SAT(i, p), st.SUM_IOBS_SAT(i, p));
  }
  if (listing) {
    for (std::ostream* u : {o.out7, o.out8})
      if (u) fio::write(*u, "(/a)", Dashes), fio::write(*u, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", p),
                 fio::write(*u, "(a)", Dashes);
  }
  if (mode != 0 && mode != 1) return;
  report_factors(p, i, mode, o, F, Ff, Fs, chi2);
  if (listing) write_correction_file();
}

}  // namespace kv
