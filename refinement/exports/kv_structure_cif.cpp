// The structure report in CIF: a submission-form template with the structural items, the
// radiation, the measured range and the refinement statistics filled from the run, and one
// data block per phase with its atom-type, atom-site and anisotropic loops.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/exports/kv_scene_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_given_groups.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_sfac.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kv {

namespace cif {

// The deviation goes into the text beside the value in the form murv::setnum_std gives it, and a
// sigma of zero stands for a number that was not refined. The text is trimmed because the callers
// place it in columns or loop rows themselves.
std::string value_text(float value, float sigma) {
  // The number is written into a buffer of 30 blanks, so what comes back is padded and has to be
  // cut out.
  std::string t(30, ' ');
  murv::setnum_std(value, sigma, t);
  const std::size_t b = t.find_first_not_of(' ');
  // A buffer left blank becomes "?", the CIF mark for an unknown value. An empty string would
  // leave a loop row one value short and shift the values after it.
  if (b == std::string::npos) return "?";
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

namespace {

// The text in CIF's character set: every control character and character outside ASCII (one
// "_" for each, whatever its length in UTF-8) written as "_", and every blank too unless
// `blanks` keeps them; every other character kept.
std::string cif_word(std::string_view text, bool blanks = false) {
  // Works byte by byte. For "é", the bytes C3 A9, C3 gives "_" and sets in_sequence, then A9 is a
  // continuation within the sequence and adds nothing, so one "_" results. A continuation byte
  // straight after an ASCII character belongs to no sequence and gets its own "_".
  std::string w;
  bool in_sequence = false;  // within a character outside ASCII
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool continuation = (u & 0xC0) == 0x80;
    // The upper bound leaves out 127, the DEL control character, which is ASCII but not printable.
    if ((u > ' ' && u < 127) || (blanks && u == ' ')) w += c;
    else if (!(continuation && in_sequence)) w += '_';
    // Stays true over continuation bytes as well, so a character of three or four bytes still
    // gives one "_".
    in_sequence = u >= 0x80;
  }
  return w;
}

}  // namespace

// Gives other code the form of cif_word that keeps blanks, for text that need not be a single CIF
// word.
std::string ascii_text(std::string_view text) { return cif_word(text, true); }

// Cuts the phase name to its first 30 bytes before block_code trims and converts it. If the cut
// falls inside a UTF-8 character, the bytes left of it still become one "_". A blank name gives
// "data_" alone, which Write_Structure_Cif tests for.
std::string block_name(std::string_view phase_name) {
  return "data_" + block_code(phase_name.substr(0, std::min<std::size_t>(30, phase_name.size())));
}

// Keeps the code, its suffix and the 5 characters of "data_" within 75. The code gives way, never
// the suffix: with a suffix of 4 characters the room is 66, so a code of 80 is cut to 66 and the
// result has 70. The suffix is appended as passed, without conversion to the CIF character set.
std::string block_code(std::string_view code, std::string_view suffix) {
  // The comparison comes before the subtraction because the sizes are unsigned: a suffix longer
  // than 70 would otherwise wrap round to a huge room instead of giving 0.
  const std::size_t room = 75 - 5 > suffix.size() ? 75 - 5 - suffix.size() : 0;
  std::string n = cif_word(fio::trim_view(code));
  // The cut comes after the conversion, when each character is one byte, so it cannot split a
  // character.
  if (n.size() > room) n.resize(room);
  return n + std::string(suffix);
}

}  // namespace cif

namespace {

// The factor 8π² between the two isotropic displacement parameters, B = 8π²U. A B of 0.79 is
// written as a U of about 0.0100.
constexpr float Eight_Pi2 = 78.95683520871486f;
// The leading blank separates the source from the number before it in a loop row, and the
// underscores make it one CIF value that needs no quotes.
constexpr std::string_view Neutron_Source = " V.F.Sears,Neutron_News_3(1992)26-37";
constexpr std::string_view Xray_Source =
    " International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5";

// Value and standard deviation of a refinable parameter number, or the given value alone.
struct Refined {
  // A sigma of zero means that no deviation is known.
  float value, sigma;
};
// Parameter numbers start at 1, and zero or less means that the quantity is not refined. In that
// case, or before the refinement arrays are allocated, the caller's value comes back with sigma 0.
// Otherwise both value and deviation come from the arrays and the passed value is ignored.
Refined refined(int32_t n, float value) {
  const Refinement_Arrays& a = arrays();
  if (n <= 0 || !a.VALX.allocated()) return {value, 0.0f};
  return {a.VALX(n), a.SVALX(n)};
}
// For quantities whose value is read from the parameter tables and that need just the deviation.
// The same rule as in refined applies: no parameter number or no array gives 0.
float sigma_of(int32_t n) {
  const Refinement_Arrays& a = arrays();
  return (n <= 0 || !a.SVALX.allocated()) ? 0.0f : a.SVALX(n);
}

// Writes the report straight to the stream with nothing held back, so the order of the calls is
// the order of the file: header, global_block, phase_block for each phase, then tail. The global
// items must follow header, which opens the data block they belong to. The object keeps a
// reference to the stream and must not be used after the unit behind it is closed.
class Report {
 public:
  Report(std::ostream& out, int32_t pattern) : out_(out), p_(pattern) {}

