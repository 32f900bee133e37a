// The five job pages of the direct-methods editor: each page shows the job, reads itself
// back into the job before a save (checking what the user typed) and keeps its controls
// consistent while the user clicks.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "direct_methods_editor/sabrot_gui.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/numeric.h"

namespace sabrot {

namespace {

namespace res = kit::res;
using kit::FieldState;

// The position of a letter plus one is its lattice number, so the order here must match the
// numbering of lattice_number in the job.
constexpr std::string_view lattice_letters = "PABCFIR";

void enable(int32_t field, bool on) { res::put_state(field, on ? FieldState::Enabled : FieldState::Disabled); }

// A field's text cut to the job's width.
std::string field_text(int32_t field, std::size_t width) {
  std::string t = res::get_text(field);
  if (t.size() > width) t.resize(width);
  return t;
}

// Returns nothing so that a page reader can leave with `return fail(...)`. What the reader stored
// before the failure stays in the job; read_failed tells that the page was refused.
void fail(std::string_view message) {
  murv::Show_Error_Box(message);
  dm_job().read_failed = 1;
}

// The lattice number (1..7) of a lattice letter in either case, 0 for another letter.
int32_t lattice_of(std::string_view letter) {
  if (letter.empty()) return 0;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold. For example 'c' becomes 'C', found at index 3, which gives
  // lattice 4.
  const std::size_t i = lattice_letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))));
  return i == std::string_view::npos ? 0 : static_cast<int32_t>(i) + 1;
}

// The shown default of the last peak: non_hydrogen_atoms x factor, halves away from zero.
int32_t last_peak_default(float factor) { return fio::nint(factor * static_cast<float>(dm_job().non_hydrogen_atoms)); }

// Whether page 103 says powder data (its radio pair, not IPOW).
bool powder_selected() {
  // The radio can only be asked for while its own page is selected, so the caller's page is noted
  // and selected again afterwards. Fill_SFFT_Page and Read_SFFT_Page can therefore call this at no
  // cost to their own selection.
  const int32_t current = res::selected_dialog();
  res::select_dialog(ctl::intensity_page);
  const bool powder = res::get_radio(ctl::single_crystal) == ctl::powder;
  res::select_dialog(current);
  return powder;
}

// Multi-line edits give lines ended by LF; the job keeps them ended by CR LF.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is added only where the input has none before the LF, so text that already has CR LF
    // endings passes unchanged: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Both values of the last message must name the field. Fourier_Page_Changed tests value1 alone for
// the atoms factor, and so also accepts messages whose second value is something else.
bool is_click(int32_t field) {
  const kit::Message& m = gui_state().last;
  return m.value1 == field && m.value2 == field;
}

}  // namespace

// ==== page 102: crystal data ===================================================================

void Fill_Crystal_Data_Page() {
  Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::crystal_page);
  res::put_text(ctl::title, job.title.trim());
  // A new job has six zeros here. They are shown as an empty field rather than as a row of zeros.
  const bool has_cell = std::any_of(job.cell.begin(), job.cell.end(), [](float v) { return v > 0.0f; });
  res::put_text(ctl::cell, has_cell ? fio::trim(fio::line("(3F15.4,3X,3F10.3)", job.cell[0], job.cell[1], job.cell[2],
                                                          job.cell[3], job.cell[4], job.cell[5]))
                                    : std::string());
  // The page opens in the space-group mode whatever was used before, so the lattice, operator and
  // centric fields are filled for display but disabled. Crystal_Data_Changed swaps the two sets
  // when the user picks the other button.
  res::put_radio(ctl::by_group);
  res::put_text(ctl::group_symbol, job.space_group_symbol.trim());
  res::put_state(ctl::lattice, FieldState::Disabled);
  if (const int32_t l = lattice_of(job.space_group.lattice_letter.view()); l > 0) res::put_option(ctl::lattice, l);
  std::string ops;
  for (int32_t i = 0; i < job.space_group.reduced_op_count && i < 192; ++i)
    ops += murv::u_case(job.space_group.op_symbols[static_cast<std::size_t>(i)].trim()) + "\r\n";
  // Filling the page also changes the job: its symmetry text is replaced by the operators of the
  // current space group, in upper case and one to a line.
  job.symmetry_text = ops;
  res::put_text(ctl::operators, job.symmetry_text.trim());
  res::put_state(ctl::operators, FieldState::Disabled);
  res::put_state(ctl::centric, FieldState::Disabled);
  res::put_check(ctl::centric, job.space_group.centre_code != 1);
  std::string contents;
  for (int32_t i = 0; i < job.content_count && i < max_content; ++i) {
    const Content_Entry& e = job.content[static_cast<std::size_t>(i)];
    // The count is written in a field of four and then moved left, so that it follows its symbol
    // directly: 12 carbon and 8 hydrogen atoms appear as "C12 H8", the form that
    // Read_Crystal_Data_Page takes apart again.
    contents += " " + e.element_symbol.trim() + fio::trim(fio::adjustl(fio::line("(I4)", e.atom_count)));
  }
  res::put_text(ctl::contents, fio::trim(contents));
}

