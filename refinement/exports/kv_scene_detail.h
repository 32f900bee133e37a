// What the scene-file writers share: the colour table, the display texts of atoms and
// phases, the cell and box records, and the phase data they read from the model.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "murvlib/murv_math_3d.h"
#include "refinement/state/kv_model.h"
#include "runtime/fstr.h"

namespace kv::scene {

// Work texts of the writers are 132 characters, blank-padded.
inline constexpr std::size_t Work_Width = 132;

// The viewer's built-in colours, searched from the last row to the first.
struct Colour {
  std::string_view name;
  float red, green, blue;
};
extern const std::array<Colour, 19> Colour_Table;
// The name of row r (0-based) blank-padded to 9 characters, the word the searches look for.
const std::string& colour_word(std::size_t row);

// s blank-padded (or cut) to n characters.
std::string padded(std::string_view s, std::size_t n);
// The 1-based position of key in s, 0 when absent.
std::size_t find1(std::string_view s, std::string_view key);

// The display text of an atom's trailing text T: from after the first "#" (from the start
// without one) to just before "BOND", else "CONN", else "POLY" (when poly is true), else to
// the end of T; empty when that keyword stands before the "#". upper: the keywords and "#"
// are sought in an upper-case copy (else as written). The result is 132 characters.
std::string display_text(std::string_view T, bool poly, bool upper);
// When the upper-case text holds "COLOR", the first colour name found (as a 9-character
// word, last table row first) and all after it become the colour's red, green, blue and 1.0
// in (4f5.2). The text stays 132 characters.
void apply_colour(std::string& W);
// The element of a magnetic form-factor type: characters 2 and 3, only the first of them
// when the second is a digit ("MFE3" gives "FE", "MV3" gives "V").
std::string magnetic_element(std::string_view type);
// The BOND, CONN and POLY records of an atom's trailing text, each from its keyword to the
// end (upper: sought in an upper-case copy).
void bond_records(std::ostream& out, std::string_view T, bool upper);

// The cell record "CELL " (a,3f12.6,3f9.4,2x,a) and the box record from the cell text: text
// between "#" and "BOX" then the box; after "#" and the literal box; " DISPLAY MULTIPLE" and
// the literal box. upper: "BOX" is sought in an upper-case copy.
void cell_and_box(std::ostream& out, const float cell[6], std::string_view cell_text, bool upper);
inline constexpr std::string_view Literal_Box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
inline constexpr std::string_view Zero_K = "K     0.00000   0.00000   0.00000";
inline constexpr std::string_view Identity_Symm = "SYMM  x,y,z";
inline constexpr std::string_view Identity_Msym = "MSYM  u,v,w,0.0";

// The phase's cell of pattern 1 (a, b, c, alpha, beta, gamma) as on the control file's cell line.
void phase_cell(int32_t phase, float cell[6]);
// Atom a's fractional position.
murv::Vec3f atom_position(int32_t a);
// The number of propagation vectors to write (half the list when the opposites were appended).
int32_t written_vectors(int32_t phase);
murv::Vec3f kvector(int32_t phase, int32_t k);

// "MATOM " record: label (label_width characters), element, position and the envelope text.
void matom_record(std::ostream& out, std::string_view label, int32_t label_width, std::string_view element,
                  const murv::Vec3f& x, std::string_view envelope);
// "SKP         " record: vector and set numbers, real and imaginary parts, phase and the
// display text (no text at all when with_text is false).
void skp_record(std::ostream& out, int32_t k, int32_t m, const murv::Vec3f& R, const murv::Vec3f& I, float phi,
                std::string_view W, bool with_text = true);
// The Fourier component of a moment given by two Euler-rotated axes: u = mr (first column
// of Rz(A) Ry(B) Rz(C)), v = mi (second column), each taken to crystal components.
void helix_moment(float mr, float mi, float A, float B, float C, const fio::Mat3f& M, const murv::Vec3f& L,
                  murv::Vec3f& R, murv::Vec3f& I);
// The cell lengths and the Cartesian-to-fractional matrix of the phase's cell record.
murv::Vec3f cell_lengths(int32_t phase);
const fio::Mat3f& cart_to_frac(int32_t phase);

}  // namespace kv::scene
