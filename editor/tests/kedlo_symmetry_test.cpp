// "Symmetry Information" under scripts: the pages generated from a symbol against cctbx, typed
// operators with magnetic and displacement matrices and basis functions rebuilt into lines
// that the engine's reader takes back, the Irf reset of profile matching, time-reversal signs,
// refusals, and every round-trip file confirmed unchanged.
#include <fstream>
#include <sstream>

#include "editor/tests/kedlo_job_support.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/test_support.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;

class KedloSymmetry : public kedlo_test::JobTest {
 protected:
  // Runs the dialog of phase p under the script, calling `look` at the first wait.
  void run(int32_t p, int32_t kind, const std::string& script, const std::function<void()>& look = {}) {
    bool looked = false;
    kedlo::dialog_probe() = [&](int32_t dialog, const kit::Message*) {
      if (dialog != 148 || looked || !look) return;
      looked = true;
      look();
    };
    res::play_script(script);
    kedlo::Dialog_PhaSymmetry(p, kind);
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  static std::vector<std::string> lines(int32_t p) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= kv::ph(p).N_Sym_Lines; ++i) out.emplace_back(kv::ph(p).Sym_Text(i).trimmed());
    return out;
  }
  // Saves the job and reads it back with the engine's reader.
  void save_and_read_back() {
    res::play_script("answer 1\n");
    ASSERT_TRUE(kedlo::Save_PCR_File()) << testing::PrintToString(boxes());
    res::play_script("");
    engine_text();
  }
};

struct GroupRow {
  std::string symbol;
  int32_t reduced, centric, laue, multiplicity;
};

std::vector<GroupRow> cctbx_groups() {
  std::ifstream in(murv_test::data_path("symmetry_dialog_groups.txt"));
  std::vector<GroupRow> out;
  std::string line;
  while (std::getline(in, line)) {
    std::replace(line.begin(), line.end(), '|', '\n');
    std::istringstream f(line);
    GroupRow r;
    std::getline(f, r.symbol);
    f >> r.reduced >> r.centric >> r.laue >> r.multiplicity;
    out.push_back(r);
  }
  return out;
}

// Page 145 for a symbol: the Laue class, the centrosymmetric box, the general multiplicity,
// the reduced operators two per row and read-only; OK stores Isy 0 with the reduced count and
// the centring flag and writes no symmetry line.
TEST_F(KedloSymmetry, GeneratedPagesAgreeWithCctbx) {
  const std::vector<GroupRow> groups = cctbx_groups();
  ASSERT_EQ(groups.size(), 16u);
  for (const GroupRow& g : groups) {
    SCOPED_TRACE(g.symbol);
    open_fixture("phases_nuclear");
    ASSERT_EQ(kv::ph(1).Isy, 0);
    kv::ph(1).Spg_Symbol = g.symbol;
    const int32_t lines_before = kv::ph(1).N_Sym_Lines;
    run(1, 0, "click 1246\nclick 1\n", [&] {
      res::select_dialog(145);
      EXPECT_EQ(res::get_option(1235), g.laue);
      EXPECT_EQ(res::get_check(1238), g.centric == 1);
      EXPECT_EQ(res::get_integer(1234), g.multiplicity);
      EXPECT_EQ(res::grid_row_count(1237), (g.reduced + 1) / 2);
      int32_t shown = 0;
      for (int32_t r = 1; r <= res::grid_row_count(1237); ++r)
        for (int32_t c : {2, 5})
          if (!fio::trim(res::get_cell_text(1237, c, r)).empty()) ++shown;
      EXPECT_EQ(shown, g.reduced);
      EXPECT_EQ(res::get_cell_text(1237, 2, 1), "x,y,z");
      EXPECT_EQ(res::get_state(1234), kit::FieldState::Disabled);
      res::select_dialog(148);
      EXPECT_TRUE(res::tab_page_enabled(1216, 1));
      EXPECT_FALSE(res::tab_page_enabled(1216, 2));
      EXPECT_FALSE(res::tab_page_enabled(1216, 3));
    });
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(kv::ph(1).Isy, 0);
    EXPECT_EQ(kv::ph(1).Nsym, g.reduced);
    EXPECT_EQ(kv::ph(1).Cen, g.centric == 1 ? 2 : 1);
    EXPECT_EQ(kv::ph(1).N_Sym_Lines, lines_before);
  }
}