// Checks run in the order cell, contents, symmetry, and the first failure ends the reading. Parts
// that passed earlier are already in the job by then, so the caller must look at read_failed
// before using it.
void Read_Crystal_Data_Page() {
  Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::crystal_page);
  job.title = field_text(ctl::title, 80);

  const Numbers cell = numbers_of(field_text(ctl::cell, 80));
  // numbers_of stops at the first word that is not a number, so a stray word among the first six
  // leaves the count short, while a seventh number makes it too large. Both are refused before the
  // old cell is touched.
  if (cell.count != 6) return fail("Wrong number of Cell parameters");
  std::copy_n(cell.value.begin(), 6, job.cell.begin());

  std::array<fio::FStr<10>, 10> words;
  int32_t nwords = 0;
  murv::getword(fio::adjustl(field_text(ctl::contents, 80)), words, nwords);
  // The job holds seven entries: more words are refused, as the job-file reader refuses them.
  if (nwords <= 0 || nwords > max_content) return fail("Problems reading the Contents");
  job.content_count = nwords;
  for (int32_t i = 0; i < nwords; ++i) {
    Content_Entry& e = job.content[static_cast<std::size_t>(i)];
    const std::string word = words[static_cast<std::size_t>(i)].trim();
    fio::FStr<2> symbol;
    murv::Get_Chem_Symbol(word, symbol, &e.atomic_number);
    // The count starts after the symbol, which takes one or two characters: "C12" is split after
    // one and "Cl8" after two. A symbol without a count, such as "C", leaves an empty text with no
    // number in it and is refused below.
    const std::size_t from = symbol.view().size() > 1 && symbol.view()[1] != ' ' ? 2 : 1;
    const Numbers n = numbers_of(word.size() > from ? std::string_view(word).substr(from) : std::string_view());
    if (n.count != 1) return fail("Problems reading the Contents");
    e.atom_count = n.whole[0];
    e.element_symbol = symbol.view();
  }
  // The default of the last peak follows the contents as typed, not only as last read.
  job.non_hydrogen_atoms = 0;
  // Hydrogen, atomic number 1, is left out: C12 H8 O2 gives 14. This sum is the base of the
  // last-peak default on the Fourier page.
  for (int32_t i = 0; i < nwords; ++i)
    if (job.content[static_cast<std::size_t>(i)].atomic_number != 1)
      job.non_hydrogen_atoms += job.content[static_cast<std::size_t>(i)].atom_count;

  if (res::get_radio(ctl::by_group) == ctl::by_group) {
    job.symmetry_text = "";
    job.space_group_symbol = field_text(ctl::group_symbol, 30);
    murv::Set_SpaceGroup(job.space_group_symbol.trim(), job.space_group);
    if (murv::symmetry_error.failed) return fail(fio::trim(murv::symmetry_error.message.view()));
    // A group whose lattice letter is not recognised leaves the previous lattice number in place.
    if (const int32_t l = lattice_of(job.space_group.lattice_letter.view()); l > 0) job.lattice_number = l;
    // The sign carries the centre of symmetry. Taking the absolute value first keeps the result
    // negative even when the number was already negative from an earlier reading; a centric C
    // lattice gives -4.
    if (job.space_group.centre_code != 1) job.lattice_number = -std::abs(job.lattice_number);
  } else {
    // The options are numbered from 1 in the order of lattice_letters, so the chosen option is the
    // lattice number itself and needs only its sign.
    job.lattice_number = res::get_option(ctl::lattice);
    if (res::get_check(ctl::centric)) job.lattice_number = -job.lattice_number;
    job.symmetry_text = "";
    std::string ops = with_crlf(res::get_text(ctl::operators));
    // The cut to the job's width comes after the CRs were added, because they count towards the
    // 2048 characters.
    if (ops.size() > 2048) ops.resize(2048);
    job.symmetry_text = ops;
  }
}

