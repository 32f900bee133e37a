// The weighting scheme of each pattern and the global linear restraints in the main listing;
// the title of the symmetry file and the header records of the parameter file.
#include <algorithm>

#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"

namespace kv {

using namespace setup_detail;

namespace {

// Width of the blank-padded buffer in which the expression is built. The padding leaves room for
// the two-character arrow after a normal line.
constexpr std::size_t Restraint_Buffer = 256;

// The expression of a restraint: its terms, the last " +" turned into the arrow. A restraint
// without terms has only the arrow.
std::string restraint_expression(const Linear_Restraint& r) {
  // Each term adds four items, matching one group (f8.4,a,i3,a) of the format below. Changing the
  // items means changing that group as well.
  fio::OutItems items;
  // The term count comes from the input, so it is held within the coefficient and parameter
  // arrays.
  const int32_t n = std::clamp(r.LR_Nterm, 0, N_LR_TERMS);
  for (int32_t j = 1; j <= n; ++j) {
    fio::add_item(items, r.LR_Coef(j));
    fio::add_item(items, " * Par(");
    fio::add_item(items, r.LR_ParNum(j));
    fio::add_item(items, ") +");
  }
  std::string buffer = n > 0 ? fio::line_items(fio::format("(10(f8.4,a,i3,a))"), items) : std::string();
  buffer = padded(buffer, Restraint_Buffer);
  // A 1-based position, which with terms present is that of the final plus sign. The replacement
  // at last - 1 overwrites this sign and the blank after it, so "1.0000 * Par(  3) +" ends as
  // "1.0000 * Par(  3) ->".
  const std::size_t last = fio::len_trim(buffer);
  if (last == 0) return "->";
  buffer.replace(last - 1, 2, "->");
  return std::string(fio::trim_view(buffer));
}

}  // namespace

void write_weighting_scheme(int32_t p) {
  const Pattern_Controls& c = pat(p);
  const bool integrated = c.Integrated_Flag;
  // The same Iwg value names a different scheme for integrated and for profile patterns, hence the
  // inner choice in cases 1 and 2. Only case 3 goes on to list coefficients.
  switch (c.Iwg) {
    case 1:
      out7("(a)", integrated ? " => Same weights for all reflections will be applied, using average variance"
                             : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      return;
    case 2:
      out7("(a)", integrated ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                             : " => Unit weights will be applied");
      return;
    case 3: break;
    // Iwg 0 and any value without a case of its own are listed as conventional weights.
    default: out7("(a)", " => Conventional weights: w=1.0/Variance(yobs)"); return;
  }
  // WGHT may be shorter than the pattern number or empty. The listing then shows a
  // value-initialized record instead of reading past the array.
  const WeightingRecord w = arrays().WGHT.size() >= std::size_t(p) ? arrays().WGHT(p) : WeightingRecord{};
  // Profile patterns use four of the six coefficients; c and e belong to the sin(theta)/lambda
  // terms of the integrated form and are left out here.
  if (!integrated) {
    out7("(a)", " => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
    out7("(a)", "    with P = f*max(0,yobs)+(1-f)*ycal");
    out7("(/a)", "    User=gigen weighting coefficients:   a        b        d        f");
    out7("(a,4f9.4)", "    WGHT                            ", w.a, w.b, w.d, w.f);
    return;
  }
  out7("(a)", " => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]");
  out7("(a)", "    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
  out7("(a)", "    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
  out7("(a)", "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
  out7("(/a)", "    User=gigen weighting coefficients:   a        b        c        d        e        f");
  out7("(a,6f9.4)", "    WGHT                            ", w.a, w.b, w.c, w.d, w.e, w.f);
}

void write_linear_restraints() {
  const Run_Controls& r = runc();
  // Without restraints not even the heading is written.
  if (r.NLI < 1) return;
  out7("(/a/)", " ==>  GLOBAL LINEAR RESTRAINTS");
  out7("(a,i2,a)", " =>  A set of ", r.NLI, " linear restraints have been provided:");
  // The line above reports the number given in the control, while the loop stops at the N_LINC
  // records that can be stored.
  for (int32_t k = 1; k <= std::min(r.NLI, N_LINC); ++k) {
    const Linear_Restraint& lr = r.Linear_Restraints(k);
    out7("(a,a,a,i3,a)", "    Restraint named: ", lr.Linear_Set_Name, " with ", lr.LR_Nterm, " coefficients");
    // The expression already ends in the arrow, so the observed value follows it directly and then
    // its sigma.
    out7("(a,f10.5,a,f10.5)", restraint_expression(lr), lr.LR_Obs, "+/-", lr.LR_Sig);
  }
}

void write_sym_title() { fio::write(unit_stream(Unit_Sym), "(1x,a)", listed_title()); }

// Writes fixed-format records, most value rows preceded by a REM record with the column names. The
// tags GLB1, OUT1 and OUT2 each appear for two different sets of columns, so a tag alone does not
// identify a row; the order of the records has to be kept.
void write_rpa_header() {
  std::ostream& o = unit_stream(Unit_Rpa_File);
  const Run_Controls& r = runc();
  const Front_State& f = front();
  const int32_t n = dims().npatt;
  fio::write(o, "(a,a)", "TITL ", listed_title());
  fio::write(o, "(a,a)", "FILES => PCR-file : ", f.Job_Code());
  // The file codes of all patterns go on one record. The format has room for 20 names after the
  // label, so the items are collected first and written together.
  fio::OutItems names;
  fio::add_item(names, "FILES => DAT-files: ");
  for (int32_t p = 1; p <= n; ++p) fio::add_item(names, f.File_Code(p));
  fio::write_items(o, fio::format("(a,20a)"), names);
  fio::write(o, "(a,a)", "DATE & TIME ", run().Date_Line);
  fio::write(o, "(a)", "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  // The first GLB1 row holds values of the whole run; the GLB1 rows after the next REM record hold
  // one pattern each.
  fio::write(o, "(a,5(i5,3x))", "GLB1 ", r.Nph, r.Dum, r.Ias, r.Nre, r.Cry);
  fio::write(o, "(a)", "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    fio::write(o, "(a,6(i5,3x))", "GLB1 ", c.Job, c.Npr, c.Nba, c.Nex, c.Nsc, c.Nor);
  }
  fio::write(o, "(a)", "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    fio::write(o, "(a,6(i5,3x))", "GLB2 ", c.Iwg, c.Ilo, c.Res, c.Ste, c.Uni, c.Cor);
  }
  fio::write(o, "(a,a)", "REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    // Mat, Pcr and NLI belong to the run and are repeated unchanged in the row of every pattern,
    // between that pattern's own flags.
    fio::write(o, "(a,10(i4,2x))", "OUT1 ", c.Ipr, c.Ppl, c.Ioc, r.Mat, r.Pcr, c.Ls1, c.Ls2, c.Ls3, r.NLI, c.Prf);
  }
  fio::write(o, "(a,a)", "REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    // Rpa, Sym and Sho are run-wide here too; the other four columns change with the pattern.
    fio::write(o, "(a,7(i4,2x))", "OUT2 ", c.Ins, r.Rpa, r.Sym, c.Hkl, c.Fou, r.Sho, c.Ana);
  }
  fio::write(o, "(a)", "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  // From here on the same flags are written a second time, split into one run-wide row and then
  // the OUT2 and OUT3 rows with pattern values only.
  fio::write(o, "(a,6(i4,2x))", "OUT1 ", r.Mat, r.Pcr, r.NLI, r.Rpa, r.Sym, r.Sho);
  fio::write(o, "(a)", "REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    // The repeat count 10 is only an upper limit: the record ends when the six values are used up.
    // The OUT3 rows rely on the same rule with five.
    fio::write(o, "(a,10(i4,2x))", "OUT2 ", c.Ipr, c.Ppl, c.Ioc, c.Ls1, c.Ls2, c.Ls3);
  }
  fio::write(o, "(a)", "REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    fio::write(o, "(a,10(i4,2x))", "OUT3 ", c.Prf, c.Ins, c.Hkl, c.Fou, c.Ana);
  }
}

}  // namespace kv
