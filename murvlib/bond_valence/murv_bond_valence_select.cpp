// Cation-anion parameter tables of the current species: d0, B0 and reference of every
// cation-anion pair from the built-in table, or from user lines "cation anion d0 [B0]".
#include <string>

#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_string_utilities.h"  // getword, u_case

namespace murv {

namespace {

constexpr float default_B0 = 0.37f;
constexpr int32_t user_words = 5;

void allocate_tables(int32_t n) {
  auto& s = bond_valence_state;
  const fio::Bounds b{1, std::max(n, 0)};
  s.Table_d0.allocate({b, b});
  s.Table_B0.allocate({b, b});
  s.Table_Ref.allocate({b, b});
  s.Table_d0.fill(0.0f);
  s.Table_B0.fill(default_B0);
  s.Table_Ref.fill(0);
}

void set_pair(int32_t i, int32_t j, float d0, float b0, int32_t ref) {
  auto& s = bond_valence_state;
  s.Table_d0(i, j) = s.Table_d0(j, i) = d0;
  s.Table_B0(i, j) = s.Table_B0(j, i) = b0;
  s.Table_Ref(i, j) = s.Table_Ref(j, i) = ref;
}

// First row of the built-in table whose key equals the name in all four characters; 0 for none.
int32_t table_row(const Bvs_Name& name) {
  for (int32_t r = 1; r <= bvs_table_rows; ++r)
    if (bond_valence_state.Bvs_Table(r).Cation_Key.view() == name.view()) return r;
  return 0;
}

int32_t anion_slot(const Bvs_Name& name) {
  for (int32_t k = 1; k <= bvs_anion_count; ++k)
    if (Bvs_Anion(k).view() == name.view()) return k;
  return 0;
}

// Pairs of cation n with every anion from the row; false (err_bvs set) on an anion outside
// the 14.
bool fill_cation_from_row(const Bvs_Atom_List& list, int32_t n, int32_t row) {
  const Bvs_Parameter_Entry& e = bond_valence_state.Bvs_Table(row);
  for (int32_t k = 1; k <= list.Num_Anions; ++k) {
    const int32_t j = list.Num_Cations + k;
    const int32_t a = anion_slot(list.Species(j));
    if (a == 0) {
      err_bvs.set(" Anion not found on the internal list: " + std::string(list.Species(j).view()));
      return false;
    }
    const std::size_t s = std::size_t(a - 1);
    set_pair(n, j, e.d0[s], e.B0[s], e.Ref_Index[s]);
  }
  return true;
}

// Index of the last species whose name equals the word's first four characters in upper
// case; 0 for none.
int32_t species_of_word(const Bvs_Atom_List& list, const fio::FStr<10>& word) {
  const Bvs_Name name(u_case(word.view().substr(0, 4)));
  int32_t found = 0;
  for (int32_t j = 1; j <= list.Num_Species; ++j)
    if (list.Species(j) == name) found = j;
  return found;
}

// A free-format real from one word; false when the word holds no number.
bool read_real(const fio::FStr<10>& word, float& value) {
  float v = 0.0f;
  const fio::Status st = fio::read_list(word.view(), v);
  if (!st.ok()) return false;
  value = v;
  return true;
}

// Applies one user line; false (err_bvs set) when it cannot be applied.
bool apply_user_line(const Bvs_Atom_List& list, const std::string& line) {
  std::array<fio::FStr<10>, user_words> words{};
  int32_t count = 0;
  getword(line, Text_List(std::span<fio::FStr<10>>(words)), count);
  if (count == 0) return true;
  if (count < 3) {
    err_bvs.set("Cation-Anion d0 and B0 parameters must be provided");
    return false;
  }
  const int32_t i1 = list.Num_Species > 0 ? species_of_word(list, words[0]) : 0;
  const int32_t i2 = list.Num_Species > 0 ? species_of_word(list, words[1]) : 0;
  if (i1 == 0 || i2 == 0) {
    err_bvs.set("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  const int32_t lo = std::min(i1, i2), hi = std::max(i1, i2);
  if (lo > list.Num_Cations) {
    err_bvs.set("A given cation is not found in the atom list");
    return false;
  }
  float d0 = 0.0f, b0 = default_B0;
  if (!read_real(words[2], d0) || (count >= 4 && !read_real(words[3], b0))) {
    err_bvs.set("The d0 or B0 value of a user line is not a number: " + fio::trim(line));
    return false;
  }
  set_pair(lo, hi, d0, b0, 0);
  return true;
}

}  // namespace

int32_t Get_Bvs_Parameters(std::string_view cation, std::string_view anion, float& d0, float& b0, int32_t& ref,
                           std::string* message) {
  d0 = 0.0f;
  b0 = default_B0;
  ref = 0;
  const Bvs_Name c(cation), a(anion);
  const Bvs_Parameter_Entry* row = nullptr;
  for (const Bvs_Parameter_Entry& e : bond_valence_rows::parameter_rows)
    if (e.Cation_Key.view() == c.view()) {
      row = &e;
      break;
    }
  const int32_t slot = anion_slot(a);
  int32_t code = bvs_lookup_found;
  if (!row) code = bvs_lookup_no_cation;
  else if (slot == 0) code = bvs_lookup_no_anion;
  else if (row->d0[std::size_t(slot - 1)] <= 0.0f) code = bvs_lookup_no_parameter;
  if (code == bvs_lookup_found) {
    d0 = row->d0[std::size_t(slot - 1)];
    b0 = row->B0[std::size_t(slot - 1)];
    ref = row->Ref_Index[std::size_t(slot - 1)];
  }
  if (message) {
    const std::string pair = c.trim() + " " + a.trim();
    switch (code) {
      case bvs_lookup_no_cation: *message = " Cation not found on the internal list: " + std::string(c.view()); break;
      case bvs_lookup_no_anion: *message = " Anion not found on the internal list: " + std::string(a.view()); break;
      case bvs_lookup_no_parameter: *message = " No bond-valence parameter in the internal table for " + pair; break;
      default: message->clear();
    }
  }
  return code;
}

void Fill_Table_d0_User(const Bvs_Atom_List& list, std::span<const std::string> user_lines) {
  for (const std::string& line : user_lines)
    if (!apply_user_line(list, line)) return;
}

void Fill_Table_d0(const Bvs_Atom_List& list, std::span<const std::string> user_lines, bool with_user_lines) {
  if (list.Num_Species == 0) {
    err_bvs.set(" The number of different species was zero on Table_d0");
    return;
  }
  allocate_tables(list.Num_Species);
  Fill_Bvs_Parameter_Table();
  for (int32_t n = 1; n <= list.Num_Cations; ++n) {
    const int32_t row = table_row(list.Species(n));
    if (row > 0) {
      if (!fill_cation_from_row(list, n, row)) return;
    } else if (with_user_lines) {
      Fill_Table_d0_User(list, user_lines);
      if (err_bvs.failed) return;
    } else {
      err_bvs.set(" Cation not found on the internal list: " + std::string(list.Species(n).view()));
      return;
    }
  }
  Free_Bvs_Parameter_Table();
}

}  // namespace murv
