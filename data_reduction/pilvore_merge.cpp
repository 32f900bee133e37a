// From the reflection store to the independent reflections: ordering by the key, the listing
// header with the job's conditions, the space group (and the domains' and the propagation
// vector's groups), the grouping of equivalents within the key window, their weighted
// averages with the dubious test, and the agreement statistics of the equivalents.
#include <algorithm>
#include <cmath>
#include <string>

#include "data_reduction/pilvore.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace pilvore {

namespace {

// Turns the stored reflections into independent ones and measures how well equivalents agree.
// order_reflections sorts the store by key, and the merge depends on that order. In between,
// set_up_symmetry applies the scale factor and builds the groups that the equivalence tests use.
// Merger then marks a grouped reflection in run.mark with the 1-based position of its group's
// reference and appends one Independent per group to run.indep. agreement_statistics reads both
// back, so it must follow the merge.
Vec3i nearest_int(const Vec3f& h) { return {fio::nint(h[0]), fio::nint(h[1]), fio::nint(h[2])}; }
Vec3f as_real(const Vec3i& h) { return {float(h[0]), float(h[1]), float(h[2])}; }

void both(Run& run, std::string_view line) {
  fio::write(run.con, "(a)", line);
  fio::write(*run.out, "(a)", line);
}

}  // namespace

// ==== Ordering ===========================================================================

void order_reflections(Run& run) {
  std::vector<Reflection>& refl = run.reading.refl;
  const int32_t n = int32_t(refl.size());
  std::vector<float> keys(refl.size());
  for (std::size_t i = 0; i < refl.size(); ++i) keys[i] = refl[i].key;
  std::vector<int32_t> index(refl.size());
  // sort_r fills index with 1-based positions, hence the i - 1 below. The records themselves are
  // moved, so a position held from before this step no longer names the same reflection.
  murv::sort_r(keys, n, index);
  std::vector<Reflection> sorted;
  sorted.reserve(refl.size());
  for (int32_t i : index) sorted.push_back(refl[std::size_t(i - 1)]);
  refl.swap(sorted);
  fio::write(run.con, "(a)", " => Reflections ordered by ascending two-theta O.K.!");
}

// ==== Listing header and set-up ==========================================================

void write_listing_header(Run& run) {
  std::ostream& out = *run.out;
  const std::string& code = run.job.output_code;
  for (std::string_view l : banner_lines) fio::write(out, "(a)", l);
  if (run.interactive)
    fio::write(out, "(a)", " Control file: interactive");
  else
    fio::write(out, "(a,a)", " Control file: ", run.job_file);
  fio::write(out, "(a,a)", " Input   file: ", run.job.input_file);
  fio::write(out, "(a,a)", " Output  file: ", code + ".out");
  fio::write(out, "(a,a)", " Reflex  file: ", code + ".int");
  fio::write(out, "(a,a)", " Reject  file: ", code + ".rej");
  for (const std::string& l : run.reading.description) fio::write(out, "(a)", l);
  fio::write(out, "(a,i6)", " => Number of reflections read: ", int32_t(run.reading.refl.size()));
  for (const std::string& l : run.reading.notices) fio::write(out, "(a)", l);
}

