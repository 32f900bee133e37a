// The blank CIF submission form of a structure report: a global block with the processing
// summary, submission details, title, authors and text sections, then one structure block
// with the chemical, crystal, experimental, refinement, atomic and geometry sections. Every
// value is a "?" placeholder or an empty text field for the author to fill in. The
// single-crystal form (kind 0) and the powder form (kind 1) differ in some sections; any
// other kind writes only the lines the two share.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "murvlib/murv_structure_files.h"
#include "murvlib/structure_files/murv_structure_files_cif.h"
#include "runtime/files.h"
#include "runtime/fstr.h"

namespace murv {

namespace {

// Columns of the "?" of a single item: the global block and most structure sections, and
// the chemical-data and powder-only items.
constexpr std::size_t kValueColumn = 38;
constexpr std::size_t kNarrowColumn = 35;
constexpr std::size_t kRemarkColumn = 43;  // remarks of the chemical and powder items
// Form::only compares the report kind with these two values, so they must match what callers of
// Cif_Put_Report_Template pass.
constexpr int32_t kSingleCrystal = 0;
constexpr int32_t kPowder = 1;
// The three leading blanks set the remark off from the "?" before it. atomic_coordinates cuts them
// off again with substr(3), so their number must stay in step there.
constexpr std::string_view kNotInVersion = "   # Not in version 2.0.1";

// The text padded with blanks so that what follows starts at the 1-based column.
std::string to_column(std::string s, std::size_t column) {
  // Pads to column - 1 characters, so a 14-character name asked for column 38 grows to 37 and the
  // mark lands in 38. A text already too long gets one blank instead, which keeps name and value
  // apart: 40 characters put the mark in column 42.
  if (s.size() + 1 < column) s.resize(column - 1, ' ');
  else s += ' ';
  return s;
}

// Collects the form as one growing string. Every helper writes through line(), so the switch set
// by only() and all() governs them all and the section functions need no tests of their own around
// single lines.
class Form {
 public:
  // The kind is stored unchecked. With a value other than the two known kinds, only() switches
  // writing off whichever kind it is asked for.
  explicit Form(int32_t kind) : kind_(kind) {}

  // The lines that follow belong to one report kind only (another kind skips them) or to all.
  void only(int32_t kind) { writing_ = kind_ == kind; }
  // The switch is a single flag and does not nest. A function that calls only() has to call all()
  // before it returns, or the shared lines after it would be lost from the other kind of form.
  void all() { writing_ = true; }

  void line(std::string_view s) {
    // Skipped lines leave no trace, not even a line feed, so the two forms differ in length as
    // well as in wording.
    if (!writing_) return;
    out_.append(s);
    out_ += '\n';
  }
  // A blank line holds one space and is not empty.
  void blank() { line(" "); }
  // With the leading "#" the rule is 78 characters wide, the same as banner(); long_rule() is one
  // wider. The "#" makes it a comment to a CIF reader.
  void rule() { line("#" + std::string(77, '=')); }
  void long_rule() { line("#" + std::string(78, '=')); }
  void banner() { line(std::string(78, '#')); }
  void section(std::string_view header) {
    line(header);
    blank();
  }
  // Counterpart of section(): a section opened there is normally closed here, which leaves one
  // blank line on either side of the rule.
  void section_end() {
    blank();
    rule();
    blank();
  }

