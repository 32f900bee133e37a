// The structure files a search shows the 3-D viewer: the mode-structure file of a job-6 phase
// (header lines, displaced positions, column placing of the coordinates, the display part of
// the information texts with their colour names, the keyword lines) and simann.kvs, which the
// annealing replaces every cycle with the writer the phase's job calls for.
#include <gtest/gtest.h>

#include <filesystem>

#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_run.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/units.h"

namespace {

std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

class Anneal_Structure : public kv_test::Engine_Test {
 protected:
  void SetUp() override {
    Engine_Test::SetUp();
    kv::runc().Nph = 1;
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = 6;
    f.Nat = 3;
    f.Furth = 1;
    f.Spg_Symbol = "P 21/c";
    murv::set_crystal_cell({5.1f, 6.2f, 7.3f}, {90.0f, 101.5f, 90.0f}, f.Phase_Cell);
    const char* labels[3] = {"Fe1", "O2", "O3"};
    const float xyz[3][3] = {{0.1f, -0.2f, 0.3f}, {0.5f, 0.25f, 0.75f}, {-0.125f, 0.0f, 1.0f}};
    const char* info[3] = {"#COLOR DARKGREEN", "Oxygen COLOR RED BOND O2 Fe1 1.5 2.0 COLOR BLUE",
                           "COLOR RED 5  POLY O3 CONN O3 O2"};
    for (int32_t i = 1; i <= 3; ++i) {
      kv::atom(i).Atom_Label = labels[i - 1];
      kv::atom(i).Atom_Info = info[i - 1];
      for (int32_t c = 1; c <= 3; ++c) kv::params().Atom_Values(i, c) = xyz[i - 1][c - 1];
    }
    // One polarisation vector moves Fe1 along x by 0.5 * amplitude 0.2.
    kv::model().Mode_Vectors.assign(std::size_t(2 * kv::NPHT), kv::Symmetry_Mode_Vector{});
    kv::model().N_vector_modes(1) = 1;
    kv::Symmetry_Mode_Vector& v = kv::mode_vector(1, 1);
    v.Nm = 1, v.Atm = "Fe1", v.Coeff = 0.5f, v.Vx = 1.0f;
    kv::Mode_Amp(1, 1) = 0.2f;
  }
  std::vector<std::string> write_file() {
    EXPECT_TRUE(kv::front().Units.open(60, "modes.kvs", fio::OpenMode::Replace).ok());
    kv::Write_Anneal_Structure(1, 60);
    kv::front().Units.close(60);
    return kv_test::split_lines(kv_test::read_text("modes.kvs"));
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(Anneal_Structure, ModeStructureFile) {
  const auto l = write_file();
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "!Title: Current Structure output by Simulated Annealing");
  EXPECT_EQ(l[1], padded("SPACEG P 21/c", 80));
  EXPECT_EQ(l[2], padded("CELL      5.10000     6.20000     7.30000      90.000     101.500      90.000", 80));
  EXPECT_EQ(l[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // Coordinates from columns 17, 29 and 41; a negative one puts its sign where a positive one
  // has its blank. DARKGREEN wins over GREEN.
  EXPECT_EQ(l[4], "Atom Fe1         0.20000    -0.20000     0.30000  COLOR  0.00 0.39 0.00 1.00");
  // Only the text before BOND is shown, so the later BLUE is not seen.
  EXPECT_EQ(l[5], "Atom O2          0.50000     0.25000     0.75000  Oxygen COLOR  1.00 0.00 0.00 1.00");
  // A colour name followed by text within its nine columns is not a colour; without BOND the
  // text is cut at CONN even when POLY comes first.
  EXPECT_EQ(l[6], "Atom O3         -0.12500     0.00000     1.00000  COLOR RED 5  POLY O3");
  // Keyword lines run to the end of the 80-character text: BOND of O2, then CONN and POLY of O3.
  EXPECT_EQ(l[7], padded("BOND O2 Fe1 1.5 2.0 COLOR BLUE", 63));
  EXPECT_EQ(l[8], padded("CONN O3 O2", 59));
  EXPECT_EQ(l[9], padded("POLY O3 CONN O3 O2", 67));
}

TEST_F(Anneal_Structure, PhaseWithoutAtomsWritesNothing) {
  kv::ph(1).Nat = 0;
  EXPECT_TRUE(write_file().empty());
}

// What simann.kvs holds by job: the mode structure for job 6, the scene writer with its
// magnetic kind for crystal and magnetic jobs, nothing (and no file) for profile matching.
struct Scene_Call {
  int32_t Iph, Iat0, kind;
};
std::vector<Scene_Call>& scene_calls() {
  static std::vector<Scene_Call> v;
  return v;
}

TEST_F(Anneal_Structure, StructureFileByJob) {
  kv::Anneal_Outputs& out = kv::anneal_outputs();
  ASSERT_NE(out.Structure_File, nullptr);
  scene_calls().clear();
  out.Write_Studio_File = [](int32_t Iph, int32_t Iat0, int32_t unit, int32_t kind) {
    scene_calls().push_back({Iph, Iat0, kind});
    fio::write(kv::front().Units.find(unit)->out(), "(a)", "scene");
  };
  kv::Anneal_Progress p;
  p.Ipat = 1, p.Iph = 1, p.Iat0 = 0;
  out.Structure_File(p);
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("simann.kvs")).size(), 10u);
  EXPECT_TRUE(scene_calls().empty());
  const struct {
    int32_t Jbt, kind;
  } jobs[] = {{0, 0}, {4, 0}, {-1, -1}, {5, -1}, {10, -10}, {-10, -10}};
  for (const auto& j : jobs) {
    kv::ph(1).Jbt = j.Jbt;
    scene_calls().clear();
    out.Structure_File(p);
    ASSERT_EQ(scene_calls().size(), 1u) << j.Jbt;
    EXPECT_EQ(scene_calls()[0].kind, j.kind) << j.Jbt;
    EXPECT_EQ(kv_test::split_lines(kv_test::read_text("simann.kvs")), std::vector<std::string>{"scene"});
  }
  std::filesystem::remove("simann.kvs");
  for (int32_t jbt : {2, 3, -15}) {
    kv::ph(1).Jbt = jbt;
    out.Structure_File(p);
    EXPECT_FALSE(std::filesystem::exists("simann.kvs")) << jbt;
  }
  EXPECT_TRUE(scene_calls().size() == 1u);
}

}  // namespace
