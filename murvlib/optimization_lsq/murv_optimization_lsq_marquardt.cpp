// The Marquardt fit drivers: header, cycles of Marquardt steps with the restore test,
// cycle lines and tables, the convergence and failure ends, the final error matrix and the
// hand-over to the result listing.
#include <cmath>
#include <iostream>
#include <vector>

#include "murvlib/optimization_lsq/murv_optimization_lsq_detail.h"

namespace murv {

using namespace lsq_detail;

namespace {

// A local in each driver takes this value at every call, so no damping carries over from one fit
// to the next.
constexpr float lambda_start = 0.001f;
// Stands in for the chi-square before the first cycle. It is so large that the first comparison
// cannot pass: a chi-square of 1 gives a change of 1e32 percent, and a chi-square of 0 does not
// match it either.
constexpr float chi2_start = 1.0e30f;
// Compared with the requested number of cycles, not the current one: a fit asked for 60 cycles
// writes no parameter tables at all, not even for its first 50.
constexpr int32_t table_cycles = 50;

// Progress and end lines: into the caller's text lines (never past the last one), else to
// standard output without trailing blanks.
class Text_Lines {
 public:
  explicit Text_Lines(std::optional<std::span<std::string>> text) : text_(text) {
    // Blanking the lines up front means that those a short run does not reach show no text from an
    // earlier call.
    if (text_)
      for (auto& l : *text_) {
        fio::CharSpan cs(l);
        cs = "";
      }
  }
  // The flag matters only when the caller gave no text lines; with text lines the message is
  // stored whatever its value.
  void put(std::string_view line, bool to_stdout = true) {
    if (line.size() > 180) line = line.substr(0, 180);
    if (text_) {
      if (next_ < text_->size()) {
        fio::CharSpan cs((*text_)[next_]);
        cs = line;
      }
      // Counts on past the end, so with three lines given a fourth message is dropped and the
      // third stays as it was.
      ++next_;
    } else if (to_stdout) {
      std::cout << fio::trim_view(line) << '\n';
    }
  }

