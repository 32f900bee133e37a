// The editor's resolution files: each kind written byte for byte as the committed golden
// files (tools/gen_irf_goldens.py, gfortran's layouts), read back unchanged, and read by the
// refinement program's resolution reader with the values written; the reader's keyword and
// number-line rules and the kind of a first line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/kedlo_irf_file.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

using kedlo::IrfContent;

// The cases of tools/gen_irf_goldens.py, value for value.
struct Golden {
  const char* file;
  IrfContent c;
};

std::vector<Golden> goldens() {
  std::vector<Golden> g;
  IrfContent c;
  c.title = "plain title";
  g.push_back({"kind_0", c});

  c = {};
  c.ireso = -1;
  c.title = "LaB6 Cu-Ka";
  c.jobt = true, c.jobt_item = 1;
  c.prof = true, c.profile = 7;
  c.wave = true, c.lambda = {1.54056f, 1.54439f, 0.5f};
  c.geom = true, c.geom_item = 3, c.geom_value = 0.8f;
  c.thrg = true, c.th_range = {10.0f, 0.02f, 120.0f};
  c.cthm = true, c.cthm_value = 0.8f;
  c.rkk = true, c.rkk_value = 0.0f;
  c.asym = true, c.asym_values = {0.0213f, 0.0365f};
  c.uvw = true, c.uvw_rows = 1;
  c.uvw_values[0] = {0.00425f, -0.00823f, 0.00597f, 0.0512f, 0.01234f, 0.0f};
  g.push_back({"kind_m1", c});

  c = {};
  c.ireso = 1;
  c.title = "D2B neutrons";
  c.jobt = true, c.jobt_item = 3;
  c.prof = true, c.profile = 5, c.shape = {0.1f, 0.2f, -0.3f};
  c.wave = true, c.lambda = {1.594f, 1.594f, 0.0f};
  c.geom = true, c.geom_item = 4, c.geom_value = 12.5f;
  c.uvw = true, c.uvw_rows = 2;
  c.uvw_values[0] = {0.1512f, -0.4321f, 0.3012f, 0.0f, 0.0021f, 0.0f};
  c.uvw_values[1] = {0.2f, -0.1f, 0.05f, 0.001f, 0.0f, 0.0f};
  g.push_back({"kind_1", c});

  c = {};
  c.ireso = 2;
  c.title = "two-wave x-ray";
  c.jobt = true, c.jobt_item = 2;
  c.prof = true, c.profile = 12, c.shape = {0.45f, 0.0f, 0.0f};
  c.geom = true, c.geom_item = 6, c.geom_value = 0.125f;
  c.cthm = true, c.cthm_value = 0.7998f;
  c.rkk = true, c.rkk_value = 0.5f;
  c.uvw = true, c.uvw_rows = 1;
  c.uvw_values[0] = {0.012345f, 0.0f, 0.00333f, 0.0f, 0.0f, 0.0f};
  g.push_back({"kind_2", c});

  c = {};
  c.ireso = 3;
  c.title = "Debye-Scherrer";
  c.jobt = true, c.jobt_item = 4;
  c.geom = true, c.geom_item = 2;
  c.thrg = true, c.th_range = {5.0f, 0.05f, 155.0f};
  c.uvw = true, c.uvw_rows = 2;
  c.uvw_values[0] = {1.0f, -2.0f, 3.0f, 0.0f, 0.0f, 0.0f};
  c.uvw_values[1] = {0.5f, -0.25f, 0.125f, 0.0f, 0.0f, 0.0f};
  g.push_back({"kind_3", c});

  c = {};
  c.ireso = 4;
  c.title = "width table";
  c.npoints = 7;
  for (int k = 0; k < 7; ++k)
    c.points[k] = {float(10.0 + 15.0 * k), float(0.05 + 0.01 * k), float(0.02 + 0.003 * k)};
  g.push_back({"kind_4", c});

  c = {};
  c.ireso = 5;
  c.title = "bank 1 TOF";
  c.jobt = true, c.jobt_item = 5;
  c.twoth = true, c.twoth_value = 145.0f;
  c.tofrg = true, c.tof_range = {2000.0f, 5.0f, 20000.0f};
  c.d2tof = true, c.dtt = {7476.91f, -1.54f};
  c.sigma = true, c.sig = {25.31f, 10.2f, 0.0f};
  c.gamma = true, c.gam = {0.0f, 2.5f, 0.0f};
  c.d2tot = true, c.dtt_t = {7480.2f, -2.1f, 0.345f, 0.012f};
  c.alfbe = true, c.alf_be = {0.0f, 0.0324f, 0.5971f, 0.0f};
  c.alfbt = true, c.alf_bt = {0.0f, 0.0f, 1.2f, 0.0f};
  g.push_back({"kind_5", c});

  c = {};
  c.ireso = 6;
  c.title = "bank 2 TOF";
  c.jobt = true, c.jobt_item = 6;
  c.d2tof = true, c.dtt = {7476.91f, 0.0f};
  c.sigma = true, c.sig = {25.31f, 10.2f, 0.0f};
  c.alfbe = true, c.alf_be = {0.0f, 0.0324f, 0.5971f, 0.0f};
  g.push_back({"kind_6", c});
  return g;
}