void Crystal_Data_Changed() {
  const bool group = is_click(ctl::by_group);
  // Messages from other controls on the page leave the two sets of fields as they are.
  if (!group && !is_click(ctl::by_user)) return;
  enable(ctl::group_symbol, group);
  for (int32_t f : {ctl::lattice, ctl::operators, ctl::centric}) enable(f, !group);
}

// ==== page 103: intensity data =================================================================

void Fill_Intensity_Page() {
  const Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::intensity_page);
  // The choices on this page are set only for values the controls can show. Another value leaves
  // the radio pair or list as it was. Lists count from 1 while the parameters count from 0, so
  // IHKL 0 selects option 1.
  if (job.ival(IPOW) == 0 || job.ival(IPOW) == 1) res::put_radio(job.ival(IPOW) == 0 ? ctl::single_crystal : ctl::powder);
  if (job.ival(IHKL) == 0 || job.ival(IHKL) == 1) res::put_option(ctl::data_format, job.ival(IHKL) + 1);
  if (job.ival(IFFORM) >= 0 && job.ival(IFFORM) <= 2) res::put_option(ctl::form_factors, job.ival(IFFORM) + 1);
  res::put_real(ctl::sigma_factor, job.rval(FACDF));
  if (job.ival(ISK) == 0) {
    res::put_check(ctl::refine_scale, false);
    enable(ctl::scale, true);
    res::put_real(ctl::scale, job.scale_factor);
  } else if (job.ival(ISK) == 1) {
    res::put_check(ctl::refine_scale, true);
    enable(ctl::scale, false);
  }
  // The number of shells and the B value exclude each other: IBO 1 opens the shells, IBO 0 the B
  // value. Just the open field is filled, and Read_Intensity_Page reads the same one back.
  if (job.ival(IBO) == 0) {
    res::put_check(ctl::wilson, false);
    enable(ctl::shells, false);
    enable(ctl::b_value, true);
    res::put_real(ctl::b_value, job.rval(BO));
  } else if (job.ival(IBO) == 1) {
    res::put_check(ctl::wilson, true);
    enable(ctl::shells, true);
    res::put_integer(ctl::shells, job.ival(NSHELL));
    enable(ctl::b_value, false);
  }
}

void Read_Intensity_Page() {
  Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::intensity_page);
  job.ival(IPOW) = res::get_radio(ctl::single_crystal) == ctl::powder ? 1 : 0;
  // Undoes the shift made when the page was filled: option 1 is stored as 0.
  job.ival(IHKL) = res::get_option(ctl::data_format) - 1;
  job.ival(IFFORM) = res::get_option(ctl::form_factors) - 1;
  job.rval(FACDF) = static_cast<float>(res::get_real(ctl::sigma_factor));
  job.ival(ISK) = res::get_check(ctl::refine_scale) ? 1 : 0;
  // The scale is read just when it is not refined. With ISK 1 the job keeps its earlier scale
  // factor.
  if (job.ival(ISK) == 0) job.scale_factor = static_cast<float>(res::get_real(ctl::scale));
  job.ival(IBO) = res::get_check(ctl::wilson) ? 1 : 0;
  if (job.ival(IBO) != 0) job.ival(NSHELL) = res::get_integer(ctl::shells);
  else job.rval(BO) = static_cast<float>(res::get_real(ctl::b_value));
}

void Intensity_Page_Changed() {
  if (is_click(ctl::single_crystal) || is_click(ctl::powder)) {
    // A preset goes straight into the job, values and defaults alike, and the two pages that show
    // its parameters are then filled again. They show the job's values, so text typed there but
    // not yet read back is replaced.
    if (is_click(ctl::single_crystal)) Set_Single_Crystal_Defaults();
    else Set_Powder_Defaults();
    // The click has not stored IPOW at this point. Fill_SFFT_Page asks the radio pair instead, and
    // so shows or hides the powder fields according to the new choice.
    Fill_SFFT_Page();
    Fill_Fourier_Page();
  } else if (is_click(ctl::wilson)) {
    const bool on = res::get_check(ctl::wilson);
    enable(ctl::shells, on);
    enable(ctl::b_value, !on);
  }
}

