// The structure files a search shows the 3-D viewer: the mode-structure file of a job-6 phase
// (header lines, displaced positions, column placing of the coordinates, the display part of
// the information texts with their colour names, the keyword lines) and simann.kvs, which the
// annealing replaces every cycle with the writer the phase's job calls for.
#include <gtest/gtest.h>

#include <filesystem>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace {

std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

class AnnealStructure : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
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

TEST_F(AnnealStructure, ModeStructureFile) {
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

TEST_F(AnnealStructure, PhaseWithoutAtomsWritesNothing) {
  kv::ph(1).Nat = 0;
  EXPECT_TRUE(write_file().empty());
}

// What simann.kvs holds by job: the mode structure for job 6, the scene writer with its
// magnetic kind for crystal and magnetic jobs, nothing (and no file) for profile matching.
struct SceneCall {
  int32_t Iph, Iat0, kind;
};
std::vector<SceneCall>& scene_calls() {
  static std::vector<SceneCall> v;
  return v;
}

TEST_F(AnnealStructure, StructureFileByJob) {
  kv::AnnealOutputs& out = kv::anneal_outputs();
  ASSERT_NE(out.Structure_File, nullptr);
  scene_calls().clear();
  out.Write_Studio_File = [](int32_t Iph, int32_t Iat0, int32_t unit, int32_t kind) {
    scene_calls().push_back({Iph, Iat0, kind});
    fio::write(kv::front().Units.find(unit)->out(), "(a)", "scene");
  };
  kv::AnnealProgress p;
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

// The run files' tables and the frames file as whole files: 47 searched parameters keep 46
// columns with names cut to 8, and the .snl header and nuclear frames, labels only in the
// program's first frame; an atom on the inversion centre has one position.
class AnnealRunFiles : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 10, d.MaxPOINT = 100, d.MaxPARAM = 60, d.MaxOVERL = 8, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::front().File_Code(0) = "job";
    kv::runc().Nph = 1;
    kv::runc().Nre = 47;
    kv::runc().Pcr_Title = "COMM Two atoms in P -1";
    kv::runc().NumTemps = 3, kv::runc().Nconfg = 4;
    for (int32_t j = 1; j <= 47; ++j) {
      kv::arrays().ILI(j) = j;
      kv::arrays().NAMPAR(j) = "Param" + std::to_string(j) + "_long";
    }
    kv::Phase_Controls& f = kv::ph(1);
    f.Phase_Name = "Phase one";
    f.Nat = 2;
    murv::Set_SpaceGroup("P -1", f.Phase_SpaceGroup);
    murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, f.Phase_Cell);
    const float xyz[2][3] = {{0.125f, 0.25f, 0.375f}, {0.0f, 0.5f, 0.5f}};
    const char* labels[2] = {"Fe1", "O1"};
    const char* types[2] = {"FE", "O"};
    for (int32_t i = 1; i <= 2; ++i) {
      kv::atom(i).Atom_Label = labels[i - 1];
      kv::atom(i).Typ = types[i - 1];
      for (int32_t c = 1; c <= 3; ++c) kv::params().Atom_Values(i, c) = xyz[i - 1][c - 1];
    }
    kv::pat(1).Ls2 = 6;
  }
  kv::AnnealProgress progress(int32_t nt) const {
    kv::AnnealProgress p;
    p.Ipat = 1, p.Iph = 1, p.NT = nt, p.T = 2.0f / float(nt), p.cost = 12.5f, p.mean_cost = 13.25f;
    p.accepted_percent = 50.0f, p.mean_step = 0.125f, p.cp = 0.5f;
    for (int32_t j = 1; j <= 47; ++j) {
      p.x.push_back(0.001f * float(j));
      p.average.push_back(0.01f * float(j));
      p.sigma.push_back(0.0f), p.step.push_back(0.1f);
    }
    return p;
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(AnnealRunFiles, TablesAndFramesAsWholeFiles) {
  const kv::AnnealOutputs out = kv::built_in_anneal_outputs();
  out.Open_Run_Files(1);
  out.Phase_Headers(progress(1));
  for (int32_t nt = 1; nt <= 2; ++nt) {
    out.Cycle_Output(progress(nt));
    out.Temperature_End(progress(nt));
  }
  out.Close_Run_Files(1);

  std::string names;
  for (int32_t j = 1; j <= 46; ++j) names += "  " + padded(("Param" + std::to_string(j) + "_long").substr(0, 8), 8);
  std::string xs, avgs;
  for (int32_t j = 1; j <= 46; ++j) {
    xs += fio::line("(f10.4)", 0.001f * float(j));
    avgs += fio::line("(f10.4)", 0.01f * float(j));
  }
  const std::vector<std::string> anl{
      "! Simulated Anneling Run from Korvalin 2000",
      "! Phase one                     ",
      "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names,
      "   1    2.0000   13.2500   50.0000    0.1250    0.5000" + avgs,
      "   2    1.0000   13.2500   50.0000    0.1250    0.5000" + avgs};
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("job.anl")), anl);
  const std::vector<std::string> cfg{"! Simulated Anneling Run from Korvalin 2000",
                                     "! NT    Temp   R-optimum" + names,
                                     "   1    2.0000   12.5000" + xs, "   2    1.0000   12.5000" + xs};
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("job.cfg")), cfg);
  const std::vector<std::string> snl{
      "   Korvalin Simulated Annealing for:  Two atoms in P -1",
      "NFRAMES   12",
      "CELL    5.0000000   6.0000000   7.0000000  90.0000000 100.0000000  90.0000000",
      "LATT P",
      "Crystal Structure ",
      "   ",
      "    0.12500000    0.25000000    0.37500000          FE    Fe1       ",
      "    0.87500000    0.75000000    0.62500000          FE    Fe1       ",
      "    0.00000000    0.50000000    0.50000000          O     O1        ",
      "   ",
      "    0.12500000    0.25000000    0.37500000                          ",
      "    0.87500000    0.75000000    0.62500000                          ",
      "    0.00000000    0.50000000    0.50000000                          "};
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("job.snl")), snl);
}

