// The number of refined parameters, the instrument and background lines of every pattern of a
// profile refinement, and the phase loop.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

// Reads the middle of the control file: the refined-parameter count, the instrument and background
// lines of each pattern, then the phases, whose lines go through a replaceable table of readers.
// Values land in coeff(j, p) and their refinement codes in coeff_code(j, p) under the same slot,
// so later steps can adjust either one. Lines are taken strictly in file order; where a block is
// optional, one line is read ahead and given back if it belongs to what follows. A failed step
// returns false and stops everything after it.
constexpr int32_t Uni_Tof = 1, Uni_Energy = 2;
constexpr int32_t Cry_Single_Crystal = 4;
constexpr int32_t J_Zero = -12, J_Dtt1 = -11, J_Dtt2 = -10, J_Zerot = -9, J_Bank = -4, J_P0 = -3;
constexpr int32_t J_Extra = 278;
constexpr float Hc_Kev_Angstrom = 12.398419f;  // energy-dispersive constant, keV A
constexpr int32_t Max_Background_Index = 287;

using pcr::coeff;
using pcr::coeff_code;
using pcr::vary_fix_keys;

// The line with the number of refined parameters.
bool read_refined_count() {
  Run_Controls& r = runc();
  int32_t& n = codes().Refined_Count;
  if (!pcr_typed_line("i", n)) return false;
  // Noted right after the count is read, while the reader's line number still stands at that line.
  codes().Refined_Count_Line = murv::findfmt_line_number;
  // One such pattern is enough to zero the count for the whole run: Job -2 gives 2 and clears it,
  // while Job 4 or 1 leaves it as read.
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const int32_t job = std::abs(pat(p).Job);
    if (job > 1 && job != 4) n = 0;
  }
  if (r.Cry == Cry_Single_Crystal) n = r.Nre = 0;
  return true;
}

// Time of flight and energy dispersive: the totals, the bank angle, the extra line.
bool tof_and_energy_values(int32_t p) {
  Pattern_Controls& c = pat(p);
  const Data_State& d = data();
  // The totals add the data record's value to the coefficient just read, so the instrument line
  // must be read first.
  c.Dtt1_Total = coeff(J_Dtt1, p) + d.Dtt1_i(p);
  c.Dtt2_Total = coeff(J_Dtt2, p) + d.Dtt2_i(p);
  float bank = coeff(J_Bank, p);
  if (c.Res == 1 || c.Res == 5 || c.Res == 6) bank = d.Irf_Two_Theta(p);
  // The slot accepts two forms. As 2 sin(x/2) cannot exceed 2, a larger number is taken as an
  // angle in degrees: 90 is kept as the angle and stored as 1.4142. A value of 1.0 is taken as the
  // sine form and gives 60 degrees.
  if (bank > 2.0f) {
    c.Two_Theta_Bank = bank;
    coeff(J_Bank, p) = 2.0f * murv::sind_sp(bank / 2.0f);
  } else {
    c.Two_Theta_Bank = 2.0f * murv::asind_sp(bank / 2.0f);
    coeff(J_Bank, p) = bank;
  }
  // The code read for this slot is dropped, whatever the line gave.
  coeff_code(J_Bank, p) = 0;
  // With no usable Dtt1, it is derived from the bank value, which by now is in the sine form:
  // 12.398419 / 1.4142 gives about 8.767. The lower bound of 0.001 keeps the division away from
  // zero.
  if (c.Uni == Uni_Energy && c.Res == 0 && c.Dtt1_Total <= 1.0e-6f && coeff(J_Bank, p) >= 0.001f)
    c.Dtt1_Total = coeff(J_Dtt1, p) = Hc_Kev_Angstrom / coeff(J_Bank, p);
  if (c.Npr != 10) return true;
  fio::InTargets v, k;
  // Slots -9 to -5: one line of five values, then one line of their codes. The loop stops before
  // -4, the bank slot set above.
  for (int32_t j = J_Zerot; j < J_Zerot + 5; ++j) {
    v << coeff(j, p);
    k << coeff_code(j, p);
  }
  if (!pcr_typed_items("fffff", v) || !pcr_typed_items("fffff", k)) return false;
  vary_fix_keys(p, {"Zt"}, -9);
  vary_fix_keys(p, {"dtt1t"}, -8);
  vary_fix_keys(p, {"dtt2t"}, -7);
  vary_fix_keys(p, {"xcross"}, -6);
  vary_fix_keys(p, {"width"}, -5);
  c.Dtt1t_Total = coeff(-8, p) + d.Dtt1t_i(p);
  c.Dtt2t_Total = coeff(-7, p) + d.Dtt2t_i(p);
  return true;
}

