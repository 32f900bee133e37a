// The reader of the integrated-intensity file of a phase in a pattern: title, format line,
// header items, the optional X-ray, orientation-matrix and propagation-vector lines, then one
// reflection per line read with the file's own format. The reflections go into the pattern's
// top rows (the g-th integrated reflection of the pattern into row max(MaxREFLX - g, 0) + 1)
// with their correction factors; the observation statistics go into state/kv_integrated.h.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"  // asind_sp, sind_sp, cosd_sp
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_string_utilities.h"  // FindFMT, init_findfmt, NumCol_from_NumFmt
#include "refinement/integrated/kv_integrated_file.h"
#include "refinement/reflections/kv_reflection_lists.h"  // listing and stop
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr int32_t Unit_Int = 15;
constexpr int32_t Itypdata_F2 = 0, Itypdata_F = 1, Itypdata_Flip = 2;
constexpr int32_t Jtyp_Xray = 0, Jtyp_Tof = -1, Jtyp_Electron = 4;
constexpr int32_t PS_Half_Lambda = 35;  // x-Lambda/2
// Records longer than Line_Width are cut before they are read, and the format line is recognised
// from its first Format_Width characters alone. Extra_Width bounds the free text kept from behind
// the numbers of a reflection line.
constexpr std::size_t Line_Width = 200, Format_Width = 60, Extra_Width = 60;

// Indexed by the phase's Ext_Model, so the order matters; list_data_kind() checks for 0..4 before
// it looks a name up.
const char* const extinction_names[] = {"No correction", "Shelx-like Isotropic", "Becker-Coppens Gaussian",
                                        "Becker-Coppens Lorentzian", "Shelx-like Anisotropic"};


// The header items of the file.
struct Header {
  float Lambda = 0;
  int32_t Itypdata = 0, iPow = 0;
  float polarp = 0, polarm = 0;
  int32_t UB_mat = 0, iExt = 0, iNuc = 0;
  // read_header() first copies polarp here, because that header item holds muR for iPow 2. For a
  // powder file of X-ray type, powder_lines() then reads muR again from the X-ray line.
  float cos2m = 0, K = 0, muR = 0;  // X-ray line; muR also from polarp for iPow 2
};

// One reflection line as read.
struct ReflectionLine {
  int32_t h = 0, k = 0, l = 0, ivk = 0, Cod = 0;
  float F = 0, sigma = 0;
  // The correction values at the end of the line. Their meaning depends on the kind of data and is
  // settled in factors_single_crystal(); values the line does not supply stay zero.
  float c[6] = {};
};

// Reads the file of one phase in one pattern, once per object. run() fixes the order of the steps:
// the header in hd_ decides which optional lines follow, how many numbers a reflection line holds
// and which factors are worked out. Rows and sums go straight into the shared arrays, so a stop
// midway leaves them partly filled.
class IntReader {
 public:
  IntReader(int32_t p, int32_t ph) : p_(p), ph_(ph) {}
  void run();

 private:
  // set-up and header
  void start();
  fio::LineReader& open();
  void read_title_and_format(fio::LineReader& in);
  bool data_line(fio::LineReader& in, std::string_view fields, fio::InTargets targets, std::string_view what);
  void read_header(fio::LineReader& in);
  void list_data_kind();
  void powder_lines(fio::LineReader& in);
  void orientation_lines(fio::LineReader& in);
  void data_type_line();
  void hold_polarisations();
  void extend_format();
  void vector_lines(fio::LineReader& in);
  // reflections
  void read_reflections(fio::LineReader& in);
  // A false result ends the reflection list quietly; it is not treated as an error by the caller.
  bool read_line(std::string_view rec, ReflectionLine& x);
  void check_indices(const ReflectionLine& x);
  void check_values(const ReflectionLine& x);
  void store(const ReflectionLine& x, std::string_view rec);
  void codes_of_row(int32_t r, const ReflectionLine& x);
  void statistics(int32_t r, const ReflectionLine& x);
  void factors_single_crystal(int32_t r, const ReflectionLine& x, float s);
  void factors_powder(int32_t r, const ReflectionLine& x, float s);
  // after the last reflection
  void finish();
  void convert_f_input(int32_t first, int32_t last);
  void sums_of_roots(int32_t first, int32_t last);
  void summary();

  bool flipping() const { return hd_.Itypdata == Itypdata_Flip; }
  bool tof() const { return jtyp_ == Jtyp_Tof; }
  bool single_crystal() const { return std::abs(hd_.iPow) <= 1; }

  int32_t p_, ph_;
  // nvk_ is Nvk limited to 0..N_EQ. Zero means that reflection lines carry no vector number, and
  // it also switches off the split into fundamental and satellite sums.
  int32_t jtyp_ = 0, nvk_ = 0;
  // g_ counts the integrated reflections of the whole pattern, g_before_ those of the earlier
  // phases, and h0_ sums NREF over the earlier phases. record_ is the current line number in the
  // file, used in the messages.
  int32_t g_ = 0, g_before_ = 0, h0_ = 0, record_ = 0;
  bool half_lambda_ = false;
  // format_read_ stays as the file gave it, while format_ may gain real fields in extend_format().
  // The first locates the extra text, the second reads the lines.
  std::string file_, title_, format_, format_read_;
  int32_t extra_col_ = 0;
  Header hd_;
  // Sum of sigma squared over the reflections that pass the threshold; finish() divides it by
  // Nobserv to get MeanVariance.
  float var_sum_ = 0;
  // dlim_ is the smallest d spacing accepted. rmub_ is the threshold in units of sigma: a weaker
  // reflection keeps its row but stays out of the sums.
  float dlim_ = 0, rmub_ = 0;
};

