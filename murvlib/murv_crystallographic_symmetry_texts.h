// Crystallographic symmetry, the text tables of the operator listings by row: the geometric
// symbol, rotation part, magnetic-moment and displacement texts of the 48 cubic and 24
// hexagonal rows of the operator printout, and the centring descriptions of the lattices. A
// header of its own beside murv_crystallographic_symmetry.h, for the listings that print them.
#pragma once

#include <cstdint>
#include <string_view>

namespace murv {

// The operator texts of the listings, by table row: the geometric symbol (14 characters,
// "  2 ( 0, 0, z)"), the rotation part (10 characters cubic "(-x,-y, z)", 14 hexagonal
// "(  -y, x-y, z)"), and the magnetic-moment and displacement texts (19 characters,
// "( Mx, My, Mz)      ", "( Dx   ,    Dy, Dz)"). Cubic rows 1..48 follow the general
// position of Pm-3m (25..48 the rows 1..24 times the inversion), hexagonal rows 1..24 that of
// P6/mmm (13..24 times the inversion). A row outside the table gives null.
struct Operator_Texts {
  std::string_view symbol, rotation, moment, displacement;
};
const Operator_Texts* cubic_operator_texts(int32_t row);
const Operator_Texts* hexagonal_operator_texts(int32_t row);
// The centring description (51 characters) of lattice number 1..8 (P A B C I R F Z), blank
// outside.
std::string_view lattice_description(int32_t index);

}  // namespace murv