// What reading a written file gives: the title line with its kind, the values as the fixed
// layouts rounded them.
IrfContent read_back(const std::string& dir, const char* file, int32_t ireso) {
  IrfContent c;
  EXPECT_TRUE(kedlo::read_irf_content(dir + "/" + file, ireso, c).ok()) << file;
  return c;
}

// The content with every real value cleared: what a read back must give exactly.
IrfContent without_values(IrfContent c) {
  c.shape = {}, c.lambda = {}, c.th_range = {}, c.asym_values = {}, c.uvw_values = {}, c.tof_range = {};
  c.dtt = {}, c.sig = {}, c.gam = {}, c.dtt_t = {}, c.alf_be = {}, c.alf_bt = {}, c.points = {};
  c.geom_value = c.cthm_value = c.rkk_value = c.twoth_value = 0.0f;
  return c;
}

class IrfFile : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("kedlo_irf", true);
    murv::string_utilities_state.reset();
  }
  void TearDown() override {
    kv::reset_program_state();
    scratch_.reset();
  }
  std::string golden_dir() const { return murv_test::data_path("irf"); }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

// Every kind writes the gfortran layouts byte for byte and reads back to what it wrote.
TEST_F(IrfFile, EveryKindWritesTheGoldenFileAndReadsItBack) {
  for (const Golden& g : goldens()) {
    SCOPED_TRACE(g.file);
    ASSERT_TRUE(kedlo::write_irf_file(g.file, g.c).ok());
    EXPECT_EQ(scratch_->read(std::string(g.file) + ".irf"), murv_test::slurp(golden_dir() + "/" + g.file + ".irf"));
    EXPECT_EQ(kedlo::Read_IRF_Kind(std::string(g.file) + ".irf"), g.c.ireso);

    // Read back: the same sections, kinds and items, the title line with its kind, and the
    // values as written (writing them again gives the same file).
    IrfContent back = read_back(".", g.file, g.c.ireso);
    IrfContent want = g.c;
    const std::string text = scratch_->read(std::string(g.file) + ".irf");
    want.title = text.substr(0, text.find('\n'));
    want.points_read = want.npoints;
    EXPECT_EQ(without_values(back), without_values(want));
    // What was read writes the same file again.
    ASSERT_TRUE(kedlo::write_irf_file("again", back).ok());
    EXPECT_EQ(scratch_->read("again.irf"), scratch_->read(std::string(g.file) + ".irf"));
  }
}