namespace {

void write_conditions(Run& run) {
  Data_Reduction_Job& job = run.job;
  std::ostream& out = *run.out;
  if (job.scale_given) {
    fio::write(out, "(a,f8.4,a)", " => A scale factor ", job.scale, " has been applied to intensities and sigmas ");
    // Scaling changes the stored records in place, so it must happen once and before the merge.
    // Intensity and sigma take the same factor, which keeps their ratio and the relative 1/sigma^2
    // weights.
    for (Reflection& r : run.reading.refl) {
      r.intensity *= job.scale;
      r.sigma *= job.scale;
    }
  }
  if (run.reading.real_indices) both(run, " => hkl indices will be treated as real numbers ");
  if (job.kvec_given) fio::write(out, "(a,3f8.4)", " => Input propagation vector: ", job.kvec);
  if (job.statistics)
    both(run, " => Statistical errors are considered for sigmas of average intensisites (propagation error formula)");
  else
    both(run,
         " => Statistics is NOT considered for sigmas of average intensities: exp. variance weighted with 1/sigmas^2");
  if (!job.trans_given) return;
  fio::write(out, "(a)", " => Input indices trasformed with matrix: ");
  const fio::Mat3f& t = job.trans;
  const std::array<std::string_view, 3> left{"         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
  const std::array<std::string_view, 3> right{" )   (Hold)", " )   (Kold)", " )   (Lold)"};
  for (int i = 1; i <= 3; ++i)
    fio::write(out, "(a,3f7.2,a)", left[std::size_t(i - 1)], Vec3f{t(i, 1), t(i, 2), t(i, 3)}, right[std::size_t(i - 1)]);
  if (job.kvec_given) {
    // The input vector has been listed by now and is replaced in the job. Build_K_Group reads
    // job.kvec later, so the star is built in the transformed setting.
    job.kvec = t * job.kvec;
    fio::write(out, "(a,3f8.4)", " => Transformed propagation vector: ", job.kvec);
  }
}

// The group of a symbol; a symbol the library cannot build stops the run with its message.
void build_group(Run& run, const fio::FStr<20>& symbol, murv::Space_Group& group, int32_t line) {
  if (!symbol.blank()) {
    // The library keeps its symmetry error in shared state, so it is reset first: a failure left
    // by an earlier symbol would otherwise make a good one look bad. The group counts as built
    // only with no error and a positive multiplicity.
    murv::init_err_symm();
    murv::Set_SpaceGroup(symbol.view(), group);
    if (!murv::symmetry_error.failed && group.multiplicity > 0) return;
  }
  std::vector<std::string> lines{
      symbol.blank() ? " => No space-group symbol given"
                     : " => The space group cannot be built from the symbol: " + symbol.trim()};
  if (murv::symmetry_error.failed) lines.push_back(" => " + std::string(fio::trim_view(fio::adjustl(murv::symmetry_error.text()))));
  if (line > 0) {
    lines.push_back(" => in the file: " + run.job_file);
    lines.push_back(murv::check_input_line(line));
  }
  stop_run(run, lines);
}

std::string answer(Run& run) {
  std::string a;
  if (!run.in.next(a)) stop_run(run, {" => End of the console input: the dialogue cannot go on"});
  return a;
}

void space_groups(Run& run) {
  Data_Reduction_Job& job = run.job;
  std::ostream& out = *run.out;
  if (run.interactive) {
    fio::write_noadvance(run.con, "(a)", " => Give the symbol (H-M,Hall,number) of the space group: ");
    run.con.flush();
    job.spg_symbol = fio::adjustl(fio::cut_pad(answer(run), 20));
  }
  fio::write(out, "(a,a)", " => Input Space Group Symbol: ", job.spg_symbol.trimmed());
  build_group(run, job.spg_symbol, run.group, job.spg_line);
  murv::write_spacegroup(run.group, out);
  if (job.cell_given) murv::write_crystal_cell(job.cell, out);
  if (!job.twin) return;
  Write_Twin_Law(run.twin, out, run.con, job.cell_given ? &job.cell : nullptr);
  if (!run.twin.spg_given) return;
  build_group(run, run.twin.domain_spg_symbol, run.domain_group, 0);
  fio::write(out, "(a)", "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES");
  fio::write(out, "(a)", "     ==========================================================================");
  murv::write_spacegroup(run.domain_group, out);
}

}  // namespace

void set_up_symmetry(Run& run) {
  write_conditions(run);
  run.indep.clear();
  space_groups(run);
  if (run.interactive && run.group.centre_code == murv::inversion_centre::none) {
    fio::write(run.con, "(a)", " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ");
    const std::string a = answer(run);
    // Only a first character n or N switches the Friedel law off; an empty reply leaves the job's
    // setting unchanged.
    if (!a.empty() && (a[0] == 'n' || a[0] == 'N')) run.job.friedel = false;
  }
  // This has to follow write_conditions, which may transform the vector, and space_groups, which
  // builds the group the star is derived from.
  if (run.job.kvec_given) {
    murv::Build_K_Group(run.job.kvec, run.group, run.kgroup);
    murv::Write_K_Group(run.kgroup, run.out);
  }
}

// ==== Grouping and averaging =============================================================

namespace {

// Keeps a member's intensity under its group's average. Without a propagation vector, 8 + 12 + 18
// = 38 characters precede it in a member line and 8 + 12 + 4 + 14 = 38 in a group line.
const std::string blanks18(18, ' ');
const std::string blanks3(3, ' ');
constexpr std::string_view sound_text = "                      ";
constexpr std::string_view dubious_text = " <- Dubious reflection";
static_assert(sound_text.size() == 22 && dubious_text.size() == 22);

// Makes one pass over the sorted reflections. One not yet marked becomes the reference of a new
// group, later ones are tested against it, and the group is averaged and listed before the pass
// goes on.
class Merger {
 public:
  explicit Merger(Run& run)
      : run_(run), refl_(run.reading.refl), out_(*run.out), kvec_(run.job.kvec_given), n_(int32_t(refl_.size())) {}