void IntReader::start() {
  Integrated_State& s = integrated();
  // The counts and sums are added to line by line later, so they must start at zero each time the
  // file is read.
  NREF_Int(ph_, p_) = Nobserv(ph_, p_) = Nobserv_Fund(ph_, p_) = Nobserv_Sat(ph_, p_) = 0;
  for (float* v : {&SumF(ph_, p_), &SumF_Fund(ph_, p_), &SumF_Sat(ph_, p_), &SumF2(ph_, p_), &SumF2_Fund(ph_, p_),
                   &SumF2_Sat(ph_, p_), &SumF2w(ph_, p_), &SumF2w_Fund(ph_, p_), &SumF2w_Sat(ph_, p_),
                   &MeanVariance(ph_, p_), &s.SumR(ph_, p_), &s.SumRw(ph_, p_)})
    *v = 0.0f;
  // The rows of this phase follow those of the phases before it, so the earlier phases of the
  // pattern must already have their final NREF_Int. With 120 and 80 reflections in phases 1 and 2,
  // phase 3 starts at g_ = 200 and its first reflection is number 201.
  for (int32_t k = 1; k < ph_; ++k) {
    g_before_ += NREF_Int(k, p_);
    h0_ += NREF(k, p_);
  }
  g_ = g_before_;
  // The half-wavelength contribution counts as present when its value, its parameter number or its
  // code is set, so a parameter that starts at zero but is refined is included.
  half_lambda_ = params().Phase_Values(ph_, PS_Half_Lambda, p_) > 1.0e-4f ||
                 params().Phase_Numbers(ph_, PS_Half_Lambda, p_) != 0 ||
                 params().Phase_Codes(ph_, PS_Half_Lambda, p_) != 0;
  jtyp_ = php(ph_, p_).Jtyp;
  nvk_ = std::clamp(kv::ph(ph_).Nvk, 0, N_EQ);
  dlim_ = php(ph_, p_).Dlim;
  rmub_ = php(ph_, p_).Rmub;
}

fio::LineReader& IntReader::open() {
  // The open reports failure through the run's message state and not through a return value, so
  // that state must be tested before the unit is used.
  Open_Run_File(6, p_, ph_);
  if (Run_Failed()) stop_run(Run_Message());
  fio::Unit* u = run_unit(Unit_Int);
  file_ = u->name();
  return u->in();
}

void IntReader::read_title_and_format(fio::LineReader& in) {
  static constexpr std::string_view no_format = "Error reading the format item in the integrated intensity file";
  std::string rec;
  if (!in.next(rec)) stop_run(no_format);  // an empty file
  title_ = rec.substr(0, 120);
  // Lines between the title and the format are passed over until one, trimmed, starts with '(' and
  // ends with ')'. For example, "  (3i4,2f8.2,i4)  " is taken as "(3i4,2f8.2,i4)". A format whose
  // closing parenthesis lies beyond the first 60 columns is not recognised.
  for (;;) {
    if (!in.next(rec)) stop_run(no_format);
    std::string head = rec.substr(0, Format_Width);
    const std::size_t a = head.find_first_not_of(' ');
    // Besides skipping blank lines, this keeps front() and back() below from being called on an
    // empty string.
    if (a == std::string::npos) continue;
    head = head.substr(a);
    head.erase(head.find_last_not_of(' ') + 1);
    if (head.front() == '(' && head.back() == ')') {
      format_read_ = format_ = head;
      return;
    }
  }
}

// The next data line read for the template: false at the end of the file. A line the finder
// cannot take stops the run with its messages, naming the file and the line.
bool IntReader::data_line(fio::LineReader& in, std::string_view fields, fio::InTargets targets,
                           std::string_view what) {
  fio::FStr<Line_Width> aline;
  fio::FStr<160> fmt;
  // FindFMT works out a format that suits the line it finds, given the wanted types in fields (i
  // for integer, f for real). The types must therefore match the targets in number and order.
  murv::FindFMT(&in, aline, fields, fmt);
  if (murv::findfmt_error_code == murv::findfmt_end_of_file) return false;
  if (murv::findfmt_error_code == murv::findfmt_ok && fio::read_items(aline.view(), fmt.trimmed(), targets).ok())
    return true;
  for (int32_t i = 0; i < murv::findfmt_messages.nlines; ++i)
    Write_Message_Line(murv::findfmt_messages.txt[i].trimmed());
  const std::string msg = " => Error reading the " + std::string(what) + " of the integrated intensity file " +
                          file_ + " at line " + std::to_string(in.line_number());
  listing_line(msg);
  stop_run(msg);
}

void IntReader::read_header(fio::LineReader& in) {
  murv::init_findfmt(2);
  fio::InTargets t;
  t << hd_.Lambda << hd_.Itypdata << hd_.iPow << hd_.polarp << hd_.polarm << hd_.UB_mat << hd_.iExt << hd_.iNuc;
  data_line(in, "fiiffiii", t, "header line");
  // An extinction code outside 0..4 is taken as no correction, which makes
  // factors_single_crystal() leave out the extinction terms.
  if (hd_.iExt > 4 || hd_.iExt < 0) hd_.iExt = 0;
  if (flipping()) {
    // Flipping ratios are handled as single-crystal data whatever the file says. With iPow at 0,
    // powder_lines() returns at once and store() takes the single-crystal branch.
    hd_.iPow = 0;
    listing_line(" => Header of the Flipping Ratios file:");
  } else {
    listing_line(" => Header of the Integrated Intensity file:");
  }
  listing_line(" -> Title: " + std::string(fio::trim_view(title_)));
  listing_line(" -> Format of data: " + format_);
  // Must come before powder_lines(), which may replace the value with the one on the X-ray line.
  hd_.muR = hd_.polarp;
}

