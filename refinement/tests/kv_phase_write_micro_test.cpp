// The microstructure lines of a phase's run against layouts made independently (C printf for
// the fixed fields, G fields by hand): the strain tables of the Laue classes in S_hkl and
// harmonic form, the strain, quadratic-size and Lorentzian rules, the size models, the shift
// models with their Laue-class coefficients, and the TLS lines.
#include <string>
#include <vector>

#include "kv_phase_write_test_support.h"

namespace {

using kv::ph;
using kv::php;
using kv_test::fixed;

// Compares whole blocks of output lines for phase 1 and pattern 1, so a missing line, an extra
// line or a different blank fails a test.
class MicroLines : public kv_test::PhaseWriteTest {
 protected:
  // The base set-up comes first, since the fill writes into the state that it prepares. Each slot
  // gets its own value and codeword, slot 33 holding 0.33 and 331, so a writer that takes a wrong
  // slot shows in the text. The fill reaches slot 100 because the TLS lines use 98 to 100.
  void SetUp() override {
    PhaseWriteTest::SetUp();
    // Slot s holds 0.01 s with the codeword 10 s + 1.
    for (int32_t s = 18; s <= 100; ++s) v(1, s) = 0.01f * float(s), c(1, s) = float(10 * s + 1);
  }
  // The writers run in the order size, strain, TLS. An expected block that mixes them must list
  // the size lines before the strain lines.
  std::vector<std::string> micro() {
    return lines_of([](kv::PcrOutput& out) {
      kv::write_size_lines(out, 1, 1);
      kv::write_strain_lines(out, 1, 1);
      kv::write_tls_lines(out, 1, 1);
    });
  }
  // Values of slots first.. first + n - 1 in fields of w with d decimals, their codes with cd.
  static std::vector<std::string> pair(int32_t first, int32_t n, int w, int d, int cd = 2) {
    std::string a, b;
    for (int32_t s = first; s < first + n; ++s) a += fixed(0.01 * s, w, d), b += fixed(10 * s + 1, w, cd);
    return {a, b};
  }
  // The same in g13.5 for values 0.1 <= x < 1 and f13.2 for codes.
  static std::vector<std::string> g_pair(int32_t first, int32_t n) {
    std::string a, b;
    for (int32_t s = first; s < first + n; ++s) a += fixed(0.01 * s, 9, 5) + "    ", b += fixed(10 * s + 1, 13, 2);
    return {a, b};
  }
  static void add(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
};

// One comment line of a table and the number of slots printed below it. The text is a plain
// pointer, so the string behind it must outlive the table.
struct TableLine {
  const char* comment;
  int32_t n;
};
// The two layouts of one Strain_Model: shkl is expected for Str 1 and harmonic for Str 4.
struct StrainCase {
  int32_t model;
  std::vector<TableLine> shkl, harmonic;
};

// The slots run on from one table line to the next, starting at 18. Model 1 prints 15 terms in
// S_hkl form, slots 18 to 32, but only six in harmonic form, slots 18 to 23. Trailing blanks and
// uneven spacing in the comments are part of the expected text.
TEST_F(MicroLines, StrainTablesOfTheLaueClasses) {
  const std::vector<StrainCase> cases = {
      {1,
       {{"!   S_400         S_040         S_004         S_220         S_202", 5},
        {"!   S_022         S_211         S_121         S_112         S_310", 5},
        {"!   S_301         S_130         S_103         S_013         S_031", 5}},
       {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 5},
        {"!     Y22-                                                         (Strain)", 1}}},
      {2,
       {{"!   S_400         S_040         S_004         S_220         S_202", 5},
        {"!       S_022         S_121         S_301         S_103", 4}},
       {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 5},
        {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 4}}},
      {-2,
       {{"!       S_400         S_040         S_004         S_220         S_202", 5},
        {"!       S_022         S_112         S_310         S_130", 4}},
       {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 5},
        {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 4}}},
      {3,
       {{"!      S_400        S_040        S_004        S_220        S_202        S_022", 6}},
       {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 6}}},
      {4,
       {{"!       S_400         S_004         S_220         S_202", 4}},
       {{"!       Y00           Y20           Y40           Y44+  (Strain)", 4},
        {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 4}}},
      {5,
       {{"!       S_400         S_004         S_220         S_202", 4}},
       {{"!       Y00           Y20           Y40           Y44+   (Strain)", 4},
        {"!       Y60           Y64+                               (Strain)", 2}}},
      {6,
       {{"!       S_400         S_004         S_112         S_211", 4}},
       {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4},
        {"!       Y43-                                             (Strain)", 1}}},
      {7,
       {{"!       S_400         S_004         S_112         S_211", 4}},
       {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4},
        {"!       Y60           Y63-          Y66+                (Strain)", 3}}},
      {8,
       {{"!       S_400         S_004         S_112", 3}},
       {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4},
        {"!       Y43-                                             (Strain)", 1}}},
      {9,
       {{"!       S_400         S_004         S_112", 3}},
       {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4},
        {"!       Y60           Y63-          Y66+                (Strain)", 3}}},
      {10,
       {{"!       S_400         S_004         S_112", 3}},
       {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4},
        {"!       Y60           Y63-          Y66+                (Strain)", 3}}},
      {11,
       {{"!       S_400         S_004         S_112", 3}},
       {{"!       Y00           Y20           Y40           Y60     (Strain)", 4},
        {"!       Y66+          Y66-                                (Strain)", 2}}},
      {12,
       {{"!       S_400         S_004         S_112", 3}},
       {{"!       Y00           Y20           Y40           Y60      (Strain)", 4},
        {"!       Y66+                                               (Strain)", 1}}},
      {13,
       {{"!       S_400         S_220", 2}},
       {{"!         K00            K41           K61           K62           K81   (Strain)", 5}}},
      {14,
       {{"!       S_400         S_220", 2}},
       {{"!          K00           K41           K61           K81   (Strain)", 4}}},
  };
  for (const StrainCase& k : cases) {
    for (const int32_t str : {1, 4}) {
      SCOPED_TRACE("IstrainModel " + std::to_string(k.model) + " Str " + std::to_string(str));
      ph(1).Str = str, ph(1).Strain_Model = k.model;
      // Model 3 puts six terms on a line in fields of 13 columns; the other models use 14.
      const int w = k.model == 3 ? 13 : 14;
      std::vector<std::string> want;
      int32_t s = 18;
      bool first = true;
      for (const TableLine& l : str == 1 ? k.shkl : k.harmonic) {
        want.push_back(l.comment);
        // Codes have two decimals except on the first line of model 2 in S_hkl form, where they
        // have six like the values. The second line of that table, and both lines of model -2,
        // keep two.
        add(want, pair(s, l.n, w, 6, first && k.model == 2 && str == 1 ? 6 : 2));
        s += l.n;
        first = false;
      }
      EXPECT_EQ(micro(), want);
    }
  }
}

