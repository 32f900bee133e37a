// The CFL lines the structure exports write (cell, atom, instruction lines) and the file names
// they build, shared by the CFL export and the structures from symmetry modes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "murvlib/murv_crystal_metrics.h"

namespace kv::cfl {

inline constexpr std::string_view Atom_Comment =
    "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]";

// stem + the phase number in one digit below 10, two from 10 on.
std::string numbered(std::string_view stem, int32_t phase);
// The base of a phase's structure files: job code + "_" + phase number.
std::string base_name(int32_t phase);
// setnum_std of a value and its standard deviation, 30 characters.
std::string value_text(float value, float sigma);
// SVALX of a parameter number, 0 for a quantity that is not refined.
float sigma_of(int32_t number);
// Text into a 256-character buffer from a 1-based column, replacing everything after it.
void put_at(std::string& buf, std::size_t column, std::string_view text);
// The species column of an atom: the bond-valence name with "BVS", else its type.
std::string species(int32_t phase, int32_t a);
// "Atom " line: label, species, x, y, z with their sigmas, Biso and Occ with theirs.
std::string atom_line(int32_t phase, int32_t a, const float xyz[3], const float sxyz[3]);
// head + the six cell values, each after a blank, as value(sigma).
std::string cell_line(std::string_view head, const murv::Crystal_Cell& c);
// "!   Quendale instructions ", with Jdi 3 "DISTANCE " and "RESTRAINTS ", "DMAX ", "TOL  ".
void instructions(std::ostream& out, int32_t phase);
// Atoms of the phases before phase.
int32_t atom_offset(int32_t phase);

}  // namespace kv::cfl
