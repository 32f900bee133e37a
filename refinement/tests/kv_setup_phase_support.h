// Shared set-up of the phase-loop tests of the run set-up: a run with one pattern and the
// phase loop's stages bound, phases built from a space-group symbol (as the reader leaves
// them for Isy 0) or from operator codes given directly, atoms of the phase, and the texts
// of the listing, summary and symmetry file.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kv_setup_test_support.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/state/kv_codes.h"

namespace kv_test {

class PhaseSetupTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    start(1);
    contributes(1, 1);
  }
  // Phase k described by a space-group symbol: the group, its operator codes and counts.
  static void group_phase(int32_t k, const std::string& symbol, int32_t jbt = 0, bool hall = false) {
    kv::Phase_Controls& f = kv::ph(k);
    f.Jbt = jbt;
    f.Isy = 0;
    f.Spg_Symbol = symbol;
    if (hall)
      murv::Set_SpaceGroup(symbol, f.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
    else
      murv::Set_SpaceGroup(symbol, f.Phase_SpaceGroup);
    f.Nsym = f.Phase_SpaceGroup.reduced_op_count;
    kv::Read_Magnetic_Symmetry(k, symbol);
  }
  // The cell of phase k in pattern 1 and its record.
  static void cell(int32_t k, float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
    const float v[6] = {a, b, c, al, be, ga};
    for (int32_t i = 1; i <= 6; ++i) kv::php(k, 1).Cell_Patt(i) = v[i - 1];
    murv::set_crystal_cell({a, b, c}, {al, be, ga}, kv::ph(k).Phase_Cell);
  }
  // Atom a (run-wide number) with label, type, position, B and occupancy.
  static void atom(int32_t a, const std::string& label, const std::string& type, float x, float y, float z,
                   float b = 0.5f, float occ = 1.0f) {
    kv::atom(a).Atom_Label = label;
    kv::atom(a).Typ = type;
    const float v[5] = {x, y, z, b, occ};
    for (int32_t k = 1; k <= 5; ++k) kv::params().Atom_Values(a, k) = v[k - 1];
  }
  // Phase k contributes to pattern p with the pattern's job and profile function.
  static void contributes(int32_t k, int32_t p) {
    kv::php(k, p).Contrib = 1;
    kv::php(k, p).Jtyp = kv::pat(p).Job;
    kv::php(k, p).Npr = kv::pat(p).Npr;
  }
  std::vector<std::string> sym_file() { return split_lines(closed_unit_text(3, "job.sym")); }
  void open_sym() {
    kv::runc().Sym = 1;
    ASSERT_TRUE(kv::front().Units.open(3, "job.sym", fio::OpenMode::Replace).ok());
  }
};

// The cases of a fixture written by a gfortran script: per case a line "== <name> <count>"
// and that many lines; case name -> lines.
inline std::map<std::string, std::vector<std::string>> fixture_blocks(const std::string& file) {
  std::ifstream in(murv_test::data_path(file));
  std::map<std::string, std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream head(line.substr(3));
    std::string name;
    int n = 0;
    head >> name >> n;
    for (int i = 0; i < n && std::getline(in, line); ++i) out[name].push_back(line);
  }
  return out;
}

// The text of a fixed-width table entry as a string (for comparisons).
inline std::string s(std::string_view v) { return std::string(v); }

}  // namespace kv_test
