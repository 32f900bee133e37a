// Atom records and atom lists: reset, allocation, release and copy, the equivalent-U pass,
// species pairs of atom labels and the module's error state.
#include <new>
#include <stdexcept>

#include "murvlib/murv_atoms.h"
#include "runtime/allocation.h"

namespace murv {

void Init_Err_Atoms() { err_atoms.clear(); }

void Reset_Atom_Site(Atom_Site& atom) { atom = Atom_Site{}; }

namespace {

// Allocates n (at least 0) reset atoms into the array; false when memory runs out.
template <class Atom>
bool allocate_reset_atoms(int32_t n, fio::Array<Atom, 1>& array) {
  if (array.allocated()) array.deallocate();
  try {
    const fio::RecoverableAllocation recoverable;
    array.allocate_extents({n});  // value-initialised: every atom in its reset state
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace

void Alloc_Atom_List(int32_t n, Atom_Site_List& list, bool* status) {
  list.natoms = n;
  if (status) *status = false;
  if (!allocate_reset_atoms(n, list.atom)) {
    list.natoms = 0;
    if (status) *status = true;
  }
}

void Free_Atom_List(Atom_Site_List& list) {
  if (list.atom.allocated()) list.atom.deallocate();
}

void Copy_Atom_List(const Atom_Site_List& source, Atom_Site_List& target) {
  if (&source == &target) return;
  Free_Atom_List(target);
  target = Atom_Site_List{};
  target.natoms = source.natoms;
  if (!allocate_reset_atoms(source.natoms, target.atom)) {
    target.natoms = 0;
    return;
  }
  // A source whose natoms runs beyond its array copies the atoms it holds.
  const int32_t n = std::min(source.natoms, source.capacity());
  for (int32_t i = 1; i <= n; ++i) target.atom(i) = source.atom(i);
}

namespace {

// The six displacement values of an atom as U_ij (square angstrom), whatever kind they are
// stored as.
Adp6 u_values_of(const Atom_Site& atom, const Crystal_Cell& cell) {
  if (fio::feq_nocase(atom.u_type.view(), "beta")) return convert_betas_u(atom.u, cell);
  if (fio::feq_nocase(atom.u_type.view(), "b_ij")) return convert_b_u(atom.u);
  return atom.u;
}

}  // namespace

void Atom_List_Uequiv(const Crystal_Cell& cell, Atom_Site_List& list) {
  const int32_t n = std::min(list.natoms, list.capacity());
  for (int32_t i = 1; i <= n; ++i) {
    Atom_Site& a = list.atom(i);
    a.ueq = u_equiv(cell, u_values_of(a, cell));
  }
}

namespace {

// The species of a label: its text before the first "_", or the whole label without one.
std::string_view label_prefix(std::string_view label) {
  const std::size_t p = label.find('_');
  return p == std::string_view::npos ? label : label.substr(0, p);
}

}  // namespace

Species_Pair Set_Species_Pair(std::string_view label1, std::string_view label2) {
  Species_Pair pair;
  pair.sub(1, 4) = label_prefix(label1);
  pair.sub(5, 8) = label_prefix(label2);
  return pair;
}

namespace {

// p (at most its first 4 characters) equals the same number of leading characters of the
// 4-character species text s.
bool prefix_matches(std::string_view p, std::string_view s) {
  p = p.substr(0, std::min<std::size_t>(p.size(), 4));
  return s.substr(0, p.size()) == p;
}

}  // namespace

bool Match_Species_Pair(std::string_view label1, std::string_view label2, const Species_Pair& pair) {
  if (label1.find('_') == std::string_view::npos || label2.find('_') == std::string_view::npos) return false;
  const std::string_view p1 = label_prefix(label1), p2 = label_prefix(label2);
  const std::string_view s1 = pair.sub_view(1, 4), s2 = pair.sub_view(5, 8);
  return (prefix_matches(p1, s1) && prefix_matches(p2, s2)) || (prefix_matches(p1, s2) && prefix_matches(p2, s1));
}

void Reset_Extended_Atom(Extended_Atom_Site& atom) { atom = Extended_Atom_Site{}; }

void Alloc_Extended_Atom_List(int32_t n, Extended_Atom_List& list) {
  list.natoms = n;
  if (!allocate_reset_atoms(n, list.atom)) list.natoms = 0;
}

void Free_Extended_Atom_List(Extended_Atom_List& list) {
  if (list.atom.allocated()) list.atom.deallocate();
}

}  // namespace murv
