// The atom-line writer against lines made by hand from the layouts: the nuclear form with its
// comment lines, layer factors only while the set-up holds fractions, codes through code_word,
// the refusal of a number that would not read back, the A_MODES forms, the SASH term lines,
// the multiple-cell lines and the rigid-body angles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::atom;
using kv::ph;

using kv_test::split_lines;

class AtomWriter : public kv_test::EngineTextTest {
 protected:
  void SetUp() override {
    EngineTextTest::SetUp();
    kv::runc().Nph = 1;
  }
  static float& xl(int32_t a, int32_t k) { return kv::params().Atom_Values(a, k); }
  static float& code(int32_t a, int32_t k) { return kv::params().Atom_Codes(a, k); }
  static void set_atom(int32_t a, const char* label, const char* typ, std::vector<float> v) {
    atom(a).Atom_Label = label;
    atom(a).Typ = typ;
    for (std::size_t k = 0; k < v.size(); ++k) xl(a, int32_t(k) + 1) = v[k];
  }
  std::vector<std::string> write(int32_t phase = 1) {
    kv::PcrOutput out;
    kv::write_atom_lines(out, phase);
    failed_ = out.failed();
    return split_lines(out.text());
  }
  bool failed_ = false;
};

TEST_F(AtomWriter, NuclearAtomsWithCommentBetasAndCodes) {
  ph(1).Nat = 2;
  kv::codes().Aniso_Class(1) = 1;
  set_atom(1, "O1", "O", {0.1f, 0.25f, -0.5f, 0.5f, 1.0f});
  atom(1).Atom_Info = "# apical";
  code(1, 1) = 11.0f;
  code(1, 2) = 21.0f;
  set_atom(2, "Fe1", "FE", {0.0f, 0.0f, 0.0f, 0.3f, 0.5f});
  atom(2).In = 1, atom(2).Fin = 4, atom(2).N_t = 2, atom(2).Spc = 1;
  const float betas[6] = {0.001f, 0.002f, 0.003f, 0.0f, -0.0005f, 0.0001f};
  for (int32_t k = 0; k < 6; ++k) xl(2, 13 + k) = betas[k];
  code(2, 13) = 31.0f, code(2, 14) = 41.0f, code(2, 15) = 51.0f;
  const std::vector<std::string> want = {
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
      "!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes",
      "O1     O       0.10000  0.25000 -0.50000  0.50000   1.00000   0   0   0    0  # apical",
      "                 11.00    21.00     0.00     0.00      0.00",
      "Fe1    FE      0.00000  0.00000  0.00000  0.30000   0.50000   1   4   2    1  ",
      "                  0.00     0.00     0.00     0.00      0.00",
      "      0.00100  0.00200  0.00300  0.00000 -0.00050   0.00010",
      "        31.00    41.00    51.00     0.00     0.00      0.00",
  };
  EXPECT_EQ(write(), want);
}