// ==== page 109: S-FFT ==========================================================================

void Fill_SFFT_Page() {
  const Direct_Methods_Job& job = dm_job();
  const bool powder = powder_selected();
  res::select_dialog(ctl::sfft_page);
  res::put_integer(ctl::sfft_sets, job.ival(NSET));
  res::put_real(ctl::cc_tlv, job.rval(CCTLV));
  res::put_real(ctl::seed, job.rval(BINIT));
  res::put_real(ctl::e_limit, job.rval(ELIM));
  res::put_real(ctl::sfft_d_limit, job.rval(DSDM));
  res::put_real(ctl::e_ratio, job.rval(ERATIO));
  res::put_check(ctl::negative_peaks, job.ival(NEGPKS) != 0);
  enable(ctl::threshold_label, job.ival(NEGPKS) != 0);
  enable(ctl::threshold, job.ival(NEGPKS) != 0);
  // While negative peaks are off the threshold field is not refilled, and Read_SFFT_Page does not
  // read it, so ROTLV keeps its value in the job.
  if (job.ival(NEGPKS) != 0) res::put_real(ctl::threshold, job.rval(ROTLV));
  for (int32_t f : ctl::powder_only) res::put_visible(f, powder);
  // The remaining parameters belong to powder data, and their fields have just been hidden.
  if (!powder) return;
  // This has to come before the IRODM test, which may disable the two density limits again.
  for (int32_t f : ctl::powder_only) enable(f, true);
  res::put_integer(ctl::peak_search, job.ival(IPICUP));
  if (job.ival(IRODM) == 1) {
    res::put_check(ctl::density_modification, true);
    res::put_real(ctl::min_density, job.rval(ROCUTL));
    res::put_real(ctl::max_density, job.rval(ROCUTH));
  } else if (job.ival(IRODM) == 0) {
    res::put_check(ctl::density_modification, false);
    enable(ctl::min_density, false);
    enable(ctl::max_density, false);
  }
}

void Read_SFFT_Page() {
  Direct_Methods_Job& job = dm_job();
  const bool powder = powder_selected();
  res::select_dialog(ctl::sfft_page);
  job.ival(NSET) = res::get_integer(ctl::sfft_sets);
  job.rval(CCTLV) = static_cast<float>(res::get_real(ctl::cc_tlv));
  job.rval(BINIT) = static_cast<float>(res::get_real(ctl::seed));
  job.rval(ELIM) = static_cast<float>(res::get_real(ctl::e_limit));
  job.rval(DSDM) = static_cast<float>(res::get_real(ctl::sfft_d_limit));
  job.rval(ERATIO) = static_cast<float>(res::get_real(ctl::e_ratio));
  job.ival(NEGPKS) = res::get_check(ctl::negative_peaks) ? 1 : 0;
  if (job.ival(NEGPKS) == 1) job.rval(ROTLV) = static_cast<float>(res::get_real(ctl::threshold));
  // For single-crystal data IPICUP, IRODM and the density limits are not read and keep what the
  // job held, because their fields are hidden.
  if (!powder) return;
  job.ival(IPICUP) = res::get_integer(ctl::peak_search);
  job.ival(IRODM) = res::get_check(ctl::density_modification) ? 1 : 0;
  // The limits count just while density modification is on; otherwise ROCUTL and ROCUTH stay as
  // they were.
  if (job.ival(IRODM) == 1) {
    job.rval(ROCUTL) = static_cast<float>(res::get_real(ctl::min_density));
    job.rval(ROCUTH) = static_cast<float>(res::get_real(ctl::max_density));
  }
}

void SFFT_Page_Changed() {
  // Only the state of the fields changes here. The job gets the new choice when Read_SFFT_Page
  // runs.
  if (is_click(ctl::density_modification)) {
    const bool on = res::get_check(ctl::density_modification);
    enable(ctl::min_density, on);
    enable(ctl::max_density, on);
  } else if (is_click(ctl::negative_peaks)) {
    const bool on = res::get_check(ctl::negative_peaks);
    enable(ctl::threshold_label, on);
    enable(ctl::threshold, on);
  }
}

// ==== page 105: Fourier recycling ==============================================================

