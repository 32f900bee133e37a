// Crystallographic information files of a run: the structure report of one pattern (a global
// block of publication items and one block per phase with its symmetry, cell, statistics and
// atom loops) and the powder-profile block of a pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The structure report is written on unit 61 (or on the unit that already holds the file).
inline constexpr int32_t Cif_Unit = 61;

// Writes the structure report of pattern `pattern` for the first `phases` phases into `name`
// (replacing it). A file that cannot be created leaves any earlier file as it was and stops
// the run with " => Error opening file: " + name.
void Write_Structure_Cif(std::string_view name, int32_t phases, int32_t pattern);
// Writes the powder-profile block of pattern n into `name`; when the run already holds that
// file open (an earlier pattern with the same data-file code) the block is appended. The
// unit stays connected after the call.
void Write_Powder_Cif(std::string_view name, int32_t n);

namespace cif {

// Block names hold what CIF takes in a block name: the name with each blank, control
// character and character outside ASCII turned into "_", every other character kept ("sub
// bé/pbso4n" is "sub_b_/pbso4n").
// The data-block line of a phase: "data_" + the first 30 characters of its name so made; only
// "data_" for a blank name (the caller names that block "phase").
std::string block_name(std::string_view phase_name);
// The block name (without "data_") made of a file's code as the run was given it, folder and
// all, and a suffix: the code so made, cut so that "data_" and the name hold at most 75
// characters, the suffix kept whole.
std::string block_code(std::string_view code, std::string_view suffix = {});
// The text in CIF's character set, which is printable ASCII: each control character and
// character outside ASCII turned into "_" as in a block name, blanks kept ("sub bé/pbso4n" is
// "sub b_/pbso4n"); murv::cif_value then quotes it where a bare value would not read.
std::string ascii_text(std::string_view text);
// value(sigma) text of setnum_std without leading or trailing blanks.
std::string value_text(float value, float sigma);

}  // namespace cif

}  // namespace kv
