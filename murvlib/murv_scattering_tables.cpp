// Fill and release of the built-in scattering tables, and the element lookups.
#include "murvlib/murv_scattering_tables.h"

#include <string>

#include "murvlib/murv_string_utilities.h"
#include "runtime/state_registry.h"

namespace murv {

// Keeps the scattering tables in one process-wide state object, copies the constant built-in rows
// into them on request, and answers element queries from the element table. A query normalises its
// symbol to two characters, scans for the first row with that symbol and copies one value out. The
// scan fills the element table itself when needed, so element queries need no earlier fill call;
// the other tables are filled here only by their own fill routines.
Scattering_Tables_State scattering_tables_state;
namespace {
const fio::Registered_State registration{"scattering_tables_state", fio::State_Scope::Library, [] { scattering_tables_state.reset(); }};
}  // namespace

namespace {

constexpr float kDefaultCovalentRadius = 1.4f;

// Allocates table with the rows' count when it is not allocated, then writes every row.
template <class T, std::size_t N>
void fill_table(fio::Array<T, 1>& table, const std::array<T, N>& rows) {
  // A table that is already allocated keeps its extents, so they must cover N rows; its contents
  // are overwritten, and edits made to the rows since the last fill are lost.
  if (!table.allocated()) table.allocate_extents({int(N)});
  // Built-in rows count from 0 and the tables from 1: rows[0] goes to table(1).
  for (std::size_t i = 0; i < N; ++i) table(int(i) + 1) = rows[i];
}

template <class T>
void free_table(fio::Array<T, 1>& table) {
  if (table.allocated()) table.deallocate();
}

// The first two characters of a symbol, blank-padded and upper-cased; with letters_only a
// second character outside A to Z becomes a blank.
std::string prepared_symbol(std::string_view symbol, bool letters_only) {
  // Padding to two characters makes s[1] valid even for an empty symbol. Upper-casing has to come
  // before the A to Z test, or the 'e' of "fe" would be blanked.
  std::string s = u_case(fio::cut_pad(symbol, 2));
  if (letters_only && (s[1] < 'A' || s[1] > 'Z')) s[1] = ' ';
  return s;
}

// The first row (1-based) whose symbol is exactly the two characters, or 0; fills the table
// when it is not allocated.
int32_t element_row(std::string_view two) {
  // Also refills the table after a release, so a lookup can follow Free_Element_Table.
  if (!scattering_tables_state.Element_Table.allocated()) Fill_Element_Table();
  const auto& t = scattering_tables_state.Element_Table;
  for (int32_t i = 1; i <= t.ubound(1); ++i)
    if (t(i).symbol.view() == two) return i;
  return 0;
}

}  // namespace

// Tables that are not allocated are skipped, so a repeated reset does no harm; references to rows
// do not survive it.
void Scattering_Tables_State::reset() {
  free_table(Element_Table);
  free_table(Anomalous_Table);
  free_table(Magnetic_J0_Table);
  free_table(Magnetic_J2_Table);
  free_table(Magnetic_J4_Table);
  free_table(Magnetic_J6_Table);
  free_table(Xray_Form_Table);
}

// ---- Fill and release ---------------------------------------------------------------------------

void Fill_Element_Table() { fill_table(scattering_tables_state.Element_Table, scattering_rows::element_rows); }

void Fill_Anomalous_Table() { fill_table(scattering_tables_state.Anomalous_Table, scattering_rows::anomalous_rows); }

void Fill_Magnetic_Form_Tables() {
  fill_table(scattering_tables_state.Magnetic_J0_Table, scattering_rows::magnetic_j0_rows);
  fill_table(scattering_tables_state.Magnetic_J2_Table, scattering_rows::magnetic_j2_rows);
  fill_table(scattering_tables_state.Magnetic_J4_Table, scattering_rows::magnetic_j4_rows);
  fill_table(scattering_tables_state.Magnetic_J6_Table, scattering_rows::magnetic_j6_rows);
}

void Fill_Xray_Form_Table() { fill_table(scattering_tables_state.Xray_Form_Table, scattering_rows::xray_rows); }

void Free_Element_Table() { free_table(scattering_tables_state.Element_Table); }

void Free_Anomalous_Table() { free_table(scattering_tables_state.Anomalous_Table); }

void Free_Magnetic_Form_Tables() {
  free_table(scattering_tables_state.Magnetic_J0_Table);
  free_table(scattering_tables_state.Magnetic_J2_Table);
  free_table(scattering_tables_state.Magnetic_J4_Table);
  free_table(scattering_tables_state.Magnetic_J6_Table);
}

void Free_Xray_Form_Table() { free_table(scattering_tables_state.Xray_Form_Table); }

// ---- Element lookups ----------------------------------------------------------------------------

void Get_Element_Weight(std::string_view symbol, float& weight) {
  weight = 0.0f;
  const int32_t i = element_row(prepared_symbol(symbol, false));
  if (i > 0) weight = scattering_tables_state.Element_Table(i).atomic_weight;
}

void Get_Element_Cov_Radius(std::string_view symbol, float& radius) {
  radius = kDefaultCovalentRadius;
  const int32_t i = element_row(prepared_symbol(symbol, true));
  if (i > 0) radius = scattering_tables_state.Element_Table(i).covalent_radius;
}

void Get_Element_Scatt_Length(std::string_view symbol, float& b) {
  b = 0.0f;
  const int32_t i = element_row(prepared_symbol(symbol, true));
  if (i > 0) b = scattering_tables_state.Element_Table(i).b_coherent;
}

void Get_Element_Ionic_Radius(std::string_view symbol, int32_t valence, float& radius) {
  radius = 0.0f;
  const int32_t i = element_row(prepared_symbol(symbol, true));
  // Row 0 means no match and lies outside the 1-based table, so it must not be indexed.
  if (i == 0) return;
  const Element_Info& row = scattering_tables_state.Element_Table(i);
  // The slot index pairs a state with its radius, and the first equal state wins. A slot left at
  // its defaults holds state 0 and radius 0, so matching it gives the same 0 as no match.
  for (std::size_t k = 0; k < row.oxidation_states.size(); ++k) {
    if (row.oxidation_states[k] == valence) {
      radius = row.ionic_radii[k];
      return;
    }
  }
}

void Get_Chem_Symbol(std::string_view label, fio::CharSpan symbol, int32_t* z) {
  const std::size_t first = label.find_first_not_of(' ');
  // An all-blank label gives npos, which substr would reject by throwing, so an empty view is
  // padded to two blanks instead.
  std::string two = fio::cut_pad(first == std::string_view::npos ? std::string_view() : label.substr(first), 2);
  if (std::string_view("1234567890+-.").find(two[1]) != std::string_view::npos) two[1] = ' ';
  two = u_case(two);
  // Both letters were raised first, so only the second is lowered: "fe3+" is cut to "fe", becomes
  // "FE", then "Fe".
  two[1] = l_case(two.substr(1, 1))[0];
  symbol = two;
  if (z == nullptr) return;
  // The key is read back from the caller's span, then padded and upper-cased to suit the table:
  // "Fe" is looked up as "FE".
  const int32_t i = element_row(u_case(fio::cut_pad(symbol.view(), 2)));
  if (i > 0) *z = scattering_tables_state.Element_Table(i).z;
}

}  // namespace murv