  // The other writers of the class all end here, so one call makes one line of the file.
  void line(std::string_view s) { fio::write(out_, "(a)", s); }
  void blank() { line(" "); }
  void separator() { line("#" + std::string(77, '=')); }
  // Puts the "?" of an unfilled item at the given column, counted from 1. With the default 38 the
  // name is padded to 37 characters and the "?" is the 38th. A name too long for that still gets
  // one blank, since name and value would otherwise run together.
  void item(std::string_view name, std::size_t column = 38) {
    std::string s(name);
    s.resize(std::max(column - 1, s.size() + 1), ' ');
    line(s + "?");
  }
  void items(std::initializer_list<std::string_view> names, std::size_t column = 38) {
    for (std::string_view n : names) item(n, column);
  }
  // A CIF text field opens and closes with a semicolon in the first column of a line. The middle
  // line therefore has to begin with ";" itself, and these lines must not be indented.
  void text_field(std::string_view name, std::string_view middle = "; ?") {
    line(name);
    line(middle);
    line(";");
  }
  // Here width is the length of the padded name, not the column of the value as in item. A width
  // of 37 starts the value in column 38, in line with the "?" of an item with the default column.
  void filled(std::string_view name, std::size_t width, std::string_view value) {
    std::string s(name);
    s.resize(std::max(width, s.size() + 1), ' ');
    line(s + std::string(value));
  }
  void lines(std::initializer_list<std::string_view> ls) {
    for (std::string_view l : ls) line(l);
  }

  void header();
  void global_block(std::string_view title);
  // The flags in `listed` belong to the caller and pass from one phase to the next, so the phases
  // must be written in order with the same array.
  void phase_block(int32_t f, const std::string& block, bool powder, std::array<bool, N_SPE + 1>& listed);
  // The specimen and preparation items of a powder pattern, among the crystal data.
  void powder_specimen();
  void tail();

 private:
  void symmetry(int32_t f);
  void cell(int32_t f);
  void radiation(int32_t f);
  void measured_range(bool powder);
  void statistics(int32_t f, bool powder);
  void atom_types(int32_t f, int32_t offset, std::array<bool, N_SPE + 1>& listed);
  void atom_sites(int32_t f, int32_t offset);
  void geometry();