 private:
  // A view only: the strings belong to the caller and must outlive this object.
  std::optional<std::span<std::string>> text_;
  std::size_t next_ = 0;
};

// 100 |chi2 - old| / chi2 below the limit; a zero chi-square converges when it repeats.
bool converged(float chi2, float chi2old, float limit, bool inclusive) {
  // Avoids the division by zero below. The first zero chi-square still counts as not converged,
  // because the old value is then nonzero.
  if (chi2 == 0.0f) return chi2old == 0.0f;
  // The limit is in percent and the change has no sign, so a small rise passes as well as a small
  // drop. For chi2 = 2 and an old value of 2.000001 the result is about 5e-5, which is below 1e-4.
  const float rel = 100.0f * std::fabs(chi2 - chi2old) / chi2;
  return inclusive ? rel <= limit : rel < limit;
}

// Input checks before any step; false with the module error set.
bool check_fit_input(int32_t nobs, const Lsq_State_Vector& vs) {
  // The total count is tested, not just the free ones. The drivers size their work vectors a and
  // sa by max_free_par, so this bound keeps the packed indices inside them.
  if (vs.np < 0 || vs.np > max_free_par) {
    set_error(fio::line("(a,i6,a,i4)", " => Number of parameters:", vs.np, " outside 0 to", max_free_par));
    return false;
  }
  int32_t nfree = 0;
  for (int k = 0; k < vs.np; ++k)
    if (vs.code[std::size_t(k)] != 0) ++nfree;
  // Demanding at least one more observation than free parameters keeps nobs - npvar at 1 or more
  // where the failure end divides by it, and makes sure that a first and a last point exist.
  if (nobs <= nfree) {
    set_error(fio::line("(a,i6,a,i4,a)", " => Number of observations:", nobs, " not above the", nfree,
                        " free parameters"));
    return false;
  }
  return true;
}

void write_header(std::ostream& ipr, int32_t icyc, int32_t nobs) {
  fio::write(ipr, "(/,a)", " -------------------------------------------------");
  fio::write(ipr, "(a,i3,a)", " => Marquardt Least Squares Fitting for ", icyc, " cycles");
  fio::write(ipr, "(a,/)", " -------------------------------------------------");
  fio::write(ipr, "(a,i6)", " => Number of observations   : ", nobs);
}

// namfree and npvar from the codes, then the rest of the header.
void set_free_names(Lsq_Conditions& c, const Lsq_State_Vector& vs) {
  // j numbers the free parameters without gaps: codes 21, 0, 31 give namfree the first and third
  // names and npvar = 2. The vectors a and sa use this same numbering.
  int32_t j = 0;
  for (int k = 0; k < vs.np; ++k)
    if (vs.code[std::size_t(k)] != 0) namfree[std::size_t(j++)] = vs.nampar[std::size_t(k)];
  c.npvar = j;
}

// Needs npvar, so set_free_names has to run first. The range comes from the first and last points
// as passed, without a search for extremes.
void write_header_tail(std::ostream& ipr, int32_t npvar, float x1, float xn) {
  fio::write(ipr, "(a,i6)", " => Number of free parameters: ", npvar);
  fio::write(ipr, "(a,f12.4,a,f12.4,a)", " => Range of variable X      : (", x1, ",", xn, ")");
}

void restore_message(std::ostream& ipr, float percent) {
  fio::write(ipr, "(/,a)", " => Some parameters have been restored to their initial value ");
  fio::write(ipr, "(a,i2,a)", "    because of local divergence (change > ", fio::nint(percent), "%)");
  fio::write(ipr, "(a,/)", "    Look at the above list for parameters having a '*'");
}

std::string cycle_line(int32_t cycle, float chi2, float f_lambda, int32_t ntrials) {
  return fio::line("(a,i5,a,f14.6,a,f14.6,a,i3)", " => Cycle No.:", cycle, "  Chi2 =", chi2, "  Marquardt-Lambda: ",
                   f_lambda, "  Ntrials: ", ntrials);
}

void convergence_end(std::ostream& ipr, Text_Lines& text, std::string_view message) {
  text.put(message);
  fio::write(ipr, "(/,a,/)", message);
}

void advice_and_diagonal(std::ostream& ipr, int32_t npvar) {
  fio::write(ipr, "(a)", "    If Chi2 is reasonably low, you may have reached the minimum");
  fio::write(ipr, "(a)", "    within the precision of the machine.                       ");
  fio::write(ipr, "(a)", "    Otherwise, look at the output file to search for the reason ");
  fio::write(ipr, "(a,/)", "    of anomalous behaviour and try to start from new parameters");
  fio::write(ipr, "(/,a,/)", " =>  Diagonal elements of LSQ-matrix before inversion");
  for (int j = 1; j <= npvar; ++j)
    fio::write(ipr, "(a,a,a,i3,a,i3,a,f16.6)", "    ", namfree[std::size_t(j - 1)], "  (", j, ",", j, ")",
               curv_mat(j, j));
}

// The factor 0.000001 in the text is the limit of 1.0e-4 percent that both cycle loops pass to
// converged; the looser text below goes with 0.001 percent.
constexpr std::string_view msg_converged = " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
constexpr std::string_view msg_converged_loose = " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";

std::string ifail_line(int32_t ifail) {
  return fio::line("(a,i3,a)", " => IFAIL /= 0 : ", ifail, " ") + std::string(lsq_err_mess.trimmed());
}

// Failure end of the first driver; true when the looser convergence test passes.
bool failure_end_v1(std::ostream& ipr, Text_Lines& text, int32_t ifail, float chi2, float chi2old, int32_t npvar) {
  // The no-acceptance code may still turn out to be convergence, so its line is kept off standard
  // output; the caller's text lines receive it in either case.
  text.put(ifail_line(ifail), ifail != ifail_no_acceptance);
  // When no trial was accepted, a chi-square that has barely moved since the last cycle is taken
  // as the minimum: 1.0 after 1.000005 is a change of 0.0005 percent and passes. The true result
  // makes the driver run its final pass.
  if (ifail == ifail_no_acceptance && converged(chi2, chi2old, 0.001f, true)) {
    convergence_end(ipr, text, msg_converged_loose);
    return true;
  }
  text.put(" => Marquardt convergence not reached (F-lambda increased too much, see output file).");
  fio::write(ipr, "(/,a)", " => Marquardt convergence not reached (F-lambda increased too much).");
  advice_and_diagonal(ipr, npvar);
  return false;
}

// Free-parameter values of the state vector in free-parameter order.
void pack(const Lsq_State_Vector& vs, std::span<float> a) {
  std::size_t j = 0;
  for (int k = 0; k < vs.np; ++k)
    if (vs.code[std::size_t(k)] != 0) a[j++] = vs.pv[std::size_t(k)];
}

// pv_new, pv_shift and spv from a and sa; with store, pv = a and namfree without marks.
void unpack(Lsq_State_Vector& vs, std::span<const float> a, std::span<const float> sa, bool store) {
  std::size_t j = 0;
  for (int k = 0; k < vs.np; ++k) {
    const std::size_t s = std::size_t(k);
    // A fixed parameter gets pv_new equal to pv, so copy_new_values can later copy the whole range
    // without moving it.
    if (vs.code[s] == 0) {
      pv_new[s] = vs.pv[s];
      vs.spv[s] = 0.0f;
      pv_shift[s] = 0.0f;
      continue;
    }
    // Writing the plain name again removes any restore mark that box_constraints left on it.
    if (store) namfree[j] = vs.nampar[s];
    pv_new[s] = a[j];
    vs.spv[s] = sa[j];
    // Must be taken before pv is overwritten below, or the shift would come out as zero.
    pv_shift[s] = a[j] - vs.pv[s];
    if (store) vs.pv[s] = a[j];
    ++j;
  }
}

// Commits the cycle. It has to follow box_constraints and output_cyc, since both read pv as the
// old value.
void copy_new_values(Lsq_State_Vector& vs) {
  for (int k = 0; k < vs.np; ++k) vs.pv[std::size_t(k)] = pv_new[std::size_t(k)];
}

// The name followed by "-*", cut at its 25 characters.
void mark_restored(fio::FStr<25>& name) {
  // A name of 5 characters gets its marks at positions 6 and 7. One of 24 characters has room for
  // the dash alone, and one of 25 stays unmarked.
  const std::size_t l = name.len_trim();
  if (l < name.size()) name[l] = '-';
  if (l + 1 < name.size()) name[l + 1] = '*';
}

// Sets the damping of the pass after convergence: an ending value of 0.001 gives zero, one of 1000
// gives the tiny positive number.
float final_lambda(float f_lambda) { return f_lambda <= 10.0f ? 0.0f : 5.0e-21f; }

}  // namespace

void box_constraints(std::span<float> a, std::span<float> sa, bool& fixed, const Lsq_Conditions& c,
                     const Lsq_State_Vector& vs) {
  fixed = false;
  const float limit = 0.01f * c.percent;
  std::size_t j = 0;
  for (int k = 0; k < vs.np && k < max_free_par; ++k) {
    const std::size_t s = std::size_t(k);
    if (vs.code[s] == 0) continue;
    // An old value within 1.0e-7 of zero is exempt from the test: its relative change would be
    // huge for almost any step, and a parameter starting at zero could not leave it.
    const float old = vs.pv[s];
    // Relative to the magnitude of the old value, so negative parameters are tested as well.
    if (std::fabs(old) > 1.0e-7f && std::fabs(a[j] - old) / std::fabs(old) > limit) {
      fixed = true;
      a[j] = old;
      mark_restored(namfree[j]);
      sa[j] = 0.0f;
      pv_shift[s] = 0.0f;
      pv_new[s] = old;
    }
    // Advances for restored and accepted parameters alike, which keeps a in step with the codes.
    ++j;
  }
}

// Call it before copy_new_values, while pv still holds the values from before the step.
void output_cyc(int32_t cycle, std::ostream& ipr, float chi2, const Lsq_State_Vector& vs) {
  fio::write(ipr, "(/,/,a,i5,a,f14.6)", " => Cycle No.:", cycle, "  Chi2 =", chi2);
  fio::write(ipr, "(/,/,a,/)",
             "    Name-Par                 No.      Old-Value          Change        New-Value         Sigma        "
             "Change/Sigma");
  std::size_t j = 0;
  for (int k = 1; k <= vs.np && k <= max_free_par; ++k) {
    const std::size_t s = std::size_t(k - 1);
    if (vs.code[s] == 0) continue;
    // A parameter with zero sigma prints a ratio of 0 instead of dividing by zero.
    const float ratio = vs.spv[s] > 1.0e-36f ? pv_shift[s] / vs.spv[s] : 0.0f;
    fio::write(ipr, "(a,a,i6,a,5f16.6)", " ", namfree[j++], k, " ", vs.pv[s], pv_shift[s], pv_new[s], vs.spv[s], ratio);
  }
}

// Each cycle packs the free values into a, lets curfit_v1 improve them, tests for convergence,
// spreads the result into pv_new, applies the change limits, reports, and only then commits to
// vs.pv. If the input check fails, it returns with chi2, yc and the listing untouched.
void marquardt_fit_v1(const Point_Model_V1& model, std::span<const float> x, std::span<const float> y,
                      std::span<float> w, std::span<float> yc, int32_t nobs, Lsq_Conditions& c,
                      Lsq_State_Vector& vs, std::ostream& ipr, float& chi2,
                      std::optional<std::span<std::string>> text) {
  lsq_err = false;
  lsq_err_mess = "";
  c.reached = false;
  Text_Lines lines(text);
  if (!check_fit_input(nobs, vs)) {
    lines.put(lsq_err_mess.view());
    return;
  }
  float f_lambda = lambda_start, chi2old = chi2_start;
  write_header(ipr, c.icyc, nobs);
  set_free_names(c, vs);
  write_header_tail(ipr, c.npvar, x[0], x[std::size_t(nobs - 1)]);
  std::vector<float> a(max_free_par, 0.0f), sa(max_free_par, 0.0f);
  int32_t ifail = 0, ntrials = 0;
  for (int32_t cycle = 1; cycle <= c.icyc; ++cycle) {
    // Reloading from pv each time makes a cycle start from the committed values, including those
    // that were restored.
    pack(vs, a);
    curfit_v1(model, x, y, w, nobs, c, a, sa, f_lambda, yc, chi2, ifail, ntrials);
    if (ifail != 0) {
      c.reached = failure_end_v1(ipr, lines, ifail, chi2, chi2old, c.npvar);
      break;
    }
    // Leaving here skips the commit, but the accepted step is not lost: a still holds it, the
    // final pass starts from a, and unpack with store writes the outcome to pv.
    if (converged(chi2, chi2old, 1.0e-4f, false)) {
      convergence_end(ipr, lines, msg_converged);
      c.reached = true;
      break;
    }
    chi2old = chi2;
    c.reached = false;
    unpack(vs, a, sa, false);
    bool fixed = false;
    if (c.constr) box_constraints(a, sa, fixed, c, vs);
    if (fixed) restore_message(ipr, c.percent);
    lines.put(cycle_line(cycle, chi2, f_lambda, ntrials));
    if (c.icyc <= table_cycles) output_cyc(cycle, ipr, chi2, vs);
    copy_new_values(vs);
  }
  // Skipped when the cycles run out or the fit fails; pv then keeps the values of the last
  // committed cycle.
  if (c.reached) {
    f_lambda = final_lambda(f_lambda);
    curfit_v1(model, x, y, w, nobs, c, std::span<float>(a).first(std::size_t(c.npvar)), sa, f_lambda, yc, chi2,
              ifail, ntrials);
    unpack(vs, a, sa, true);
  }
  // Reached by every run that passed the input check, so a failed fit is listed too.
  info_lsq_output(chi2, f_lambda, nobs, x, y, yc, w, ipr, c, vs);
}

namespace {

// Failure end of the record-based driver: the model re-evaluated at the caller's values.
bool failure_end_v2(const Point_Model_V2& model, Lsq_Data& d, std::ostream& ipr, Text_Lines& text, int32_t ifail,
                    int32_t cycle, float& chi2, float chi2old, float f_lambda, int32_t ntrials,
                    const Lsq_Conditions& c, Lsq_State_Vector& vs) {
  text.put(ifail_line(ifail), ifail != ifail_no_acceptance);
  if (ifail == ifail_no_acceptance && converged(chi2, chi2old, 0.001f, true)) {
    convergence_end(ipr, text, msg_converged_loose);
    return true;
  }
  // Refills yc, so that the sum below and the later listing rest on the same calculated values.
  for (int32_t i = 1; i <= d.nobs; ++i) model(i, d.x[std::size_t(i - 1)], d.yc[std::size_t(i - 1)], vs, std::nullopt);
  float sum = 0.0f;
  for (std::size_t i = 0; i < std::size_t(d.nobs); ++i) {
    const float r = d.y[i] - d.yc[i];
    sum = sum + d.w[i] * (r * r);
  }
  // Replaces the caller's chi2, which is why the loose convergence test has to come first. With
  // 100 points and 4 free parameters the sum is divided by 96; check_fit_input keeps the divisor
  // positive.
  chi2 = sum / float(d.nobs - c.npvar);
  const std::string line =
      fio::line("(a,i5,a,f14.6,a,f14.6,a,i3)", " => Marquardt convergence not reached! Cycle No.:", cycle,
                "  Last Chi2 =", chi2, "  Marquardt-Lambda: ", f_lambda, "  Ntrials: ", ntrials);
  text.put(line);
  fio::write(ipr, "(/,a)", fio::trim_view(line));
  advice_and_diagonal(ipr, c.npvar);
  return false;
}

}  // namespace

// Follows the same cycle as the first driver, but curfit_v2 works on vs directly and leaves its
// results in pv_new and vs.spv, so no packing is needed around it.
void marquardt_fit_v2(const Point_Model_V2& model, Lsq_Data& d, Lsq_Conditions& c, Lsq_State_Vector& vs,
                      std::ostream& ipr, float& chi2, std::optional<std::span<std::string>> text) {
  lsq_err = false;
  lsq_err_mess = "";
  c.reached = false;
  Text_Lines lines(text);
  if (!check_fit_input(d.nobs, vs)) {
    lines.put(lsq_err_mess.view());
    return;
  }
  float f_lambda = lambda_start, chi2old = chi2_start;
  write_header(ipr, c.icyc, d.nobs);
  set_free_names(c, vs);
  write_header_tail(ipr, c.npvar, d.x[0], d.x[std::size_t(d.nobs - 1)]);
  std::vector<float> a(max_free_par, 0.0f), sa(max_free_par, 0.0f);
  int32_t ifail = 0, ntrials = 0;
  for (int32_t cycle = 1; cycle <= c.icyc; ++cycle) {
    curfit_v2(model, d, c, vs, f_lambda, chi2, ifail, ntrials);
    if (ifail != 0) {
      c.reached = failure_end_v2(model, d, ipr, lines, ifail, cycle, chi2, chi2old, f_lambda, ntrials, c, vs);
      break;
    }
    if (converged(chi2, chi2old, 1.0e-4f, false)) {
      convergence_end(ipr, lines, msg_converged);
      c.reached = true;
      // Keep the step this cycle accepted, as the first driver does.
      copy_new_values(vs);
      break;
    }
    chi2old = chi2;
    c.reached = false;
    bool fixed = false;
    // box_constraints expects packed vectors, so they are built just for this call. They need no
    // copying back, because it also corrects pv_new, the array that is committed below.
    if (c.constr) {
      std::size_t j = 0;
      for (int k = 0; k < vs.np; ++k)
        if (vs.code[std::size_t(k)] != 0) {
          a[j] = pv_new[std::size_t(k)];
          sa[j++] = vs.spv[std::size_t(k)];
        }
      box_constraints(a, sa, fixed, c, vs);
    }
    if (fixed) restore_message(ipr, c.percent);
    lines.put(cycle_line(cycle, chi2, f_lambda, ntrials));
    if (c.icyc <= table_cycles) output_cyc(cycle, ipr, chi2, vs);
    copy_new_values(vs);
  }
  if (c.reached) {
    f_lambda = final_lambda(f_lambda);
    curfit_v2(model, d, c, vs, f_lambda, chi2, ifail, ntrials);
    // The no-trial step leaves spv alone: take the undamped deviations it computed.
    std::size_t j = 0;
    // The deviations are replaced only if the final pass ended with ifail_done; otherwise spv
    // stays as it was.
    for (int k = 0; k < vs.np && ifail == ifail_done; ++k)
      if (vs.code[std::size_t(k)] != 0) {
        // Both matrices count free parameters from 1, hence the increment before use.
        const int jj = int(++j);
        // A correl diagonal of 4 over a curv_mat diagonal of 100 gives a sigma of 0.2. The
        // absolute value keeps a negative quotient from turning into NaN.
        vs.spv[std::size_t(k)] = std::sqrt(std::fabs(correl(jj, jj) / curv_mat(jj, jj)));
      }
  }
  info_lsq_output(chi2, f_lambda, d.nobs, d.x, d.y, d.yc, d.w, ipr, c, vs);
}

}  // namespace murv
