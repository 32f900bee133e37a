// Structure imports against outside references (tools/gen_import_oracles.py: gemmi for the
// cell, symbol and sites, cctbx for multiplicities, betas and the groups of the LATT codes),
// the SHELX U rules, the CFL atom lines, the failures, and each imported job saved and read
// back by the control-file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kedlo_imports.h"
#include "editor/kedlo_state.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

using kedlo::editor;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}
std::vector<std::string> fixture(
    const std::string& name) { return lines_of(murv_test::slurp(murv_test::data_path("imports/" + name))); }

std::vector<std::vector<std::string>> oracle() {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : fixture("oracle.txt")) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    if (!w.empty()) rows.push_back(w);
  }
  return rows;
}

float atom_value(int32_t i, int32_t slot) { return kv::params().Atom_Values(i, slot); }
// The cell of phase 1 in pattern 1 (the reader turns the slots themselves into metric terms).
float cell(int32_t k) { return kv::php(1, 1).Cell_Patt(k + 1); }
std::string packed(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

class Imports : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("kedlo_imports", true);
    kv::reset_program_state();
    murv::string_utilities_state.reset();
    editor().reset();
    kedlo::bind_editor_engine();
  }
  void TearDown() override {
    kv::pcr_reading_defaults() = nullptr;
    kv::reset_program_state();
    scratch_.reset();
  }
  // The job saved as a control file and read back by the engine's reader.
  void save_and_read_back() {
    kedlo::set_job_code("back");
    ASSERT_EQ(kedlo::write_sequence("back.pcr"), "");
    ASSERT_EQ(kedlo::read_sequence(), "");
  }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

// The CIF imports against gemmi and cctbx: cell, symbol, species without charges, Occ as
// multiplicity x occupancy / general multiplicity, betas from the U values; the job saved and
// read back keeps them.
TEST_F(Imports, CifFilesAgainstTheReferences) {
  const auto rows = oracle();
  for (const char* file : {"oxide.cif", "mono.cif"}) {
    SCOPED_TRACE(file);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) {
        ASSERT_EQ(kedlo::import_cif_lines(fixture(file)), "");
        EXPECT_EQ(kv::dims().npatt, 1);
        EXPECT_EQ(kv::runc().Nph, 1);
        EXPECT_EQ(kv::php(1, 1).Contrib, 1);
        EXPECT_TRUE(kv::runc().Old_Format_Flag);
      } else {
        save_and_read_back();
      }
      SCOPED_TRACE(pass == 0 ? "imported" : "read back");
      int32_t atom = 0;
      for (const auto& w : rows) {
        if (w.size() < 2 || w[1] != file) continue;
        if (w[0] == "cell") {
          for (int k = 0; k < 6; ++k) EXPECT_NEAR(cell(k), std::stof(w[2 + k]), 1e-4f) << k;
        } else if (w[0] == "hm") {
          // The library spells the group its own way; compare without blanks and case.
          EXPECT_EQ(fio::upper(packed(kv::ph(1).Spg_Symbol.view())), fio::upper(w[2]));
        } else if (w[0] == "atom") {
          ++atom;
          SCOPED_TRACE(w[2]);
          EXPECT_EQ(fio::trim(kv::atom(atom).Atom_Label.view()), w[2]);
          EXPECT_EQ(fio::trim(kv::atom(atom).Typ.view()), w[3]);
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(atom_value(atom, kv::AS_X + k), std::stof(w[4 + k]), 1e-5f);
          EXPECT_NEAR(atom_value(atom, kv::AS_Occ), std::stof(w[7]), 1e-5f);
          const bool aniso = std::stof(w[8]) != 0.0f;
          EXPECT_EQ(kv::atom(atom).N_t, aniso ? 2 : 0);
          if (aniso) {
            for (int k = 0; k < 6; ++k)
              EXPECT_NEAR(atom_value(atom, kv::AS_Beta11 + k), std::stof(w[8 + k]), pass == 0 ? 2e-6f : 6e-6f) <<
                  "beta " << k;
          }
        }
      }
      EXPECT_EQ(kv::ph(1).Nat, atom);
    }
  }
  EXPECT_EQ(fio::trim(kv::runc().Pcr_Title.view()), "COMM Operators only");
}

// Each LATT code adds the inversion (positive codes) and its centring translations; the group
// built from them has the operators of the cctbx group of the same list.
TEST_F(Imports, ShelxLatticeCodesAgainstTheReferences) {
  const auto rows = oracle();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r][0] != "latt") continue;
    const int32_t n = std::stoi(rows[r][1]), count = std::stoi(rows[r][2]);
    SCOPED_TRACE(n);
    std::vector<std::string> want;
    for (int32_t i = 1; i <= count; ++i) {
      std::string s;
      for (std::size_t k = 1; k < rows[r + std::size_t(i)].size(); ++k) s += rows[r + std::size_t(i)][k] + " ";
      want.push_back(s);
    }
    std::sort(want.begin(), want.end());
    const auto file = lines_of("TITL t\nCELL 1.5 5 6 7 90 90 90\nLATT " + std::to_string(n) +
                               "\nSFAC C\nC1 1 0.1 0.2 0.3 11.0 0.02\nEND\n");
    ASSERT_EQ(kedlo::import_shelx_lines(file), "");
    murv::Space_Group g;
    kedlo::shelx_group(kedlo::shelx_operators(file), g);
    EXPECT_EQ(kv::ph(1).Spg_Symbol.view(), g.hm_symbol.view());
    std::vector<std::string> got;
    for (int32_t i = 0; i < g.multiplicity; ++i) {
      const murv::Sym_Op& op = g.ops[std::size_t(i)];
      std::string s;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) s += std::to_string(op.rotation(a + 1, b + 1)) + " ";
      for (int a = 0; a < 3; ++a) {
        const double t = op.translation[a] - std::floor(op.translation[a]);
        s += std::to_string(int(std::lround(t * 24)) % 24) + " ";
      }
      got.push_back(s);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
}

