// The intensity file of a run in the form its job asks for: powder-style, satellites of a
// propagation vector (with or without domain averaging), twin domains, or the plain form with
// its flipping-ratio and time-of-flight Laue variants; then the summary of the run.
#include <cmath>
#include <string>

#include "data_reduction/pilvore.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/format.h"

namespace pilvore {

namespace {

using namespace data_kind;

// Writes the merged reflections to the intensity file, then the run's summary to the listing and
// the console. IntensityWriter picks one of five layouts and goes through run.indep: intensity and
// sigma are the group's averages, while key and angles come from its reference reflection. The
// Laue kind gets no title and format lines, and its records use the reflection file's own format
// where the layout has a Laue branch. Rejections by the twin law are counted in run.totals, so the
// summary must follow the intensity file.
constexpr std::string_view plain_format = "(3i4,2F14.4,i5,4f8.2)";
constexpr std::string_view satellite_format = "(3i4,i5,2F14.4,i5,4f8.2)";
constexpr std::string_view flipping_format = "(3i4,2f10.6,i5,f8.5,3f8.2,a)";
constexpr std::string_view plain_code = "   0   0";
constexpr std::string_view flipping_code = "   2   0   0.9400   0.9400  0  0";
constexpr std::string_view twin_code = "   0   1";

Vec3i nearest_int(const Vec3f& h) { return {fio::nint(h[0]), fio::nint(h[1]), fio::nint(h[2])}; }

// 1 - c^2, c the cosine between the scattering vector of a normal-beam measurement and the
// vertical axis: gamma is a2, omega a4 and nu a3 of a flipping-ratio record.
float vertical_sine2(const Reflection& r, float wavelength) {
  // The angles are passed as gamma, omega, nu, that is a2, a4, a3, not in the order of the record.
  // A scattering vector of (3, 0, 4) has length 5 and c = 0.8, which gives 0.36; a zero vector
  // gives 0 instead of a division by zero.
  const Vec3f q = murv::Z_From_Normal_Beam(wavelength, r.a2, r.a4, r.a3);
  const float len = std::sqrt(murv::dot(q, q));
  if (len <= 0.0f) return 0.0f;
  const float c = q[2] / len;
  return 1.0f - c * c;
}

class IntensityWriter {
 public:
  explicit IntensityWriter(Run& run)
      : run_(run), job_(run.job), f_(*run.intf), kind_(run.job.data_kind), laue_(kind_ == laue_tof) {
    if (laue_) laue_format_ = own_format();
  }

  void write() {
    // The order of the tests is a ranking: powder beats a propagation vector, which beats a twin
    // law. Domain averaging asked for without a propagation vector has no effect here.
    if (job_.powder) powder();
    else if (job_.kvec_given && job_.domain) domain_averaged();
    else if (job_.kvec_given) satellites();
    else if (job_.twin) twin_domains();
    else plain();
  }

 private:
  Run& run_;
  const Data_Reduction_Job& job_;
  std::ostream& f_;
  const int32_t kind_;
  const bool laue_;
  std::string laue_format_;

  const Reflection& ref(const Independent& g) const { return run_.reading.refl[std::size_t(g.ini - 1)]; }

  // Kind 7 writes with the file's own record format, one text item added at its end.
  std::string own_format() const {
    std::string fmt = run_.reading.kind7_format.trim();
    const std::size_t close = fmt.rfind(')');
    // The text item goes in before the last closing parenthesis: (3i4,2f10.2) becomes
    // (3i4,2f10.2,a). A format without one stays as it is.
    if (close != std::string::npos) fmt.replace(close, 1, ",a)");
    return fmt;
  }
  template <class... A>
  void laue_line(const A&... items) {
    // The format comes from the input, so it may not suit these items. A failed write shows either
    // in the status or as a FormatError, and both end in the same stop with a message.
    fio::Status st;
    try {
      st = fio::write_checked(f_, laue_format_, items...);
    } catch (const fio::FormatError& e) {
      st = fio::Status::error(5006, e.what());
    }
    if (!st.ok())
      stop_run(run_, {" => The record format of the reflections file cannot write the intensity file: " + st.message});
  }

