// Detail of the atom-line reader and writer: the line reading they share, the atom slots and
// codes, the layer factors, the plausibility warnings and the limit refusals.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "refinement/codes/kv_code_families.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_output.h"

namespace kv::atom_lines {

// Values and codes of atom a (the xl and xl_code rows).
inline float& xl(int32_t a, int32_t k) { return params().Atom_Values(a, k); }
inline float& xl_code(int32_t a, int32_t k) { return params().Atom_Codes(a, k); }
// The codeword the file carries for slot k of atom a.
inline float code_of(int32_t a, int32_t k) { return code_word(params().Atom_Codes(a, k), params().Atom_Numbers(a, k)); }

// The factor by which the writer turns coordinate k (1 x, 2 y, 3 z) of the phase back into
// the file's unit: the cell length along the layer axis while the set-up holds that coordinate
// in fractions, else 1.
float layer_factor(int32_t phase, int32_t k);

// The atom's comment from a "#" on its data line ("#" included, cut to 80 characters); the
// comment stays as it was when the line has none. Returns the position of the "#" (npos none).
std::size_t take_comment(int32_t a, std::string_view line);
// The comment as written after the data line's fields: trimmed, empty when blank.
inline std::string_view comment_text(int32_t a) { return atom(a).Atom_Info.trimmed(); }

// One warning line: the first text, the full 6-character label, the closing text.
void warn(std::string_view first, int32_t a, std::string_view closing);
// The coordinate warning for each of slots 1-3 beyond 1.2 (text "coordidate" or "coordinate").
void warn_coordinates(int32_t a, std::string_view word);
void warn_biso(int32_t a, float threshold);
void warn_occupancy(int32_t a, float threshold);
// One line per slot lo..hi whose absolute value exceeds limit.
void warn_betas(int32_t a, int32_t lo, int32_t hi);
void warn_moments(int32_t a);

// The form-factor lines of an atom (line kind 4 or 5): nuclear, mixed and multi-vector forms.
enum class FfForm { Nuclear, Mixed, Multi_Vector };
// The five types with a multipolar-atom record in |Jbt| 10 phases: MULT, DIPO, QUAD, HXAP, DISP.
bool is_multipolar_type(std::string_view typ);
bool read_form_factor_lines(int32_t phase, int32_t a, FfForm form);
void write_form_factor_lines(PcrOutput& out, int32_t a, FfForm form);
// The record atom a of the phase owns as its lines are read (the atom's Spc is its number): a
// SASH record for a SASH atom with form-factor lines in a nuclear or |Jbt| 10 phase, a local
// frame for a multipolar type with form-factor lines in a |Jbt| 10 phase, else none.
enum class FfRecord { None, Sash, Frame };
FfRecord form_factor_record(int32_t phase, int32_t a);

// The forms other than the nuclear one: read and written for the atoms of a phase.
bool read_magnetic_atoms(int32_t phase, int32_t first, int32_t nat);
void write_magnetic_atoms(PcrOutput& out, int32_t phase, int32_t first, int32_t nat);
bool read_rigid_atoms(int32_t phase, int32_t first, int32_t nat);
void write_rigid_atoms(PcrOutput& out, int32_t phase, int32_t first, int32_t nat);
bool read_symmetry_modes(int32_t phase);
void write_symmetry_modes(PcrOutput& out, int32_t phase);

// ---- reading helpers (on the control-file line conventions) ----

// True when atom a may be stored (the store holds NATS atoms of all phases); else the limit
// error.
bool atom_fits(int32_t a);
// Stores the label and type of an atom line; an atom line without either does not read back
// once written, so it is an error naming the line.
bool store_names(int32_t a, std::string_view label, std::string_view typ);
// True for a propagation-vector number 0..48; else the limit error.
bool vector_number_fits(int32_t v);
// Adds a line of the reader's own to the finder's message, before the line naming the line.
void add_reader_line(std::string_view text);
// One typed line into the values (or codes) of the listed slots, or of slots lo..lo+n-1.
bool read_values(int32_t a, std::string_view tmpl, std::initializer_list<int32_t> slots);
bool read_codes(int32_t a, std::string_view tmpl, std::initializer_list<int32_t> slots);
bool read_run(int32_t a, std::string_view tmpl, int32_t lo, int32_t n, bool codes);

}  // namespace kv::atom_lines