  void run() {
    headers();
    run_.mark.assign(refl_.size(), 0);
    const int32_t every = std::max(n_ / 60, 100);
    for (int32_t i = 1; i <= n_; ++i) {
      if (i % every == 0) fio::write(run_.con, "(a,i10)", "=> Reflection:", i);
      // A non-zero mark means an earlier reference has taken this reflection. An absent one keeps
      // the mark 0, but the pass does not return to it.
      if (mark(i) != 0) continue;
      Independent g;
      if (kvec_) arm_of(at(i).h, g.ivk, g.hint);
      else if (absent(i)) continue;
      new_group(i, g);
      candidates(i, g);
      average(i, g);
      group_line(i, g);
      run_.indep.push_back(g);
    }
  }

 private:
  Run& run_;
  std::vector<Reflection>& refl_;
  std::ostream& out_;
  const bool kvec_;
  const int32_t n_;
  // Sum of 1/sigma^2 over the group being built: started by new_group, extended by candidates and
  // used as the divisor in average, which must therefore come after both.
  float weight_ = 0.0f;

  Reflection& at(int32_t i) { return refl_[std::size_t(i - 1)]; }
  int32_t& mark(int32_t i) { return run_.mark[std::size_t(i - 1)]; }

  void headers() {
    if (run_.job.trans_given) {
      fio::write(out_, "(a)", "    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE");
      fio::write(out_, "(a)", "    ==========================================================================");
    } else {
      fio::write(out_, "(a)", "    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION");
      fio::write(out_, "(a)", "    =====================================================================");
    }
    if (kvec_)
      fio::write(out_, "(a)", "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv       Numor    2Theta");
    else
      fio::write(out_, "(a)", "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta");
  }

  // The first arm l of the star with h - k_l integral: its number and the lattice point;
  // arm 0 and the nearest integers when none fits.
  void arm_of(const Vec3f& h, int32_t& arm, Vec3i& hint) const {
    const murv::K_Vector_Group& gk = run_.kgroup;
    for (int32_t l = 1; l <= gk.arm_count; ++l) {
      const Vec3f d = h - gk.arms(l);
      if (murv::zbelongv(d)) {
        arm = l;
        hint = nearest_int(d);
        return;
      }
    }
    arm = 0;
    hint = nearest_int(h);
  }