void Fill_Fourier_Page() {
  const Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::fourier_page);
  res::put_integer(ctl::iterations, job.ival(NITER));
  res::put_integer(ctl::maps, job.ival(NMAP));
  res::put_real(ctl::fourier_d_limit, job.rval(DSFOU));
  res::put_real(ctl::e_trunc, job.rval(ETRUNC));
  res::put_real(ctl::r_min, job.rval(RVMIN));
  res::put_real(ctl::grid_size, job.rval(GRID));
  res::put_real(ctl::atoms_factor, job.rval(EXFAC));
  res::put_real(ctl::equivalent, job.rval(PEQ));
  const std::pair<int32_t, Control> boxes[] = {
      {ctl::stop_at_r_min, IRVOUT}, {ctl::distances, IDIST}, {ctl::angles, IANG}};
  // As on the intensity page, a value other than 0 or 1 leaves its box untouched.
  for (const auto& [field, key] : boxes)
    if (job.ival(key) == 0 || job.ival(key) == 1) res::put_check(field, job.ival(key) == 1);
  // The peak range serves both the distances and the angles, so either one opens it.
  const bool peaks = job.ival(IDIST) != 0 || job.ival(IANG) != 0;
  enable(ctl::first_peak, peaks);
  enable(ctl::last_peak, peaks);
  res::put_integer(ctl::first_peak, job.ival(IFIRST));
  // The number shown is worked out from EXFAC and the non-hydrogen count rather than taken from
  // ILAST: a factor of 1.0 with 14 atoms shows 14, and 1.2 shows 17.
  res::put_integer(ctl::last_peak, last_peak_default(job.rval(EXFAC)));
  if (job.ival(ICONN) == 0) {
    res::put_check(ctl::clusters, false);
    enable(ctl::min_separation, false);
    enable(ctl::max_separation, false);
  } else if (job.ival(ICONN) == 1) {
    res::put_check(ctl::clusters, true);
    enable(ctl::min_separation, true);
    enable(ctl::max_separation, true);
    res::put_real(ctl::min_separation, job.rval(SEPMIN));
    res::put_real(ctl::max_separation, job.rval(SEPMAX));
  }
}

void Read_Fourier_Page() {
  Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::fourier_page);
  job.ival(NITER) = res::get_integer(ctl::iterations);
  job.ival(NMAP) = res::get_integer(ctl::maps);
  job.rval(DSFOU) = static_cast<float>(res::get_real(ctl::fourier_d_limit));
  job.rval(ETRUNC) = static_cast<float>(res::get_real(ctl::e_trunc));
  job.rval(RVMIN) = static_cast<float>(res::get_real(ctl::r_min));
  job.ival(IRVOUT) = res::get_check(ctl::stop_at_r_min) ? 1 : 0;
  job.rval(GRID) = static_cast<float>(res::get_real(ctl::grid_size));
  job.rval(EXFAC) = static_cast<float>(res::get_real(ctl::atoms_factor));
  job.rval(PEQ) = static_cast<float>(res::get_real(ctl::equivalent));
  job.ival(IDIST) = res::get_check(ctl::distances) ? 1 : 0;
  job.ival(IANG) = res::get_check(ctl::angles) ? 1 : 0;
  // With both boxes off the range fields are disabled and not read, so IFIRST and ILAST keep their
  // former values.
  if (job.ival(IDIST) > 0 || job.ival(IANG) > 0) {
    job.ival(IFIRST) = res::get_integer(ctl::first_peak);
    job.ival(ILAST) = res::get_integer(ctl::last_peak);
  }
  job.ival(ICONN) = res::get_check(ctl::clusters) ? 1 : 0;
  // The separations follow the same pattern: without clusters SEPMIN and SEPMAX are left alone.
  if (job.ival(ICONN) > 0) {
    job.rval(SEPMIN) = static_cast<float>(res::get_real(ctl::min_separation));
    job.rval(SEPMAX) = static_cast<float>(res::get_real(ctl::max_separation));
  }
}