TEST_F(MicroLines, StrainSizeAndLorentzianRules) {
  const std::string general = "! 12 General strain parameters:";
  // The quadratic form has two headings. This one ends in a blank and is followed by a line of
  // column names; the plain one has neither.
  const std::string headed = "! Generalised size parameters (quadratic form): ";
  const std::string columns = "!      h2           k2           l2          2hk          2hl          2kl";
  const std::string plain = "! Generalised size parameters (quadratic form):";
  const std::string lorentz = "!  Lorentzian strain coeff.+ code ";
  // The value and the codeword of slot 33 share one line here, unlike the tables, where codes have
  // a line of their own.
  const std::string lorentz_values = fixed(0.33, 14, 5) + fixed(331, 14, 5);
  // The twelve strain parameters are slots 21 to 32 in two groups of six, each with its own code
  // line. The additional block below prints the same slots under another heading.
  std::vector<std::string> twelve = {general};
  add(twelve, g_pair(21, 6));
  add(twelve, g_pair(27, 6));
  // Both quadratic blocks print slots 51 to 56 and differ only in the heading.
  std::vector<std::string> quad_headed = {headed, columns}, quad_plain = {plain};
  add(quad_headed, g_pair(51, 6));
  add(quad_plain, g_pair(51, 6));
  std::vector<std::string> additional = {"! 12 Additional strain parameters:"};
  add(additional, g_pair(21, 6));
  add(additional, g_pair(27, 6));
  // The S_hkl table of model 5, starting at slot 18, as the cases with Str -1 expect it.
  std::vector<std::string> tetragonal = {"!       S_400         S_004         S_220         S_202"};
  add(tetragonal, pair(18, 4, 14, 6));
  std::vector<std::string> mmm_harmonics = {
      "!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)"};
  add(mmm_harmonics, pair(18, 6, 13, 6));
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
  };
  // Five terms from slot 21 with five decimals, where the Laue-class tables have six.
  std::vector<std::string> five = {"! 5 additional strain parameters (IstrainModel>8)"};
  add(five, pair(21, 5, 14, 5));
  const std::vector<std::string> lor = {lorentz, lorentz_values};
  struct Case {
    int32_t str, model, size, npr;
    std::vector<std::string> want;
  };
  // With Npr 7 the Lorentzian line closes the block when Strain_Model is not 0 or when Str is 1 or
  // 3; Str 0, 2 and 4 with model 0 go without it. Str -1 prints the twelve general parameters for
  // model 0, but the plain quadratic form and the Laue table for model 5. Size model 30 brings the
  // headed quadratic form even with Str 0, and ahead of the plain one when both appear.
  const Case cases[] = {
      {0, 7, 0, 7, join({{fixed(0, 8, 4) + fixed(0, 8, 4) + fixed(1, 8, 4) + std::string(12, ' ') +
                          " Axial vector for microstrains"},
                         lor})},
      {0, 9, 0, 5, five},
      {0, 3, 0, 7, lor},
      {0, 0, 0, 7, {}},
      {1, 0, 0, 7, join({twelve, lor})},
      {1, -1, 0, 7, lor},
      {-1, 0, 0, 5, twelve},
      {-1, 5, 0, 5, join({quad_plain, tetragonal})},
      {2, 0, 0, 7, quad_headed},
      {2, 4, 0, 7, join({quad_headed, lor})},
      {0, 0, 30, 5, quad_headed},
      {3, 0, 0, 7, join({quad_plain, additional, lor})},
      {-1, 5, 30, 5, join({quad_headed, quad_plain, tetragonal})},
      {4, 0, 0, 7, twelve},
      {4, 3, 0, 7, join({mmm_harmonics, lor})},
  };
  // Appears only in the first case, Str 0 with model 7, the one that prints the strain axis.
  ph(1).Strain_Axis(3) = 1.0f;
  for (const Case& k : cases) {
    SCOPED_TRACE("Str " + std::to_string(k.str) + " IstrainModel " + std::to_string(k.model) + " size " +
                 std::to_string(k.size) + " Npr " + std::to_string(k.npr));
    // All four controls are set on each pass because the state is not reset between cases.
    ph(1).Str = k.str, ph(1).Strain_Model = k.model, ph(1).Size_Model = k.size, php(1, 1).Npr = k.npr;
    EXPECT_EQ(micro(), k.want);
  }
}

