// Reference structures of the geometry tests (written by tools/gen_geometry_fixtures.py from
// cctbx) and the records they build.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "murvlib/murv_geometry.h"
#include "test_support.h"
#include "murvlib/tests/test_support.h"

namespace murv_test {

// Fixture tables become records here: each structure is held as plain numbers and strings, and its
// methods build a fresh cell, space group or atom list at every call, so a test can change one
// without touching another. The reference distances and angles are separate maps whose outer key
// is the structure name, so a test reads the structures first and looks up the expected values by
// name.
struct Geometry_Structure {
  std::string name, hall;
  float cell[6]{};
  float dmax = 0.0f, dangl = 0.0f;
  struct Atom {
    std::string label;
    float x, y, z;
  };
  std::vector<Atom> atoms;

  murv::Crystal_Cell crystal_cell(std::string_view frame = "A") const {
    murv::Crystal_Cell c;
    murv::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c, frame);
    return c;
  }
  murv::Space_Group group() const {
    murv::Space_Group g;
    murv::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    return g;
  }
  murv::Atom_Site_List atom_list() const {
    murv::Atom_Site_List list;
    murv::Alloc_Atom_List(int32_t(atoms.size()), list);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      // The list counts atoms from 1 and the vector from 0: atoms[0] goes to atom(1).
      murv::Atom_Site& a = list.atom(int(i + 1));
      a.label = atoms[i].label;
      a.x = {atoms[i].x, atoms[i].y, atoms[i].z};
    }
    return list;
  }
};

inline std::vector<Geometry_Structure> read_geometry_structures() {
  std::vector<Geometry_Structure> out;
  for (const auto& r : read_tsv_file(murv_test::data_path("geom_structures.tsv"))) {
    // Columns of an "S" row: 1 name, 2 Hall symbol, 3 to 8 the cell, 9 dmax, 10 dangl.
    if (r[0] == "S") {
      Geometry_Structure s;
      s.name = r[1];
      s.hall = r[2];
      for (int k = 0; k < 6; ++k) s.cell[k] = std::stof(r[std::size_t(3 + k)]);
      s.dmax = std::stof(r[9]);
      s.dangl = std::stof(r[10]);
      out.push_back(s);
    } else {
      // Any other row is an atom of the structure read last, so the table must open with an "S"
      // row.
      out.back().atoms.push_back({r[1], std::stof(r[2]), std::stof(r[3]), std::stof(r[4])});
    }
  }
  return out;
}

// name -> central atom -> neighbour atom -> sorted distances.
using Pair_Table = std::map<std::string, std::map<int, std::map<int, std::vector<double>>>>;
inline Pair_Table read_pair_table() {
  // Rows with the same name and atom pair gather in one vector, in file order; nothing is sorted
  // here.
  Pair_Table t;
  for (const auto& r : read_tsv_file(murv_test::data_path("geom_pairs.tsv")))
    t[r[0]][std::stoi(r[1])][std::stoi(r[2])].push_back(std::stod(r[3]));
  return t;
}

// name -> central atom -> sorted angles.
inline std::map<std::string, std::map<int, std::vector<double>>> read_angle_table() {
  std::map<std::string, std::map<int, std::vector<double>>> t;
  for (const auto& r : read_tsv_file(murv_test::data_path("geom_angles.tsv")))
    t[r[0]][std::stoi(r[1])].push_back(std::stod(r[2]));
  return t;
}

}  // namespace murv_test
