// The cell atom table (all atoms of a cell with room for neighbours and distinct distances)
// and its exchange with atom lists.
#include <algorithm>
#include <string>

#include "murvlib/murv_atoms.h"

namespace murv {

int32_t cell_table_neighbour_room(int32_t count, int32_t factor, float dmax) {
  // Atoms of a close-packed arrangement of 1.1-angstrom spheres within dmax.
  const float x = dmax / 1.1f;
  const int32_t g = fio::nint(0.74048f * (x * x * x));
  return std::max({g, count * factor, 0});
}

namespace {

// Allocates the array with the given extents unless it already holds at least as many
// elements in every dimension; an array too small in some dimension is allocated again with
// the larger extent of each dimension. Then every element is set to v.
template <class T, int R>
void ensure_and_clear(fio::Array<T, R>& a, std::array<int, R> extents, const T& v) {
  bool fits = a.allocated();
  for (int d = 0; d < R && fits; ++d) fits = a.extent(d + 1) >= std::max(extents[std::size_t(d)], 0);
  if (!fits) {
    if (a.allocated())
      for (int d = 0; d < R; ++d) extents[std::size_t(d)] = std::max(extents[std::size_t(d)], a.extent(d + 1));
    a.allocate_extents(extents);
  }
  a.fill(v);
}

}  // namespace

void Alloc_Cell_Atom_Table(int32_t count, int32_t factor, float dmax, Cell_Atom_Table& table) {
  const int32_t n = std::max(count * factor, 0);
  const int32_t m = cell_table_neighbour_room(count, factor, dmax);
  const int32_t nm = std::max(m * count * factor, 0);
  // A table allocated for fewer atoms or neighbours is enlarged, so that n_atoms never
  // exceeds the room of the arrays.
  ensure_and_clear(table.labels, {n}, fio::FStr<10>());
  ensure_and_clear(table.positions, {3, n}, 0.0f);
  ensure_and_clear(table.charges, {n}, 0.0f);
  ensure_and_clear(table.moments, {n}, 0.0f);
  ensure_and_clear(table.free_values, {10, n}, 0.0f);
  ensure_and_clear(table.n_neighbours, {n}, 0);
  ensure_and_clear(table.neighbour_index, {n, m}, 0);
  ensure_and_clear(table.neighbour_distance, {n, m}, 0.0f);
  ensure_and_clear(table.neighbour_translation, {3, n, m}, 0.0f);
  ensure_and_clear(table.distances, {nm}, 0.0f);
  ensure_and_clear(table.distance_pairs, {nm}, Species_Pair());
  table.n_atoms = count * factor;
}

void Free_Cell_Atom_Table(Cell_Atom_Table& table) {
  auto release = [](auto& a) {
    if (a.allocated()) a.deallocate();
  };
  release(table.labels);
  release(table.positions);
  release(table.charges);
  release(table.moments);
  release(table.free_values);
  release(table.n_neighbours);
  release(table.neighbour_index);
  release(table.neighbour_distance);
  release(table.neighbour_translation);
  release(table.distances);
  release(table.distance_pairs);
}

namespace {

// Whether the per-atom arrays of the table have room for n atoms.
bool table_holds(const Cell_Atom_Table& t, int32_t n) {
  return t.atom_capacity() >= n && t.positions.allocated() && t.positions.extent(2) >= n &&
         t.charges.allocated() && t.charges.extent(1) >= n && t.moments.allocated() && t.moments.extent(1) >= n &&
         t.free_values.allocated() && t.free_values.extent(2) >= n;
}

void capacity_error(std::string_view what, int32_t n, int32_t room) {
  err_atoms.set(std::string(what) + ": " + std::to_string(n) + " atoms for a room of " + std::to_string(room));
}

}  // namespace

void Cell_Table_To_Atom_List(const Cell_Atom_Table& table, Atom_Site_List& list) {
  const int32_t n = table.n_atoms;
  if (n > 0 && (list.capacity() < n || !table_holds(table, n))) {
    capacity_error(" => Cell table to atom list", n, std::min(list.capacity(), table.atom_capacity()));
    return;
  }
  list.natoms = n;
  for (int32_t i = 1; i <= n; ++i) {
    Atom_Site& a = list.atom(i);
    a.label = table.labels(i);
    a.chem_symbol = table.labels(i).sub_view(1, 2);
    for (int k = 1; k <= 3; ++k) a.x[std::size_t(k - 1)] = table.positions(k, i);
    a.mult = 1;
    a.occ = 1.0f;
    a.biso = 0.0f;
    a.z = 0;
    a.charge = table.charges(i);
    a.moment = table.moments(i);
    for (int k = 1; k <= 10; ++k) a.free_values[std::size_t(k - 1)] = table.free_values(k, i);
  }
}

void Atom_List_To_Cell_Table(const Atom_Site_List& list, Cell_Atom_Table& table) {
  const int32_t n = list.natoms;
  if (n > 0 && (!table_holds(table, n) || list.capacity() < n)) {
    capacity_error(" => Atom list to cell table", n, std::min(list.capacity(), table.atom_capacity()));
    return;
  }
  table.n_atoms = n;
  for (int32_t i = 1; i <= n; ++i) {
    const Atom_Site& a = list.atom(i);
    table.labels(i) = a.label;
    for (int k = 1; k <= 3; ++k) table.positions(k, i) = a.x[std::size_t(k - 1)];
    for (int k = 1; k <= 10; ++k) table.free_values(k, i) = a.free_values[std::size_t(k - 1)];
  }
}

}  // namespace murv