void IntReader::list_data_kind() {
  if (tof() && hd_.iPow == -2) {
    listing_format_line("(a,f8.4)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", hd_.Lambda);
  } else if (tof()) {
    listing_line(" -> T.O.F. Single Xtal data ");
    const int32_t m = kv::ph(ph_).Ext_Model;
    // A model number outside the table gives an empty name rather than a read past the end of the
    // array.
    const fio::FStr<25> name(m >= 0 && m <= 4 ? extinction_names[m] : "");
    listing_format_line("(a,a)", " -> Extinction correction of type: ", name);
  } else if (jtyp_ == Jtyp_Electron) {
    listing_format_line("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", hd_.Lambda);
  } else {
    listing_format_line("(a,f8.4)", " -> Wavelength (Angstr.): ", hd_.Lambda);
    if (hd_.iPow == 2) listing_format_line("(a,f8.4)", " -> Absorption ( muR   ): ", hd_.polarp);
  }
}

// Powder clusters: the X-ray line of a constant-wavelength X-ray pattern, or the bank of a
// time-of-flight pattern. The header's value of a time-of-flight powder file is sin theta of the
// bank; the run takes 2 sin theta_B from the control file's bank angle, which the writer puts
// back on the control file.
void IntReader::powder_lines(fio::LineReader& in) {
  if (std::abs(hd_.iPow) <= 1) return;
  // Peak clusters are taken as F2 whatever type the header gives, so finish() does not square
  // them.
  hd_.Itypdata = Itypdata_F2;
  if (jtyp_ == Jtyp_Xray) {
    fio::InTargets t;
    t << hd_.cos2m << hd_.K << hd_.muR;
    data_line(in, "fff", t, "X-ray line");
    listing_format_line("(a,/,a,f8.4,/,a,f8.4,/,a,f8.4)", " -> X-ray Powder data:", "                     cos2(2theta_monok)=",
                hd_.cos2m, "                  Polarization constant=", hd_.K,
                "             Absorption correction(muR)=", hd_.muR);
  } else if (tof()) {
    Integrated_State& s = integrated();
    Pattern_Controls& c = pat(p_);
    // The bank angle is converted once per pattern, and the flag guards this when a second phase
    // of the same pattern is read. An angle of 90 degrees becomes 2 sin 45 = 1.4142; a second pass
    // would take that as degrees and give about 0.0247. The original angle is saved first so that
    // it can be restored.
    if (s.TwoTheta_Bank_Held(p_) == 0) {
      s.TwoTheta_Bank_Saved(p_) = c.Two_Theta_Bank;
      s.TwoTheta_Bank_Held(p_) = 1;
      c.Two_Theta_Bank = 2.0f * murv::sind_sp(c.Two_Theta_Bank / 2.0f);
    }
  }
}

void IntReader::orientation_lines(fio::LineReader& in) {
  if (hd_.UB_mat != 1) return;
  Phase_Pattern_Controls& c = php(ph_, p_);
  for (int32_t i = 1; i <= 3; ++i) {
    fio::InTargets t;
    // The three lines are the rows of the matrix. They go directly into the phase's controls,
    // where the flipping-ratio geometry and the listing in run() pick them up.
    t << c.UB_Matrix(i, 1) << c.UB_Matrix(i, 2) << c.UB_Matrix(i, 3);
    if (!data_line(in, "fff", t, "orientation matrix")) {
      const std::string msg = " => End of file in the orientation matrix of the integrated intensity file " + file_;
      listing_line(msg);
      stop_run(msg);
    }
  }
  c.UB_Given = true;
}

void IntReader::data_type_line() {
  std::string text;
  switch (hd_.Itypdata) {
    case Itypdata_F2:
      text = hd_.iPow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                           : " F2 and Sig(F2) have been input";
      break;
    case Itypdata_F: text = " F and Sig(F) have been converted to F2, Sig(F2)"; break;
    case Itypdata_Flip:
      text = " Flipping Ratios  R= I+/I- have been input";
      // A polarisation that is zero or left out is taken as full polarisation. This has to happen
      // before hold_polarisations(), so that a file with blanks and a file with 1.0 count as
      // agreeing.
      if (std::fabs(hd_.polarp) < 1.0e-5f) hd_.polarp = 1.0f;
      if (std::fabs(hd_.polarm) < 1.0e-5f) hd_.polarm = 1.0f;
      break;
    default: break;
  }
  // The two cluster texts replace the one chosen above, since powder_lines() has set the type to
  // F2 for these files.
  if (hd_.iPow == 2) text = " Powder integrated intensities of peak-clusters (C.W.)";
  if (hd_.iPow == -2) text = " Powder F^2 of peak-clusters (T.O.F.)";
  listing_line(" -> Type of data: " + text);
}

// The polarisations and the nuclear flag hold for the whole run (the kernels of every phase read
// them): a later flipping-ratio file that gives others stops the run.
void IntReader::hold_polarisations() {
  Integrated_State& s = integrated();
  if (!s.Polar_Held) {
    s.polarp = hd_.polarp;
    s.polarm = hd_.polarm;
    s.iNuc = hd_.iNuc;
    s.Polar_File = file_;
    s.Polar_Held = true;
    return;
  }
  // The polarisations are compared exactly, while iNuc is compared as a yes/no flag: 1 and 2
  // agree, 0 and 1 do not. The first flipping-ratio file sets the values for the others.
  if (s.polarp == hd_.polarp && s.polarm == hd_.polarm && (s.iNuc != 0) == (hd_.iNuc != 0)) return;
  const std::string msg =
      fio::line("(a,a,a,2f8.4,i3,a,a,a,2f8.4,i3)", " => The flipping-ratio file ", fio::trim_view(file_),
                " gives polarisations and iNuc", hd_.polarp, hd_.polarm, hd_.iNuc, ", but ",
                fio::trim_view(s.Polar_File.view()), " gave", s.polarp, s.polarm, s.iNuc);
  listing_line(msg);
  Write_Message_Line(msg);
  stop_run(" Different beam polarisations in the flipping-ratio files ");
}