TEST_F(MicroLines, SizeModels) {
  ph(1).Size_Axis(3) = 1.0f;
  // Each row is one reflection condition of eight integers. The first three go to Cond_Par and the
  // last five to Size_Cond, so Size_Cond(1, 1) is cond[0][3] = 1.
  const int32_t cond[3][8] = {{1, 0, 0, 1, 0, 0, 2, 0}, {0, 1, 0, 0, 1, 0, 2, 1}, {0, 0, 1, 0, 0, 1, 4, 0}};
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) ph(1).Cond_Par(j, i) = cond[i - 1][j - 1];
    for (int32_t j = 1; j <= 5; ++j) ph(1).Size_Cond(j, i) = cond[i - 1][j + 2];
  }
  const std::string axis = "  0.0000  0.0000  1.0000" + std::string(12, ' ') + " Platelet-Needle vector (Size)";
  std::vector<std::string> selective = {"! Selective Size-Broadening:",
                                        "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code"};
  // Row i ends with the value and code of slot 51 + i, so the first row closes with 0.51000 and
  // 511.000. The three indices are 3 columns wide and the five condition numbers 7, with four
  // blanks between.
  for (int32_t i = 0; i < 3; ++i) {
    std::string l;
    for (int32_t j = 0; j < 3; ++j) l += fixed(cond[i][j], 3, 0);
    l += "    ";
    for (int32_t j = 3; j < 8; ++j) l += fixed(cond[i][j], 7, 0);
    selective.push_back(l + fixed(0.01 * (51 + i), 12, 5) + fixed(10 * (51 + i) + 1, 10, 3));
  }
  struct Harm {
    int32_t model;
    std::vector<TableLine> lines;
  };
  // Model -18 also prints a harmonic table, so a negative Size_Model does not by itself mean
  // selective broadening, as -3 does.
  const Harm harmonics[] = {
      {15,
       {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 6},
        {"!   Y42-       Y44+        Y44-", 3}}},
      {16, {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 6}, {"!   Y66+ ", 1}}},
      {17, {{"!   K00        K41         K61        K62         K81 ", 5}}},
      {-18, {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 6}}},
      {19, {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 6}}},
      {20, {{"!   Y00        Y20         Y40        Y43+        Y43- ", 5}}},
      {21, {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 6}, {"!   Y64+       Y64-+ ", 2}}},
      {22, {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 6}}},
  };
  // Models 1 and -1 both print just the axis line, without any slot values.
  ph(1).Size_Model = 1;
  EXPECT_EQ(micro(), std::vector<std::string>{axis});
  ph(1).Size_Model = -1;
  EXPECT_EQ(micro(), std::vector<std::string>{axis});
  ph(1).Size_Model = -3;
  EXPECT_EQ(micro(), selective);
  // Nothing is printed for -10, although the axis and the three conditions are still set from the
  // cases above.
  ph(1).Size_Model = -10;
  EXPECT_TRUE(micro().empty());
  for (const Harm& h : harmonics) {
    SCOPED_TRACE("Size-Model " + std::to_string(h.model));
    ph(1).Size_Model = h.model;
    std::vector<std::string> want;
    // The harmonic terms start at the same slot 51 as the selective sizes and run on over the
    // second line: model 15 uses 51 to 56, then 57 to 59.
    int32_t s = 51;
    for (const TableLine& l : h.lines) {
      want.push_back(l.comment);
      add(want, pair(s, l.n, 11, 6));
      s += l.n;
    }
    EXPECT_EQ(micro(), want);
  }
}

