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

// A neighbour of a hand-made neighbour table: its atom number, distance and sigma.
struct Hand_Neighbour {
  int32_t atom;
  float d;
  float sd = 0.0f;
};

// The geometry's neighbour table set by hand, row i for atom i (as many atoms as rows).
inline void set_neighbours(const std::vector<std::vector<Hand_Neighbour>>& rows) {
  int32_t max_n = 0;
  murv::Alloc_Coord_Info(int32_t(rows.size()), 1, 4.0f, max_n);
  murv::Coord_Info& c = murv::coord_info;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int32_t a = int32_t(i + 1);
    c.Neigh_Count(a) = int32_t(rows[i].size());
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      c.Neigh_Index(a, int32_t(j + 1)) = rows[i][j].atom;
      c.Neigh_Dist(a, int32_t(j + 1)) = rows[i][j].d;
      c.Neigh_Sigma(a, int32_t(j + 1)) = rows[i][j].sd;
    }
  }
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