void IntReader::extend_format() {
  // The count covers F, sigma and the numbers after the code: 2 + 3 = 5 in general, 2 + 5 = 7 for
  // flipping ratios, and 2 + 6 = 8 when nuclear structure factors are given too.
  int32_t needed = 5;
  if (flipping()) {
    listing_format_line("(a,f8.4)", "   Polarization degree of beam +: ", hd_.polarp);
    listing_format_line("(a,f8.4)", "   Polarization degree of beam -: ", hd_.polarm);
    if (hd_.iNuc != 0) listing_line("   Nuclear structure factors read from input flipping-ratios file ");
    needed = hd_.iNuc != 0 ? 8 : 7;
  }
  const int32_t have = int_format_real_fields(format_);
  if (have >= needed) return;
  // With two real fields where five are needed, three are added. format_read_ is left alone
  // because the columns of the file itself have not changed.
  format_ = int_extended_format(format_, needed - have);
  std::string warning = " WARNING: For integrated intensity data the program expect to read 3 final real numbers";
  if (flipping())
    warning = hd_.iNuc != 0 ? " WARNING: For flipping ratio data the program expect to read 6 final real numbers"
                            : " WARNING: For flipping ratio data the program expect to read 5 final real numbers";
  Write_Message_Line(warning);
  Write_Message_Line(" WARNING: The format has been changed accordingly to: " + format_);
}

void IntReader::vector_lines(fio::LineReader& in) {
  if (nvk_ == 0) return;
  int32_t n = 0;
  {
    fio::InTargets t;
    t << n;
    data_line(in, "i", t, "number of propagation vectors");
  }
  // The comparison uses the phase's own Nvk and not the limited nvk_. A wrong count would make the
  // loop below take reflection lines for vectors, or vectors for reflections.
  if (n != kv::ph(ph_).Nvk) {
    Write_Message_Line(" => " + std::to_string(n) + " propagation vectors at line " + std::to_string(in.line_number()) +
                       " of the integrated intensity file " + file_ + ", the phase has " + std::to_string(kv::ph(ph_).Nvk));
    stop_run(" Wrong number of k-vectors!! ");
  }
  for (int32_t i = 1; i <= n; ++i) {
    int32_t label = i;
    float k[3] = {};
    fio::FStr<Line_Width> aline;
    fio::FStr<160> fmt;
    murv::FindFMT(&in, aline, "ifff", fmt);
    bool ok = murv::findfmt_error_code == murv::findfmt_ok &&
              fio::read(aline.view(), fmt.trimmed(), label, k[0], k[1], k[2]).ok();
    // A vector line may come without its leading number, in which case the four-item read fails
    // and the three components are read freely. The label is set back to i because the failed read
    // may have changed it. End of file is not retried, as there is no line to read.
    if (!ok && murv::findfmt_error_code != murv::findfmt_end_of_file) {
      label = i;
      ok = fio::read_list(aline.view(), k[0], k[1], k[2]).ok();
    }
    if (!ok) {
      Write_Message_Line(" => Propagation vector " + std::to_string(i) + " cannot be read at line " +
                         std::to_string(in.line_number()) + " of the integrated intensity file " + file_);
      stop_run(" Error reading the k-vectors!! ");
    }
    // The vectors in the file are just checked: the run keeps using those of the phase. A
    // component of 0.3333 against 0.33333 passes, while 0.333 differs by 0.00033 and is reported.
    bool differs = false;
    for (int32_t j = 0; j < 3; ++j)
      if (std::fabs(k[j] - params().Kvec_Values(ph_, i, j + 1)) >= 1.0e-4f) differs = true;
    if (differs) Write_Message_Value(" Difference between read and supplied K-vectors: ", label, 0.0f, 1);
  }
}

// ---- reflection lines ----

// The items of one line with the file's format; false when the format cannot read them.
bool IntReader::read_line(std::string_view rec, ReflectionLine& x) {
  fio::InTargets t;
  // The targets must follow the column order of the file: indices, vector number if the phase has
  // vectors, F, sigma, code, then the corrections.
  t << x.h << x.k << x.l;
  if (nvk_ != 0) t << x.ivk;
  t << x.F << x.sigma << x.Cod;
  // The later test wins: a time-of-flight line has four corrections, but a flipping-ratio line
  // without propagation vectors has five or six even for a time-of-flight pattern.
  int32_t nc = 3;
  if (tof()) nc = 4;
  if (flipping() && nvk_ == 0) nc = hd_.iNuc != 0 ? 6 : 5;
  for (int32_t i = 0; i < nc; ++i) t << x.c[i];
  return fio::read_items(rec, format_, t).ok();
}

// Indices outside -128..127 would run into the neighbouring fields of the code word, and a
// vector number outside 0..Nvk names no vector of the phase: both stop the run.
void IntReader::check_indices(const ReflectionLine& x) {
  for (int32_t v : {x.h, x.k, x.l}) {
    // Has to run before store(), which packs the three indices into one word with irefs_code().
    if (v >= Irefs_Index_Min && v <= Irefs_Index_Max) continue;
    const std::string msg = " => Miller index " + std::to_string(v) + " outside -128..127 in record " +
                            std::to_string(record_) + " of the integrated intensity file " + file_;
    listing_line(msg);
    Write_Message_Line(msg);
    stop_run(" Miller index out of range ");
  }
  if (x.ivk >= 0 && x.ivk <= nvk_) return;
  const std::string msg = " => Propagation vector number " + std::to_string(x.ivk) + " outside 0.." +
                          std::to_string(nvk_) + " in record " + std::to_string(record_) +
                          " of the integrated intensity file " + file_;
  listing_line(msg);
  Write_Message_Line(msg);
  stop_run(" Wrong propagation vector number ");
}

// A value that is not a finite number (NaN, Infinity, 1e40 beyond single precision) can be
// neither fitted nor listed: the run stops naming the file and the line.
void IntReader::check_values(const ReflectionLine& x) {
  bool finite = std::isfinite(x.F) && std::isfinite(x.sigma);
  for (const float c : x.c) finite = finite && std::isfinite(c);
  if (finite) return;
  const std::string msg = " => A value that is not a finite number in record " + std::to_string(record_) +
                          " of the integrated intensity file " + file_;
  listing_line(msg);
  Write_Message_Line(msg);
  stop_run(" Value not a finite number in the integrated intensity file ");
}