// Microabsorption.
bool read_microabsorption(int32_t p) {
  if (!pcr_typed_line("ffffff", coeff(-3, p), coeff_code(-3, p), coeff(-2, p), coeff_code(-2, p), coeff(-1, p),
                      coeff_code(-1, p)))
    return false;
  vary_fix_keys(p, {"P0"}, -3);
  vary_fix_keys(p, {"Cp"}, -2);
  vary_fix_keys(p, {"Tau"}, -1);
  // Comes after the single keys, so this one ends with all three codes at zero whatever they set.
  if (pcr::fix_has(p, "Microabs"))
    for (int32_t j = J_P0; j <= -1; ++j) coeff_code(j, p) = 0;
  return true;
}

// The profiles added to the background, their codes and the optional file codes.
bool read_extra_background(int32_t p) {
  Pattern_Controls& c = pat(p);
  float scale[N_BKG_PROFILES] = {}, code[N_BKG_PROFILES] = {};
  int32_t n = 0;
  if (!pcr_typed_line("iffffffffff", n, std::span<float>(scale))) return false;
  // Checked before the count is used as an index into the local arrays and the coefficient slots.
  if (n > N_BKG_PROFILES) {
    pcr_error({" Too many profiles contributing to background of pattern# " + pcr::i3(p)});
    return false;
  }
  c.Extra_Bkg_Count = std::max(n, 0);
  // The code line is read even when the count is zero or negative, so it must be present in the
  // file.
  if (!pcr_typed_line("ffffffffff", std::span<float>(code))) return false;
  for (int32_t i = 1; i <= c.Extra_Bkg_Count; ++i) {
    coeff(J_Extra - 1 + i, p) = scale[i - 1];
    coeff_code(J_Extra - 1 + i, p) = code[i - 1];
  }
  if (c.Extra_Bkg_Count > 0) pcr::vary_fix_keys(p, {"add_back"}, J_Extra, J_Extra - 1 + c.Extra_Bkg_Count);
  PcrLine line;
  if (!pcr_text_line(line)) {
    pcr_end_of_file("line after the additional background of pattern" + pcr::i3(p));
    return false;
  }
  // A line with the keyword is used up and the names follow on the next one; any other line is
  // given back for the background coefficients.
  if (!has_keyword(line.view(), "Codes")) {
    pcr_give_back();
    return true;
  }
  fio::FStr<9> names[N_BKG_PROFILES];
  fio::InTargets t;
  for (fio::FStr<9>& w : names) t << w;
  if (!pcr_typed_items("9999999999", t)) return false;
  // Only the names of counted profiles are kept; further names on the line are ignored.
  for (int32_t i = 1; i <= c.Extra_Bkg_Count; ++i) c.Extra_Bkg_Code(i) = names[i - 1];
  return true;
}

// Six values and six codes into the coefficients first .. first + 5.
bool six_and_codes(int32_t p, int32_t first) {
  fio::InTargets v, k;
  for (int32_t j = first; j < first + 6; ++j) {
    v << coeff(j, p);
    k << coeff_code(j, p);
  }
  return pcr_typed_items("ffffff", v) && pcr_typed_items("ffffff", k);
}

