// Helpers shared by the CIF item readers and the CIF structure reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "murvlib/murv_string_utilities.h"

namespace murv {

// True when line `at` holds the item name (any case).
bool line_holds(Const_Text_List lines, int32_t at, std::string_view key);
// The text between the first and last single quote, else between the first and last double
// quote; nullopt without such a pair.
std::optional<std::string> cif_unquoted(std::string_view text);
// The Hermann-Mauguin and Hall symbols as Cif_Get_HM and Cif_Get_Hall read them; n_ini moves
// to the item's line.
std::string cif_hm_text(Const_Text_List lines, int32_t& n_ini, int32_t n_end);
std::string cif_hall_text(Const_Text_List lines, int32_t& n_ini, int32_t n_end);
// The four character-set test lines that end CIF submission files, each with its line feed.
std::string cif_character_set_lines();

}  // namespace murv