  // A single item: the name, blanks and "?" at the column, then the remark when given.
  void single(std::string_view name, std::size_t column = kValueColumn, std::string_view remark = {}) {
    // The remark follows the "?" directly, so it has to bring its own leading blanks; without them
    // the "#" would become part of the value.
    line(to_column(std::string(name), column) + "?" + std::string(remark));
  }
  void singles(std::initializer_list<std::string_view> names, std::size_t column = kValueColumn) {
    for (std::string_view n : names) single(n, column);
  }
  // A single item whose remark starts at a column and runs on over further lines.
  void single_remark(std::string_view name, std::size_t value_column, std::size_t remark_column,
                     std::initializer_list<std::string_view> remark) {
    // The first remark is dereferenced without a test, so the list must hold at least one entry.
    auto r = remark.begin();
    // The inner call places the "?" and the outer one the remark. With columns 35 and 43 the mark
    // is followed by seven blanks and the remark starts in 43.
    line(to_column(to_column(std::string(name), value_column) + "?", remark_column) + std::string(*r));
    // Further remarks stand on lines of their own under the first, after remark_column - 1 blanks.
    // Each entry must begin with "#", or a reader would take its words for values.
    for (++r; r != remark.end(); ++r) line(std::string(remark_column - 1, ' ') + std::string(*r));
  }
  // A text item: the name alone, then a text field holding "?".
  void text(std::string_view name, std::string_view open = "; ?", std::string_view close = ";") {
    // CIF opens and closes a text field with a semicolon in the first column, so `open` and
    // `close` must both start with one. Callers vary only what comes after it.
    line(name);
    line(open);
    line(close);
  }
  // A text item whose name line carries a remark from a column, the remark running on over
  // comment lines before the text field.
  void text_remark(std::string_view name, std::size_t remark_column, std::initializer_list<std::string_view> remark) {
    auto r = remark.begin();
    line(to_column(std::string(name), remark_column) + std::string(*r));
    // The running remarks must come before the opening semicolon, because anything after it would
    // belong to the text value.
    for (++r; r != remark.end(); ++r) line(std::string(remark_column - 1, ' ') + std::string(*r));
    line("; ?");
    line(";");
  }
  // A loop with its names indented by four blanks and one row of placeholders.
  void loop(std::initializer_list<std::string_view> names, std::string_view row) {
    // The row is written as given. Its number of marks has to equal the number of names, since a
    // CIF loop must fill whole rows.
    line("loop_");
    for (std::string_view n : names) line("    " + std::string(n));
    line(row);
  }
  // A loop with its names from column 1, padded to the longest, and a row of n "?".
  void flush_loop(std::initializer_list<std::string_view> names) {
    // A first pass finds the longest name, as the padding of the first line already depends on it.
    // In the angle loop the longest has 29 characters, so "_geom_angle" gains 18 trailing blanks.
    std::size_t width = 0;
    for (std::string_view n : names) width = std::max(width, n.size());
    line("loop_");
    for (std::string_view n : names) {
      std::string s(n);
      s.resize(width, ' ');
      line(s);
    }
    // The number of marks comes from the list itself, so adding or removing a name keeps the row
    // in step.
    line(marks(names.size(), ""));
  }
  // n "?" marks three blanks apart after the lead.
  static std::string marks(std::size_t n, std::string_view lead) {
    std::string s(lead);
    // The first mark has no blanks before it except those of the lead: three marks after four
    // blanks give "    ?   ?   ?".
    for (std::size_t k = 0; k < n; ++k) s += k == 0 ? "?" : "   ?";
    return s;
  }

  // Returns a reference into the form, valid while the form lives.
  const std::string& text_out() const { return out_; }