  // Not owned: the stream belongs to the unit that Write_Structure_Cif opens and closes.
  std::ostream& out_;
  // The pattern whose controls, statistics and scattering data are reported, the same for all
  // phases of the file.
  int32_t p_;
};

void Report::header() {
  line(std::string(78, '#'));
  line("###      Korvalin-generated CIF output file  (version: May 2011)           ###");
  line("###      Template of CIF submission form for structure report              ###");
  line(std::string(78, '#'));
  blank();
  lines({"# This file has been generated using Korvalin.2k taking one example of ",
         "# structure report provided by Acta Cryst. It is given as a 'template' with ",
         "# filled structural items. Many other items are left unfilled and it is the  ",
         "# responsibility of the user to properly fill or suppress them. In principle ",
         "# all question marks '?' should be replaced by the appropriate text or ",
         "# numerical value depending on the kind of CIF item. ",
         "# See the CIF core dictionary cif_core.dic at http://www.iucr.org/resources/cif"});
  blank();
  line("# Please notify any error or suggestion to: ");
  line("#           The Korvalin Suite maintainers (korvalin-suite@localhost)");
  line("# Improvements will be progressively added as needed.");
  blank();
  separator();
  // Opens the block that holds the items of global_block. Its name is reserved in
  // Write_Structure_Cif, so a phase called "global" gets another one.
  line(" data_global");
  separator();
  blank();
}

// Apart from the title this part is fixed text. It belongs to the data_global block and is written
// once, whatever the number of phases.
void Report::global_block(std::string_view title) {
  line("# PROCESSING SUMMARY (IUCr Office Use Only)");
  blank();
  item("_journal_data_validation_number");
  blank();
  items({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
         "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
         "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name", "_journal_coeditor_code"});
  text_field("_journal_coeditor_notes");
  item("_journal_techeditor_code");
  text_field("_journal_techeditor_notes");
  items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
         "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
         "_journal_suppl_publ_pages"});
  blank();
  separator();
  blank();

  line("# 1. SUBMISSION DETAILS");
  blank();
  line("_publ_contact_author_name            ?  # Name of author for correspondence");
  line("_publ_contact_author_address            # Address of author for correspondence");
  lines({"; ?", ";"});
  items({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  blank();
  text_field("_publ_contact_letter");
  blank();
  items({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  line("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  blank();
  blank();
  line("# Definition of non standard CIF items (Reliability indices used in KORVALIN) ");
  blank();
  // Declares the items outside the CIF standard that statistics writes for a powder pattern. The
  // names appear in both places and must stay the same in both. The loop has three names, so a row
  // needs three values: the item, its explanation and "no".
  lines({"loop_ ", "_publ_manuscript_incl_extra_item", "_publ_manuscript_incl_extra_info",
         "_publ_manuscript_incl_extra_defn",
         "#      Name                               Explanation                 Standard?",
         "#     ------                              -----------                 ---------",
         " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
         " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
         " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
         " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
         " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no"});
  separator();
  blank();

  line("# 3. TITLE AND AUTHOR LIST");
  blank();
  line("_publ_section_title");
  // The title stands inside a semicolon text field, where quotes are ordinary characters. An
  // apostrophe in the title therefore does not end the value.
  line("; '" + std::string(title) + "'");
  line(";");
  lines({"_publ_section_title_footnote", ";", ";"});
  blank();
  lines({"# The loop structure below should contain the names and addresses of all ",
         "# authors, in the required order of publication. Repeat as necessary."});
  blank();
  lines({"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
         "?                                   #<--'Last name, first name' ", "; ?", ";", "; ?", ";"});
  blank();
  separator();
  blank();

  line("# 4. TEXT");
  blank();
  text_field("_publ_section_synopsis", ";  ?");
  lines({"_publ_section_abstract", "; ?", ";          "});
  text_field("_publ_section_comment");
  lines({"_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
         "                              # should be given here. ", "; ?", ";"});
  for (std::string_view n : {"_publ_section_exptl_refinement", "_publ_section_references",
                             "_publ_section_figure_captions", "_publ_section_acknowledgements"})
    text_field(n);
  blank();
  separator();
  blank();
  separator();
  lines({"# If more than one structure is reported, the remaining sections should be ",
         "# completed per structure. For each data set, replace the '?' in the",
         "# data_? line below by a unique identifier."});
}

// Writes the crystal system, both symbols and the operators of the phase's group. The operators
// come from the group in use even when the symbols have to be looked up through the group's given
// name.
void Report::symmetry(int32_t f) {
  const murv::Space_Group& g = ph(f).Phase_SpaceGroup;
  // A group built from the operators of the control file has no symbols of its own: the
  // symbols are those of the group the control file names, when that builds.
  std::string hm(g.hm_symbol.trimmed()), hall(g.hall_symbol.trimmed());
  if (hm == "unknown" || hm.empty()) {
    murv::Space_Group named;
    // Clears the shared error state first, so that the flag read below can come only from building
    // this group.
    murv::init_err_symm();
    murv::Set_SpaceGroup(given_space_group(f), named);
    // The named group supplies symbols only if it built and has as many operators as the group in
    // use. With 8 operators in use and a named group of 4, both symbols become "?", since they
    // would describe another symmetry.
    const bool built = !murv::symmetry_error.failed && named.multiplicity == g.multiplicity;
    // Cleared again because a failure here just means that no symbol is known, and code that tests
    // the flag later should not take it for an error of its own.
    murv::init_err_symm();
    hm = built ? std::string(named.hm_symbol.trimmed()) : "?";
    hall = built ? std::string(named.hall_symbol.trimmed()) : "?";
  }
  // Symbols can contain blanks and need quotes to be one CIF value. The "?" stays bare, because in
  // quotes it would be a literal question mark and not an unknown value.
  const auto quoted = [](const std::string& t) { return t == "?" ? t : "'" + t + "'"; };
  filled("_symmetry_cell_setting", 38, g.crystal_system.trimmed());
  filled("_symmetry_space_group_name_H-M", 37, quoted(hm));
  filled("_symmetry_space_group_name_Hall", 37, quoted(hall));
  blank();
  lines({"loop_", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'"});
  // Limits the count to the symbols present, so a multiplicity larger than the list cannot read
  // past its end and a negative one gives no rows.
  const int32_t m = std::clamp<int32_t>(g.multiplicity, 0, int32_t(g.op_symbols.size()));
  for (int32_t k = 0; k < m; ++k) line("'" + std::string(g.op_symbols[std::size_t(k)].trimmed()) + "'");
  // A CIF loop needs at least one row of values, so an empty operator list is written as unknown.
  if (m == 0) line(" ?");
  blank();
}

// A refined cell parameter takes its value and deviation from the refinement arrays, another its
// stored value without deviation. The texts are all made first, because the lattice symmetry may
// replace some of them before writing.
void Report::cell(int32_t f) {
  const auto& num = params().Phase_Numbers;
  const Phase_Pattern_Controls& c = php(f, p_);
  std::array<std::string, 6> t;
  for (int32_t i = 0; i < 6; ++i) {
    // The parameter columns run on from PS_Cell_A for the three lengths and three angles, while
    // Cell_Patt counts from 1.
    const Refined r = refined(num(f, PS_Cell_A + i, p_), c.Cell_Patt(i + 1));
    t[std::size_t(i)] = cif::value_text(r.value, r.sigma);
  }
  const int32_t laue = codes().Laue(f);
  // For these Laue codes b repeats the text of a, deviation included, so the two lengths cannot
  // differ in the last digit. The angles are written from the stored cell with no deviation,
  // whatever their parameter numbers say. The length c keeps its own value.
  if (laue >= 8 && laue <= 12) {
    t[1] = t[0];
    for (int32_t i = 3; i < 6; ++i) t[std::size_t(i)] = cif::value_text(c.Cell_Patt(i + 1), 0.0f);
  }
  const char* names[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int32_t i = 0; i < 6; ++i) filled(names[i], 37, t[std::size_t(i)]);
  // The second element of Cell_Volume is a variance, hence the root. A value below zero is raised
  // to 0 first, as its root would not be a number.
  filled("_cell_volume", 37, cif::value_text(c.Cell_Volume(1), std::sqrt(std::max(0.0f, c.Cell_Volume(2)))));
  filled("_cell_formula_units_Z", 37, "?");
  filled("_cell_measurement_temperature", 37, "?");
  text_field("_cell_special_details");
}

// Picks the source items by radiation kind. What the program cannot know, such as the instrument
// and site, is left as "?" with a hint behind "#", which CIF reads as a comment.
void Report::radiation(int32_t f) {
  const int32_t jtyp = php(f, p_).Jtyp;
  const Pattern_Controls& q = pat(p_);
  // Made once, ahead of the branches that write it.
  const std::string wavelength = "_diffrn_radiation_wavelength      " + fio::line("(f12.5)", q.Lambda_Pair(1));
  const bool xray = jtyp == 0 || jtyp == 2;
  // Electrons must be tested first: they are not X-rays either, so the two !xray branches below
  // would report them as neutrons.
  if (jtyp == 4) {
    lines({"_diffrn_source                   'Electron Microscope' ", "_diffrn_radiation_type           'Electrons' "});
    line(wavelength);
    line("_diffrn_source_type               ?  # Put here the type of electron microscope and site");
  } else if (!xray && q.Uni == 1) {
    // No wavelength item here, since a time-of-flight measurement uses a band of wavelengths and
    // not a single one.
    lines({"_diffrn_source                   'spallation source'",
           "_diffrn_source_target             ?  # Put here the type of target ",
           "_diffrn_radiation_type           'TOF Neutron Diffraction' ",
           "_diffrn_source_type               ?  # Put here the diffractometer and site "});
  } else if (!xray) {
    lines({"_diffrn_source                   'nuclear reactor' ",
           "_diffrn_radiation_type           'Constant Wavelength Neutron Diffraction' "});
    line(wavelength);
    line("_diffrn_source_type               ?  # Put here the diffractometer and site");
  } else if (q.Ilo == 3) {
    // The beam-line is for the user to fill in: a placeholder with the hint as a comment,
    // never an unclosed quote.
    lines({"_diffrn_source                   'Synchrotron' ",
           "_diffrn_radiation_type           ?  # Put here the name of the beam-line and site "});
    line(wavelength);
  } else {
    lines({"_diffrn_source                   ? # Put here: 'rotating-anode X-ray tube' or similar ",
           "_diffrn_radiation_type           'X-ray' ",
           "_diffrn_source_target            ? # Put here the chemical symbol of the anode"});
  }
}

// A powder pattern gets its number of points and range filled in from the data and the pattern
// controls. Otherwise the reflection items are written, all left as "?" for the user.
void Report::measured_range(bool powder) {
  const Pattern_Controls& q = pat(p_);
  if (powder) {
    lines({"_pd_meas_scan_method                 ?   # options are 'step', 'cont',",
           "                                         # 'tof', 'fixed' or",
           "                                         # 'disp' (= dispersive)"});
    text_field("_pd_meas_special_details", ";  ?");
    blank();
    lines({"#  The following four items give details of the measured (not processed)",
           "#  powder pattern.  Angles are in degrees."});
    blank();
    // The numbers are formatted to a fixed width and then stripped, so that each value starts in
    // the column filled chooses. These are the limits as measured; statistics writes them again
    // corrected for the zero shift.
    filled("_pd_meas_number_of_points", 34, fio::strip(fio::line("(i6)", data().NPTS(p_))));
    filled("_pd_meas_2theta_range_min", 34, fio::strip(fio::line("(f12.5)", q.Thmin)));
    filled("_pd_meas_2theta_range_max", 34, fio::strip(fio::line("(f12.5)", q.Thmax)));
    filled("_pd_meas_2theta_range_inc", 34, fio::strip(fio::line("(f12.6)", q.Step)));
    // The fixed detector angle is known from the pattern controls; the two flight distances are
    // left to the user.
    if (q.Uni == 1) {
      blank();
      line("# The following three items are used for time-of-flight measurements only.");
      blank();
      filled("_pd_instr_dist_src/spec", 34, "?");
      filled("_pd_instr_dist_spec/detc", 34, "?");
      filled("_pd_meas_2theta_fixed", 34, fio::strip(fio::line("(f10.4)", q.Two_Theta_Bank)));
    }
    return;
  }
  blank();
  items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
         "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
  lines({"_diffrn_reflns_theta_full            ?   # Not in version 2.0.1",
         "_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1",
         "_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1"});
  items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
         "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
         "_diffrn_reflns_reduction_process"});
  blank();
  items({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
         "_diffrn_standards_decay_%"});
  // The single row has three marks for three names. The number of values in a CIF loop must be a
  // multiple of the number of names.
  lines({"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
         "    _diffrn_standard_refln_index_l", "?   ?   ?"});
}

// Without a powder pattern the refinement items are all left as "?". For a powder pattern the
// profile factors belong to the pattern and the parameter count to the whole run, so they repeat
// in each phase block, while the R factor on intensities, the reflections and the restraints are
// those of phase f.
void Report::statistics(int32_t f, bool powder) {
  if (!powder) {
    blank();
    item("_reflns_number_total");
    lines({"_reflns_number_gt                    ?  # Not in version 2.0.1",
           "_reflns_threshold_expression         ?  # Not in version 2.0.1"});
    blank();
    items({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
           "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
    line("_refine_ls_R_factor_gt               ?   # Not in version 2.0.1");
    item("_refine_ls_wR_factor_all");
    line("_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1");
    item("_refine_ls_goodness_of_fit_all");
    line("_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1");
    items({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
           "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
           "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
    lines({"_refine_ls_shift/su_max              ?   # Not in version 2.0.1",
           "_refine_ls_shift/su_mean             ?   # Not in version 2.0.1"});
    items({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
           "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
           "_refine_ls_abs_structure_Rogers"});
    return;
  }
  const Pattern_Controls& q = pat(p_);
  // Holds the agreement factors twice: All, which supplies the profile factors and chi2, and
  // Bragg, which supplies only echi2.
  const PatternReliability& r = cycle().Reliability(p_);
  auto f12_4 = [](float v) { return fio::line("(f12.4)", v); };
  auto i12 = [](int32_t v) { return fio::line("(i12)", v); };
  blank();
  lines({"# Use the next field to give any special details about the fitting of the", "# powder pattern."});
  blank();
  text_field("_pd_proc_ls_special_details");
  blank();
  line("# The next three items are given as text.");
  blank();
  items({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"}, 35);
  text_field("_pd_proc_ls_pref_orient_corr");
  blank();
  lines({"#  The following profile R-factors are NOT CORRECTED for background",
         "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard"});
  blank();
  line("_pd_proc_ls_prof_R_factor          " + f12_4(r.All.Rp));
  line("_pd_proc_ls_prof_wR_factor         " + f12_4(r.All.Rwp));
  line("_pd_proc_ls_prof_wR_expected       " + f12_4(r.All.Rexp));
  blank();
  lines({"#  The following profile R-factors are CORRECTED for background",
         "#  The sum is extended to all non-excluded points.",
         "#  These items are not in the current CIF standard, but are defined above"});
  blank();
  // This factor and the next two are the background-corrected counterparts of the three above,
  // from the members ending in _B. They use names that global_block declares.
  line("_pd_proc_ls_prof_cR_factor          " + f12_4(r.All.Rp_B));
  line("_pd_proc_ls_prof_cwR_factor         " + f12_4(r.All.Rwp_B));
  line("_pd_proc_ls_prof_cwR_expected       " + f12_4(r.All.Rexp_B));
  blank();
  line("#  The following items are not in the CIF standard, but are defined above");
  blank();
  line("_pd_proc_ls_prof_chi2           " + f12_4(r.All.Chi2));
  line("_pd_proc_ls_prof_echi2          " + f12_4(r.Bragg.Chi2));
  blank();
  line("#  Items related to LS refinement");
  blank();
  line("_refine_ls_R_I_factor           " + f12_4(php(f, p_).R_BRAGG_PHASE));
  line("_refine_ls_number_reflns          " + i12(NREF(f, p_)));
  line("_refine_ls_number_parameters      " + i12(codes().Refined_Count));
  // Distance and angle restraints of this phase, added together.
  line("_refine_ls_number_restraints      " + i12(cycle().Dist_Restr_N(f) + cycle().Ang_Restr_N(f)));
  // These items are 2theta angles and a single wavelength, which have a meaning only for an
  // angular dispersive pattern.
  if (q.Uni == 0) {
    blank();
    lines({"# The following four items apply to angular dispersive measurements.",
           "# 2theta minimum, maximum and increment (in degrees) are for the ",
           "# intensities used in the refinement."});
    blank();
    // The zero shift is taken off both limits: a Thmin of 10.0 with a zero of 0.05 is written as
    // 9.9500. The increment needs no correction, because a constant shift cancels in the
    // difference of two angles.
    const float zero = params().Global_Values(GS_Zero, p_);
    line("_pd_proc_2theta_range_min          " + f12_4(q.Thmin - zero));
    line("_pd_proc_2theta_range_max          " + f12_4(q.Thmax - zero));
    line("_pd_proc_2theta_range_inc          " + fio::line("(f12.6)", q.Step));
    line("_pd_proc_wavelength                " + fio::line("(f12.6)", q.Lambda_Pair(1)));
  }
  blank();
  lines({"_pd_block_diffractogram_id        ?  # The id used for the block containing",
         "                                     # the powder pattern profile (section 11)"});
  blank();
  line("# Give appropriate details in the next two text fields.");
  blank();
  items({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"}, 35);
}

// Collects the species that the phase's atoms use and no earlier phase has listed, in the order
// the atoms bring them up, then writes one loop in the form the radiation needs. If phase 1 uses
// species 1, 2, 2 and phase 2 uses 2, 3, the first loop has rows 1 and 2 and the second just row
// 3.
void Report::atom_types(int32_t f, int32_t offset, std::array<bool, N_SPE + 1>& listed) {
  const SpeciesTable& s = model().Species;
  std::vector<int32_t> rows;
  for (int32_t j = 1; j <= ph(f).Nat; ++j) {
    const int32_t m = Atom_Species(offset + j, p_);
    // The range test must come first, because m indexes `listed`. Slot 0 is never used, since
    // species count from 1.
    if (m < 1 || m > N_SPE || listed[std::size_t(m)]) continue;
    // Set while collecting, so that a second atom of the same species in this phase is skipped
    // too.
    listed[std::size_t(m)] = true;
    rows.push_back(m);
  }
  // A loop needs at least one row: species all listed by an earlier phase leave it out.
  if (rows.empty()) return;
  const int32_t jtyp = php(f, p_).Jtyp;
  line("loop_");
  line("    _atom_type_symbol               ");
  // The same split by Jtyp as in radiation: codes other than 0, 2 and 4 are neutrons and have one
  // scattering length instead of form-factor coefficients.
  if (jtyp != 0 && jtyp != 2 && jtyp != 4) {
    lines({"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
    for (int32_t m : rows)
      line(fio::line("(a4,f10.5,a)", s.Sp_Name(m, p_).view(), s.Sp_Dfp(m, p_), Neutron_Source));
    return;
  }
  // Thirteen names with the symbol, so a row needs thirteen values. Each is spread over three
  // lines, with 7, 5 and 1 values, which CIF allows because a line end counts as a blank. The
  // names and the order of the values must change together.
  lines({"    _atom_type_scat_Cromer_Mann_a1 ", "    _atom_type_scat_Cromer_Mann_b1 ",
         "    _atom_type_scat_Cromer_Mann_a2 ", "    _atom_type_scat_Cromer_Mann_b2 ",
         "    _atom_type_scat_Cromer_Mann_a3 ", "    _atom_type_scat_Cromer_Mann_b3 ",
         "    _atom_type_scat_Cromer_Mann_a4 ", "    _atom_type_scat_Cromer_Mann_b4 ",
         "    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
         "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
  for (int32_t m : rows) {
    // Coefficients 1 to 8 are the pairs a1, b1 to a4, b4 and 9 is the constant c, in the order of
    // the loop names.
    auto c = [&](int32_t k) { return s.Sp_Coef(k, m, p_); };
    line(fio::line("(a4,6f10.5)", s.Sp_Name(m, p_).view(), c(1), c(2), c(3), c(4), c(5), c(6)));
    // Sp_Dfp is the real dispersion term here but the scattering length in the neutron loop above,
    // so its meaning depends on the radiation.
    line(fio::line("(4x,5f10.5)", c(7), c(8), c(9), s.Sp_Dfp(m, p_), s.Sp_Dfpp(m, p_)));
    line(Xray_Source);
  }
}

// The six U components of an atom's betas and their standard deviations.
struct Adp {
  // Component order 11, 22, 33, 12, 13, 23, as in the columns of the anisotropic loop.
  murv::Adp6 u, su;
};
// Reads the six betas of atom a, counted over all phases, and converts them with the cell of phase
// f. Both atom loops use it, so the equivalent U and the tensor of an atom come from the same
// numbers.
Adp atom_adp(int32_t f, int32_t a) {
  const auto& val = params().Atom_Values;
  const auto& num = params().Atom_Numbers;
  murv::Adp6 b{}, sb{};
  for (int32_t k = 0; k < 6; ++k) {
    b[std::size_t(k)] = val(a, AS_Beta11 + k);
    sb[std::size_t(k)] = sigma_of(num(a, AS_Beta11 + k));
  }
  // The deviations go through the same conversion as the values, which puts them on the scale of
  // U. A beta that is not refined enters with deviation 0.
  return {murv::convert_betas_u(b, ph(f).Phase_Cell), murv::convert_betas_u(sb, ph(f).Phase_Cell)};
}

// Writes one row of eight values for each atom of the phase, then the anisotropic loop if an atom
// needs it. Atom j of the phase is atom offset + j in the tables shared by all phases.
void Report::atom_sites(int32_t f, int32_t offset) {
  const Phase_Controls& phase = ph(f);
  const auto& val = params().Atom_Values;
  const auto& num = params().Atom_Numbers;
  const int32_t M = phase.Phase_SpaceGroup.multiplicity;
  // The occupancy scale of the phase: the stored occupancies are divided by it as well as by the
  // site fraction.
  float q = setup().First_Site_Occ(f);
  // Written as a negated test so that a value that is not a number is also replaced by 1, along
  // with zero and negative ones.
  if (!(q > 0.0f)) q = 1.0f;  // no reference set up: occupancies as site fractions
  lines({"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y", "    _atom_site_fract_z",
         "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
         "    _atom_site_adp_type              # Not in version 2.0.1", "    _atom_site_type_symbol"});
  bool any_aniso = false;
  for (int32_t j = 1; j <= phase.Nat; ++j) {
    const int32_t a = offset + j;
    const Atom_Record& r = atom(a);
    std::string row = " " + murv::cif_value(r.Atom_Label.trimmed());
    // Drops the blanks at the end of the row before adding the next value, so the values are one
    // blank apart.
    auto field = [&row](const std::string& t) { row = fio::trim(row) + " " + t; };
    // Coordinates: in a phase described by symmetry modes the position moves with the
    // amplitudes, so its deviation comes from theirs.
    for (int32_t k = 0; k < 3; ++k) {
      float sigma = 0.0f;
      if (phase.Jbt == 6) {
        // Adds up the variance from the mode amplitudes. Each term is the mode's coefficient times
        // its component along this axis times the amplitude's deviation, and the terms are added
        // as squares, which treats the amplitudes as uncorrelated. Terms of 0.003 and 0.004 give a
        // sigma of 0.005.
        float var = 0.0f;
        for (int32_t m = 1; m <= model().N_vector_modes(f); ++m) {
          const Symmetry_Mode_Vector& v = mode_vector(m, f);
          const int32_t n = v.Nm >= 1 ? Mode_ParNum(f, v.Nm) : 0;
          // Vectors are matched to the atom by label. Those of other atoms, and those whose
          // amplitude has no parameter number, add nothing.
          if (n == 0 || v.Atm.view() != r.Atom_Label.view()) continue;
          const float comp = k == 0 ? v.Vx : k == 1 ? v.Vy : v.Vz;
          const float t = v.Coeff * comp * sigma_of(n);
          var += t * t;
        }
        sigma = std::sqrt(var);
      } else {
        sigma = sigma_of(num(a, AS_X + k));
      }
      field(cif::value_text(val(a, AS_X + k), sigma));
    }
    // The CIF mark for a value that does not apply, kept when the atom has neither an isotropic
    // nor an anisotropic U.
    std::string type = ".";
    // The ordinary magnetic atom line has no displacement kind: its B is isotropic.
    const bool magnetic = std::abs(phase.Jbt) == 1 || std::abs(phase.Jbt) == 5;
    if (r.N_t == 0 || (magnetic && r.N_t == 1)) {
      const Refined b = refined(num(a, AS_Biso), val(a, AS_Biso));
      // Value and deviation are both divided by 8π², which turns B into U.
      field(cif::value_text(b.value / Eight_Pi2, b.sigma / Eight_Pi2));
      type = "Uiso";
    } else if (r.N_t == 2 || r.N_t == 3) {
      const Adp u = atom_adp(f, a);
      // The equivalent U is the mean of the three diagonal components: 0.01, 0.02 and 0.03 give
      // 0.02. Its deviation is the plain mean of their deviations, not a sum of squares.
      field(cif::value_text((u.u[0] + u.u[1] + u.u[2]) / 3.0f, (u.su[0] + u.su[1] + u.su[2]) / 3.0f));
      type = "Uani";
      // Noted for the second loop, which must not be opened without a row to put in it.
      any_aniso = true;
    } else {
      field("?");  // multipolar and other displacement kinds have no U of this loop
    }
    int32_t mult = r.Mult;
    // A multiplicity that is not stored is worked out from the atom's coordinates and the group.
    if (mult <= 0) mult = murv::get_multip_pos({val(a, AS_X), val(a, AS_Y), val(a, AS_Z)}, phase.Phase_SpaceGroup);
    // The site's share of the general position, from which the occupancy is freed below. Without
    // usable multiplicities it is 1, which avoids a division by zero and leaves the occupancy as
    // stored.
    const float s = (M > 0 && mult > 0) ? float(mult) / float(M) : 1.0f;
    // Turns the stored occupancy into the fraction of the site that is filled. With a multiplicity
    // of 4 out of 8, s is 0.5; a stored 0.25 and a scale q of 0.5 then give 0.25 / 0.5 / 0.5 = 1,
    // a full site. The deviation is scaled alike.
    field(cif::value_text(val(a, AS_Occ) / s / q, sigma_of(num(a, AS_Occ)) / s / q));
    // A magnetic form-factor name ("MMN2") stands for its element.
    row = fio::trim(row) + " " + type + " " + (magnetic ? scene::magnetic_element(r.Typ.view()) : std::string(r.Typ.view()));
    line(row);
  }
  if (codes().Aniso_Class(f) != 0 && any_aniso) {
    blank();
    lines({"loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
           "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
           "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (int32_t j = 1; j <= phase.Nat; ++j) {
      const int32_t a = offset + j;
      const Atom_Record& r = atom(a);
      // The same kinds that set any_aniso above. The two tests must agree, or the loop could be
      // opened with no row or leave out an atom marked "Uani".
      if (r.N_t != 2 && r.N_t != 3) continue;
      const Adp u = atom_adp(f, a);
      std::string row = " " + murv::cif_value(r.Atom_Label.trimmed());
      for (std::size_t k = 0; k < 6; ++k) row += " " + cif::value_text(u.u[k], u.su[k]);
      line(row + "  " + std::string(r.Typ.view()));
    }
  }
}

// Writes the distance and angle loops as an empty form for the user, the same for powder and other
// data. Nothing here comes from the refinement.
void Report::geometry() {
  blank();
  lines({"# Note: if the displacement parameters were refined anisotropically",
         "# the U matrices should be given as for single-crystal studies."});
  blank();
  separator();
  blank();
  line("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
  blank();
  item("_geom_special_details");
  blank();
  // One CIF loop: its item names, the blanks before each, and the width to which the name lines
  // are padded.
  struct Loop {
    std::vector<std::string_view> names;
    std::size_t indent, width;
  };
  const std::array<Loop, 5> loops{{
      {{"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
        "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"}, 4, 34},
      {{"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
        "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"}, 4, 36},
      {{"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
        "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
        "_geom_angle_publ_flag"}, 0, 30},
      {{"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
        "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
        "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
        "_geom_torsion_publ_flag"}, 0, 32},
      {{"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
        "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
        "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
        "_geom_hbond_publ_flag"}, 0, 30},
  }};
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const Loop& l = loops[i];
    line("loop_");
    for (std::string_view n : l.names) {
      std::string s = std::string(l.indent, ' ') + std::string(n);
      s.resize(std::max(l.width, s.size()), ' ');
      line(s);
    }
    // The row is built from the list of names, one "?" for each, so adding or removing a name
    // keeps the loop complete.
    std::string row(l.indent, ' ');
    for (std::size_t k = 0; k < l.names.size(); ++k) row += (k == 0 ? "?" : "   ?");
    line(row);
    // No blank line after the last loop, because phase_block writes one when this returns.
    if (i + 1 < loops.size()) blank();
  }
}

// Writes sections 5 to 10 for one phase under its own data block name. `powder` chooses between
// the powder and the other form of the items throughout, and `listed` is read and updated by
// atom_types.
void Report::phase_block(int32_t f, const std::string& block, bool powder, std::array<bool, N_SPE + 1>& listed) {
  int32_t offset = 0;
  // Atoms of all phases lie one after another in the shared tables. With 3 and 5 atoms in the
  // first two phases, the offset of phase 3 is 8 and its first atom is number 9. Both atom_types
  // and atom_sites need this same offset.
  for (int32_t q = 1; q < f; ++q) offset += ph(q).Nat;
  blank();
  // From here on the items belong to this phase, until the next block name.
  line(block);
  blank();
  separator();
  blank();
  line("# 5. CHEMICAL DATA");
  blank();
  text_field("_chemical_name_systematic");
  items({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
         "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
         "_chemical_formula_weight", "_chemical_melting_point"},
        35);
  lines({"_chemical_compound_source         ?       # for minerals and ",
         "                                          # natural products"});
  blank();
  atom_types(f, offset, listed);
  blank();
  separator();
  blank();
  line(powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  blank();
  symmetry(f);
  cell(f);
  if (!powder) {
    items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    blank();
    items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
           "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
           "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
           "_exptl_crystal_F_000"});
  } else {
    powder_specimen();
  }
  blank();
  line("# The next four fields are normally only needed for transmission experiments.");
  blank();
  items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
         "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  blank();
  separator();
  blank();
  line("# 7. EXPERIMENTAL DATA");
  blank();
  text_field("_exptl_special_details");
  if (powder) {
    blank();
    lines({"# The following item is used to identify the equipment used to record ",
           "# the powder pattern when the diffractogram was measured at a laboratory ",
           "# other than the authors' home institution, e.g. when neutron or synchrotron",
           "# radiation is used."});
    blank();
    text_field("_pd_instr_location");
    lines({"_pd_calibration_special_details           # description of the method used",
           "                                          # to calibrate the instrument", "; ?", ";"});
  }
  blank();
  item("_diffrn_ambient_temperature");
  radiation(f);
  blank();
  items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  line("_diffrn_detector_area_resol_mean     ?   # Not in version 2.0.1");
  item("_diffrn_detector");
  line("_diffrn_detector_type                ?   # make or model of detector");
  measured_range(powder);
  blank();
  separator();
  blank();
  line("# 8. REFINEMENT DATA");
  blank();
  text_field("_refine_special_details");
  statistics(f, powder);
  blank();
  line("# The following items are used to identify the programs used.");
  blank();
  item("_computing_data_collection");
  if (!powder) {
    item("_computing_cell_refinement");
    line("_computing_data_reduction            'PILVORE (MURV-v.1)'");
  }
  item("_computing_structure_solution");
  line("_computing_structure_refinement      KORVALIN");
  items({"_computing_molecular_graphics", "_computing_publication_material"});
  blank();
  separator();
  blank();
  line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  blank();
  atom_sites(f, offset);
  geometry();
  blank();
  separator();
  blank();
  separator();
  lines({"# Additional structures (last six sections and associated data_? identifiers) ",
         "# may be added at this point.                                                 "});
  separator();
}

// Fixed text with nothing filled in, called by phase_block between the cell items and the
// absorption items.
void Report::powder_specimen() {
  lines({"# The next three fields give the specimen dimensions in mm.  The equatorial",
         "# plane contains the incident and diffracted beam."});
  blank();
  lines({"_pd_spec_size_axial               ?       # perpendicular to ",
         "                                          # equatorial plane",
         "_pd_spec_size_equat               ?       # parallel to ",
         "                                          # scattering vector",
         "                                          # in transmission",
         "_pd_spec_size_thick               ?       # parallel to ",
         "                                          # scattering vector",
         "                                          # in reflection"});
  blank();
  line("# The next five fields are character fields that describe the specimen.");
  blank();
  lines({"_pd_spec_mounting                         # This field should be",
         "                                          # used to give details of the ",
         "                                          # container.", "; ?", ";",
         "_pd_spec_mount_mode               ?       # options are 'reflection'",
         "                                          # or 'transmission'",
         "_pd_spec_shape                    ?       # options are 'cylinder' ",
         "                                          # 'flat_sheet' or 'irregular'"});
  item("_pd_char_particle_morphology", 35);
  line("_pd_char_colour                   ?       # use ICDD colour descriptions");
  blank();
  lines({"# The following three fields describe the preparation of the specimen.",
         "# The cooling rate is in K/min.  The pressure at which the sample was ",
         "# prepared is in kPa.  The temperature of preparation is in K.        "});
  blank();
  items({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, 35);
}

// All of these lines begin with "#", so a CIF reader skips them although they hold quotes and
// semicolons.
void Report::tail() {
  blank();
  lines({"# The following lines are used to test the character set of files sent by     ",
         "# network email or other means. They are not part of the CIF data set.        ",
         "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ",
         "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "});
}

// The job title without trailing blanks, from its fifth character when it begins "COMM".
std::string report_title() {
  std::string t = fio::trim(runc().Pcr_Title.view());
  // The search is tied to position 0, so "COMM" further along in a title is kept. A title of just
  // these four letters becomes empty.
  if (t.rfind("COMM", 0) == 0) t = fio::trim(t.substr(4));
  return t;
}

}  // namespace

// Opens the file, writes the blocks of phases 1 to `phases` for one pattern and closes the file
// again. If the file cannot be opened, the user gets a message and nothing is written. With no
// phases the file still gets the global block and the closing lines.
void Write_Structure_Cif(std::string_view name_view, int32_t phases, int32_t pattern) {
  const std::string name(name_view);
  fio::UnitTable& units = front().Units;
  int32_t unit = Cif_Unit;
  // If a unit already has this file open, it is closed first and its number used again, so the
  // file is not open twice. The number is read before the close, since `open` refers to the unit
  // being closed.
  if (fio::Unit* open = units.find_by_name(name)) {
    unit = open->number();
    units.close(unit);
  }
  // Replace discards the contents of an earlier report. The unit is looked up as well, because its
  // stream is used right below without another test.
  if (!units.open(unit, name, fio::OpenMode::Replace).ok() || units.find(unit) == nullptr) {
    const std::string msg = " => Error opening file: " + name;
    Write_Message_Line(msg);
    Stop_Warning_Box(msg, 1);
    return;
  }
  std::ostream& out = units.find(unit)->out();
  Report r(out, pattern);
  // Chosen once for the file and passed to each phase, so the sections of a block agree on the
  // kind of data.
  const bool powder = runc().Cry == 0 && !pat(pattern).Integrated_Flag;
  // Species already listed in this file: each is listed once, in the first phase that has it.
  std::array<bool, N_SPE + 1> listed{};
  r.header();
  r.global_block(report_title());
  // Block names must be unique in a file (compared without regard to case).
  std::set<std::string> used{"DATA_GLOBAL"};
  for (int32_t f = 1; f <= phases; ++f) {
    std::string block = cif::block_name(ph(f).Phase_Name.view());
    // The phase had a blank name, and "data_" without a code is not a valid block name.
    if (block == "data_") block += "phase";
    auto key = [](std::string s) {
      for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
      return s;
    };
    // A name already used gets the phase number added: phases 1 and 2 named "Quartz" and "QUARTZ"
    // give data_Quartz and data_QUARTZ_2.
    if (!used.insert(key(block)).second) {
      block += "_" + std::to_string(f);
      // The changed name is recorded as well, so that later phases are compared with it.
      used.insert(key(block));
    }
    r.phase_block(f, block, powder, listed);
  }
  r.tail();
  // Comes last, as the report writes through the stream of this unit until tail returns.
  units.close(unit);
}

}  // namespace kv
