// Helpers shared by the CIF item readers and the CIF structure reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "murvlib/murv_string_utilities.h"

namespace murv {

// ---- CIF syntax ----
// One value as written, with its line; quoted covers quotes and text fields (never "?" or ".").
struct Cif_Value {
  std::string text;
  int32_t line = 0;
  bool quoted = false;
};
// A loop: its item names as written and its values row by row.
struct Cif_Loop {
  std::vector<std::string> names;
  std::vector<Cif_Value> values;
  int32_t line = 0;     // the loop_ line
  bool ragged = false;  // the values do not fill whole rows
  std::size_t rows() const { return names.empty() ? 0 : values.size() / names.size(); }
  const Cif_Value& at(std::size_t row, int32_t column) const {
    return values[row * names.size() + static_cast<std::size_t>(column)];
  }
};
// A data block: its item-value pairs and loops, every item name found by a hash (any case).
struct Cif_Block {
  struct Where {
    int32_t loop;    // -1 for a pair
    int32_t column;  // the loop's column, or the pair's index
  };
  std::string name;  // after data_
  int32_t line = 0;
  std::vector<std::string> pair_names;
  std::vector<Cif_Value> pairs;
  std::vector<Cif_Loop> loops;
  std::unordered_map<std::string, Where> index;
  // The value of a pair, or of a loop with a single row; null when absent.
  const Cif_Value* item(std::string_view name) const;
  // The loop holding the item, with its column; null when absent or a pair.
  const Cif_Loop* loop_of(std::string_view name, int32_t* column = nullptr) const;
  bool has(std::string_view name) const;
};
struct Cif_Document {
  std::vector<Cif_Block> blocks;
  std::string error;  // the first syntax fault, blank when none
  int32_t error_line = 0;
};
// The blocks of lines first..last (save frames passed over). Items before the first data_
// make a block without a name.
Cif_Document cif_parse(Const_Text_List lines, int32_t first, int32_t last);
// "?" or "." unquoted: a value not known or not applicable.
bool cif_null(const Cif_Value& v);
// A CIF number with its optional standard uncertainty in parentheses (0.123(4), -1.2e-3(5));
// false for anything else, a non-finite number included.
bool cif_number(std::string_view text, double& value, double& esd);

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