void IntReader::read_reflections(fio::LineReader& in) {
  std::string rec;
  while (in.next(rec)) {
    // Comment lines are counted as well, so the number given in a message is the line's place in
    // the file.
    ++record_;
    if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) continue;
    if (rec.size() > Line_Width) rec.resize(Line_Width);
    ReflectionLine x;
    // A line that does not fit the format ends the list, so text after the reflections is allowed.
    // If that happens on the very first line of the pattern's first file, finish() stops with the
    // zero-reflection message.
    if (!read_line(rec, x)) break;
    // A 0 0 0 line closes the list, but 0 0 0 with a vector number is a real satellite of the
    // origin and is kept.
    if (x.h == 0 && x.k == 0 && x.l == 0 && x.ivk == 0) break;
    check_indices(x);
    check_values(x);
    store(x, rec);
  }
}

void IntReader::store(const ReflectionLine& x, std::string_view rec) {
  Refinement_Arrays& A = arrays();
  murv::Vec3f H{float(x.h), float(x.k), float(x.l)};
  // A satellite lies at h + k: (1 0 0) with k = (0.5 0 0) gives (1.5 0 0). The shifted position
  // serves for s alone; IREFS keeps the whole indices and IHKL the vector number.
  if (x.ivk != 0)
    for (int32_t j = 0; j < 3; ++j) H[std::size_t(j)] += params().Kvec_Values(ph_, x.ivk, j + 1);
  const float s = murv::hs_r(H, kv::ph(ph_).Phase_Cell);
  // s is sin theta/lambda, so d = 0.5/s. With s = 0.5, d is 1.0 and a limit of 1.2 drops the line.
  // Returning before g_ is raised means a dropped line leaves no gap in the rows.
  if (s > 0.0f && dlim_ > 0.5f / s) return;
  ++g_;
  // Beyond MaxREFLX reflections the row stays at 1 and is written over, which keeps the index in
  // range until finish() sees the count and stops the run.
  const int32_t r = integrated_row(g_);
  ReflectionLine y = x;
  // For clusters the code is fixed at 1. Otherwise a code outside 0..24 becomes 0, and a
  // reflection with ICOD 0 is left out of the sums.
  if (hd_.iPow == 2) y.Cod = 1;
  else if (y.Cod < 0 || y.Cod > 24) y.Cod = 0;
  A.IREFS(r, p_) = irefs_code(ph_, 1, y.h, y.k, y.l);
  A.IHKL(r, p_) = y.ivk;
  A.FOBS(r, p_) = y.F;
  const std::size_t from = std::size_t(std::max(extra_col_, 0));
  // The start is limited to the record's length because substr throws when asked to begin past the
  // end; a short line simply gives an empty text.
  A.extraSXinfo(r, p_) = rec.substr(std::min(from, rec.size()), Extra_Width);
  // Sets ICOD, which statistics() tests, so it must come first.
  codes_of_row(r, y);
  // Zero and negative sigmas are replaced before SIGM is stored and before statistics() divides by
  // sigma.
  if (y.sigma < 1.0e-8f) y.sigma = nvk_ == 0 ? 2.0f : 0.001f;
  A.SIGM(r, p_) = y.sigma;
  statistics(r, y);
  A.REFS(r, 4, p_) = s;
  if (php(ph_, p_).Irf == -4) {
    A.ASFA(r, p_) = y.c[0];
    A.BSFA(r, p_) = y.c[1];
  }
  Integrated_State& st = integrated();
  if (st.File_Name_Flag(p_) != 0) {
    // Both limits at zero mean that no reflection has been seen yet. The first one sets both;
    // otherwise the minimum would stay at zero.
    if (st.Smin_Pattern(p_) == 0.0f && st.Smax_Pattern(p_) == 0.0f) st.Smin_Pattern(p_) = st.Smax_Pattern(p_) = s;
    st.Smin_Pattern(p_) = std::min(st.Smin_Pattern(p_), s);
    st.Smax_Pattern(p_) = std::max(st.Smax_Pattern(p_), s);
  }
  if (single_crystal()) factors_single_crystal(r, y, s);
  else factors_powder(r, y, s);
}

// ICOD and the half-wavelength mark: systematic absences of a phase without propagation
// vectors are kept for magnetic phases (negative code) and excluded otherwise.
void IntReader::codes_of_row(int32_t r, const ReflectionLine& y) {
  Refinement_Arrays& A = arrays();
  if (nvk_ != 0) {
    A.ICOD(r, p_) = y.Cod;
    return;
  }
  const Phase_Controls& f = kv::ph(ph_);
  const murv::Space_Group& G = f.Phase_SpaceGroup;
  const int32_t jbt = f.Jbt;
  A.ICOD(r, p_) = y.Cod;
  // The absence test on whole indices applies to phases without vectors, since this point is not
  // reached otherwise. A magnetic phase may have intensity there, so domain 2 becomes -2, which
  // still counts in the sums; 0 would exclude it.
  if ((jbt == 0 || jbt == 4 || jbt == 10) && murv::hkl_absenti({y.h, y.k, y.l}, G)) {
    if (f.MagMat != 0 || f.MAG_SYMMETRY_FLAG != 0) {
      A.ICOD(r, p_) = -y.Cod;
    } else {
      listing_format_line("(a,3i4,a,i2,a)", " -> Reflection: (", y.h, y.k, y.l, ")  of domain ", y.Cod,
                  " is forbidden (excluded)");
      A.ICOD(r, p_) = 0;
    }
  }
  int32_t mark = y.Cod;
  if (!half_lambda_) mark = 0;
  else if ((jbt == 0 || jbt == 10) && murv::hkl_absenti({2 * y.h, 2 * y.k, 2 * y.l}, G)) mark = 0;
  // The mark stays where half-wavelength neutrons can add intensity, that is where the reflection
  // with doubled indices is allowed. In a body-centred cell 1 0 0 is absent but 2 0 0 is not, so 1
  // 0 0 keeps its mark.
  A.IWW(r, p_) = mark;
}

