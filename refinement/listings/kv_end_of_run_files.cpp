// The point files of the end of a run (background, difference, XYDATA, simulated pattern, the
// monitor scaling), the final profile arrays, the inverse matrix and the correlations, the
// control-file update, the symbolic names with the sequential-results file, the TOF look-up
// file, the micro-structure averages (the .mic summary) and the array dimensions.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_random_deviates.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/listings/kv_end_of_run_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace kv {

using namespace eor;

namespace {

constexpr int32_t Unit_Bac = 12, Unit_Sim = 14, Unit_Seq = 35;

float zero_of(int32_t p) { return params().Global_Values(GS_Zero, p) + data().Zero_i(p); }

// Ten integers to a record of (10I8) (or eight of (8I10)), each value rounded half away from zero.
void write_rounded(std::ostream& out, const std::vector<float>& v, std::string_view fmt) {
  fio::Items items;
  items.reserve(v.size());
  for (float x : v) fio::add_item(items, int32_t(std::lround(x)));
  if (!items.empty()) fio::write_items(out, fio::format(fmt), items);
}

}  // namespace

// ---- background, difference and XYDATA files ----------------------------------------------------

void write_ppl_file(int32_t p) {
  const int32_t ppl = pat(p).Ppl;
  std::ostream& out = open_kind(-12, p, 1, Unit_Bac);
  const Pattern_Controls& pc = pat(p);
  const Refinement_Arrays& a = arrays();
  const int32_t n = data().NPTS(p);
  const float z = zero_of(p);
  const std::string_view code = front().File_Code(p).view();
  std::vector<float> v(std::size_t(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i) {
    const float b = Background_At_Point(i, p);
    v[std::size_t(i - 1)] = ppl == 2 ? b : ppl == 3 ? a.Y(i, p) - b - a.YC(i, p) : a.Y(i, p) - a.YC(i, p);
  }
  if (ppl == 4) {
    fio::write(out, "(a)", "XYDATA");
    fio::write(out, "(a,a)", "Zero-corrected difference pattern + background of:", code);
    fio::write(out, "(a,f14.6)", "INTER   1.0  1.0  0", pc.Step);
    fio::write(out, "(a,f12.4)", "TEMP  ", data().Tsample(p));
    fio::write(out, "(a)", "2Theta/TOF/E(KeV)     Intensity         Sigma");
    fio::write(out, "(a)", std::string(45, '-'));
    for (int32_t i = 1; i <= n; ++i)
      fio::write(out, "(f17.4,2f14.2)", a.TXV(i, p) - z, v[std::size_t(i - 1)], std::sqrt(a.VAR(i, p)));
  } else if (data().CONST_STEP(p) == 1) {
    fio::write(out, "(3f16.6,a,a)", pc.Thmin - z, pc.Step, pc.Thmax - z,
               ppl == 2 ? "  Background of: " : "  Difference of: ", code);
    write_rounded(out, v, "(10i8)");
  } else {
    fio::write(out, "(a,a)", ppl == 2 ? "!  Background of: " : "!  Difference pattern for : ", code);
    for (int32_t i = 1; i <= n; ++i) fio::write(out, "(2f14.4)", a.TXV(i, p) - z, v[std::size_t(i - 1)]);
  }
  close_unit(Unit_Bac);
}

void final_profile_arrays(int32_t p) {
  EndOfRunState& e = end_of_run();
  Refinement_Arrays& a = arrays();
  const int32_t j = std::abs(pat(p).Job);
  const bool calc = j > 1 && j != 4;
  for (int32_t i = 1; i <= data().NPTS(p); ++i) {
    const float b = Background_At_Point(i, p);
    const float c = a.YC(i, p) + b;
    e.Min_Background(p) = std::min(e.Min_Background(p), b);
    e.Max_Intensity(p) = std::max({e.Max_Intensity(p), c, a.Y(i, p)});
    if (calc) a.Y(i, p) = c;
    a.YC(i, p) = c;
  }
  e.Background_In_YC(p) = true;
}

void write_simulated_pattern(int32_t p) {
  Refinement_Arrays& a = arrays();
  const std::array<int32_t, 2> seed{0, 0};
  Set_Random_Seed(seed);
  const int32_t n = data().NPTS(p);
  std::vector<float> v(std::size_t(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i) {
    a.Y(i, p) = float(murv::random_Poisson(a.Y(i, p)));
    v[std::size_t(i - 1)] = a.Y(i, p);
  }
  std::ostream& out = open_kind(14, p, 1, Unit_Sim);
  const Pattern_Controls& pc = pat(p);
  fio::write(out, "(3f16.6,2x,a)", pc.Thmin, pc.Step, pc.Thmax, title_text());
  write_rounded(out, v, "(8i10)");
  close_unit(Unit_Sim);
}

void monitor_scaling(int32_t p) {
  Refinement_Arrays& a = arrays();
  fio::LineReader in;
  const std::string name = std::string(front().File_Code(p).trimmed()) + ".dat";
  if (!in.open(name)) return;
  std::string rec;
  for (int32_t k = 0; k < 4; ++k)
    if (!in.next(rec)) return;
  if (!in.next(rec)) return;
  float start = 0, step = 0, end = 0;
  if (!fio::read_list(rec, start, step, end).ok() || step == 0.0f) return;
  const int32_t n = std::min(int32_t((end - start) / step + 1.5f), data().NPTS(p));
  if (n <= 0) return;
  // The monitor column goes to a work array: VAR keeps the variance of the counts, rescaled
  // with them, so that the later writers (the analysis, the powder CIF) read variances.
  std::vector<float> mon(std::size_t(n), 0.0f), cnt(std::size_t(n), 0.0f);
  int32_t got = 0;
  while (got < n && in.next(rec)) {
    for (int32_t j = 0; j < 5 && got < n; ++j) {
      const std::size_t at = std::size_t(16 * j);
      if (at >= rec.size()) break;
      float m = 0, c = 0;
      const std::string_view r(rec);
      if (!fio::read(r.substr(at, 16), "(f6.0,f10.0)", m, c).ok()) {
        got = n + 1;
        break;
      }
      mon[std::size_t(got)] = m;
      cnt[std::size_t(got)] = c;
      ++got;
    }
  }
  const int32_t used = std::min(got, n);
  if (used <= 0) return;
  double sum = 0;
  for (int32_t i = 0; i < used; ++i) sum += double(mon[std::size_t(i)]);
  const float mean = float(sum / used);
  if (mean == 0.0f) return;
  for (int32_t i = 1; i <= used; ++i) {
    const float f = mon[std::size_t(i - 1)] / mean;
    a.Y(i, p) = cnt[std::size_t(i - 1)];
    a.YC(i, p) *= f;
    a.VAR(i, p) *= f * f;
  }
}

// ---- inverse matrix and correlations -------------------------------------------------------------

bool correlation_percent(int32_t i, int32_t j, int32_t& percent) {
  const Refinement_Arrays& a = arrays();
  const float d = a.RJAC(i, i) * a.RJAC(j, j);
  if (d == 0.0f || !std::isfinite(d)) return false;
  const float s = d < 0.0f ? -1.0f : 1.0f;
  const float c = 100.0f * a.RJAC(i, j) * s / std::sqrt(std::fabs(d));
  if (!std::isfinite(c)) return false;
  percent = int32_t(std::lround(c));
  return true;
}

void list_correlations(bool with_matrix) {
  std::ostream& out = unit_out(Unit_Listing);
  const Refinement_Arrays& a = arrays();
  const int32_t n = codes().Refined_Count;
  if (with_matrix) {
    fio::write(out, "(/,a,/)", " ==> Inverse of the LSQ matrix and final list of shifts:");
    fio::Items nums;
    for (int32_t i = 1; i <= n; ++i) fio::add_item(nums, i);
    fio::write_items(out, fio::format("(4x,50i11)"), nums);
    // The row format carries the number of columns; beyond 999 it takes the digits it needs.
    const std::string count = n < 1000 ? fio::line("(i3)", n) : std::to_string(n);
    const std::string fmt = "(i4," + count + "g11.3,g14.3)";
    for (int32_t i = 1; i <= n; ++i) {
      fio::Items row;
      fio::add_item(row, i);
      for (int32_t j = 1; j <= n; ++j) fio::add_item(row, a.RJAC(i, j));
      fio::add_item(row, a.VX(i));
      fio::write_items(out, fio::format(fmt), row);
    }
  }
  fio::write(out, "(/,/,a)", " => Parameters with Correlation greater that 50% ==>");
  for (int32_t i = 1; i < n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      int32_t c = 0;
      if (!correlation_percent(i, j, c) || c <= 50) continue;
      const std::string second = std::string(a.NAMPAR(j).view()) + "  -> ";
      fio::write(out, "(a,a,a,a,i4,a)", " -> Correlation of parameter: ", a.NAMPAR(i), "      with: ", second, c, "%");
    }
  }
}

// ---- the control file ----------------------------------------------------------------------------

namespace {

// The writer refused the model (a value beyond its field, a count beyond its table, a file
// that cannot be written): its message, with the line of the control file that holds the
// value, and the program's status that tells a script the run did not save its result.
void model_not_saved() {
  Write_Message_Line(" => ERROR: the refined model was NOT saved: the control file is left as it was, no .new was written");
  const murv::Format_Error_Text& t = murv::findfmt_messages;
  for (int32_t i = 0; i < t.nlines && i < 5; ++i) Write_Message_Line(t.txt[i].view());
  run().Exit_Status = 1;
}

// The model's writer writes outside the unit table: a .new that is one of the files the run
// read (a data file named job.new) is refused here, naming both, and the model is not saved.
bool write_model(int32_t Iscale, int32_t Idif) {
  if (const fio::Status s = front().Units.check_run_output(pcr_destination_name()); !s.ok()) {
    Write_Message_Line(" => ERROR: " + s.message);
    return false;
  }
  return end_of_run_links().Write_New_Pcr(Iscale, Idif);
}

}  // namespace

bool update_control_file() {
  Run_Controls& r = runc();
  bool no_calc_job = true;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!refined(p)) continue;
    const int32_t j = std::abs(pat(p).Job);
    if (j > 1 && j != 4) {
      no_calc_job = false;
      break;
    }
  }
  const float chi2_initial = r.Current_Global_Chi2;
  const float chi2 = cycle().Chi2_Global;
  // A Chi2 that does not compare (NaN) counts as worse, so the control file is kept.
  const bool worse = !(1.2f * chi2_initial > chi2);
  const bool to_new = std::abs(r.Cry) < 2 && no_calc_job && r.Pcr != 2 && worse && front().Sequential_Flag != 1;
  if (to_new) r.Pcr = 2;
  // The file records the Chi2 of this run for the next one.
  r.Current_Global_Chi2 = chi2;
  const EndOfRunState& e = end_of_run();
  const EndOfRunLinks& l = end_of_run_links();
  if (!l.Write_New_Pcr) {
    missing_writer("Write_New_Pcr");
    return to_new;
  }
  // An edit saved while the run went on is kept: the model goes to the .new beside it.
  const std::string pcr_name = std::string(front().Job_Code()) + ".pcr";
  const bool edited = r.Pcr == 1 && control_file_changed(pcr_name);
  if (edited) run().Pcr_To_New = true;
  bool written = write_model(e.Iscale, e.Idif);
  if (!written && r.Pcr == 1 && !run().Pcr_To_New) {
    // The control file itself cannot be replaced: the .new is tried before giving up.
    run().Pcr_To_New = true;
    written = write_model(e.Iscale, e.Idif);
  }
  if (!written) {
    model_not_saved();
    return to_new;
  }
  if (edited) {
    Write_Message_Line(" W A R N I N G! ");
    Write_Message_Line(" The control file " + pcr_name + " was changed during the run and is left as it is");
    Write_Message_Line(" Current parameters are saved in the file " + pcr_destination_name());
  } else if (to_new) {
    Write_Message_Line(" W A R N I N G! ");
    Write_Message_Line(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
    Write_Message_Line(" Current parameters are saved in a file of extension NEW ");
  } else if (run().Pcr_To_New) {
    Write_Message_Line(" W A R N I N G! ");
    Write_Message_Line(" The control file " + pcr_name + " could not be replaced: the current parameters are saved in " +
                       pcr_destination_name());
  }
  return to_new;
}

