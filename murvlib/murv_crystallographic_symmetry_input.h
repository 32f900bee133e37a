// Space-group texts as users type them, read before the settings-table look-up of
// Set_SpaceGroup (murv_crystallographic_symmetry): the form of a text and the table's spelling
// of a typed Hermann-Mauguin symbol. Structure readers call them to name a file's group.
#pragma once

#include <string>
#include <string_view>

namespace murv {

// The form in which a space-group text is read when no mode names its kind: a number (its
// first character a digit, or a sign or point before one), a Hall symbol (a leading "-", an
// origin shift, axis marks, translation letters after an order such as 2ab), a
// Hermann-Mauguin symbol (slashes, setting suffixes, subscript underscores, a first part
// against the lattice letter, mirror or glide letters, 21, the part 1 among others, 4 or 6
// after the first part), or either (P 2 2 2), which the settings table decides and which is
// otherwise read as a Hall symbol.
enum class Symbol_Form { number, hermann_mauguin, hall, either };
Symbol_Form spacegroup_symbol_form(std::string_view text);

// A typed Hermann-Mauguin symbol in the settings table's spelling (upper case): the
// underscores of subscripts dropped (P 2_1/c), blanks optional (P21/c), an e glide read as
// the table's letter (C m c e is C M C A), a closing word H or R of a rhombohedral symbol
// read as its setting suffix, and other programs' names of table settings (B b m b, A b a m)
// taken as the table's. A symbol that names no row comes back cleaned (upper case, single
// blanks, no subscript underscores) but otherwise as typed.
std::string normalize_hm_symbol(std::string_view text);

}  // namespace murv