void IntReader::statistics(int32_t r, const ReflectionLine& y) {
  if (arrays().ICOD(r, p_) == 0) return;
  Integrated_State& s = integrated();
  const float sig = y.sigma;
  if (flipping()) {
    // A ratio of 1 carries no magnetic signal, so the distance from 1 is tested against the
    // threshold. With R = 1.08, sigma 0.02 and rmub_ 3, d = 0.08 exceeds 0.06: SumF2 gains 0.08
    // and SumF2w gains 16, while SumR takes the ratio itself.
    const float d = std::fabs(y.F - 1.0f);
    if (d < rmub_ * sig) return;
    ++Nobserv(ph_, p_);
    s.SumR(ph_, p_) += y.F;
    s.SumRw(ph_, p_) += (y.F / sig) * (y.F / sig);
    SumF2(ph_, p_) += d;
    SumF2w(ph_, p_) += (d / sig) * (d / sig);
    var_sum_ += sig * sig;
    return;
  }
  if (y.F < rmub_ * sig) return;
  // The weighted term is (F/sigma) squared: F = 100 with sigma 5 adds 400. For F input these are
  // provisional sums of F, which convert_f_input() moves or rebuilds.
  const float w = (y.F / sig) * (y.F / sig);
  ++Nobserv(ph_, p_);
  SumF2(ph_, p_) += y.F;
  SumF2w(ph_, p_) += w;
  var_sum_ += sig * sig;
  if (nvk_ == 0) return;
  if (y.ivk == 0) {
    ++Nobserv_Fund(ph_, p_);
    SumF2_Fund(ph_, p_) += y.F;
    SumF2w_Fund(ph_, p_) += w;
  } else {
    ++Nobserv_Sat(ph_, p_);
    SumF2_Sat(ph_, p_) += y.F;
    SumF2w_Sat(ph_, p_) += w;
  }
}

void IntReader::factors_single_crystal(int32_t r, const ReflectionLine& y, float s) {
  Refinement_Arrays& A = arrays();
  const float V = kv::ph(ph_).Phase_Cell.Vol_cel;
  const float* c = y.c;
  if (tof() && !(flipping() && nvk_ == 0)) {
    A.REFS(r, 5, p_) = c[0];
    A.REFS(r, 6, p_) = c[2];
    const float st = murv::sind_sp(c[1] / 2.0f);
    // c[0] is the wavelength and c[1] is 2theta in degrees. With c[3] = 1, a wavelength of 2, V =
    // 100 and 2theta = 60, sin theta is 0.5 and the factor is 1000 * 16 / (10000 * 0.25) = 6.4.
    A.REFS(r, 1, p_) = 1000.0f * c[3] * c[0] * c[0] * c[0] * c[0] / (V * V * st * st);
    const float x = murv::cosd_sp(c[1]);
    const int32_t m = kv::ph(ph_).Ext_Model;
    if (m == 2) {
      A.REFS(r, 2, p_) = Becker_Coppens_Gauss_A(x);
      A.REFS(r, 3, p_) = Becker_Coppens_Gauss_B(x);
    } else if (m == 3) {
      A.REFS(r, 2, p_) = Becker_Coppens_Lorentz_A(x);
      A.REFS(r, 3, p_) = Becker_Coppens_Lorentz_B(x);
    }
    return;
  }
  if (flipping() && nvk_ == 0) {
    const bool ub = hd_.UB_mat == 1;
    // Without a UB matrix the first value is the geometry term, and nuclear structure factors take
    // two more places. No matrix with iNuc set gives r1 = 3 and reads c[3]..c[5], the end of the
    // array; a matrix without iNuc gives r1 = 0.
    const int32_t r1 = (ub ? 0 : 1) + (hd_.iNuc != 0 ? 2 : 0);  // index of R1 among c1..c6
    if (!ub) A.GAM(r, p_) = c[0];
    if (hd_.iNuc != 0) {
      A.REFS(r, 5, p_) = c[ub ? 0 : 1];
      A.REFS(r, 6, p_) = c[ub ? 1 : 2];
    }
    for (int32_t k = 0; k < 3; ++k) A.REFS(r, k + 1, p_) = c[r1 + k];
    if (ub) {
      const auto& U = php(ph_, p_).UB_Matrix;
      float v[3];
      for (int32_t i = 0; i < 3; ++i)
        v[i] = U(i + 1, 1) * float(y.h) + U(i + 1, 2) * float(y.k) + U(i + 1, 3) * float(y.l);
      const float n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      // This is the squared sine of the angle between the scattering vector and the third axis: v
      // = (3, 0, 4) gives 1 - 16/25 = 0.36. A null vector has no direction and takes 1.
      A.GAM(r, p_) = n2 > 0.0f ? 1.0f - v[2] * v[2] / n2 : 1.0f;
    }
  } else {
    for (int32_t k = 0; k < 3; ++k) A.REFS(r, k + 1, p_) = c[k];
  }
  // What follows replaces values stored just above: REFS 1 for any extinction code, REFS 2 and 3
  // as well for codes 1 and 2. For codes 3 and 4 the file's second and third values remain.
  if (hd_.iExt == 0 || nvk_ != 0 || tof()) return;
  // The path factor and the Becker-Coppens functions of cos 2theta (signed, so that reflections
  // beyond 2theta = 90 degrees take their own values).
  const float sin_t = hd_.Lambda * s;
  // The limit keeps asin in its domain when s is out of reach of the wavelength. With Lambda = 1.5
  // and s = 0.5, sin theta is 0.75, x is -0.125 and sin 2theta is 0.9922; for V = 100 the path
  // factor is then about 0.68.
  const float sin2t = std::sin(2.0f * std::asin(std::min(sin_t, 1.0f)));
  const float x = 1.0f - 2.0f * sin_t * sin_t;
  A.REFS(r, 1, p_) = 2000.0f * hd_.Lambda * hd_.Lambda * hd_.Lambda / (V * V * sin2t);
  if (hd_.iExt == 1) {
    A.REFS(r, 2, p_) = Becker_Coppens_Gauss_A(x);
    A.REFS(r, 3, p_) = Becker_Coppens_Gauss_B(x);
  } else if (hd_.iExt == 2) {
    A.REFS(r, 2, p_) = Becker_Coppens_Lorentz_A(x);
    A.REFS(r, 3, p_) = Becker_Coppens_Lorentz_B(x);
  }
}