// The operators stand on one line each, in columns wide enough for their 40 characters: a
// long operator is never broken at a sign.
TEST_F(KedloSymmetry, OperatorsAreNotWrapped) {
  open_fixture("phases_nuclear");
  kv::ph(1).Spg_Symbol = "P b c a";
  auto& be = kit::qt::Backend::instance();
  run(1, 0, "click 1246\nclick 2\n", [&] {
    const auto grid = be.field_look(145, 1237);
    EXPECT_FALSE(grid.wraps);
    ASSERT_EQ(grid.column_widths.size(), 6u);
    const int32_t room = grid.column_widths[1];
    EXPECT_GE(room, 40 * 5);
    EXPECT_EQ(grid.column_widths[4], room);
  });
}

// Four typed operators with two magnetic matrices each give SYMM, MSYM, MSYM per operator,
// the phases in (f8.3); the saved file reads back to the same operators and matrices.
TEST_F(KedloSymmetry, TypedOperatorsWithMagneticMatricesReadBack) {
  open_fixture("magnetic_centred");
  ASSERT_EQ(kv::ph(1).Isy, -1);
  ASSERT_EQ(kv::ph(1).Jbt, 1);
  const char* const ops[] = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
  const char* const rot[] = {"u,v,w", "-u,v,-w", "u,-v,w", "-u,-v,-w"};
  std::string script = "spin 1234 4\n";
  for (int32_t j = 1; j <= 4; ++j)
    script += "cell 1237 " + std::to_string(j % 2 ? 2 : 5) + "," + std::to_string((j + 1) / 2) + " \"" + ops[j - 1] +
        "\"\n";
  script += "tab 1216 2\nspin 1240 2\n";
  for (int32_t r = 1; r <= 8; ++r)
    script += "cell 1241 2," + std::to_string(r) + " \"" + rot[(r - 1) % 4] + "\"\ncell 1241 3," + std::to_string(r) +
              " \"" + (r % 2 ? "0.25" : "0") + "\"\n";
  run(1, 1, script + "click 1\n", [] {
    res::select_dialog(145);
    EXPECT_EQ(res::get_integer(1234), 8);  // every listed operator, centring copies included
    EXPECT_EQ(res::grid_row_count(1237), 4);
    EXPECT_EQ(res::get_cell_text(1237, 2, 3), "x+1/2,y+1/2,z");
    res::select_dialog(149);
    EXPECT_EQ(res::grid_row_count(1241), 8);
    EXPECT_EQ(res::get_cell_text(1241, 2, 2), "-u,v,-w");
    EXPECT_EQ(res::get_cell_text(1241, 3, 2), "0.000");
  });
  ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  std::vector<std::string> want;
  for (int32_t j = 1; j <= 4; ++j) {
    want.push_back(std::string("SYMM ") + ops[j - 1]);
    for (int32_t m = 1; m <= 2; ++m) {
      const int32_t r = 2 * (j - 1) + m;
      want.push_back(std::string("MSYM ") + rot[(r - 1) % 4] + (r % 2 ? ",   0.250" : ",   0.000"));
    }
  }
  EXPECT_EQ(lines(1), want);
  EXPECT_EQ(kv::ph(1).Nsym, 4);
  EXPECT_EQ(kv::ph(1).MagMat, 2);
  save_and_read_back();
  EXPECT_EQ(kv::ph(1).Nsym, 4);
  EXPECT_EQ(kv::ph(1).MagMat, 2);
  EXPECT_EQ(lines(1), want);
  for (int32_t j = 1; j <= 4; ++j) {
    EXPECT_FLOAT_EQ(kv::ph(1).Mag_Phase(1, j), 0.25f);
    EXPECT_FLOAT_EQ(kv::ph(1).Mag_Phase(2, j), 0.0f);
  }
  EXPECT_EQ(kv::ph(1).Mag_Rot_Code(1, 1), kv::ph(1).Mag_Rot_Code(1, 3));  // both u,v,w
  EXPECT_NE(kv::ph(1).Mag_Rot_Code(1, 1), kv::ph(1).Mag_Rot_Code(2, 1));
}