// The refinement program's resolution reader takes every wavelength, table and time-of-flight
// file with the values written.
TEST_F(IrfFile, TheEnginesReaderReadsEveryFile) {
  for (const Golden& g : goldens()) {
    if (g.c.ireso == 0) continue;
    SCOPED_TRACE(g.file);
    kv::reset_program_state();
    kv::dims().npatt = 1;
    kv::runc().Nph = 1;
    kv::run().Irf_File_Name(1) = golden_dir() + "/" + g.file + ".irf";
    kv::Pattern_Controls& p = kv::pat(1);
    p.Res = g.c.ireso;
    p.Uni = g.c.ireso >= 5 ? 1 : 0;
    kv::Read_Pattern_Irf(1);
    ASSERT_FALSE(kv::Run_Failed()) << kv::run().Run_Error.text();
    const kv::Data_State& d = kv::data();
    const IrfContent& c = g.c;
    if (c.ireso == 4) {
      ASSERT_EQ(d.Irf_Npts(1), 7);
      for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(d.Irf_Pos(i + 1, 1), c.points[i][0], 1e-4f);
        EXPECT_NEAR(d.Irf_Sig(i + 1, 1), c.points[i][1], 1e-6f);
        EXPECT_NEAR(d.Irf_Gam(i + 1, 1), c.points[i][2], 1e-6f);
      }
    } else if (c.ireso >= 5) {
      EXPECT_NEAR(d.Dtt1_i(1), c.dtt[0], 1e-3f);
      if (c.ireso == 5) { EXPECT_NEAR(d.Dtt2_i(1), c.dtt[1], 1e-5f); }
      EXPECT_NEAR(d.Sig2_i(1), c.sig[0], 1e-5f);
      EXPECT_NEAR(d.Sig1_i(1), c.sig[1], 1e-5f);
      EXPECT_NEAR(d.Beta0_i(1), c.alf_be[1], 1e-5f);
      EXPECT_NEAR(d.Alpha1_i(1), c.alf_be[2], 1e-5f);
      if (c.twoth) { EXPECT_NEAR(d.Irf_Two_Theta(1), c.twoth_value, 1e-4f); }
      if (c.d2tot) { EXPECT_NEAR(d.wcross_i(1), c.dtt_t[3], 1e-5f); }
      if (c.alfbt) { EXPECT_NEAR(d.Alpha1t_i(1), c.alf_bt[2], 1e-5f); }
      if (c.gamma) { EXPECT_NEAR(d.Gamma1_i(1), c.gam[1], 1e-5f); }
    } else {
      const int rows = c.uvw_rows;
      for (int k = 1; k <= 2; ++k) {
        const auto& row = c.uvw_values[rows == 2 ? k - 1 : 0];
        EXPECT_NEAR(d.U_inst(k, 1), row[0], 1e-5f);
        EXPECT_NEAR(d.V_inst(k, 1), row[1], 1e-5f);
        EXPECT_NEAR(d.W_inst(k, 1), row[2], 1e-5f);
        EXPECT_NEAR(d.X_inst(k, 1), row[3], 1e-5f);
        EXPECT_NEAR(d.Y_inst(k, 1), row[4], 1e-5f);
      }
      if (c.wave) { EXPECT_NEAR(p.Lambda_Pair(1), c.lambda[0], 1e-4f); }
      if (c.thrg) { EXPECT_NEAR(p.Thmax, c.th_range[2], 1e-4f); }
      if (c.prof) { EXPECT_EQ(p.Npr, c.profile); }
      // RKK after GEOM SYNC gives the same polarisation value again, and the later one holds.
      if (c.rkk) {
        EXPECT_NEAR(p.Rpolarz, c.rkk_value, 1e-4f);
      } else if (c.geom && c.geom_item == 3) {
        EXPECT_NEAR(p.Rpolarz, c.geom_value, 1e-4f);
      }
      if (c.geom && (c.geom_item == 4 || c.geom_item == 6)) { EXPECT_NEAR(p.PSD, c.geom_value, 1e-4f); }
      if (c.geom) { EXPECT_EQ(p.Ilo, (std::array<int32_t, 6>{0, -2, 3, 1, 2, 4}[c.geom_item - 1])); }
      if (c.asym) { EXPECT_NEAR(d.Irf_SL(1, 1), c.asym_values[0], 1e-4f); }
    }
  }
}

// The writer's own rules: a title that names its kind, the radiation check, the profile
// without shapes, kind 0 and values outside the kinds, the table count.
TEST_F(IrfFile, WriterRules) {
  std::vector<std::string> lines;
  std::string error;
  IrfContent c;
  c.ireso = 2;
  c.title = "my ireso 5 file   ";
  ASSERT_TRUE(kedlo::irf_lines(c, lines, error));
  EXPECT_EQ(lines, std::vector<std::string>{"my ireso 5 file"});
  c.ireso = 9;
  c.title = "x";
  ASSERT_TRUE(kedlo::irf_lines(c, lines, error));
  EXPECT_EQ(lines, std::vector<std::string>{"x ireso    9"});

  struct Bad {
    int32_t ireso, item;
    bool refused;
  };
  for (const Bad& b : {Bad{1, 5, true}, Bad{-1, 6, true}, Bad{3, 4, false}, Bad{5, 1, true}, Bad{6, 4, true},
                       Bad{6, 5, false}, Bad{4, 5, false}, Bad{5, 0, false}}) {
    SCOPED_TRACE(b.ireso * 10 + b.item);
    c = {};
    c.ireso = b.ireso;
    c.jobt = true, c.jobt_item = b.item;
    EXPECT_EQ(!kedlo::irf_lines(c, lines, error), b.refused);
    EXPECT_EQ(error, b.refused ? "JOBT and IRESO are incompatibles!" : "");
    if (b.refused) { EXPECT_TRUE(lines.empty()); }
  }
  // A refused write leaves an existing file as it was.
  scratch_->file("keep.irf", "old\n");
  c = {};
  c.ireso = 5;
  c.jobt = true, c.jobt_item = 2;
  const fio::Status st = kedlo::write_irf_file("keep", c);
  EXPECT_EQ(st.message, "JOBT and IRESO are incompatibles!");
  EXPECT_EQ(scratch_->read("keep.irf"), "old\n");

  // Profile 7 writes three zero shapes whatever the grid holds; no item writes the comment only.
  c = {};
  c.ireso = 1;
  c.prof = true, c.profile = 7, c.shape = {1, 2, 3};
  c.jobt = true;
  ASSERT_TRUE(kedlo::irf_lines(c, lines, error));
  EXPECT_EQ(lines, (std::vector<std::string>{" ireso    1", "!       JOBT",
                                             "!      Profile      Shape_1     Shape_2     Shape_3",
                                             "PROF      7         0.0000      0.0000      0.0000"}));
  // The table writes its count clamped to the 60 points the dialog holds.
  c = {};
  c.ireso = 4;
  c.npoints = 75;
  ASSERT_TRUE(kedlo::irf_lines(c, lines, error));
  EXPECT_EQ(lines.size(), 4u + 60u);
  EXPECT_EQ(lines[2], "  60");
}