void Fourier_Page_Changed() {
  const kit::Message& m = gui_state().last;
  // A new factor updates the last peak at once, replacing a number typed there. The factor comes
  // from the field, since the job's EXFAC is not set until the page is read.
  if (m.value1 == ctl::atoms_factor) {
    res::put_integer(ctl::last_peak, last_peak_default(static_cast<float>(res::get_real(ctl::atoms_factor))));
    return;
  }
  auto peaks = [](bool on) {
    enable(ctl::first_peak, on);
    enable(ctl::last_peak, on);
  };
  if (is_click(ctl::distances)) {
    const bool on = res::get_check(ctl::distances);
    // Angles may not be on without distances, so switching distances off clears both. The branch
    // below keeps the same rule from the other side by switching distances on with the angles.
    // Switching angles off leaves the distances and the peak range as they are.
    if (!on) res::put_check(ctl::angles, false);
    peaks(on);
  } else if (is_click(ctl::angles)) {
    if (res::get_check(ctl::angles)) {
      res::put_check(ctl::distances, true);
      peaks(true);
    }
  } else if (is_click(ctl::clusters)) {
    const bool on = res::get_check(ctl::clusters);
    enable(ctl::min_separation, on);
    enable(ctl::max_separation, on);
  }
}

// ==== page 104: known information ==============================================================

std::string Model_Row_Text(const Model_Atom& a) {
  // Coordinates are shown with four decimals, and reading the page stores what is shown: 0.123456
  // comes back as 0.1235.
  return fio::trim(fio::line("(9X,I4,11X,4F15.4)", a.atom_type, a.x, a.y, a.z, a.multiplicity));
}

// The five numbers stand in the order in which Read_Known_Information_Page stores them. The F
// value is rounded to three decimals and the phase to two.
std::string Phase_Row_Text(const Fixed_Phase& f) {
  return fio::trim(fio::line("(3I5,3X,F15.3,3X,F8.2)", f.h, f.k, f.l, f.f_value, f.phase));
}

namespace {

// Rows 1..n numbered and editable, rows n+1..10 unlabelled and read-only.
void label_rows(int32_t n) {
  // The grid keeps at least ten rows so that a short list does not shrink it. With n = 3, rows 1
  // to 3 are numbered and rows 4 to 10 are blank and read-only; with n = 25 there are 25 numbered
  // rows.
  res::grid_rows(ctl::rows, std::max(10, n));
  for (int32_t r = 1; r <= std::max(10, n); ++r) {
    const bool used = r <= n;
    if (!used && r > 10) break;
    res::grid_row_label(ctl::rows, r, used ? fio::line("(I3)", r) : std::string());
    res::put_cell_state(ctl::rows, 1, r, used ? FieldState::Enabled : FieldState::ReadOnly);
  }
}

void show_atoms_labels() {
  res::put_text(ctl::count_label, "Number of Atoms:");
  res::put_text(ctl::header, std::string(atoms_header));
}
void show_phases_labels() {
  res::put_text(ctl::count_label, "Number of Phases:");
  res::put_text(ctl::header, std::string(phases_header));
}
void show_d_limit(bool shown) {
  res::put_visible(ctl::d_label, shown);
  res::put_visible(ctl::d_min, shown);
  // Showing the fields also enables them, because a click on the known-information box may have
  // left the limit disabled.
  if (shown) {
    enable(ctl::d_label, true);
    enable(ctl::d_min, true);
  }
}

}  // namespace

void Fill_Known_Information_Page() {
  const Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::known_page);
  const int32_t list_fields[] = {ctl::atoms_radio, ctl::phases_radio, ctl::count, ctl::rows};
  // The list counts decide whether the box is ticked, not KARLE, so a job that still holds atoms
  // or phases opens with the box on.
  if (job.model_count == 0 && job.fixed_count == 0) {
    res::put_check(ctl::known, false);
    for (int32_t f : list_fields) enable(f, false);
    show_d_limit(false);
    return;
  }
  res::put_check(ctl::known, true);
  for (int32_t f : list_fields) enable(f, true);
  // The page shows one list at a time and model atoms come first: a job with both kinds shows its
  // atoms, and the phases stay in the job unseen.
  if (job.model_count < 1) {
    res::put_radio(ctl::phases_radio);
    show_phases_labels();
    res::put_integer(ctl::count, job.fixed_count);
    // The count field shows the stored number, while the rows filled are held to the size of the
    // array.
    const int32_t n = std::min(job.fixed_count, max_fixed_phases);
    label_rows(n);
    for (int32_t r = 1; r <= n; ++r)
      res::put_cell_text(ctl::rows, 1, r, Phase_Row_Text(job.fixed_phases[static_cast<std::size_t>(r - 1)]));
    show_d_limit(true);
    res::put_real(ctl::d_min, job.rval(DSMSK));
  } else {
    res::put_radio(ctl::atoms_radio);
    show_atoms_labels();
    res::put_integer(ctl::count, job.model_count);
    const int32_t n = std::min(job.model_count, max_model_atoms);
    label_rows(n);
    for (int32_t r = 1; r <= n; ++r)
      res::put_cell_text(ctl::rows, 1, r, Model_Row_Text(job.model_atoms[static_cast<std::size_t>(r - 1)]));
    show_d_limit(false);
  }
}