// The magnetic frames of the .snl film.
class AnnealFrames : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::runc().Nph = 1;
  }
  // Phase 1 with job jbt in the group, Cen, cell 5, 6, 7, 90, 100, 90 and one vector k.
  void phase(int32_t jbt, const char* group, int32_t cen, int32_t nat, std::array<float, 3> k) {
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = jbt, f.Cen = cen, f.Nat = nat, f.Nvk = 1, f.Minus_K_Added = "N";
    murv::Set_SpaceGroup(group, f.Phase_SpaceGroup);
    murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, f.Phase_Cell);
    for (int32_t c = 1; c <= 3; ++c) kv::params().Kvec_Values(1, 1, c) = k[std::size_t(c - 1)];
  }
  // Atom i: label, type, Mag, Vek, N_t and the values of its places 1..12.
  static void atom(int32_t i, const char* label, int32_t mag, int32_t vek, int32_t nt, std::array<float, 12> v) {
    kv::atom(i).Atom_Label = label;
    kv::atom(i).Typ = "MFE3";
    kv::atom(i).Mag = mag, kv::atom(i).Vek = vek, kv::atom(i).N_t = nt;
    for (int32_t s = 1; s <= 12; ++s) kv::params().Atom_Values(i, s) = v[std::size_t(s - 1)];
  }
  std::vector<std::string> frames(int32_t count) {
    EXPECT_TRUE(kv::front().Units.open(42, "job.snl", fio::OpenMode::Replace).ok());
    for (int32_t n = 0; n < count; ++n) kv::Write_Anneal_Atoms(1, 0, 42);
    kv::front().Units.close(42);
    return kv_test::split_lines(kv_test::read_text("job.snl"));
  }
  static std::string symm(const char* op) { return "SYMM " + padded(op, 40); }
  kv_test::Temp_Dir dir_;
};

const char* const Atom_Fe1 = "ATOM Fe1         0.12500     0.25000     0.37500     MFE3";

TEST_F(AnnealFrames, CentricPhaseDoublesTheOperatorsAndSkipsRepeatedPositions) {
  phase(1, "P 1 2/m 1", 2, 2, {0.0f, 0.5f, 0.0f});
  atom(1, "Fe1", 1, 0, 0, {0.125f, 0.25f, 0.375f, 0, 0, 1.0f, 0, 0, 0, 0, 0.5f, 0.25f});
  atom(2, "Fe2", 0, 0, 0, {0.0f, 0.5f, 0.0f, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0});
  // Matrix set 1: rotations 1, 3, -1, -3 for the four operators; a phase shift on the second.
  kv::Phase_Controls& f = kv::ph(1);
  const int32_t rot[4] = {1, 3, -1, -3};
  for (int32_t op = 1; op <= 4; ++op) f.Mag_Rot_Code(1, op) = rot[op - 1];
  f.Mag_Phase(1, 2) = 0.125f;
  const std::vector<std::string> frame{
      "     8",
      Atom_Fe1,
      "Sk_j           1.00000     0.00000     0.00000     0.00000     0.00000     0.50000  0.25000",
      "ATOM Fe1         0.87500     0.25000     0.62500     MFE3",
      "Sk_j          -1.00000     0.00000     0.00000     0.00000     0.00000    -0.50000  0.37500",
      "ATOM Fe1         0.87500     0.75000     0.62500     MFE3",
      "Sk_j          -1.00000     0.00000     0.00000     0.00000     0.00000    -0.50000  0.75000",
      "ATOM Fe1         0.12500     0.75000     0.37500     MFE3",
      "Sk_j           1.00000     0.00000     0.00000     0.00000     0.00000     0.50000  0.75000",
      "ATOM Fe2         0.00000     0.50000     0.00000     MFE3",
      "Sk_j           0.00000     2.00000     0.00000     0.00000     0.00000     0.00000  0.00000"};
  std::vector<std::string> expected{"MULT   8  4", symm("x,y,z"), symm("-x,y,-z"), symm("-x,-y,-z"), symm("x,-y,z")};
  // The header once; the second frame is the first again (no phase builds up).
  for (int32_t n = 0; n < 2; ++n) expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(frames(2), expected);
}