  void header(std::string_view format, std::string_view code) {
    if (laue_) return;
    fio::write(f_, "(a)", job_.title);
    fio::write(f_, "(a)", format);
    fio::write(f_, "(f9.5,a)", job_.wavelength, code);
  }

  // The asymmetric-unit equivalent of the integral indices. Without the Friedel law in a group
  // without a centre, h and -h stay apart: the Friedel mate of the unit's index is written when
  // the unit's index is not a proper image of h.
  Vec3i unit_index(const Vec3i& h0) const {
    const Vec3i u = murv::get_hequiv_asu(h0, run_.group);
    if (job_.friedel || run_.group.centre_code != murv::inversion_centre::none) return u;
    if (murv::hkl_equivi(h0, u, run_.group)) return u;
    return {-u[0], -u[1], -u[2]};
  }

  void plain() {
    if (kind_ == flipping) header("(3i4,2f10.6,i5,f8.5,3f8.2,a)", flipping_code);
    else header(plain_format, plain_code);
    for (const Independent& g : run_.indep) {
      const Reflection& r = ref(g);
      // Only the plain record is reduced to the asymmetric unit; Laue and flipping-ratio records
      // keep the reference's own rounded index.
      const Vec3i h0 = nearest_int(r.h);
      const std::string_view text = dubious_field(g);
      if (laue_) {
        laue_line(h0, g.mean, g.sigma, r.cod, r.lambda, r.two_theta, r.absorption, r.tbar, text);
      } else if (kind_ == flipping) {
        fio::write(f_, flipping_format, h0, g.mean, g.sigma, int32_t(1), vertical_sine2(r, job_.wavelength), 0.0f, 0.0f,
                   0.0f, text);
      } else {
        fio::write(f_, "(3i4,2f14.4,i5,4f8.2,a)", unit_index(h0), g.mean, g.sigma, int32_t(1), r.key, r.a2, r.a3, r.a4,
                   text);
      }
    }
  }

  void powder() {
    if (!laue_) {
      fio::write(f_, "(a)", job_.title);
      fio::write(f_, "(a)", "Intensities to be read from Korvalin JBT=-3, IRF=2");
    }
    for (const Independent& g : run_.indep) {
      const Vec3i h = unit_index(nearest_int(ref(g).h));
      // With F = sqrt(I) the error becomes sigma(I) / 2F: an average of 100 with sigma 4 gives 10
      // and 0.2.
      const float fobs = std::sqrt(g.mean);
      fio::write(f_, "(3i4,i6,2f14.4)", h, murv::hkl_multi(h, run_.group, job_.friedel), fobs, 0.5f * g.sigma / fobs);
    }
  }

  // ---- propagation vector ----

  void satellite_header() { header(satellite_format, kind_ == flipping ? "   2   0" : plain_code); }

  void satellites() {
    satellite_header();
    const murv::K_Vector_Group& gk = run_.kgroup;
    fio::write(f_, "(i6,a)", gk.arm_count, "  ! Number of Propagation vectors (star_k)");
    // The arm numbers listed here are those the merge stored in ivk, so a record's fourth number
    // points to its vector in this list.
    for (int32_t a = 1; a <= gk.arm_count; ++a) fio::write(f_, "(i4,3f10.4)", a, gk.arms(a));
    for (const Independent& g : run_.indep) {
      const Reflection& r = ref(g);
      const std::string_view text = dubious_field(g);
      if (laue_)
        laue_line(g.hint, g.ivk, g.mean, g.sigma, r.cod, r.lambda, r.two_theta, r.absorption, r.tbar, text);
      else
        fio::write(f_, "(3i4,i5,2f14.4,i5,4f8.2,a)", g.hint, g.ivk, g.mean, g.sigma, int32_t(1), r.key, r.a2, r.a3, r.a4,
                   text);
    }
  }

