// Listings of a numor's header and contents: the generic numor with its named sections, and
// the header and information blocks of powder and single-crystal numors.
#include <numeric>

#include "murvlib/murv_math_general.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace murv {
using namespace numor_detail;

namespace {

// Formats numors that are already in memory as text for a reader, without altering them. The
// public Write_ functions are short sequences of block writers, and the call order is the layout
// of the page. Powder and single-crystal numors share templates for the title, texts and sizes, so
// both types must keep the member names these use. The generic numor instead walks numbered
// parameter groups, with sections chosen by instrument name. Single-crystal listings also take
// their angle unit from the global Current_Instrument, which should therefore be set before they
// are written.
const std::string listing_rule = " " + std::string(75, '-');

// ---- generic numor ------------------------------------------------------------------------

// Sections of a D20 numor after the sample information: heading and group (0-based).
struct Section {
  // The heading is a view, which is sound here because the table below holds string literals that
  // live as long as the program.
  std::string_view heading;
  std::size_t group;
};
constexpr std::array<Section, 6> d20_sections{{
    {"#---- Diffractometer Optics and Reactor Parameters ----#", 1},
    {"#---- Monochromator Motor Parameters ----#", 2},
    {"#---- Diffractometer Motor Parameters ----#", 3},
    {"#---- Detector and DAS Parameters ----#", 4},
    {"#---- Data Acquisition Parameters ----#", 6},
    {"#---- Sample Status ----#", 7},
}};

// The entries of a group whose names are not blank, each value in the given layout.
template <class Values>
void named_values(std::ostream& out, const Param_Group& g, const Values& values, std::string_view value_format) {
  // The layout is spliced into a full format, so "e15.8" becomes "(2a,e15.8)". The loop ends at
  // the shortest of the names, the values and g.n, so a group whose arrays differ in length is
  // still read within bounds. Skipping a blank name does not shift the others, as names and values
  // share the index.
  const std::string fmt = "(2a," + std::string(value_format) + ")";
  for (std::size_t i = 0; i < g.names.size() && i < values.size() && int32_t(i) < g.n; ++i)
    if (!g.names[i].trimmed().empty()) fio::write(out, fmt, g.names[i].trim(), ": ", values[i]);
}

void d20_sections_listing(std::ostream& out, const Generic_Numor& num) {
  for (const Section& s : d20_sections) {
    fio::write(out, "(a)", s.heading);
    named_values(out, num.groups[s.group], num.groups[s.group].reals, "e15.8");
    out << '\n';
  }
  // The counts group is handled apart from the table because its line shows the number of entries,
  // c.n, and not the values. A group without names still gets a line, starting with the colon.
  const Param_Group& c = num.groups[8];
  fio::write(out, "(a)", "#---- Counts Information ----#");
  fio::write(out, "(2a,i8)", c.names.empty() ? std::string() : c.names[0].trim(), ": ", c.n);
  out << '\n';
}

// Differs from the D20 sections in that the flags of group 5 are integers, so named_values is
// handed ints with an integer layout. The value type and the format letter must be changed
// together.
void d1b_sections_listing(std::ostream& out, const Generic_Numor& num) {
  fio::write(out, "(a)", "#---- Data Acquisition Flags ----#");
  named_values(out, num.groups[5], num.groups[5].ints, "i6");
  out << '\n';
  fio::write(out, "(a)", "#---- Data Acquisition Parameters ----#");
  named_values(out, num.groups[6], num.groups[6].reals, "e15.4");
  out << '\n';
  const Param_Group& c = num.groups[8];
  fio::write(out, "(a)", "#---- Counts Information ----#");
  // At most three entries are listed, fewer when names or values run out. The integers are turned
  // into floats to suit the e15.4 layout, which shows about four significant digits: 1234567
  // appears as 0.1235E+07.
  for (std::size_t i = 0; i < 3 && i < c.names.size() && i < c.ints.size(); ++i)
    fio::write(out, "(2a,e15.4)", c.names[i].trim(), ": ", float(c.ints[i]));
  out << '\n';
}

// ---- powder and single-crystal numors ------------------------------------------------------

// The title block: rule, title line, rule and a blank line.
template <class Numor>
void title_block(std::ostream& out, const Numor& num, std::string_view title) {
  fio::write(out, "(a)", listing_rule);
  fio::write(out, "(a,i6,2a)", title, num.numor, " of instrument ", num.instrument.trim());
  fio::write(out, "(a)", listing_rule);
  out << '\n';
}

// HEADER, TITLE, INTRUMENT and SCAN_TYPE, trimmed or at full width.
template <class Numor>
void text_lines(std::ostream& out, const Numor& num, bool trimmed_texts) {
  // Trimmed text suits the short header listings; the information listings pass false and keep the
  // padding of the fixed-width fields.
  auto text = [&](const auto& f) { return trimmed_texts ? f.trim() : f.str(); };
  fio::write(out, "(2a)", "         HEADER: ", text(num.header));
  fio::write(out, "(2a)", "          TITLE: ", text(num.title));
  fio::write(out, "(2a)", "      INTRUMENT: ", text(num.instrument));
  fio::write(out, "(2a)", "      SCAN_TYPE: ", text(num.scan_type));
}

constexpr std::array<std::string_view, 5> angle_labels{"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ",
                                                       "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
constexpr std::array<std::string_view, 3> scan_labels{"     SCAN_START: ", "     SCAN_STEP : ", "     SCAN_WIDTH: "};

// Angles, and the first n scan values, each followed by a unit text (empty for none).
void angle_lines(std::ostream& out, const std::array<float, 5>& angles, std::string_view unit) {
  for (std::size_t i = 0; i < 5; ++i) fio::write(out, "(a,f14.3,a)", angle_labels[i], angles[i], unit);
}
// The caller must keep n at 3 or below, the length of both the labels and the scan array. Powder
// headers pass 2 and so leave out the width.
void scan_lines(std::ostream& out, const std::array<float, 3>& scan, std::size_t n, std::string_view unit) {
  for (std::size_t i = 0; i < n; ++i) fio::write(out, "(a,f14.3,a)", scan_labels[i], scan[i], unit);
}

// Temperatures, voltmeter (when asked) and field, then the closing blank line.
void condition_lines(std::ostream& out, const std::array<float, 5>& c, bool voltmeter) {
  // The positions in the array are fixed: 0 set point, 1 regulation, 2 sample, 3 voltmeter, 4
  // field. Leaving out the voltmeter does not move the field, which is still read from 4.
  fio::write(out, "(a,f14.3,a)", "    Temp-SETPNT: ", c[0], " Kelvin");
  fio::write(out, "(a,f14.3,a)", "    Temp-REGUL.: ", c[1], " Kelvin");
  fio::write(out, "(a,f14.3,a)", "    Temp-SAMPLE: ", c[2], " Kelvin");
  if (voltmeter) fio::write(out, "(a,f14.3)", "      VOLTMETER: ", c[3]);
  fio::write(out, "(a,f14.3)", " Magnetic Field: ", c[4]);
  out << '\n';
}

// Ends with the heading of the profile, so the function that writes the profile has to be called
// straight after it.
template <class Numor>
void sizes_block(std::ostream& out, const Numor& num) {
  fio::write(out, "(a,i6)", "  Calc. angl. type: ", num.angle_calc_type);
  fio::write(out, "(a,i6)", "  Principal  angle: ", num.principal_angle);
  fio::write(out, "(a,i6)", "  Number of frames: ", num.n_frames);
  fio::write(out, "(a,i6)", "  Number of angles: ", num.n_angles);
  fio::write(out, "(a,i6)", "  Number of pixels: ", num.n_pixels);
  out << '\n';
  fio::write(out, "(a)", "  Profile with all counts in detector: ");
}

// Frames the arrays hold, at most n_frames.
int32_t listed_frames(int32_t n_frames, const fio::Array<float, 2>& a) {
  // The allocation test comes before the extent is used. A numor that states 10 frames but holds 8
  // columns gives 8, and one without an array gives 0, so the callers' loops do not run.
  return a.allocated() ? std::min(n_frames, a.extent(2)) : 0;
}

// Writes one block per frame with the counts rounded to whole numbers. The format holds ten values
// and is used again for the rest of the row, so 25 cells take three lines of 10, 10 and 5. Frames
// without cells write nothing.
void powder_profile(std::ostream& out, const Powder_Numor& num) {
  const int32_t cells = num.counts.allocated() ? std::min(num.n_pixels, num.counts.extent(1)) : 0;
  for (int32_t f = 1; f <= listed_frames(num.n_frames, num.counts); ++f) {
    std::vector<int32_t> row(std::size_t(std::max(cells, 0)));
    for (int32_t p = 1; p <= cells; ++p) row[std::size_t(p - 1)] = fio::nint(num.counts(p, f));
    if (!row.empty()) fio::write(out, "(10i8)", row);
  }
}

// A row that the array does not have reads as 0, so numors with fewer values per frame can still
// fill the fixed columns. The frame number is not checked here; sxtal_profile keeps it in range
// through listed_frames.
float frame_value(const SXTAL_Numor& num, int32_t row, int32_t f) {
  return row <= num.frame_values.extent(1) ? num.frame_values(row, f) : 0.0f;
}

// The number of lines follows frame_values, not counts: a frame without counts is still listed,
// with a total of 0. The columns are rows 1, 2, 4 and 5 of frame_values, then row 3 as a whole
// number, then the sum over all cells of the frame.
void sxtal_profile(std::ostream& out, const SXTAL_Numor& num) {
  for (int32_t f = 1; f <= listed_frames(num.n_frames, num.frame_values); ++f) {
    float total = 0.0f;
    if (num.counts.allocated() && f <= num.counts.extent(2))
      for (int32_t p = 1; p <= num.counts.extent(1); ++p) total += num.counts(p, f);
    fio::write(out, "(4f12.2,2i8)", frame_value(num, 1, f), frame_value(num, 2, f), frame_value(num, 4, f),
               frame_value(num, 5, f), fio::nint(frame_value(num, 3, f)), fio::nint(total));
  }
}

void ub_block(std::ostream& out, const SXTAL_Numor& num) {
  fio::write(out, "(a)", "       ORIENTATION MATRIX  UB");
  fio::write(out, "(a)", " --------------------------------------");
  out << '\n';
  for (int i = 1; i <= 3; ++i) fio::write(out, "(2x,3f12.7)", num.ub(i, 1), num.ub(i, 2), num.ub(i, 3));
  out << '\n';
}

// The unit after a scan value: reciprocal-lattice units for a "phi" scan, else the angle unit.
std::string scan_unit(const SXTAL_Numor& num) {
  // The match is exact and in lower case, so "PHI" would get the angle unit. Both results start
  // with a blank because the unit is printed directly after the number.
  return num.scan_type.trim() == "phi" ? std::string(" r.l.u.") : " " + Current_Instrument.Angl_Units.str();
}

void sxtal_hkl_lines(std::ostream& out, const SXTAL_Numor& num) {
  fio::write(out, "(a,3f8.3)", "      HKL(Min.): ", num.hkl_min);
  fio::write(out, "(a,3f8.3)", "      HKL(Max.): ", num.hkl_max);
}

}  // namespace

void Write_Numor_Info(const Generic_Numor& num, std::ostream& out) {
  fio::write(out, "(a)", "#### Numor Information ####");
  fio::write(out, "(2a)", "Numor: ", six_digits(num.numor));
  // The t50 in the format moves to column 50, so the date lines up whatever the length of the
  // instrument name.
  fio::write(out, "(2a,t50,2a)", "Instrument: ", num.instr.trim(), "Date: ", num.header_2.trim());
  fio::write(out, "(2a)", "Experimental Name: ", num.header_1.trim());
  out << '\n';
  fio::write(out, "(a)", "#---- Sample Information ----#");
  const Param_Group& s = num.groups[0];
  for (std::size_t i = 0; i < s.names.size() && i < s.texts.size(); ++i)
    fio::write(out, "(3a)", s.names[i].trim(), ": ", s.texts[i].trim());
  out << '\n';
  // Names must match exactly after trimming. For other instruments the listing ends with the
  // sample information.
  if (num.instr.trim() == "D20") d20_sections_listing(out, num);
  else if (num.instr.trim() == "D1B") d1b_sections_listing(out, num);
}

void Write_Powder_Numor_Header(const Powder_Numor& num, std::ostream& out) {
  title_block(out, num, " ---  Header Information about the NUMOR: ");
  text_lines(out, num, true);
  scan_lines(out, num.scan, 2, "");
  fio::write(out, "(a,f14.3)", "      MONITOR: ", num.monitor);
  fio::write(out, "(a,f14.3)", "    TIME(seg): ", num.counting_time);
  condition_lines(out, num.conditions, false);
}

void Write_Powder_Numor_Info(const Powder_Numor& num, std::ostream& out) {
  title_block(out, num, " ---  Information about the NUMOR: ");
  text_lines(out, num, false);
  angle_lines(out, num.angles, "");
  scan_lines(out, num.scan, 3, "");
  fio::write(out, "(a,f14.3)", "      MONITOR: ", num.monitor);
  fio::write(out, "(a,f14.3)", "    TIME(min): ", num.counting_time);
  condition_lines(out, num.conditions, true);
  sizes_block(out, num);
  powder_profile(out, num);
}

// The short form: it leaves out the angles, the hkl step, the preset, the sizes and the frame
// table that Write_SXTAL_Numor_Info adds.
void Write_SXTAL_Numor_Header(const SXTAL_Numor& num, std::ostream& out) {
  title_block(out, num, " ---  Information about the NUMOR: ");
  text_lines(out, num, true);
  sxtal_hkl_lines(out, num);
  scan_lines(out, num.scan, 3, scan_unit(num));
  condition_lines(out, num.conditions, true);
  ub_block(out, num);
}

void Write_SXTAL_Numor_Info(const SXTAL_Numor& num, std::ostream& out) {
  title_block(out, num, " ---  Information about the NUMOR: ");
  text_lines(out, num, false);
  fio::write(out, "(a,f8.3)", "  COUPLING_FACT: ", num.coupling_factor);
  sxtal_hkl_lines(out, num);
  fio::write(out, "(a,3f8.3)", "      DELTA-hkl: ", num.hkl_step);
  angle_lines(out, num.angles, " " + Current_Instrument.Angl_Units.str());
  scan_lines(out, num.scan, 3, scan_unit(num));
  fio::write(out, "(a,f14.3)", "         PRESET: ", num.preset);
  condition_lines(out, num.conditions, true);
  ub_block(out, num);
  // The sizes must stay directly before the frame table, since their last line is its heading.
  sizes_block(out, num);
  sxtal_profile(out, num);
}

}  // namespace murv