void Read_Known_Information_Page() {
  Direct_Methods_Job& job = dm_job();
  res::select_dialog(ctl::known_page);
  const int32_t karle = res::get_check(ctl::known) ? 1 : 0;
  // Unticking the box changes KARLE alone. The lists and their counts stay in the job.
  if (karle == 0) {
    job.ival(KARLE) = 0;
    return;
  }
  const bool atoms = res::get_radio(ctl::atoms_radio) == ctl::atoms_radio;
  const std::string_view message =
      atoms ? "Problems reading information of MODEL" : "Problems reading information of MASK";
  const int32_t n = res::get_integer(ctl::count);
  // The job and the grid hold 100 rows: a larger count is refused before anything is stored.
  if (n < 0 || n > (atoms ? max_model_atoms : max_fixed_phases)) return fail(message);
  job.ival(KARLE) = karle;
  // Just the count of the chosen list is set; the other list keeps its count and its rows.
  if (atoms) job.model_count = n;
  else job.fixed_count = n;
  for (int32_t r = 1; r <= n; ++r) {
    std::string text = res::get_cell_text(ctl::rows, 1, r);
    if (text.size() > 80) text.resize(80);
    const Numbers v = numbers_of(text);
    // A row needs exactly five numbers, so an empty or incomplete row ends the reading. The new
    // count and the rows before the bad one are already stored at that point.
    if (v.count != 5) return fail(message);
    if (atoms) {
      // The atom type is taken as a whole number and the rest as reals. A phase row below takes
      // three whole numbers, its indices, before its two reals.
      job.model_atoms[static_cast<std::size_t>(r - 1)] = {v.whole[0], v.value[1], v.value[2], v.value[3], v.value[4]};
    } else {
      job.fixed_phases[static_cast<std::size_t>(r - 1)] = {v.whole[0], v.whole[1], v.whole[2], v.value[3], v.value[4]};
    }
  }
  // The d limit belongs to the fixed phases, so DSMSK is left alone when atoms are read.
  if (!atoms) job.rval(DSMSK) = static_cast<float>(res::get_real(ctl::d_min));
}

void Known_Information_Changed() {
  if (is_click(ctl::known)) {
    const bool on = res::get_check(ctl::known);
    for (int32_t f : {ctl::atoms_radio, ctl::phases_radio, ctl::count}) enable(f, on);
    // Ticking the box is not enough to open the grid: it stays disabled until the count is above
    // zero.
    enable(ctl::rows, on && res::get_integer(ctl::count) > 0);
    if (res::get_radio(ctl::atoms_radio) == ctl::atoms_radio) {
      show_d_limit(false);
    } else {
      res::put_visible(ctl::d_label, true);
      res::put_visible(ctl::d_min, true);
      enable(ctl::d_label, true);
      // With phases chosen the limit stays visible when the box is unticked, but it cannot be
      // edited.
      enable(ctl::d_min, on);
    }
  } else if (is_click(ctl::atoms_radio)) {
    // Changing between atoms and phases swaps the labels and the d limit. The text in the rows is
    // not converted or cleared.
    show_atoms_labels();
    show_d_limit(false);
  } else if (is_click(ctl::phases_radio)) {
    show_phases_labels();
    show_d_limit(true);
  } else if (is_click(ctl::count)) {
    const int32_t n = res::get_integer(ctl::count);
    if (n <= 0) {
      res::grid_row_label(ctl::rows, 1, "");
      enable(ctl::rows, false);
    } else {
      enable(ctl::rows, true);
      // The grid stops at 100 rows, the size of both lists. A count of 150 shows 100 rows here and
      // is refused when the page is read.
      label_rows(std::min(n, max_model_atoms));
    }
  }
}

}  // namespace sabrot