// ---- symbolic names and the sequential-results file ----------------------------------------------

namespace {

// The factor that turns parameter i into the unit of the control file: the cell edge for the
// stacking coordinate of an atom of a layered phase (LAYER_A, _B, _C: refined as a fraction,
// read and written in Angstroms, as the listings of each cycle show it), else 1.
float file_unit_factor(int32_t i) {
  const Param_State& ps = params();
  int32_t first = 0;
  for (int32_t k = 1; k <= std::min(runc().Nph, NPHT); ++k) {
    const Phase_Controls& f = ph(k);
    const int32_t axis = f.Layer_Axis;
    if (axis >= 1 && axis <= 3 && std::abs(f.Jbt) != 4)
      for (int32_t a = first + 1; a <= first + f.Nat; ++a)
        if (ps.Atom_Numbers(a, axis) == i) return f.Phase_Cell.cell_len[std::size_t(axis - 1)];
    first += f.Nat;
  }
  return 1.0f;
}

}  // namespace

void write_symbolic_names() {
  std::ostream& out = unit_out(Unit_Listing);
  const Refinement_Arrays& a = arrays();
  if (runc().Cry == 3) {
    const std::string dash(87, '-');
    fio::write(out, "(/,5x,a)", dash);
    fio::write(out, "(5x,a)", " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:");
    fio::write(out, "(5x,a,/)", dash);
  } else {
    const std::string dash(65, '-');
    fio::write(out, "(/,5x,a)", dash);
    fio::write(out, "(5x,a)", " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
    fio::write(out, "(5x,a,/)", dash);
  }
  for (int32_t i = 1; i <= codes().Refined_Count; ++i) {
    const float f = file_unit_factor(i);
    fio::write(out, "(5x,a,i4,a,a,g18.8,a,g18.8,a)", " ->  Parameter number ", i, " : ", a.NAMPAR(i), a.VALX(i) * f,
               "( +/-", a.SVALX(i) * f, " )");
  }
}

void write_sequential_file() {
  Run_Controls& r = runc();
  const std::string name = std::string(front().Job_Code()) + ".seq";
  const fio::OpenMode mode = r.Rpa == -3 ? fio::OpenMode::Replace : fio::OpenMode::Append;
  if (r.Rpa == -3) r.Rpa = -2;
  if (!front().Units.open(Unit_Seq, name, mode).ok()) {
    // A sequential file that cannot be opened loses this run's block only: the run goes on.
    Write_Message_Line(" => Error opening file: " + name + " (sequential results not written)");
    return;
  }
  std::ostream& out = unit_out(Unit_Seq);
  const Refinement_Arrays& a = arrays();
  const EndOfRunState& e = end_of_run();
  const int32_t npar = codes().Refined_Count;
  fio::write(out, "(a)", "NEW_REFINEMENT       " + std::string(front().File_Code(1).trimmed()));
  fio::write(out, "(a,i5)", "NUMPAR ", npar);
  fio::write(out, "(a,i5)", "N_PATT ", dims().npatt);
  fio::write(out, "(a,i5)", "NPHASE ", r.Nph);
  fio::Items items;
  fio::add_item(items, "PARVAL ");
  // The external parameter of a sequential run: the file counter, which starts at the series'
  // trailing argument and counts the files done before this one (0 in a normal run).
  fio::add_item(items, front().Numfile);
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    fio::add_item(items, data().Tsample(p));
    fio::add_item(items, data().Numor(p));
  }
  fio::write_items(out, fio::format("(a,i5,2x,25(f10.4,i9))"), items);
  fio::write(out, "(a,g17.6)", "GLOBAL_CHI_2 ", cycle().Chi2_Global);
  for (int32_t j = 1; j <= nph(); ++j) {
    fio::write(out, "(i6,a,2g18.8)", j, "         R_Bragg(%):", e.RBragg_Tab(j, 1), e.RF_Tab(j, 1));
    fio::write(out, "(i6,a,2g18.8)", j, "   Unit_Cell_Volume:", php(j, 1).Cell_Volume(1),
               std::sqrt(std::fabs(php(j, 1).Cell_Volume(2))));
    fio::write(out, "(i6,a,2g18.8)", j, "    Weight_Fraction:", e.Weight_Fraction(j), e.Weight_Sigma(j));
  }
  // The refined value and its deviation as they are, also where the deviation is larger than
  // the value: the plot programs chart the series of values across the data files.
  for (int32_t i = 1; i <= npar; ++i) fio::write(out, "(i6,a,2g18.8)", i, a.NAMPAR(i), a.VALX(i), a.SVALX(i));
  close_unit(Unit_Seq);
}