  // Without a propagation vector: the reference gets integral indices, and a forbidden one
  // goes to the rejection file.
  bool absent(int32_t i) {
    Reflection& r = at(i);
    // The rounded indices are stored back, so the equivalence tests and the intensity file see
    // them for the reference. A candidate's own indices are not rounded before it is compared.
    r.h = as_real(nearest_int(r.h));
    if (!murv::hkl_absentr(r.h, run_.group)) return false;
    ++run_.totals.absences;
    fio::write(*run_.rej, "(3i4,2f12.3,4f8.2,i12)", nearest_int(r.h), r.intensity, r.sigma, r.key, r.a2, r.a3, r.a4,
               r.numor);
    return true;
  }

  void member_line(int32_t q, int32_t arm, const Vec3i& hint) {
    const Reflection& r = at(q);
    if (kvec_)
      fio::write(out_, "(i8,3f8.4,a,2f12.3,a,3i4,i5,i12,f10.4)", q, r.h, blanks18, r.intensity, r.sigma, blanks3, hint,
                 arm, r.numor, r.key);
    else
      fio::write(out_, "(i8,3i4,a,2f12.3,i12,f10.4)", q, nearest_int(r.h), blanks18, r.intensity, r.sigma, r.numor,
                 r.key);
  }

  void new_group(int32_t i, Independent& g) {
    mark(i) = i;
    const float s = at(i).sigma;
    weight_ = 1.0f / (s * s);
    g.ini = g.fin = i;
    g.neqv = 1;
    member_line(i, g.ivk, g.hint);
  }

  bool equivalent(int32_t i, int32_t q, const Independent& g, int32_t& arm, Vec3i& hint) const {
    const Reflection& ri = refl_[std::size_t(i - 1)];
    const Reflection& rq = refl_[std::size_t(q - 1)];
    if (!kvec_) return murv::hkl_equivr(ri.h, rq.h, run_.group, run_.job.friedel);
    // The candidate's arm is found first, since reflections on different arms are not merged. Arm
    // 0 means that no arm fitted; such a pair is compared by the plain space-group test instead of
    // the one with the propagation vector's group.
    arm_of(rq.h, arm, hint);
    if (arm != g.ivk) return false;
    if (arm == 0) return murv::hkl_equivr(ri.h, rq.h, run_.group, run_.job.friedel);
    return murv::K_Image_Equiv(ri.h, rq.h, run_.kgroup, run_.job.friedel);
  }

  void candidates(int32_t i, Independent& g) {
    const bool laue = run_.job.data_kind == data_kind::laue_tof;
    const float key = at(i).key;
    // Keys ascend, so the first one beyond the window ends the search. The window is measured from
    // the reference, not from the last member found, so a group cannot drift along a chain of
    // close keys.
    for (int32_t q = i + 1; q <= n_ && std::abs(key - at(q).key) <= key_window; ++q) {
      if (laue && std::abs(at(q).lambda - at(i).lambda) > wavelength_window) continue;
      int32_t arm = 0;
      Vec3i hint{};
      if (!equivalent(i, q, g, arm, hint)) continue;
      ++g.neqv;
      mark(q) = i;
      const float s = at(q).sigma;
      weight_ += 1.0f / (s * s);
      // fin is the position of the last member, not a count: members at 5 and 7 give ini 5, fin 7
      // and neqv 2. Loops over ini..fin must therefore check mark to leave out number 6.
      g.fin = q;
      member_line(q, arm, hint);
    }
  }