void IntReader::factors_powder(int32_t r, const ReflectionLine& y, float s) {
  Refinement_Arrays& A = arrays();
  if (nvk_ == 0 && hd_.iPow == 2) A.MLT(r, p_) = murv::hkl_multi({y.h, y.k, y.l}, kv::ph(ph_).Phase_SpaceGroup, true);
  if (nvk_ != 0) {
    // With propagation vectors the code carries the multiplicity, as store() left it: 1 for iPow
    // 2, otherwise the number from the file. ICOD is set to 1 afterwards so that the multiplicity
    // is not taken for a domain number.
    A.MLT(r, p_) = y.Cod;
    A.ICOD(r, p_) = 1;
  }
  if (hd_.iPow != 2) {
    A.REFS(r, 1, p_) = 1.0f;
    return;
  }
  const float q = (hd_.Lambda * s) * (hd_.Lambda * s);
  // q is sin^2 theta. At Lambda = 1.5 and s = 0.7 it is 1.1025, which no angle can give, and the
  // square root of 1 - q below would not be a number.
  if (q > 1.0f) {
    const std::string text = fio::line("(a,3f6.2)", " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:",
                                       float(y.h), float(y.k), float(y.l));
    listing_line(" -> " + text);
    Write_Message_Line(text);
    Write_Message_Line(" => in record " + std::to_string(record_) + " of the integrated intensity file " + file_);
    stop_run(" Error in the list of reflections ");
  }
  float factor = 0;
  Powder_LPA_Factor(jtyp_, hd_.cos2m, hd_.K, hd_.muR, q, std::sqrt(1.0f - q), factor);
  A.REFS(r, 1, p_) = float(A.MLT(r, p_)) * factor;
}

// ---- after the last reflection ----

void IntReader::finish() {
  const Dimensions& d = dims();
  // Holds the pattern's running total for the moment; it is replaced below by the phase's own
  // count, which start() adds up for the phases that follow.
  NREF_Int(ph_, p_) = g_;
  if (g_ + h0_ > d.MaxREFLX || d.MaxPOINT + g_ + h0_ - d.MaxREFLX < data().NPTS(p_)) {
    listing_format_line("(a,i6)", " -> Too many reflections!!! More than :", d.MaxREFLX);
    Write_Message_Value(" Too many reflections, more than :", d.MaxREFLX, 0.0f, 1);
    stop_run(" Too many reflections ");
  }
  if (g_ < 1) {
    Write_Message_Line(" No reflection read: Probably the format given in the INT file is wrong");
    Write_Message_Line(" => The integrated intensity file " + file_ + " gives no reflection up to its line " +
                       std::to_string(record_));
    Write_Message_Line(" The used format is: " + format_);
    Write_Message_Line(
        " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Write_Message_Line(
        " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & "
        "Sigma(F^2)");
    stop_run(" Zero reflections!! ");
  }
  NREF_Int(ph_, p_) = g_ - g_before_;
  // Rows run downwards as the file is read. With MaxREFLX = 1000, g_before_ = 200 and g_ = 280,
  // the phase has 80 reflections in rows 800 down to 721, so first = 721 and last = 800.
  const int32_t last = d.MaxREFLX - g_before_;        // the phase's first row read
  const int32_t first = last - NREF_Int(ph_, p_) + 1;  // and its last, one row lower each
  // SumF is filled in a different way for each kind: F input already holds it, flipping ratios
  // reuse the sum of |R - 1|, and F2 input needs the square roots.
  if (hd_.Itypdata == Itypdata_F) convert_f_input(first, last);
  else if (flipping()) SumF(ph_, p_) = SumF2(ph_, p_);
  else sums_of_roots(first, last);
  const int32_t nobs = Nobserv(ph_, p_);
  MeanVariance(ph_, p_) = nobs > 0 ? var_sum_ / float(nobs) : 0.0f;
  const float mv = MeanVariance(ph_, p_);
  if (pat(p_).Iwg == 1 && mv > 0.0f) {
    SumF2w(ph_, p_) /= mv;
    if (nvk_ != 0) {
      SumF2w_Fund(ph_, p_) /= mv;
      SumF2w_Sat(ph_, p_) /= mv;
    }
  }
  summary();
}