// Two operators with one complex representation: SYMM, BASR, BASI twice, MagMat -1, the
// indicators kept; the saved file reads back to the same basis functions.
TEST_F(KedloSymmetry, BasisFunctionsOfOneComplexRepresentation) {
  open_fixture("phases_magnetic");
  ASSERT_EQ(kv::ph(2).Isy, -2);
  ASSERT_EQ(kv::ph(2).MagMat, -2);
  const char* const basis[] = {"1 0 0  0 1 0  0 0 1", "0 0 0  0 0 0  0 0 2", "-1 0 0  0 1 0  0 0 -1",
                               "0 0 0  0 0 0  0 0 4"};
  std::string script = "tab 1216 3\nspin 1250 1\n";
  for (int32_t r = 1; r <= 4; ++r) script += "cell 1243 2," + std::to_string(r) + " \"" + basis[r - 1] + "\"\n";
  run(2, 1, script + "click 1\n", [] {
    res::select_dialog(150);
    EXPECT_EQ(res::get_integer(1250), 2);
    EXPECT_TRUE(res::get_check(1252));
    EXPECT_EQ(res::grid_row_count(1243), 8);
    EXPECT_EQ(res::get_grid_row_label(1243, 2), "Imag");
    EXPECT_EQ(res::get_cell_text(1243, 2, 5), "-1 0 0  0 1 0  0 0 -1");
    EXPECT_EQ(res::get_cell_option(1244, 2, 1), 2);  // "Imaginary"
  });
  ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  const std::vector<std::string> want =
      {"SYMM x,y,z",   std::string("BASR ") + basis[0], std::string("BASI ") + basis[1],
                                         "SYMM -x,y,-z", std::string("BASR ") + basis[2],
                                         std::string("BASI ") + basis[3]};
  EXPECT_EQ(lines(2), want);
  EXPECT_EQ(kv::ph(2).MagMat, -1);
  EXPECT_EQ(kv::ph(2).N_Bas, 3);
  save_and_read_back();
  EXPECT_EQ(lines(2), want);
  EXPECT_EQ(kv::ph(2).MagMat, -1);
  EXPECT_EQ(kv::ph(2).N_Bas, 3);
  EXPECT_EQ(kv::ph(2).Ci_Indicator(1), 1);
  EXPECT_EQ(kv::ph(2).Ci_Indicator(2), 0);
}

