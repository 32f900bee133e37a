// Filling, release and lookup of the built-in space-group tables.
#include "murvlib/murv_symmetry_tables.h"

#include <climits>
#include <stdexcept>

#include "runtime/list.h"

namespace murv {

const std::array<fio::FStr<5>, 16> laue_class_names{
    "-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m", "6/mmm",
    "m-3", "m-3m", "m3", "m3m"};

const std::array<fio::FStr<5>, 39> point_group_names{
    "1",   "-1",  "2",    "m",    "2/m",  "222",  "mm2",  "m2m",  "2mm",   "mmm", "4",   "-4",  "4/m",
    "422", "4mm", "-42m", "-4m2", "4/mmm", "3",   "-3",   "32",   "3m",    "-3m", "312", "31m", "-31m",
    "6",   "-6",  "6/m",  "622",  "6mm",  "-62m", "-6m2", "6/mmm", "23",   "m-3",  "432", "-43m", "m-3m"};

namespace {

// The rows as records, converted once; every fill copies them over the table.
const std::array<Space_Group_Setting, spgr_row_count>& settings_rows() {
  static const auto rows = [] {
    std::array<Space_Group_Setting, spgr_row_count> r{};
    for (int i = 0; i < spgr_row_count; ++i) {
      const detail::SpgrRowData& d = detail::spgr_rows[i];
      Space_Group_Setting& s = r[std::size_t(i)];
      s.number = d.number;
      s.hm_symbol = d.hm;
      s.hall_symbol = d.hall;
      s.laue_index = d.laue;
      s.point_group_index = d.pg;
      for (int k = 0; k < 6; ++k) s.asu_bounds[std::size_t(k)] = d.asu[k];
      s.setting_choice = d.setting;
    }
    return r;
  }();
  return rows;
}

const std::array<Wyckoff_Table_Entry, wyckoff_row_count>& wyckoff_table_rows() {
  static const auto rows = [] {
    std::array<Wyckoff_Table_Entry, wyckoff_row_count> r{};
    for (int i = 0; i < wyckoff_row_count; ++i) {
      const detail::WyckoffRowData& d = detail::wyckoff_rows[i];
      Wyckoff_Table_Entry& e = r[std::size_t(i)];
      e.hm_symbol = d.key;
      e.orbit_count = d.count;
      for (int k = 0; k < d.count; ++k) e.orbits[std::size_t(k)] = d.orbits[k];
    }
    return r;
  }();
  return rows;
}

// Whether the settings table may differ from the built-in rows: set when a writable row is
// handed out (the tests' hook), cleared by a fill. A fill of a table that cannot differ
// leaves it as it is: the builder fills both tables on every call, and the copies of 37 and
// 110 kB were most of its time.
bool spgr_info_touched = true;

}  // namespace

void Symmetry_Tables_State::reset() {
  spgr_info.reset();
  wyckoff_info.reset();
  for (auto& t : it_generator_table) t = "";
  tables_error.clear();
  setting_equiv.reset();
}

void set_spgr_info() {
  auto& st = symmetry_tables_state;
  if (st.spgr_info && !spgr_info_touched) return;
  if (!st.spgr_info) st.spgr_info = std::make_unique<std::array<Space_Group_Setting, spgr_row_count>>();
  *st.spgr_info = settings_rows();
  spgr_info_touched = false;
}

void remove_spgr_info() { symmetry_tables_state.spgr_info.reset(); }

// Only this routine writes the Wyckoff table: once filled it holds the built-in rows.
void set_wyckoff_info() {
  auto& st = symmetry_tables_state;
  if (st.wyckoff_info) return;
  st.wyckoff_info = std::make_unique<std::array<Wyckoff_Table_Entry, wyckoff_row_count>>();
  *st.wyckoff_info = wyckoff_table_rows();
}

void remove_wyckoff_info() { symmetry_tables_state.wyckoff_info.reset(); }

bool wyckoff_info_present() { return symmetry_tables_state.wyckoff_info != nullptr; }

const Wyckoff_Table_Entry& Wyckoff_Info(int i) {
  auto& st = symmetry_tables_state;
  if (!st.wyckoff_info) throw std::logic_error("the Wyckoff table is read before it is filled");
  if (i < 1 || i > wyckoff_row_count) throw std::logic_error("row outside the Wyckoff table");
  return (*st.wyckoff_info)[std::size_t(i - 1)];
}

bool spgr_info_present() { return symmetry_tables_state.spgr_info != nullptr; }

// Writable row i, for the tests that alter a row to see that a refill restores it (declared
// by those tests, not in the public header).
const Space_Group_Setting& Spgr_Info(int i) {
  auto& st = symmetry_tables_state;
  if (!st.spgr_info) throw std::logic_error("the space-group settings table is read before it is filled");
  if (i < 1 || i > spgr_row_count) throw std::logic_error("row outside the space-group settings table");
  return (*st.spgr_info)[std::size_t(i - 1)];
}

Space_Group_Setting& Spgr_Info_mutable(int i) {
  Space_Group_Setting& row = const_cast<Space_Group_Setting&>(Spgr_Info(i));
  spgr_info_touched = true;
  return row;
}

void set_it_gen() {
  auto& t = symmetry_tables_state.it_generator_table;
  for (int n = 0; n < it_group_count; ++n) {
    const detail::GeneratorRowData& d = detail::it_generator_rows[n];
    fio::FStr<120>& row = t[std::size_t(n)];
    row = d.symbol;                      // columns 1-10, blank-filled
    row(11) = ':';
    row.sub(12, 120) = d.generators;     // a blank, then the generators
  }
}

void get_generators(std::string_view symbol_or_number, fio::CharSpan generators) {
  auto& st = symmetry_tables_state;
  st.tables_error.failed = false;  // the message of an earlier failure stays
  set_it_gen();

  // A number first: the first free-format item must be an integer. A null first item leaves the
  // sentinel in place and counts as no number.
  int32_t n = INT32_MIN;
  fio::Status s = fio::read_list(symbol_or_number, n);
  if (s.ok() && n != INT32_MIN) {
    if (n >= 1 && n <= it_group_count) {
      generators = st.it_generator_table[std::size_t(n - 1)].sub_view(12, 120);
      return;
    }
  } else {
    std::string key = fio::upper(symbol_or_number);
    for (int i = 0; i < it_group_count; ++i) {
      const fio::FStr<120>& row = st.it_generator_table[std::size_t(i)];
      if (fio::feq(fio::upper(row.sub_view(1, 10)), key)) {
        generators = row.sub_view(12, 120);
        return;
      }
    }
  }
  st.tables_error.set(" Error in the symbol or number of the space group");
}

}  // namespace murv