// F input: the sums gathered while reading were sums of F; the rows become F^2 and sigma(F^2)
// and the sums of F^2 are built again from them.
void IntReader::convert_f_input(int32_t first, int32_t last) {
  Refinement_Arrays& A = arrays();
  // The sums of F have to be moved to SumF before the loop below clears and refills the F2 sums.
  SumF(ph_, p_) = SumF2(ph_, p_);
  SumF_Fund(ph_, p_) = SumF2_Fund(ph_, p_);
  SumF_Sat(ph_, p_) = SumF2_Sat(ph_, p_);
  for (float* v : {&SumF2(ph_, p_), &SumF2_Fund(ph_, p_), &SumF2_Sat(ph_, p_), &SumF2w(ph_, p_),
                   &SumF2w_Fund(ph_, p_), &SumF2w_Sat(ph_, p_)})
    *v = 0.0f;
  var_sum_ = 0.0f;
  const float chi2 = Chi2_Intens(ph_, p_);
  const bool scaled = php(ph_, p_).Rmuc > 0.9f && chi2 > 0.1f;
  for (int32_t r = first; r <= last; ++r) {
    const float F = A.FOBS(r, p_);
    // Squaring would turn a negative F into a strong positive intensity, so such a row stays as
    // read and adds nothing.
    if (F < 0.0f) continue;
    // Error propagation gives sigma(F2) = 2 F sigma(F): F = 10 with sigma 0.2 becomes F2 = 100
    // with sigma 4. F2/sigma is half of F/sigma, 25 instead of 50, so the threshold is tested
    // again on the new values.
    const float F2 = F * F, s2 = 2.0f * F * A.SIGM(r, p_);
    A.FOBS(r, p_) = F2;
    A.SIGM(r, p_) = s2;
    if (rmub_ * s2 > F2 || A.ICOD(r, p_) == 0) continue;
    // For unit weights the variance is left at 1 here because finish() divides the sums by the
    // mean variance afterwards. Otherwise the example F2 = 100, sigma 4 gives w = 10000/16 = 625.
    float v = pat(p_).Iwg == 1 ? 1.0f : s2 * s2;
    if (scaled) v *= chi2;
    const float w = F2 * F2 / v;
    SumF2(ph_, p_) += F2;
    SumF2w(ph_, p_) += w;
    var_sum_ += s2 * s2;
    if (nvk_ == 0) continue;
    if (A.IHKL(r, p_) == 0) {
      SumF2_Fund(ph_, p_) += F2;
      SumF2w_Fund(ph_, p_) += w;
    } else {
      SumF2_Sat(ph_, p_) += F2;
      SumF2w_Sat(ph_, p_) += w;
    }
  }
}

void IntReader::sums_of_roots(int32_t first, int32_t last) {
  const Refinement_Arrays& A = arrays();
  for (int32_t r = first; r <= last; ++r) {
    const float F = A.FOBS(r, p_);
    if (rmub_ * A.SIGM(r, p_) > F || A.ICOD(r, p_) == 0) continue;
    // A negative rmub_ can let a negative F2 past the test above; it then counts as zero instead
    // of giving a NaN that would spoil the sum.
    const float root = std::sqrt(std::max(F, 0.0f));
    SumF(ph_, p_) += root;
    // Without propagation vectors IHKL is 0 throughout, so the fundamental sum equals SumF, unlike
    // in statistics(), which leaves the split sums at zero in that case.
    if (A.IHKL(r, p_) == 0) SumF_Fund(ph_, p_) += root;
    else SumF_Sat(ph_, p_) += root;
  }
}

void IntReader::summary() {
  listing_format_line("(a,f4.1,a)", " -> Reflections included only when F2>", rmub_, "* sF2");
  listing_format_line("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", Nobserv(ph_, p_), " -> Total Number of reflections: ",
              NREF_Int(ph_, p_));
  listing_format_line("(3(a,f12.1))", " -> SumF:", SumF(ph_, p_), " SumF2:", SumF2(ph_, p_), " SumF2w:", SumF2w(ph_, p_));
  listing_format_line("(/,a)", " => Weighting Scheme:");
  const int32_t iwg = pat(p_).Iwg;
  if (iwg == 1) {
    listing_line(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    listing_format_line("(a,f12.1)", "    Mean Variance for unit Weighting:", MeanVariance(ph_, p_));
  } else if (iwg == 2) {
    listing_format_line("(a,/)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    listing_format_line("(a,/)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

void IntReader::run() {
  // The calls up to read_reflections() follow the order of lines in the file, and each takes its
  // lines from the same reader, so none can be moved. data_type_line() reads nothing but must come
  // before hold_polarisations(), as it fills in missing polarisations.
  start();
  fio::LineReader& in = open();
  read_title_and_format(in);
  read_header(in);
  list_data_kind();
  powder_lines(in);
  orientation_lines(in);
  data_type_line();
  if (flipping()) hold_polarisations();
  extend_format();
  int32_t ncol = 0;
  // Counts the columns covered by the file's own format, so that the extra text begins right
  // behind its numbers even if the reading format has been extended.
  murv::NumCol_from_NumFmt(format_read_, ncol);
  extra_col_ = ncol;
  if (hd_.UB_mat == 1) {
    const auto& U = php(ph_, p_).UB_Matrix;
    listing_format_line("(a,3f9.5)", " -> Orientation Matrix (UB): ", U(1, 1), U(1, 2), U(1, 3));
    for (int32_t i = 2; i <= 3; ++i) listing_format_line("(a,3f9.5)", std::string(29, ' '), U(i, 1), U(i, 2), U(i, 3));
  }
  vector_lines(in);
  if (dlim_ > 0.001f)
    listing_format_line("(a,f7.4,a)", " => Only reflections with d > dmin: ", dlim_, " Angstroms are considered");
  // Counting goes on from the last header line, so messages about reflections give true line
  // numbers.
  record_ = int32_t(in.line_number());
  read_reflections(in);
  Phase_Pattern_Controls& c = php(ph_, p_);
  // The values passed on are those after the adjustments above: iPow 0 for flipping ratios and
  // type F2 for clusters. They may therefore differ from the header line.
  c.Lambda = hd_.Lambda;
  c.Itypdata = hd_.Itypdata;
  c.iPow = hd_.iPow;
  finish();
  front().Units.close(Unit_Int);
}

}  // namespace

// Call it for the phases of a pattern in ascending order, because each phase takes its place in
// the rows from the counts of those before it. The reader is new for each call; what lasts is in
// the shared state.
void Read_Integrated_Intensities(int32_t p, int32_t ph) {
  IntReader reader(p, ph);
  reader.run();
}

}  // namespace kv