// The reader's rules on files the editor did not write.
TEST_F(IrfFile, ReaderRules) {
  const std::vector<std::string> text = {
      "   left title  ",
      "",
      "# note",
      "  jobt neuc",
      "prof 5 0.1 0.2",          // four values needed: absent
      "WAVE 1.0 2.0 0.5",
      "GEOM SYNC  zz",           // value unreadable: absent
      "GEOM PSD 3.5",
      "GEOM OTHER",              // keeps PSD
      "RKK 0.25",
      "ASYM 0.1 x",              // absent
      "D2TOF 100.0 2.0",
      "TWOTH 90.0",
      " 1 2 3 4 5 6",
      " 7 8 9 10 11 12",
      " 13 14 15 16 17 18",      // a third row: not kept
      " 4",
      " 1 2 3",
      " 1 2 3 4",                // four numbers: ignored
      " 4 5 6",
      " 1 2 oops",               // unreadable: ignored
  };
  IrfContent c = kedlo::parse_irf_lines(text, 1);
  EXPECT_EQ(c.title, "left title");
  EXPECT_TRUE(c.jobt);
  EXPECT_EQ(c.jobt_item, 4);
  EXPECT_FALSE(c.prof);
  EXPECT_TRUE(c.wave);
  EXPECT_TRUE(c.geom);
  EXPECT_EQ(c.geom_item, 4);
  EXPECT_EQ(c.geom_value, 3.5f);
  EXPECT_TRUE(c.rkk);
  EXPECT_EQ(c.rkk_value, 0.25f);
  EXPECT_FALSE(c.asym);
  EXPECT_TRUE(c.d2tof);
  EXPECT_EQ(c.dtt, (std::array<float, 2>{100.0f, 0.0f}));  // one value for kinds other than 5
  EXPECT_EQ(kedlo::parse_irf_lines(text, 5).dtt, (std::array<float, 2>{100.0f, 2.0f}));
  EXPECT_EQ(c.uvw_rows, 2);
  EXPECT_EQ(c.uvw_values[1][5], 12.0f);
  EXPECT_EQ(c.npoints, 4);
  EXPECT_EQ(c.points_read, 2);
  EXPECT_EQ(c.points[1][2], 6.0f);

  // More than 60 points keeps the first 60.
  std::vector<std::string> many = {"t", "80"};
  for (int i = 0; i < 80; ++i) many.push_back(std::to_string(i) + " 0.1 0.2");
  c = kedlo::parse_irf_lines(many, 4);
  EXPECT_EQ(c.points_read, 60);
  EXPECT_EQ(c.points[59][0], 59.0f);

  // A file that is missing or empty fails with the reader's message and leaves c unchanged.
  scratch_->file("empty.irf", "");
  c.title = "kept";
  for (const char* name : {"missing", "empty"}) {
    EXPECT_EQ(kedlo::read_irf_content(name, 4, c).message, "Error reading IRF File! ");
    EXPECT_EQ(c.title, "kept");
  }
}

// The kind of a first line: the one number after the lower-case word.
TEST_F(IrfFile, KindOfTheFirstLine) {
  struct Case {
    const char* line;
    int32_t kind;
  };
  for (const Case& k : {Case{"title ireso 5", 5}, Case{"title IRESO 5", 0}, Case{"ireso   -1", -1},
                        Case{"no word", 0}, Case{"ireso 5 6", 0}, Case{"ireso", 0}, Case{"ireso 4 (bank)", 0},
                        Case{"x iresolution 3", 3}}) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(kedlo::irf_kind_of_line(k.line), k.kind);
  }
  EXPECT_EQ(kedlo::Read_IRF_Kind("nothing.irf"), 0);
  scratch_->file("t.irf", "bank ireso 6\nireso 4\n");
  EXPECT_EQ(kedlo::Read_IRF_Kind("t.irf"), 6);
}

}  // namespace
