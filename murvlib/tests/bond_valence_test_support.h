// Bond-valence lists built by hand for the bond-valence tests, and the working folder each
// test runs in.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/tests/scratch_support.h"

namespace murv_test {

struct Bvs_Test_Atom {
  const char* label;
  const char* symbol;
  float charge;
  float occ = 1.0f;
  int32_t mult = 1;
  murv::Vec3f x{};
};

// A list allocated and filled as the callers do: Alloc_Bvs_Atom_List, then the atoms copied.
inline murv::Bvs_Atom_List make_bvs_list(const std::vector<Bvs_Test_Atom>& atoms) {
  murv::Atom_Site_List source;
  murv::Alloc_Atom_List(int32_t(atoms.size()), source);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    murv::Atom_Site& a = source.atom(int(i + 1));
    a.label = atoms[i].label;
    a.chem_symbol = atoms[i].symbol;
    a.charge = atoms[i].charge;
    a.occ = atoms[i].occ;
    a.mult = atoms[i].mult;
    a.x = atoms[i].x;
  }
  murv::Bvs_Atom_List list;
  murv::Alloc_Bvs_Atom_List(source, list);
  for (int32_t i = 1; i <= source.natoms; ++i) list.Atoms(i) = source.atom(i);
  return list;
}

// Each test runs in its own empty working folder, so the files the routines write land there,
// and starts and ends with clean bond-valence and geometry states.
class Bvs_Folder_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_states();
    folder_.emplace("bvs", true);
  }
  void TearDown() override {
    folder_.reset();
    reset_states();
  }

 private:
  static void reset_states() {
    murv::bond_valence_state.reset();
    murv::geometry_state.reset();
  }
  std::optional<ScratchDir> folder_;
};

}  // namespace murv_test