  // The number of domain families; the header's vector lines.
  int32_t domain_header() {
    satellite_header();
    const murv::K_Vector_Group& gk = run_.kgroup;
    const Vec3f& k1 = gk.arms(1);
    // When -k is equivalent to k the whole star counts as one set and its full size is returned.
    // Otherwise the star is split into halves for k and -k: 6 arms return 6 in the first case and
    // 3 in the second.
    if (gk.minus_k_equivalent) {
      fio::write(f_, "(i6,a)", int32_t(1), "  ! Number of Propagation vectors (Domain averaged for all k in the star)");
      fio::write(f_, "(i4,3f10.4)", int32_t(1), k1);
      return gk.arm_count;
    }
    if (!laue_) {
      fio::write(f_, "(i6,a)", int32_t(2), "  ! Number of Propagation vectors (Domain averaged: only k,-k)");
      fio::write(f_, "(i4,3f10.4)", int32_t(1), k1);
      fio::write(f_, "(i4,3f10.4)", int32_t(2), Vec3f{-k1[0], -k1[1], -k1[2]});
    }
    return gk.arm_count / 2;
  }

  void domain_averaged() {
    const int32_t df = domain_header();
    std::vector<Independent>& indep = run_.indep;
    // Arm numbers up to df become 1, higher ones 2, and 0 stays 0: with df = 3, arms 1 to 3 become
    // 1 and arms 4 to 6 become 2. The numbers are overwritten in run.indep, so a later step cannot
    // get the arms back from it.
    for (Independent& g : indep) g.ivk = g.ivk > df ? 2 : (g.ivk >= 1 ? 1 : 0);
    std::vector<bool> marked(indep.size(), false);
    int32_t families = 0;
    for (std::size_t g = 0; g < indep.size(); ++g) {
      if (marked[g]) continue;
      int32_t c = 1;
      float sum_i = indep[g].mean, sum_s = indep[g].sigma, spread = 0.0f;
      const float key = ref(indep[g]).key;
      // run.indep follows the key order of the references, so the first key outside the window
      // ends the search. Within it, a family takes reflections with the same lattice point and the
      // same reduced arm number.
      for (std::size_t i = g + 1; i < indep.size() && std::abs(ref(indep[i]).key - key) <= domain_key_window; ++i) {
        if (indep[i].hint != indep[g].hint || indep[i].ivk != indep[g].ivk) continue;
        marked[i] = true;
        ++c;
        sum_i += indep[i].mean;
        sum_s += indep[i].sigma;
        spread += std::abs(indep[g].mean - indep[i].mean);
      }
      marked[g] = true;
      ++families;
      // The average over the c members found is multiplied by df, so a family with fewer members
      // is still brought to the full number. Averages 10 and 14 with df = 3 give 3 x 24 / 2 = 36;
      // the spread, measured from the first member, gives 100 x 4 / 24 = 16.7 %.
      family_line(indep[g], float(df) * sum_i / float(c), float(df) * sum_s / float(c), 100.0f * spread / sum_i, c);
    }
    fio::write(run_.con, "(a,i6)", " => Number of domain-averaged reflections    : ", families);
  }

  void family_line(const Independent& g, float i_dom, float s_dom, float r_dom, int32_t c) {
    const Reflection& r = ref(g);
    // The dubious mark is that of the family's first reflection; marks of the others are not
    // carried over.
    const std::string_view text = dubious_field(g);
    if (laue_)
      laue_line(g.hint, g.ivk, i_dom, s_dom, r.cod, r.lambda, r.two_theta, r.absorption, r.tbar, text);
    else
      fio::write(f_, "(3i4,i5,2f14.4,i5,4f8.2,a,f8.2,i5,a)", g.hint, g.ivk, i_dom, s_dom, int32_t(1), r.key, r.a2, r.a3,
                 r.a4, "     ", r_dom, c, text);
  }

  // ---- twin law ----