// ---- TOF look-up file ------------------------------------------------------------------------------

namespace eor {

void open_tof_irf_file() {
  EndOfRunState& e = end_of_run();
  const int32_t unit = front().Units.free_unit();
  if (!front().Units.open(unit, Tof_Irf_File_Name, fio::OpenMode::Replace).ok())
    Stop_Warning_Box(std::string(" => Error opening file: ") + Tof_Irf_File_Name, 1);
  e.Tof_Irf_Unit = unit;
  std::ostream& out = unit_out(unit);
  fio::write(out, "(a)", "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  fio::write(out, "(a)", "! To be used with function NPROF=9 in Korvalin (Res=5)");
}

void write_tof_irf_bank(int32_t p) {
  EndOfRunState& e = end_of_run();
  std::ostream& out = unit_out(e.Tof_Irf_Unit);
  const Pattern_Controls& pc = pat(p);
  fio::write(out, "(a,i2)", "! ----------------------------------------------------  Bank", p);
  fio::write(out, "(a)", "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  fio::write(out, "(a)", "NPROF   9");
  fio::write(out, "(a)", "!       Tof-min(us)       step      Tof-max(us)");
  fio::write(out, "(a,3f14.5)", "TOFRG", pc.Thmin, pc.Step, pc.Thmax);
  fio::write(out, "(a)", "!             Zero        Dtt1              Dtt2");
  fio::write(out, "(a,3f14.5)", "ZD2TOF", params().Global_Values(GS_Zero, p), pc.Dtt1_Total, pc.Dtt2_Total);
  fio::write(out, "(a)", "!     TOF-TWOTH of the bank");
  fio::write(out, "(a,f12.3)", "TWOTH", pc.Two_Theta_Bank);
  fio::write(out, "(a,i2)",
             "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #", p);
  fio::write(out, "(a)", "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
  e.Tof_Irf_Rows = 0;
  e.Tof_Irf_Last_D = 0.0f;
}

void end_tof_irf_bank() {
  EndOfRunState& e = end_of_run();
  std::ostream& out = unit_out(e.Tof_Irf_Unit);
  fio::write(out, "(a,i6,a)", "NPOINTS", e.Tof_Irf_Rows,
             "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  fio::write(out, "(a)", "END");
}

}  // namespace eor

// ---- micro-structure averages: the summary of the .mic writer ------------------------------------

void write_microstructure_averages(std::ostream& out, int32_t n_size, int32_t n_strain, float size, float size2,
                                   float strain, float strain2) {
  MicSums s;
  s.sa = size, s.sa2 = size2, s.se = strain, s.se2 = strain2;
  s.n_size = n_size, s.n_strain = n_strain;
  write_mic_summary(out, s);
}

// ---- array dimensions --------------------------------------------------------------------------------

void Write_Array_Dimensions(int32_t unit) { Write_Array_Dimensions(unit_out(unit)); }

void Write_Array_Dimensions(std::ostream& out) {
  struct Row {
    const char* label;
    int32_t value;
    const char* text;
    std::size_t width;
  };
  const Dimensions& d = dims();
  const Row dynamic[] = {
      {"    MaxPOINT= ", d.MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern", 60},
      {"    MaxREFLT= ", d.MaxREFLX, " Max.num. of reflections/diffraction pattern", 59},
      {"    MaxPARAM= ", d.MaxPARAM, " Max.num. of refinable parameters", 59},
      {"    MaxOVERL= ", d.MaxOVERL, " Max.num. of overlapping reflections", 59},
  };
  const Row fixed[] = {
      {"    NPATT   = ", NPATT, " Max.num. of powder diffraction patterns", 60},
      {"    NATS    = ", NATS, " Max.num. of atoms (all kind) in asymmetric unit", 60},
      {"    MPAR    = ", MPAR, " Max.num. of non atomic parameters/phase", 60},
      {"    IEXCL   = ", IEXCL, " Max.num. of excluded regions", 60},
      {"    IBACP   = ", IBACP, " Max.num. of background points for interpolation", 60},
      {"    NPHT    = ", NPHT, " Max.num. of phases", 60},
      {"    NMAGM   = ", NMAGM, " Max.num. of rotation-matrices sets for magnetic structure", 60},
      {"    NBASIS  = ", NBASIS, " Max.num. of basis functions associated to a single atom", 60},
      {"    NIREPS  = ", NIREPS, " Max.num. of irreducible representations to be combined", 60},
      {"    N_EQ    = ", N_EQ, " Max.num. of user-supplied symmetry operators/propagation vectors", 65},
      {"    NGL     = ", NGL, " Max.num. of global parameters/diffraction pattern", 60},
      {"    N_LINC  = ", N_LINC, " Max.num. of global linear restraints", 61},
      {"    NAT_P   = ", NAT_P, " Max.num. of atomic parameters per atom", 60},
      {"    NCONST  = ", NCONST, " Max.num. of slack constraints per phase", 60},
      {"    N_SPE   = ", N_SPE, " Max.num. of different chemical species", 60},
      {"    N_FORM  = ", N_FORM, " Max.num. of scattering factor values in a table", 60},
      {"    NPR     = ", NPR, " Max.num. of points defining a numerical profile", 60},
      {"    INPR    = ", INPR, " Max.num. of different numerical peak shapes", 60},
      {"    NPRC    = ", NPRC, " Max.num. of terms in the table for correcting intensities", 60},
      {"    NSOL    = ", NSOL, " Max.num. of solutions to be stored in Montecarlo searchs", 60},
  };
  auto put = [&](const Row& r) {
    std::string t(r.text);
    if (t.size() < r.width) t.resize(r.width, ' ');
    fio::write(out, "(a,i8,a)", r.label, r.value, t);
  };
  const std::string d66 = " " + std::string(66, '-'), d58 = " " + std::string(58, '-');
  fio::write(out, "(/,a)", d66);
  fio::write(out, "(a,i2)", " => Number of bytes for floating point variables:", 4);
  fio::write(out, "(a)", " => Dimensions of dynamic allocated arrays in this run of Korvalin:");
  fio::write(out, "(a,/)", d66);
  const int64_t bytes = arrays().Allocated_Memory;
  const int32_t shown = bytes > 2147483647 ? 2147483647 : int32_t(bytes);  // beyond I9 prints asterisks
  fio::write(out, "(a,i9,a,/)", " => Total approximate array memory (dynamic + static): ", shown, " bytes");
  for (const Row& r : dynamic) put(r);
  fio::write(out, "(/,a)", d58);
  fio::write(out, "(a,i2)", " => Number of bytes for floating point arrays:", 4);
  fio::write(out, "(a)", " => Dimensions of fixed arrays in this release of Korvalin:");
  fio::write(out, "(a,/)", d58);
  for (const Row& r : fixed) put(r);
}

}  // namespace kv