// An optional block of the series: a comment line there ends it (consumed), any other line is
// given back and the block follows.
bool series_continues(int32_t p, bool& more) {
  PcrLine line;
  if (!pcr_text_line(line)) {
    pcr_end_of_file("line after the background coefficients of pattern" + pcr::i3(p));
    return false;
  }
  more = line(1) != '!';
  if (more) pcr_give_back();
  return true;
}

// The background coefficients, for the kinds with coefficients (Nba given with its sign).
bool read_background_coefficients(int32_t p, int32_t nba) {
  if (nba == 0 || nba == -1 || nba == -3 || nba == -4 || nba == -5) {
    if (!six_and_codes(p, 1)) return false;
  }
  // This kind skips slots 7 to 12: its second set goes to 13 to 18 and its third to 19 to 24.
  if (nba == -1) {
    if (!six_and_codes(p, 13)) return false;
    fio::InTargets v, k;
    for (int32_t j = 19; j <= 24; ++j) {
      v << coeff(j, p);
      k << coeff_code(j, p);
    }
    if (!pcr_typed_items("ffffff", v)) return false;
    // Done between the two reads, so a third-set value below 1e-5, including 0 or a negative one,
    // becomes 1 before the codes are read.
    for (int32_t j = 19; j <= 24; ++j)
      if (coeff(j, p) < 1.0e-5f) coeff(j, p) = 1.0f;
    if (!pcr_typed_items("ffffff", k)) return false;
  }
  if (nba == -3 || nba == -4 || nba == -5) {
    if (!six_and_codes(p, 7)) return false;
  }
  // Kind -4 may add slots 13 to 18, and kind -5 also 19 to 24. A comment line in place of the
  // first block ends the series, so the second is not looked for.
  for (int32_t first : {13, 19}) {
    if (nba != -4 && nba != -5) break;
    if (first == 19 && nba != -5) break;
    bool more = false;
    if (!series_continues(p, more)) return false;
    if (!more) break;
    if (!six_and_codes(p, first)) return false;
  }
  // This kind has four coefficients and returns here, so the back_ keywords below do not act on
  // it.
  if (nba == 1) {
    if (!pcr_typed_line("ffff", coeff(1, p), coeff(2, p), coeff(3, p), coeff(4, p)) ||
        !pcr_typed_line("ffff", coeff_code(1, p), coeff_code(2, p), coeff_code(3, p), coeff_code(4, p)))
      return false;
    if (coeff(1, p) < 1.0e-10f) coeff(1, p) = 1.0f;
    return true;
  }
  int32_t n = 0;
  if (nba == 0 || nba == -1 || nba == -3 || nba == -4 || nba == -5) {
    // The keyword that frees coefficients is handled before the one that fixes them, so a
    // coefficient named by both ends with code 0.
    if (pcr::keyword_count(p, true, "back_", 0, Max_Background_Index, n))
      for (int32_t j = 1; j <= n; ++j) pcr::refine_where_zero(coeff_code(j, p));
    if (pcr::keyword_count(p, false, "back_", 0, Max_Background_Index, n))
      for (int32_t j = 1; j <= n; ++j) coeff_code(j, p) = 0;
  }
  return true;
}