TEST_F(AnnealFrames, ConicalPhasesKeepTheirPositions) {
  // Job 5: the identity alone; job -5: every operator, all giving the same position. With Irf
  // 0 the axial part comes first: cos(60) * 2 along the axis (phi 0, theta 90).
  const std::vector<std::string> atom_lines{
      Atom_Fe1, "Sk_j           1.00000     0.00000     0.00000     0.00000     0.00000     0.00000  0.00000",
      "Sk_j          -0.00000     0.00000     2.00000     0.00000    -2.00000     0.00000 -0.02500"};
  for (int32_t jbt : {5, -5}) {
    SCOPED_TRACE(jbt);
    kv::reset_run_state();  // each phase's header is written once per run
    kv::runc().Nph = 1;
    phase(jbt, "P 1 2/m 1", 1, 1, {0.0f, 0.5f, 0.0f});
    atom(1, "Fe1", 0, 0, 0, {0.125f, 0.25f, 0.375f, 0, 0, 2.0f, 60.0f, 0.1f, 0.0f, 90.0f, 0, 0});
    std::vector<std::string> expected{jbt == 5 ? "MULT   1  4" : "MULT   4  4", symm("x,y,z"), symm("-x,y,-z"),
                                      symm("-x,-y,-z"), symm("x,-y,z"), jbt == 5 ? "     1" : "     4"};
    expected.insert(expected.end(), atom_lines.begin(), atom_lines.end());
    EXPECT_EQ(frames(1), expected);
  }
}

TEST_F(AnnealFrames, LatticeStepsMomentFlagsAndMissingMatrices) {
  // Job 10 in P 1: an atom at x = -0.125 is written at 0.875 with k.t = 0.5 added to its
  // written phase only; an atom of kind 0 carries no moment; matrix number 0 gives zero
  // vectors; a second vector of an atom already written gives its Sk_j line alone.
  phase(10, "P 1", 1, 4, {0.5f, 0.0f, 0.0f});
  kv::Phase_Controls& f = kv::ph(1);
  f.Nvk = 2;
  for (int32_t c = 1; c <= 3; ++c) kv::params().Kvec_Values(1, 2, c) = 0.25f;
  f.Mag_Rot_Code(1, 1) = 1, f.Mag_Rot_Code(2, 1) = 0;
  atom(1, "Fe1", 1, 1, 1, {-0.125f, 0.25f, 0.5f, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0.125f});
  atom(2, "O1", 0, 0, 0, {0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  atom(3, "Fe3", 2, 1, 3, {0.5f, 0.5f, 0.5f, 0, 0, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0});
  atom(4, "Fe1", 1, 2, 1, {-0.125f, 0.25f, 0.5f, 0, 0, 0, 3.0f, 0, 0, 0, 0, 0});
  const std::vector<std::string> expected{
      "MULT   1  1",
      symm("x,y,z"),
      "     1",
      "ATOM Fe1         0.87500     0.25000     0.50000     MFE3",
      "Sk_j           1.00000     0.00000     0.00000     0.00000     0.00000     0.00000  0.62500",
      "ATOM Fe3         0.50000     0.50000     0.50000     MFE3",
      "Sk_j           0.00000     0.00000     0.00000     0.00000     0.00000     0.00000  0.00000",
      "Sk_j           0.00000     3.00000     0.00000     0.00000     0.00000     0.00000  0.25000"};
  EXPECT_EQ(frames(1), expected);
  EXPECT_EQ(kv::params().Atom_Values(1, 12), 0.125f);  // the model's MagPh is left alone
}