// The SHELX atoms: riding U resolved against the atom before (Biso = 8 pi^2 U), one left
// negative on the first atom gives 1.0, betas of an anisotropic atom against cctbx, the
// wavelength and the symbol; the job read back keeps them.
TEST_F(Imports, ShelxAtomsAndWavelength) {
  const auto rows = oracle();
  std::vector<float> beta;
  for (const auto& w : rows)
    if (w[0] == "beta")
      for (int k = 3; k < 9; ++k) beta.push_back(std::stof(w[std::size_t(k)]));
  ASSERT_EQ(beta.size(), 6u);
  ASSERT_EQ(kedlo::import_shelx_lines(fixture("mol.ins")), "");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 1) save_and_read_back();
    EXPECT_EQ(fio::trim(kv::runc().Pcr_Title.view()), "COMM test molecule");
    EXPECT_EQ(fio::upper(packed(kv::ph(1).Spg_Symbol.view())), "P121/C1");
    EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(1), 0.71073f);
    EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Pair(2), 0.71073f);
    EXPECT_FLOAT_EQ(kv::pat(1).Lambda_Weight(2), 1.0f);
    EXPECT_NEAR(cell(4), 100.0f, 1e-4f);
    ASSERT_EQ(kv::ph(1).Nat, 4);
    EXPECT_EQ(fio::trim(kv::atom(1).Typ.view()), "H");
    EXPECT_FLOAT_EQ(atom_value(1, kv::AS_Biso), 1.0f);
    EXPECT_NEAR(atom_value(2, kv::AS_Biso), 78.956825f * 0.02f, 1e-4f);
    EXPECT_NEAR(atom_value(3, kv::AS_Biso), 78.956825f * 1.2f * 0.02f, 1e-4f);
    EXPECT_NEAR(atom_value(3, kv::AS_Occ), 1.0f, 1e-6f);
    EXPECT_EQ(kv::atom(4).N_t, 2);
    // The control file keeps five decimals.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(
        atom_value(4, kv::AS_Beta11 + k), beta[std::size_t(k)], pass == 0 ? 2e-6f : 6e-6f) << k;
  }
}

// CFL: the title, the cell, atom lines of 3, 4 and 5 numbers, a line of two skipped; a cell
// of five numbers stops with the message and leaves the blank job.
TEST_F(Imports, CflFiles) {
  ASSERT_EQ(kedlo::import_cfl_lines(fixture("cfl.cfl")), "");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 1) save_and_read_back();
    EXPECT_EQ(fio::trim(kv::runc().Pcr_Title.view()), "COMM Garnet test");
    EXPECT_EQ(packed(kv::ph(1).Spg_Symbol.view()), "Ia-3d");
    EXPECT_NEAR(cell(0), 11.9f, 1e-5f);
    ASSERT_EQ(kv::ph(1).Nat, 4);
    struct Want {
      const char* label;
      float biso, occ;
    };
    const Want want[] = {{"Ca1", 0.5f, 0.25f}, {"Al1", 0.4f, 1.0f}, {"Si1", 1.0f, 1.0f}, {"O1", 0.6f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fio::trim(kv::atom(i + 1).Atom_Label.view()), want[i].label);
      EXPECT_NEAR(atom_value(i + 1, kv::AS_Biso), want[i].biso, 1e-6f);
      EXPECT_NEAR(atom_value(i + 1, kv::AS_Occ), want[i].occ, 1e-6f);
    }
    EXPECT_NEAR(atom_value(4, kv::AS_Z), 0.65f, 1e-6f);
  }
  EXPECT_EQ(kedlo::import_cfl_lines(fixture("shortcell.cfl")), "Cannot read Cell parameters!");
  EXPECT_EQ(kv::dims().npatt, 1);
  EXPECT_EQ(kv::runc().Nph, 1);
  EXPECT_EQ(kv::ph(1).Nat, 0);
}

// Empty files: the message and nothing changed.
TEST_F(Imports, EmptyFilesChangeNothing) {
  ASSERT_EQ(kedlo::import_cfl_lines(fixture("cfl.cfl")), "");
  for (auto* import : {&kedlo::import_cif_lines, &kedlo::import_shelx_lines, &kedlo::import_cfl_lines}) {
    EXPECT_EQ((*import)({}), "No lines could be read");
    EXPECT_EQ(kv::ph(1).Nat, 4);
  }
}

}  // namespace