  void average(int32_t i, Independent& g) {
    float mean = 0.0f;
    // The mean is weighted by 1/sigma^2. Intensities 100 and 110 with sigmas 2 and 4 have weights
    // 0.25 and 0.0625, hence shares 0.8 and 0.2 of the sum 0.3125 and a mean of 102.
    for (int32_t k = g.ini; k <= g.fin; ++k)
      if (mark(k) == i) mean += (1.0f / (at(k).sigma * at(k).sigma)) / weight_ * at(k).intensity;
    float spread = 0.0f, sum_var = 0.0f, sum_sigma = 0.0f;
    for (int32_t k = g.ini; k <= g.fin; ++k) {
      if (mark(k) != i) continue;
      const Reflection& r = at(k);
      const float w = (1.0f / (r.sigma * r.sigma)) / weight_;
      const float d = r.intensity - mean;
      spread += w * d * d;
      sum_var += r.sigma * r.sigma;
      sum_sigma += r.sigma;
      // One member that meets this test marks the whole group. With a mean of exactly zero there
      // is no ratio to form, so a non-zero intensity is enough.
      if (mean != 0.0f ? std::abs(mean - r.intensity) / mean > run_.job.dubious_threshold : r.intensity != 0.0f)
        g.dubious = true;
    }
    // For intensities 100 and 110 with sigmas 2 and 4 the spread is 0.8 x 4 + 0.2 x 64 = 16, so
    // sigma_exp is 4, sigma_prop is sqrt(4 + 16) / 2 = 2.24 and sigma_mean is 3. The group gets
    // 2.24 with statistics and 4 without. A single reflection gets its own sigma back either way.
    const float sigma_exp = std::sqrt(spread);
    const float sigma_prop = std::sqrt(sum_var) / float(g.neqv);
    const float sigma_mean = sum_sigma / float(g.neqv);
    g.mean = mean;
    g.sigma = run_.job.statistics ? sigma_prop : std::max(sigma_exp, sigma_mean);
    run_.totals.sigma_sum += g.sigma;
  }

  void group_line(int32_t i, const Independent& g) {
    const std::string_view text = g.dubious ? dubious_text : sound_text;
    if (kvec_)
      fio::write(out_, "(a,3f8.4,3i7,2f12.3,a)", "   =>", at(i).h, g.neqv, g.ini, g.fin, g.mean, g.sigma, text);
    else
      fio::write(out_, "(a,3i4,i4,2i7,2f12.3,a)", "   =>   ", nearest_int(at(i).h), g.neqv, g.ini, g.fin, g.mean,
                 g.sigma, text);
    fio::write(out_, "(a)", "");
  }
};

}  // namespace

void merge_equivalents(Run& run) { Merger(run).run(); }

std::string_view dubious_field(const Independent& g) { return g.dubious ? dubious_text : sound_text; }

void agreement_statistics(Run& run) {
  Merge_Totals& t = run.totals;
  float s_abs = 0.0f, s_i = 0.0f, s_num = 0.0f, s_den = 0.0f;
  int32_t n_obs = 0;
  const auto member = [&](const Independent& g, int32_t k) { return run.mark[std::size_t(k - 1)] == g.ini; };
  const auto at = [&](int32_t k) -> const Reflection& { return run.reading.refl[std::size_t(k - 1)]; };
  for (const Independent& g : run.indep) {
    if (g.neqv < 2) continue;
    float inv = 0.0f;
    for (int32_t k = g.ini; k <= g.fin; ++k)
      if (member(g, k)) inv += 1.0f / (at(k).sigma * at(k).sigma);
    // c makes the weights of a group add up to 1. Intensities 100 and 110 with sigmas 2 and 4 add
    // 3.2 + 12.8 = 16 to s_num and 8000 + 2420 = 10420 to s_den, which alone gives an R-weighted
    // of 3.92 %.
    const float c = 1.0f / inv;
    for (int32_t k = g.ini; k <= g.fin; ++k) {
      if (!member(g, k)) continue;
      const Reflection& r = at(k);
      const float d = g.mean - r.intensity;
      s_abs += std::abs(d);
      s_i += r.intensity;
      s_num += c * d * d / (r.sigma * r.sigma);
      s_den += c * (r.intensity / r.sigma) * (r.intensity / r.sigma);
      ++n_obs;
    }
  }
  t.n_obs = n_obs;
  // The floor of 1 avoids a division by zero when no group has two members; both R values are then
  // 0.
  t.r_internal = 100.0f * s_abs / std::max(s_i, 1.0f);
  t.r_weighted = 100.0f * std::sqrt(s_num / std::max(s_den, 1.0f));
  t.average_sigma = run.indep.empty() ? 0.0f : t.sigma_sum / float(run.indep.size());
}

}  // namespace pilvore