TEST_F(MicroLines, ShiftModels) {
  ph(1).Sol = 1;
  ph(1).Shift_Axis(1) = 1.0f;
  // Gives condition i a 1 at place i and a 2 at place 4. Place 5 is not set and is expected to
  // print as 0.
  for (int32_t i = 1; i <= 3; ++i) ph(1).Shift_Cond(i, i) = 1, ph(1).Shift_Cond(4, i) = 2;
  // Write_Shift_Lines is not among the writers of micro(), so these lines are collected on their
  // own.
  auto shifts = [&] { return lines_of([](kv::PcrOutput& out) { kv::Write_Shift_Lines(out, 1, 1); }); };
  // The three lines that open the block for each ModS tested here: the names, slots 38 to 40 with
  // ModS as the last field, and the codes, which have no entry under ModS.
  auto head = [&](int32_t mods) {
    return std::vector<std::string>{"!   Shift1    Shift2    Shift3    ModS",
                                    fixed(0.38, 10, 5) + fixed(0.39, 10, 5) + fixed(0.40, 10, 5) + fixed(mods, 8, 0),
                                    fixed(381, 10, 2) + fixed(391, 10, 2) + fixed(401, 10, 2)};
  };
  ph(1).ModS = 5;
  EXPECT_EQ(shifts(), head(5));
  for (int32_t m : {1, -1}) {
    ph(1).ModS = m;
    std::vector<std::string> want = head(m);
    want.push_back("  1.0000  0.0000  0.0000" + std::string(12, ' ') + " Shift-cos(1) or Shift-sin(-1) axis");
    EXPECT_EQ(shifts(), want);
  }
  ph(1).ModS = -3;
  std::vector<std::string> want = head(-3);
  want.push_back("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
  for (int32_t j = 1; j <= 3; ++j) {
    std::string l(13, ' ');
    for (int32_t n = 1; n <= 5; ++n) l += fixed(n == j ? 1 : n == 4 ? 2 : 0, 7, 0);
    // Condition j uses slot 63 + j, so the rows end with 0.64 and 641, 0.65 and 651, 0.66 and 661.
    want.push_back(l + fixed(0.01 * (63 + j), 12, 5) + fixed(10 * (63 + j) + 1, 10, 3));
  }
  EXPECT_EQ(shifts(), want);

  // The expected quadratic terms, one table line, and the quartic terms, one or more lines, of a
  // ModS beyond 100 in size.
  struct Laue {
    int32_t mods;
    TableLine d2;
    std::vector<TableLine> d4;
  };
  // Shared by several classes and held as named strings because the table keeps only their c_str()
  // pointers; they must live until the loop below ends.
  const std::string tet = "!   D4_400      D4_004      D4_220      D4_202 ";
  const std::string rho = "!   D4_400      D4_004      D4_112      D4_211";
  const std::string hex = "!   D4_400      D4_004      D4_112";
  const std::string cub = "!   D4_400      D4_220    ";
  // The size of ModS is 100 plus the number of the Laue class, and the minus sign of -102 selects
  // the 2/m setting with c as the unique axis. The strain tables use the same numbers without the
  // 100.
  const Laue classes[] = {
      {101, {"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 6},
       {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5},
        {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 5},
        {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 5}}},
      {102, {"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 4},
       {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5},
        {"!   D4_022      D4_121      D4_301      D4_103", 4}}},
      {-102, {"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 4},
       {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5},
        {"!   D4_022      D4_112      D4_310      D4_130", 4}}},
      {103, {"!   D2_200      D2_020      D2_002    (Laue:mmm)", 3},
       {{"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 6}}},
      {104, {"!   D2_200      D2_002     (Laue:4/m)", 2}, {{tet.c_str(), 4}}},
      {105, {"!   D2_200      D2_002     (Laue:4/mmm) ", 2}, {{tet.c_str(), 4}}},
      {106, {"!   D2_200      D2_002     (Laue:-3 R)  ", 2}, {{rho.c_str(), 4}}},
      {107, {"!   D2_200      D2_002     (Laue:-3m R)", 2}, {{rho.c_str(), 4}}},
      {108, {"!   D2_200      D2_002     (Laue:-3 H)", 2}, {{hex.c_str(), 3}}},
      {109, {"!   D2_200      D2_002     (Laue:-3m1)", 2}, {{hex.c_str(), 3}}},
      {110, {"!   D2_200      D2_002     (Laue:-31m)", 2}, {{hex.c_str(), 3}}},
      {111, {"!   D2_200      D2_002     (Laue:6/m)", 2}, {{hex.c_str(), 3}}},
      {112, {"!   D2_200      D2_002     (Laue:6/mmm)", 2}, {{hex.c_str(), 3}}},
      {113, {"!   D2_200     (Laue: m3)", 1}, {{cub.c_str(), 2}}},
      {114, {"!   D2_200     (Laue: m3m)", 1}, {{cub.c_str(), 2}}},
  };
  for (const Laue& l : classes) {
    SCOPED_TRACE("ModS " + std::to_string(l.mods));
    ph(1).ModS = l.mods;
    std::vector<std::string> w = head(l.mods);
    w.push_back(l.d2.comment);
    // The quadratic terms start at slot 64, the slot that the first shift condition uses when ModS
    // is -3.
    add(w, pair(64, l.d2.n, 12, 5));
    // The quartic terms start at slot 70 however many quadratic terms there are. Class 101 fills
    // 64 to 69 and goes on to 84, while 113 uses slot 64 and then 70 and 71, skipping those
    // between.
    int32_t s = 70;
    for (const TableLine& d : l.d4) {
      w.push_back(d.comment);
      add(w, pair(s, d.n, 12, 5));
      s += d.n;
    }
    EXPECT_EQ(shifts(), w);
  }
}

// Each parameter has one line with its name, value and code, from slot 98 on: slot 100 prints
// 1.000000 and 1001.000000.
TEST_F(MicroLines, TlsLinesOfRigidBodyPhases) {
  ph(1).Jbt = -4, ph(1).Furth = 3;
  ph(1).Furth_Name(1) = "T11", ph(1).Furth_Name(2) = "L22_group_one", ph(1).Furth_Name(3) = "S12";
  const std::vector<std::string> want = {
      "! TLS parameters: ", "T11                 0.980000    981.000000", "L22_group_one       0.990000    991.000000",
      "S12                 1.000000   1001.000000"};
  EXPECT_EQ(micro(), want);
  // A negative Furth still prints the heading but no parameter lines.
  ph(1).Furth = -2;
  EXPECT_EQ(micro(), std::vector<std::string>{"! TLS parameters: "});
  // With Jbt 0 not even the heading appears, although Furth is 3 again and the names are still
  // set.
  ph(1).Jbt = 0, ph(1).Furth = 3;
  EXPECT_TRUE(micro().empty());
}

}  // namespace