// N_t -2 has no betas in the file, so none are written; a phase without atoms writes nothing.
TEST_F(AtomWriter, NoBetasForMinusTwoAndNothingWithoutAtoms) {
  ph(1).Nat = 1;
  set_atom(1, "C", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
  atom(1).N_t = -2;
  EXPECT_EQ(write().size(), 3u);
  ph(1).Nat = 0;
  EXPECT_TRUE(write().empty());
}

TEST_F(AtomWriter, LayerFactorOnlyWhileTheSetUpHoldsFractions) {
  ph(1).Nat = 1;
  ph(1).Layer_Axis = 1;
  kv::php(1, 1).Cell_Patt(1) = 5.0f;
  set_atom(1, "C1", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
  EXPECT_EQ(write()[1].substr(13, 9), "  0.10000");
  ph(1).Run_Units_Set = true;
  EXPECT_EQ(write()[1].substr(13, 9), "  0.50000");
  EXPECT_FLOAT_EQ(xl(1, 1), 0.1f);  // the model is not changed
}

// While decoded, codes come as the encoding of number and multiplier: 10 n + |m| with the
// sign of m; a slot without a number keeps its multiplier only under automatic numbering.
TEST_F(AtomWriter, CodesComeThroughCodeWord) {
  ph(1).Nat = 1;
  set_atom(1, "C1", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
  auto& num = kv::params().Atom_Numbers;
  code(1, 1) = 1.0f, num(1, 1) = 3;
  code(1, 2) = -0.5f, num(1, 2) = 12;
  code(1, 3) = 1.0f, num(1, 3) = 0;
  kv::program().Codes_Decoded = true;
  EXPECT_EQ(write()[2], "                 31.00  -120.50     0.00     0.00      0.00");
  kv::codes().Aut = true;
  EXPECT_EQ(write()[2], "                 31.00  -120.50     1.00     0.00      0.00");
  EXPECT_FLOAT_EQ(code(1, 1), 1.0f);
}

// 135.0 in f9.5 runs into the x before it; asterisks never reach the file; a negative number
// touching its neighbour is parted by its sign and passes.
TEST_F(AtomWriter, ValueTooWideFailsTheWrite) {
  ph(1).Nat = 1;
  set_atom(1, "C1", "C", {0.1f, -13.5f, 0.3f, 1.0f, 1.0f});
  EXPECT_EQ(write()[1].substr(13, 18), "  0.10000-13.50000");
  EXPECT_FALSE(failed_);
  struct Row {
    int32_t slot;
    float value;
    const char* field;  // the heading word over the column
  } rows[] = {{2, 135.0f, "Y"}, {4, 12345.0f, "Biso"}, {5, 123456.0f, "Occ"}};
  for (const Row& r : rows) {
    murv::string_utilities_state.reset();
    set_atom(1, "C1", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
    xl(1, r.slot) = r.value;
    EXPECT_EQ(write().size(), 1u) << r.slot;  // the heading only
    EXPECT_TRUE(failed_);
    EXPECT_EQ(murv::findfmt_error_code, 100);
    EXPECT_EQ(murv::findfmt_messages.nlines, 1);
    EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(),
              " => Value too wide for its field at line 2 of the new control file, field " + std::string(r.field));
  }
}

TEST_F(AtomWriter, ModeFlagsInTheFormThatReadsBack) {
  ph(1).Nat = 1;
  ph(1).Jbt = 6;
  set_atom(1, "C1", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
  kv::model().N_vector_modes(1) = 0;
  struct Row {
    std::vector<int32_t> flags;
    const char* line;
  } rows[] = {
      {std::vector<int32_t>(12, -1), "A_MODES   12    -3"},
      {std::vector<int32_t>(12, 1), "A_MODES   12       12"},
      {std::vector<int32_t>(12, 0), "A_MODES   12      -12"},
      {{1, -1, -1, -1, 0, -1, 1, -1, -1, -1, -1, -1}, "A_MODES   12        3    1   -5    7"},
      {{1, 0, 1, 1, 0}, "A_MODES    5     1 0 1 1 0"},
      {{-2, 0, 0, 0}, "A_MODES    4    -2"},
      // -3 would mean all 0 for three flags; 2 alone would keep (2, 0).
      {{-1, -1, -1}, "A_MODES    3     0"},
      {{1, 1}, "A_MODES    2     1 1"},
      {{2, 5, 0}, "A_MODES    3     2 5 0"},
      // A list of two entries would keep its values as read.
      {{1, -1, -1, 0}, "A_MODES    4     1-1-1 0"},
  };
  for (const Row& r : rows) {
    ph(1).Furth = int32_t(r.flags.size());
    ph(1).Amplitude_Flags.fill(0);
    for (std::size_t k = 0; k < r.flags.size(); ++k) ph(1).Amplitude_Flags(int32_t(k) + 1) = r.flags[k];
    const std::vector<std::string> lines = write();
    ASSERT_GT(lines.size(), 7u);
    EXPECT_EQ(lines[7], r.line);
  }
}

TEST_F(AtomWriter, SashTermLinesAndMultipleCell) {
  ph(1).Nat = 1;
  ph(1).Jdi = -2;
  set_atom(1, "C1", "SASH", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
  atom(1).N_t = 4;
  atom(1).Spc = 2;
  kv::Harm_Set& h = kv::model().Harm_Sets.at(1);
  h.Kind = "klj";
  h.N = 12;
  for (int32_t j = 1; j <= 12; ++j) h.Terms(1, j) = j, h.Terms(2, j) = -j;
  for (int32_t i = 1; i <= 3; ++i) h.Matrix(i, i) = 1.0f;
  ph(1).Trans_Matrix(1, 1) = 1.0f / 3.0f;
  ph(1).Trans_Matrix(2, 2) = ph(1).Trans_Matrix(3, 3) = 1.0f;
  ph(1).Trans_Origin(1) = 1.0f / 3.0f;
  std::vector<std::string> lines = write();
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[8], "klj  12  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000");
  std::string terms;
  for (int32_t j = 1; j <= 12; ++j) terms += fio::line("(2x,2i3)", j, -j);
  EXPECT_EQ(lines[9], terms);
  EXPECT_EQ(lines[10], "! Multiple Cell Transformation (origin in old cell)");
  EXPECT_EQ(lines[11], "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  EXPECT_EQ(lines[12], "   0.3   0.0   0.0   0.3333");
  h.N = 0;
  lines = write();
  EXPECT_EQ(lines[9], "  0");
}

// Angles held in radians by the set-up go back to degrees in the written copy only.
TEST_F(AtomWriter, RigidBodyAnglesBackInDegrees) {
  ph(1).Nat = 1;
  ph(1).Jbt = 4;
  ph(1).Run_Units_Set = true;
  set_atom(1, "C1", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f, 1.0f, 0.5235988f, 0.0f, 1.4f, 0.5235988f, 0.0f});
  atom(1).Vek = 1;  // DEG
  atom(1).Mag = 0;  // KIND
  const std::vector<std::string> lines = write();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "C1     C       0.10000  0.20000  0.30000  1.00000  1.00000  1.00000   30.000    0.000  0  ");
  EXPECT_EQ(lines[4], "      1.40000   30.000    0.000  0.00000  0.00000  0.00000    0.000    0.000     1     0");
  EXPECT_FLOAT_EQ(xl(1, 7), 0.5235988f);
}

}  // namespace