// The instrument and background lines of one pattern.
bool read_pattern_instrument(int32_t p) {
  Pattern_Controls& c = pat(p);
  if (!pcr_typed_line("ffffffffi", coeff(J_Zero, p), coeff_code(J_Zero, p), coeff(J_Dtt1, p), coeff_code(J_Dtt1, p),
                      coeff(J_Dtt2, p), coeff_code(J_Dtt2, p), coeff(J_Bank, p), coeff_code(J_Bank, p), c.MORE))
    return false;
  vary_fix_keys(p, {"zero"}, J_Zero);
  vary_fix_keys(p, {"sycos", "dtt1"}, J_Dtt1);
  vary_fix_keys(p, {"sysin", "dtt2"}, J_Dtt2);
  if ((c.Uni == Uni_Tof || c.Uni == Uni_Energy) && !tof_and_energy_values(p)) return false;
  // MORE 1 asks for microabsorption, 2 for added background profiles, and 3 for both, in this
  // order in the file.
  if ((c.MORE == 1 || c.MORE == 3) && !read_microabsorption(p)) return false;
  // Cleared even when no extra block follows, so names from an earlier reading do not remain.
  c.Extra_Bkg_Code.fill(fio::FStr<9>());
  if ((c.MORE == 2 || c.MORE == 3) && !read_extra_background(p)) return false;
  // A product of -2 reads a single window value and no coefficients.
  const int32_t nba = c.Bkg_Sign * c.Nba;
  if (nba == -2) return pcr_typed_line("f", c.Fourier_Window);
  return read_background_coefficients(p, nba);
}

}  // namespace

namespace {
PcrPhaseReaders built_in_phase_readers() {
  PcrPhaseReaders d;
  bind_phase_readers(d);
  return d;
}
}  // namespace

// The table is built on first call, so code running during static initialisation can use it too.
// The reference is writable: a caller may replace entries, and they stay until the registered
// reset restores the built-in ones.
PcrPhaseReaders& pcr_phase_readers() {
  static PcrPhaseReaders r = built_in_phase_readers();
  return r;
}

namespace {
const fio::Registered_State phase_readers_registration{"kv::pcr_phase_readers", fio::State_Scope::Program,
                                                       [] { pcr_phase_readers() = built_in_phase_readers(); }};
}  // namespace

bool read_instrument_lines() {
  if (!read_refined_count()) return false;
  // With Cry other than 0 the count line is the only one read here; patterns with integrated data
  // are likewise skipped in the loop.
  if (runc().Cry != 0) return true;
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (!pat(p).Integrated_Flag && !read_pattern_instrument(p)) return false;
  return true;
}

namespace {

// A phase reader of the table, or the error that this build has none.
template <class Fn>
bool have_reader(const Fn& fn, std::string_view name) {
  if (fn) return true;
  pcr_error({" => This build of the program has no reader of " + std::string(name)});
  return false;
}

}  // namespace

// Runs the readers for each phase in file order: commands, atoms, phase lines, restraints. Their
// calls yield no result here, so pcr_ok() is asked after each one, and an error stops the loop
// before the next reader takes lines. Table entries are tested just before use, so an empty atom
// reader matters only if a phase needs it.
bool read_phase_loop() {
  PcrPhaseReaders& r = pcr_phase_readers();
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    if (!have_reader(r.Read_Phase_Commands, "phase headers")) return false;
    r.Read_Phase_Commands(k);
    if (!pcr_ok()) return false;
    const Phase_Controls& f = ph(k);
    const int32_t jbt = std::abs(f.Jbt);
    // Jbt and Nat are looked at only after the commands reader has run for this phase. Jbt 3 or -3
    // skips the atom lines, as does 2 or -2 with Nat 0; with Nat 5 the latter reads them.
    if (jbt != 3 && !(jbt == 2 && f.Nat == 0)) {
      if (!have_reader(r.Read_Atom_Lines, "atom lines")) return false;
      int32_t nat = f.Nat;
      r.Read_Atom_Lines(k, nat);
      if (!pcr_ok()) return false;
    }
    if (!have_reader(r.Read_Phase_Lines, "phase lines") || !have_reader(r.Read_Phase_Restraints, "phase restraints"))
      return false;
    r.Read_Phase_Lines(k);
    if (!pcr_ok()) return false;
    r.Read_Phase_Restraints(k);
    if (!pcr_ok()) return false;
  }
  return true;
}

// Returns nothing: the caller learns of a failure through pcr_ok(). The trailing blocks are read
// only after both earlier steps succeed, since otherwise the reader would stand at the wrong line.
void Read_Pattern_Lines() {
  if (read_instrument_lines() && read_phase_loop()) read_trailing_blocks();
}

}  // namespace kv