 private:
  int32_t kind_;
  // Writing starts switched on, so shared lines need no all() before them.
  bool writing_ = true;
  std::string out_;
};

// Has to run first: it opens the global data block, and items written from here up to
// structure_block belong to that block. What precedes the data_ line is comment or blank.
void preamble(Form& f) {
  f.banner();
  f.line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  f.banner();
  f.blank();
  f.rule();
  f.line("data_global");
  f.rule();
  f.blank();
}

void processing_summary(Form& f) {
  f.section("# PROCESSING SUMMARY (IUCr Office Use Only)");
  f.single("_journal_data_validation_number");
  f.blank();
  f.singles({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
             "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
             "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
             "_journal_coeditor_code"});
  // The notes are text fields because they may run over several lines, while the neighbouring
  // items take a single value on the name's line.
  f.text("_journal_coeditor_notes");
  f.single("_journal_techeditor_code");
  f.text("_journal_techeditor_notes");
  f.singles({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
             "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
             "_journal_suppl_publ_pages"});
  f.section_end();
}

void submission_details(Form& f) {
  f.section("# 1. SUBMISSION DETAILS");
  f.single("_publ_contact_author_name", kValueColumn, "   # Name of author for correspondence");
  // The 28-character name is padded to 41, which puts the remark in column 42. The text field must
  // then start on the next line.
  f.line(to_column("_publ_contact_author_address", 42) + "# Address of author for correspondence");
  f.line("; ?");
  f.line(";");
  f.singles({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  f.blank();
  f.text("_publ_contact_letter");
  f.blank();
  f.singles({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  f.single("_publ_requested_category", kValueColumn, "   # Acta C: one of CI/CM/CO/FI/FM/FO");
  // This section ends with the longer rule and without a blank line before it, unlike those closed
  // by section_end().
  f.long_rule();
  f.blank();
}

void title_and_authors(Form& f) {
  f.section("# 3. TITLE AND AUTHOR LIST");
  f.text("_publ_section_title");
  // Passing ";" for the opening line leaves the field empty, without a "?" placeholder.
  f.text("_publ_section_title_footnote", ";", ";");
  f.blank();
  f.line("# The loop structure below should contain the names and addresses of all");
  f.line("# authors, in the required order of publication. Repeat as necessary.");
  f.blank();
  // Written line by line because loop() takes its row as one line. Here the row is a "?" followed
  // by two text fields, three values for the three names.
  f.line("loop_");
  f.line("    _publ_author_name");
  f.line("    _publ_author_footnote");
  f.line("    _publ_author_address");
  // The hint starts in column 37 after the author's "?". The blanks before the "#" make it a
  // comment and not part of the name.
  f.line(to_column("?", 37) + "#<--'Last name, first name' ");
  f.line("; ?");
  f.line(";");
  f.line("; ?");
  f.line(";");
  f.section_end();
}

void text_sections(Form& f) {
  f.section("# 4. TEXT");
  f.text("_publ_section_synopsis", ";  ?");
  // The closing line carries ten trailing blanks. The semicolon in the first column is what ends
  // the field.
  f.text("_publ_section_abstract", "; ?", ";          ");
  f.text("_publ_section_comment");
  f.line(to_column("_publ_section_exptl_prep", 31) + "# Details of the preparation of the sample(s)");
  // Thirty blanks bring the second remark line under the first, which starts in column 31. Both
  // come before the semicolon, so they stay outside the text value.
  f.line(std::string(30, ' ') + "# should be given here.");
  f.line("; ?");
  f.line(";");
  f.text("_publ_section_exptl_refinement");
  f.text("_publ_section_references");
  f.text("_publ_section_figure_captions");
  f.text("_publ_section_acknowledgements");
  f.section_end();
}

// Opens the second data block. The sections written after it describe one structure, so this call
// must stay between text_sections and chemical_data.
void structure_block(Form& f, std::string_view block_code) {
  f.rule();
  f.line("# If more than one structure is reported, the remaining sections should be");
  f.line("# completed per structure. For each data set, replace the '?' in the");
  f.line("# data_? line below by a unique identifier.");
  f.blank();
  const std::string code = fio::trim(block_code);
  // A blank code gives "data_?", the placeholder that the lines above tell the author to replace;
  // a code "abc" padded with blanks gives "data_abc".
  f.line("data_" + (code.empty() ? std::string("?") : code));
  f.blank();
  f.blank();
  f.rule();
  f.blank();
}

void chemical_data(Form& f) {
  f.section("# 5. CHEMICAL DATA");
  f.text("_chemical_name_systematic");
  f.singles({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
             "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
             "_chemical_formula_weight", "_chemical_melting_point"},
            kNarrowColumn);
  f.single_remark("_chemical_compound_source", kNarrowColumn, kRemarkColumn,
                  {"# for minerals and", "# natural products"});
  f.blank();
  // The loop is spelled out because its last name carries a remark, which flush or indented name
  // lists do not provide for. Five names from the list and this one make six, matched by six marks
  // in the row.
  f.line("loop_");
  for (std::string_view n : {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                             "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
    f.line("    " + std::string(n));
  f.line("    _atom_type_scat_length_neutron       # include if applicable");
  f.line("    ?    ?    ?    ?    ?      ?    ");
  f.section_end();
}

// Writes nothing unless the form is of the single-crystal kind. crystal_data can therefore call it
// and powder_specimen one after the other, and at most one of them adds lines.
void single_crystal_specimen(Form& f) {
  f.only(kSingleCrystal);
  f.singles({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
  f.blank();
  f.singles({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
             "_exptl_crystal_F_000"});
  f.all();
}

void powder_specimen(Form& f) {
  f.only(kPowder);
  f.line("# The next three fields give the specimen dimensions in mm.  The equatorial");
  f.line("# plane contains the incident and diffracted beam.");
  f.blank();
  f.single_remark("_pd_spec_size_axial", kNarrowColumn, kRemarkColumn,
                  {"# perpendicular to", "# equatorial plane"});
  f.single_remark("_pd_spec_size_equat", kNarrowColumn, kRemarkColumn,
                  {"# parallel to", "# scattering vector", "# in transmission"});
  f.single_remark("_pd_spec_size_thick", kNarrowColumn, kRemarkColumn,
                  {"# parallel to", "# scattering vector", "# in reflection"});
  f.blank();
  f.line("# The next five fields are character fields that describe the specimen.");
  f.blank();
  // This item is a text field, so its remark sits on the name line and the two lines below, ahead
  // of the field. The other remarked items here hold a single value and put the "?" first.
  f.text_remark("_pd_spec_mounting", kRemarkColumn,
                {"# This field should be", "# used to give details of the", "# container."});
  f.single_remark("_pd_spec_mount_mode", kNarrowColumn, kRemarkColumn, {"# options are 'reflection'", "# or 'transmission'"});
  f.single_remark("_pd_spec_shape", kNarrowColumn, kRemarkColumn,
                  {"# options are 'cylinder'", "# 'flat_sheet' or 'irregular'"});
  f.single("_pd_char_particle_morphology", kNarrowColumn);
  f.single_remark("_pd_char_colour", kNarrowColumn, kRemarkColumn, {"# use ICDD colour descriptions"});
  f.blank();
  f.line("# The following three fields describe the preparation of the specimen.");
  f.line("# The cooling rate is in K/min.  The pressure at which the sample was");
  f.line("# prepared is in kPa.  The temperature of preparation is in K.");
  f.blank();
  f.singles({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, kNarrowColumn);
  // Turns writing on again for the shared absorption items that crystal_data adds next.
  f.all();
}

// The kind is passed besides the form because the heading is picked here by direct comparison. A
// kind that is neither of the two gets no heading, just the blank line and the shared items.
void crystal_data(Form& f, int32_t kind) {
  if (kind == kSingleCrystal) f.line("# 6. CRYSTAL DATA");
  if (kind == kPowder) f.line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  f.blank();
  f.singles({"_symmetry_cell_setting", "_symmetry_space_group_name_H-M", "_symmetry_space_group_name_Hall"});
  f.blank();
  // Spelled out because the name line carries a hint, and loop() writes bare names.
  f.line("loop_");
  f.line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  f.line(" ?");
  f.blank();
  f.singles({"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
             "_cell_angle_gamma", "_cell_volume", "_cell_formula_units_Z", "_cell_measurement_temperature"});
  f.text("_cell_special_details");
  single_crystal_specimen(f);
  powder_specimen(f);
  f.blank();
  f.line("# The next four fields are normally only needed for transmission experiments.");
  f.blank();
  f.singles({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
             "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  f.section_end();
}

void single_crystal_measurement(Form& f) {
  f.only(kSingleCrystal);
  f.blank();
  f.singles({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
             "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
  f.single("_diffrn_reflns_theta_full", kValueColumn, kNotInVersion);
  f.single("_diffrn_measured_fraction_theta_max", kValueColumn, kNotInVersion);
  f.single("_diffrn_measured_fraction_theta_full", kValueColumn, kNotInVersion);
  f.singles({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
             "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
  f.blank();
  f.singles({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
             "_diffrn_standards_decay_%"});
  // The row begins in the first column, without the four-blank lead used for other indented loops;
  // its three marks match the three names.
  f.loop({"_diffrn_standard_refln_index_h", "_diffrn_standard_refln_index_k", "_diffrn_standard_refln_index_l"},
         "?   ?   ?");
  f.all();
}

void powder_measurement(Form& f) {
  f.only(kPowder);
  // The "?" stands in column 38 here, against 35 for the other powder items, so four blanks remain
  // before the remark in column 43.
  f.single_remark("_pd_meas_scan_method", kValueColumn, kRemarkColumn,
                  {"# options are 'step', 'cont',", "# 'tof', 'fixed' or", "# 'disp' (= dispersive)"});
  f.text("_pd_meas_special_details", ";  ?");
  f.blank();
  f.line("# The following four items give details of the measured (not processed)");
  f.line("# powder pattern.  Angles are in degrees.");
  f.blank();
  f.singles({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
             "_pd_meas_2theta_range_inc"},
            kNarrowColumn);
  f.blank();
  f.line("# The following three items are used for time-of-flight measurements only.");
  f.blank();
  f.singles({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"}, kNarrowColumn);
  f.all();
}

void experimental_data(Form& f) {
  f.section("# 7. EXPERIMENTAL DATA");
  f.text("_exptl_special_details");
  // Opens a powder part in the middle of a shared section. The all() further down closes it,
  // before the radiation and detector items that both forms need.
  f.only(kPowder);
  f.blank();
  f.line("# The following item is used to identify the equipment used to record");
  f.line("# the powder pattern when the diffractogram was measured at a laboratory");
  f.line("# other than the authors' home institution, e.g. when neutron or synchrotron");
  f.line("# radiation is used.");
  f.blank();
  f.text("_pd_instr_location");
  f.text_remark("_pd_calibration_special_details", kRemarkColumn,
                {"# description of the method used", "# to calibrate the instrument"});
  f.all();
  f.blank();
  f.singles({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
             "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
  f.blank();
  f.singles({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  f.single("_diffrn_detector_area_resol_mean", kValueColumn, kNotInVersion);
  f.single("_diffrn_detector");
  f.single("_diffrn_detector_type", kValueColumn, "   # make or model of detector");
  // Both measurement parts come after the shared instrument items. Each one tests the kind itself
  // and leaves writing switched on, so section_end below is written for every kind.
  single_crystal_measurement(f);
  powder_measurement(f);
  f.section_end();
}

void powder_refinement(Form& f) {
  f.only(kPowder);
  f.blank();
  f.line("# Special details of the fitting of the powder pattern (restraints,");
  f.line("# constraints, the treatment of the background) go in the next field.");
  f.blank();
  f.text("_pd_proc_ls_special_details");
  f.blank();
  f.line("# The next three items are text fields.");
  f.blank();
  f.singles({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"}, kNarrowColumn);
  f.text("_pd_proc_ls_pref_orient_corr");
  f.blank();
  f.singles({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"},
            kNarrowColumn);
  f.blank();
  f.line("# The following four items apply to angular dispersive measurements.");
  f.line("# 2theta minimum, maximum and increment (in degrees) are for the");
  f.line("# intensities used in the refinement.");
  f.blank();
  f.singles({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
             "_pd_proc_wavelength"},
            kNarrowColumn);
  f.blank();
  // The remark column is 38 here, not 43, so two blanks separate it from the "?" in column 35 and
  // the longer remark fits.
  f.single_remark("_pd_block_diffractogram_id", kNarrowColumn, kValueColumn,
                  {"# The id used for the block containing", "# the powder pattern profile (section 11)."});
  f.blank();
  f.line("# Give appropriate details in the next two text fields.");
  f.blank();
  f.singles({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"}, kNarrowColumn);
  f.all();
}

void refinement_data(Form& f) {
  f.section("# 8. REFINEMENT DATA");
  f.text("_refine_special_details");
  f.only(kSingleCrystal);
  f.blank();
  f.single("_reflns_number_total");
  // This remark has two leading blanks where kNotInVersion has three, so using the constant here
  // would shift the text by one column.
  f.single("_reflns_number_gt", kValueColumn, "  # Not in version 2.0.1");
  f.single("_reflns_threshold_expression", kValueColumn, "  # Not in version 2.0.1");
  f.all();
  // Called after all(), and it leaves writing on when it returns, so the agreement factors and
  // program items below appear in both forms.
  powder_refinement(f);
  f.blank();
  f.singles({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
             "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  f.single("_refine_ls_R_factor_gt", kValueColumn, kNotInVersion);
  f.single("_refine_ls_wR_factor_all");
  f.single("_refine_ls_wR_factor_ref", kValueColumn, kNotInVersion);
  f.single("_refine_ls_goodness_of_fit_all");
  f.single("_refine_ls_goodness_of_fit_ref", kValueColumn, kNotInVersion);
  f.singles({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
             "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
             "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
  f.single("_refine_ls_shift/su_max", kValueColumn, kNotInVersion);
  f.single("_refine_ls_shift/su_mean", kValueColumn, kNotInVersion);
  f.singles({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
             "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
             "_refine_ls_abs_structure_Rogers"});
  f.blank();
  f.line("# The following items are used to identify the programs used.");
  f.blank();
  f.singles({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
             "_computing_structure_solution", "_computing_structure_refinement", "_computing_molecular_graphics",
             "_computing_publication_material"});
  f.section_end();
}

void atomic_coordinates(Form& f) {
  f.section("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  f.line("loop_");
  for (std::string_view n : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                             "_atom_site_U_iso_or_equiv"})
    f.line("    " + std::string(n));
  // The name is padded to 37 characters and the remark's three blanks are dropped, so its "#"
  // falls in column 38. This name has no "?" of its own, as loop values stand in the row below.
  f.line(to_column("    _atom_site_adp_type", kValueColumn) + std::string(kNotInVersion.substr(3)));
  for (std::string_view n : {"_atom_site_calc_flag", "_atom_site_calc_attached_atom", "_atom_site_refinement_flags",
                             "_atom_site_occupancy", "_atom_site_disorder_assembly", "_atom_site_disorder_group",
                             "_atom_site_type_symbol"})
    f.line("    " + std::string(n));
  // Thirteen marks for five names, the remarked one and seven more. The number is written by hand
  // and has to follow any change to the lists above.
  f.line(Form::marks(13, "    "));
  f.blank();
  f.loop({"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
          "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23", "_atom_site_aniso_type_symbol"},
         Form::marks(8, "    "));
  f.blank();
  f.line("# Note: if the displacement parameters were refined anisotropically");
  f.line("# the U matrices should be given as for single-crystal studies.");
  f.section_end();
}

void molecular_geometry(Form& f) {
  f.section("# 10. MOLECULAR GEOMETRY");
  f.single("_geom_special_details");
  f.blank();
  // Six names and six marks. In this loop the distance follows the symmetry codes, while in the
  // contact loop below it comes before them; values filled in must keep the order of the names.
  f.loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
          "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
         Form::marks(6, "    "));
  f.blank();
  f.loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
          "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
         Form::marks(6, "    "));
  f.blank();
  // From here on the loops take their row from the number of names: eight marks for angles, ten
  // for torsions and eleven for hydrogen bonds.
  f.flush_loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
                "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3",
                "_geom_angle", "_geom_angle_publ_flag"});
  f.blank();
  f.flush_loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
                "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
                "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
                "_geom_torsion_publ_flag"});
  f.blank();
  f.flush_loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
                "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
                "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
                "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"});
  f.blank();
  f.rule();
  f.blank();
}

void closing(Form& f) {
  f.rule();
  std::string a = "# Additional structures (last six sections and associated data_? identifiers)";
  std::string b = "# may be added at this point.";
  // Pads both comment lines to 78 characters, the width of the rules around them. resize would
  // also cut a longer text, so new wording has to fit; the first line has 77 characters now.
  a.resize(78, ' ');
  b.resize(78, ' ');
  f.line(a);
  f.line(b);
  f.rule();
  f.blank();
}

}  // namespace

// Builds the whole form in memory. The calls stand in the order of the finished text, and the
// block an item belongs to depends on that order: the first five functions fill the global block,
// those after structure_block the structure's own.
std::string cif_report_template_text(int32_t kind, std::string_view block_code) {
  Form f(kind);
  preamble(f);
  processing_summary(f);
  submission_details(f);
  title_and_authors(f);
  text_sections(f);
  structure_block(f, block_code);
  chemical_data(f);
  crystal_data(f, kind);
  experimental_data(f);
  refinement_data(f);
  atomic_coordinates(f);
  molecular_geometry(f);
  closing(f);
  // The character-set lines go last, after the closing remarks. The sum is a new string, so
  // nothing refers to the form once it is destroyed.
  return f.text_out() + cif_character_set_lines();
}

// Writes the finished text in one call, so the output is complete before the file is touched. The
// name is trimmed first, and the trimmed name is the one shown in the error text.
fio::Status Cif_Put_Report_Template(std::string_view filename, int32_t kind, std::string_view block_code) {
  const std::string name = fio::trim(filename);
  fio::Status s = fio::write_file_atomic(name, cif_report_template_text(kind, block_code));
  // A failed write is reported twice, in the returned status and in err_strfile. A successful one
  // leaves err_strfile as it was, so an earlier error stays there and the status is what tells the
  // result of this call.
  if (!s.ok()) err_strfile.set(" => Error writing " + name + ": " + s.message);
  return s;
}

}  // namespace murv