  void twin_domains() {
    header(kind_ == flipping ? flipping_format : plain_format, twin_code);
    for (std::ostream* os : {&run_.con, run_.out}) {
      fio::write(*os, "(a)", "");
      fio::write(*os, "(a)", " => Indices have been transformed according to TWIN commands ");
    }
    const Twin_Law& law = run_.twin;
    const murv::Space_Group* dgroup = law.spg_given ? &run_.domain_group : nullptr;
    for (const Independent& g : run_.indep) {
      const Reflection& r = ref(g);
      std::array<Vec3f, max_domains> hd{};
      std::array<int32_t, max_domains> p{};
      const std::array<float, 4> observed{r.key, r.a2, r.a3, r.a4};
      Twin_Domain_Contributions(law, r.h, hd, p, run_.con, &observed, dgroup);
      int32_t h = 0;
      // h ends as the lowest-numbered contributing domain, or 0 when none contributes, which sends
      // the reflection to the rejection file.
      for (int32_t d = 1; d <= law.n_domains && h == 0; ++d)
        if (p[std::size_t(d - 1)] == domain_mark::contributes) h = d;
      // The other contributing domains are written first, from the highest number down, with -1
      // and 0 in the places of intensity and sigma. If domains 1 and 3 contribute, the line of 3
      // comes first and the line of 1 follows with the measured average.
      for (int32_t d = law.n_domains; d >= h + 1 && h >= 1; --d)
        if (p[std::size_t(d - 1)] == domain_mark::contributes)
          fio::write(f_, "(3i4,2f14.4,i5)", nearest_int(hd[std::size_t(d - 1)]), -1.0f, 0.0f, d);
      if (h >= 1)
        fio::write(f_, "(3i4,2f14.4,i5,4f8.2,a)", nearest_int(hd[std::size_t(h - 1)]), g.mean, g.sigma, h, r.key, r.a2,
                   r.a3, r.a4, dubious_field(g));
      else
        domain_rejection(g, r, hd, p);
    }
  }

  void domain_rejection(const Independent& g, const Reflection& r, const std::array<Vec3f, max_domains>& hd,
                        const std::array<int32_t, max_domains>& p) {
    std::ostream& rej = *run_.rej;
    Merge_Totals& t = run_.totals;
    // The heading is written just before the first rejection, so this test has to come before the
    // count goes up.
    if (t.domain_rejected == 0) {
      fio::write(rej, "(a)", "");
      fio::write(rej, "(a)", " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:");
      fio::write(rej, "(a)", "");
    }
    ++t.domain_rejected;
    t.domain_rejected_sum += g.mean;
    fio::write(rej, "(a)", "");
    fio::write(rej, "(a,3f6.2,2f10.2,a)", " => Reflection:", r.h, g.mean, g.sigma,
               " has been rejected for the present TWIN LAW");
    const std::string forbidden = " Forbidden in " + run_.twin.domain_spg_symbol.trim();
    for (int32_t d = 1; d <= run_.twin.n_domains; ++d) {
      const std::size_t k = std::size_t(d - 1);
      // No domain contributes when this is called, so a mark other than none cannot be a
      // contributing one, and its line names the group that forbids it.
      if (p[k] != domain_mark::none)
        fio::write(rej, "(a,i3,a,3f6.2,a)", "                Domain:", d, "    -> ", hd[k], forbidden);
      else
        fio::write(rej, "(a,i3,a,3f6.2)", "                Domain:", d, "    -> ", hd[k]);
    }
  }
};

void summary_block(const Run& run, std::ostream& os) {
  const Merge_Totals& t = run.totals;
  fio::write(os, "(a)", "");
  fio::write(os, "(a,i6)", " => Number of reflections read               : ", int32_t(run.reading.refl.size()));
  fio::write(os, "(a,i6)", " => Number of valid independent   reflections: ", int32_t(run.indep.size()));
  // n_obs counts the measured reflections in groups of two or more, not the groups.
  fio::write(os, "(a,i6)", " => Number of obs. with equival.  reflections: ", t.n_obs);
  fio::write(os, "(a,i6)", " => Number of rejected (absences) reflections: ", t.absences);
  fio::write(os, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", t.r_internal);
  fio::write(os, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", t.r_weighted);
  fio::write(os, "(a,f6.2)", " => Average sigma for equivalent reflections : ", t.average_sigma);
}

void domain_summary(const Run& run, std::ostream& os) {
  const Merge_Totals& t = run.totals;
  // With nothing rejected the average is reported as 0 instead of dividing by zero.
  const float average = t.domain_rejected > 0 ? t.domain_rejected_sum / float(t.domain_rejected) : 0.0f;
  fio::write(os, "(a,i6)", " => Number of domain rejected reflections    : ", t.domain_rejected);
  fio::write(os, "(a,f9.2)", " => Average intensity of domain rejected ref.: ", average);
}

}  // namespace

void write_intensity_file(Run& run) { IntensityWriter(run).write(); }

void write_summary(Run& run) {
  for (std::ostream* os : {run.out, &run.con}) {
    summary_block(run, *os);
    if (run.job.twin) domain_summary(run, *os);
  }
}

}  // namespace pilvore