// Kind 15: an operator's displacement matrices come before its magnetic ones, as the reader
// takes them, so an edited phase reads back with each matrix in its place.
TEST_F(KedloSymmetry, DisplacementLinesPrecedeMagneticOnes) {
  open_fixture("phases_magnetic");
  const int32_t p = 4;
  ASSERT_EQ(kv::ph(p).Jbt, 15);
  run(p, 15, "tab 1216 2\ncell 1242 3,1 \"0.25\"\nclick 1\n");
  ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(lines(p), (std::vector<std::string>{"SYMM x,y,z", "DSYM u,v,w,   0.250", "MSYM u,v,w,   0.000",
                                                 "SYMM -x,y,-z", "DSYM -u,v,-w,   0.500", "MSYM u,-v,w,   0.000"}));
  save_and_read_back();
  EXPECT_FLOAT_EQ(kv::ph(p).DepMat_Phase(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(kv::ph(p).DepMat_Phase(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(kv::ph(p).Mag_Phase(1, 2), 0.0f);
  EXPECT_NE(kv::ph(p).Mag_Rot_Code(1, 2), kv::ph(p).DepMat_Code(1, 2));  // u,-v,w and -u,v,-w
}

// A new symbol resets the reflection-list source of every pattern for profile matching with
// a constant scale factor (kind 2 or -2) only; the case of the letters does not count.
TEST_F(KedloSymmetry, SymbolChangeResetsIrfOfProfileMatching) {
  struct Case {
    int32_t kind;
    const char* symbol;
    bool reset;
  };
  for (const Case& c : {Case{2, "P 1", true}, Case{-2, "P 1", true}, Case{0, "P 1", false},
                        Case{2, "", false}}) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.symbol);
    open_fixture("phases_nuclear");
    kv::php(1, 1).Irf = 2;
    const std::string old = std::string(kv::ph(1).Spg_Symbol.trimmed());
    std::string lower = old;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    run(1, c.kind, "type 1233 \"" + (std::string(c.symbol).empty() ? lower : std::string(c.symbol)) + "\"\nclick 1\n");
    EXPECT_EQ(kv::php(1, 1).Irf, c.reset ? 0 : 2);
  }
}

// Time-reversal boxes of the nuclear-and-magnetic kinds with the magnetic-symmetry flag: shown
// from the signs and stored from the boxes, the inversion's sign after the operators'.
TEST_F(KedloSymmetry, TimeReversalSigns) {
  open_fixture("phases_nuclear");
  kv::Phase_Controls& f = kv::ph(1);
  f.Spg_Symbol = "P 1 21/c 1";
  f.Jbt = 10;
  f.MAG_SYMMETRY_FLAG = 1;
  f.Nsym = 2;
  f.Cen = 2;
  f.Time_Rev(1) = 1;
  f.Time_Rev(2) = -1;
  f.Time_Rev(3) = 1;
  run(1, 10, "click 1237 3,1\ncheck 1248\nclick 1\n", [] {
    res::select_dialog(145);
    EXPECT_FALSE(res::get_cell_check(1237, 3, 1));
    EXPECT_TRUE(res::get_cell_check(1237, 6, 1));
    EXPECT_EQ(res::get_state(1248), kit::FieldState::Enabled);
    EXPECT_FALSE(res::get_check(1248));
  });
  EXPECT_EQ(f.Time_Rev(1), -1);
  EXPECT_EQ(f.Time_Rev(2), -1);
  EXPECT_EQ(f.Time_Rev(3), -1);
  // Kind 0: neither shown nor stored.
  f.Jbt = 0;
  run(1, 0, "click 1\n", [] {
    res::select_dialog(145);
    EXPECT_EQ(res::get_state(1248), kit::FieldState::Disabled);
  });
  EXPECT_EQ(f.Time_Rev(1), -1);
}

// An empty operator cell keeps the dialog open with "Symmetry Operators undefined"; a symbol
// the library cannot build shows the builder's message and leaves the phase alone on Cancel.
TEST_F(KedloSymmetry, RefusalsKeepTheDialogOpen) {
  open_fixture("magnetic_centred");
  const std::vector<std::string> before = lines(1);
  run(1, 1, "cell 1237 2,1 \"\"\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Information Message | Symmetry Operators undefined"}));
  EXPECT_EQ(lines(1), before);  // a refused OK stores nothing

  kit::qt::Backend::instance().log().clear();
  open_fixture("phases_nuclear");
  const std::string symbol(kv::ph(1).Spg_Symbol.trimmed());
  run(1, 0, "type 1233 \"Q 9 z\"\nclick 1246\nanswer 1\nclick 1\nanswer 1\nclick 2\n");
  ASSERT_EQ(boxes().size(), 2u) << testing::PrintToString(boxes());
  EXPECT_EQ(boxes()[0].rfind("Error Message | ", 0), 0u);
  EXPECT_EQ(kv::ph(1).Spg_Symbol.trimmed(), symbol);
  EXPECT_EQ(kv::ph(1).Isy, 0);
}

// Every phase of every round-trip file through the phases dialog's Symmetry button, confirmed
// without a change, then Save: the text of the file as read.
TEST_F(KedloSymmetry, RoundTripFilesConfirmedUnchanged) {
  for (const std::string& name : kedlo_test::round_trip_fixtures()) {
    SCOPED_TRACE(name);
    open_fixture(name);
    res::play_script("answer 1\n");
    ASSERT_TRUE(kedlo::Save_PCR_File());
    const std::string expected = murv_test::slurp("job.pcr");
    std::string script;
    for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
      script += "click 1232\nclick 1\n";
      if (k < kv::runc().Nph) script += "click 1140\n";
    }
    res::play_script(script + "click 1\n");
    kedlo::Dialog_Phases();
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    res::play_script("answer 1\n");
    ASSERT_TRUE(kedlo::Save_PCR_File());
    res::play_script("");
    EXPECT_EQ(murv_test::slurp("job.pcr"), expected);
    kedlo::editor().Edited = false;
  }
}

}  // namespace
