// Phases and atoms put straight into the model for the tests of the structure exports, and a
// small reader of the scene-file keywords the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/list.h"

namespace kv_test {

struct ScenePhase {
  std::string name, group;
  std::array<float, 6> cell;
  std::string cell_info;  // with its "#", as the reader keeps it
  int32_t jbt = 0;
};

// Phase p with its group and cell (the cell record and the cell line both set); phases must
// be added in order, their atoms right after them.
inline void set_phase(int32_t p, const ScenePhase& s) {
  kv::Phase_Controls& f = kv::ph(p);
  f.Phase_Name = s.name;
  f.Spg_Symbol = s.group;
  f.Cell_Info = s.cell_info;
  f.Jbt = s.jbt;
  for (int32_t i = 0; i < 6; ++i) kv::php(p, 1).Cell_Patt(i + 1) = s.cell[std::size_t(i)];
  murv::set_crystal_cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]}, f.Phase_Cell);
  murv::Set_SpaceGroup(s.group, f.Phase_SpaceGroup);
  f.Nsym = f.Phase_SpaceGroup.reduced_op_count;
  f.Cen = f.Phase_SpaceGroup.centre_code == 2 ? 2 : 1;
  kv::runc().Nph = std::max(kv::runc().Nph, p);
}

struct Scene_Atom {
  std::string label, type;
  std::array<float, 3> x;
  std::string info = {};            // the trailing text of the atom line
  int32_t N_t = 0, Mag = 0, Vek = 0;
  std::vector<std::pair<int32_t, float>> slots = {};  // further atom slots (moments, MagPh, Biso, Occ)
};

// Appends an atom to phase p (the atoms of all phases in one list, phase after phase);
// returns its run-wide number.
inline int32_t add_atom(int32_t p, const Scene_Atom& s) {
  int32_t before = 0;
  for (int32_t q = 1; q < p; ++q) before += kv::ph(q).Nat;
  const int32_t a = before + ++kv::ph(p).Nat;
  kv::Atom_Record& r = kv::atom(a);
  r.Atom_Label = s.label;
  r.Typ = s.type;
  r.Atom_Info = s.info;
  r.N_t = s.N_t;
  r.Mag = s.Mag;
  r.Vek = s.Vek;
  auto& v = kv::params().Atom_Values;
  for (int32_t i = 0; i < 3; ++i) v(a, i + 1) = s.x[std::size_t(i)];
  for (const auto& [slot, value] : s.slots) v(a, slot) = value;
  return a;
}

inline void set_vectors(int32_t p, std::initializer_list<std::array<float, 3>> ks) {
  int32_t k = 0;
  for (const auto& v : ks) {
    ++k;
    for (int32_t c = 0; c < 3; ++c) kv::params().Kvec_Values(p, k, c + 1) = v[std::size_t(c)];
  }
  kv::ph(p).Nvk = k;
}

// The records of a scene file that start with a keyword, with their numbers read free format
// after the keyword (and after the label and element for ATOM and MATOM).
struct SceneRecord {
  std::string key, label, element, text;
  std::vector<float> numbers;
};
inline std::vector<SceneRecord> scene_records(const std::string& file_text, std::string_view key) {
  std::vector<SceneRecord> out;
  for (const std::string& line : split_lines(file_text)) {
    std::istringstream in(line);
    SceneRecord r;
    in >> r.key;
    if (r.key != key) continue;
    if (key == "ATOM" || key == "MATOM") in >> r.label >> r.element;
    std::string word;
    while (in >> word) {
      char* end = nullptr;
      const float v = std::strtof(word.c_str(), &end);
      if (end == word.c_str() || *end != '\0') break;
      r.numbers.push_back(v);
    }
    r.text = line;
    out.push_back(r);
  }
  return out;
}

}  // namespace kv_test
