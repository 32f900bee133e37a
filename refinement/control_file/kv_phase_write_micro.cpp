// The microstructure lines of a phase's run: shift coefficients by Laue class, size-model lines,
// strain lines with the quadratic-form size, and TLS lines. Comment lines are written as they
// stand, trailing blanks included; each names its coefficients, which fill consecutive slots.
#include <cstdlib>
#include <string>
#include <vector>

#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_phase_writer_detail.h"

namespace kv {

using namespace phase_write;

namespace {

// The coefficients a comment line names: its words with an "_" or of the form Y00, K41.
int32_t names_in(std::string_view comment) {
  // The count drives both formats and slots: a coefficient added to or dropped from a comment line
  // changes how many values stand under it and moves the slots of the lines after it. "!   D2_200
  // D2_020      D2_002    (Laue:mmm)" gives 3, since "!" and "(Laue:mmm)" hold no underscore.
  int32_t n = 0;
  std::size_t i = 0;
  while (i < comment.size()) {
    while (i < comment.size() && comment[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < comment.size() && comment[i] != ' ') ++i;
    // Trailing blanks leave an empty word here, which holds no "_" and is stopped by the size test
    // below before its characters are read, so it adds nothing.
    const std::string_view w = comment.substr(b, i - b);
    if (w.find('_') != std::string_view::npos ||
        (w.size() > 1 && (w[0] == 'Y' || w[0] == 'K') && w[1] >= '0' && w[1] <= '9'))
      ++n;
  }
  return n;
}

// Comment lines of one group, the values of consecutive slots from `first` under each with
// `width`-column fields (`decimals` for values, two for codes; code_decimals_first for the
// codes of the first line). Returns the next slot.
struct Layout {
  // With the defaults, a line naming four coefficients gets "(4f14.6)" for the values and
  // "(4f14.2)" for the codes.
  int32_t width = 14, decimals = 6, code_decimals_first = 2;
};
int32_t write_named_group(PcrOutput& out, int32_t p, int32_t k, int32_t first,
                          std::initializer_list<std::string_view> comments, Layout l = {}) {
  int32_t s = first;
  bool first_line = true;
  for (std::string_view text : comments) {
    // The count comes from the text itself, so the heading, the field count and the slot advance
    // cannot disagree.
    const int32_t n = names_in(text);
    out.put("(a)", text);
    const std::string w = std::to_string(l.width);
    const std::string fv = "(" + std::to_string(n) + "f" + w + "." + std::to_string(l.decimals) + ")";
    // The special decimals apply to the first comment line of a call. A caller that passes its
    // lines one per call, as write_strain_table does, has to reset the setting itself.
    const std::string fc =
        "(" + std::to_string(n) + "f" + w + "." + std::to_string(first_line ? l.code_decimals_first : 2) + ")";
    slot_run(out, p, k, s, n, fv, fc);
    s += n;
    first_line = false;
  }
  // The returned slot lets a caller chain calls: five names from slot 51 return 56, where the next
  // line goes on.
  return s;
}

// ---- shift coefficients ----------------------------------------------------------------------------

struct ShiftClass {
  // One line naming up to six D2 coefficients, for slots from 64 on, and the D4 lines, whose names
  // run on without a gap from slot 70.
  std::string_view d2;
  std::vector<std::string_view> d4;
};

// Gives the table of a ModS value, or null where ModS names no class; the caller then writes
// nothing. The tables are static, so the pointer stays valid after the return.
const ShiftClass* shift_class(int32_t mods) {
  // The fullest class: six D2 names take slots 64 to 69 and fifteen D4 names take 70 to 84. The D2
  // part thus ends right before the D4 part begins.
  static const ShiftClass c101{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)",
                                {"!   D4_400      D4_040      D4_004      D4_220      D4_202",
                                 "!   D4_022      D4_211      D4_121      D4_112      D4_310",
                                 "!   D4_301      D4_130      D4_103      D4_013      D4_031"}};
  static const ShiftClass c102{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ",
                                {"!   D4_400      D4_040      D4_004      D4_220      D4_202",
                                 "!   D4_022      D4_121      D4_301      D4_103"}};
  // Same counts as c102, four D2 and nine D4 names, but with other indices in part of the slots:
  // the fourth D2 value is D2_110 here and D2_101 there.
  static const ShiftClass cm102{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)",
                                 {"!   D4_400      D4_040      D4_004      D4_220      D4_202",
                                  "!   D4_022      D4_112      D4_310      D4_130"}};
  static const ShiftClass c103{"!   D2_200      D2_020      D2_002    (Laue:mmm)",
                                {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022"}};
  // The higher classes share their D4 lines. Changing one of these four texts changes the slots of
  // every class that refers to it.
  static const std::string_view tetragonal = "!   D4_400      D4_004      D4_220      D4_202 ";
  static const std::string_view rhombohedral = "!   D4_400      D4_004      D4_112      D4_211";
  static const std::string_view hexagonal = "!   D4_400      D4_004      D4_112";
  static const std::string_view cubic = "!   D4_400      D4_220    ";
  static const ShiftClass c104{"!   D2_200      D2_002     (Laue:4/m)", {tetragonal}};
  static const ShiftClass c105{"!   D2_200      D2_002     (Laue:4/mmm) ", {tetragonal}};
  static const ShiftClass c106{"!   D2_200      D2_002     (Laue:-3 R)  ", {rhombohedral}};
  static const ShiftClass c107{"!   D2_200      D2_002     (Laue:-3m R)", {rhombohedral}};
  static const ShiftClass c108{"!   D2_200      D2_002     (Laue:-3 H)", {hexagonal}};
  static const ShiftClass c109{"!   D2_200      D2_002     (Laue:-3m1)", {hexagonal}};
  static const ShiftClass c110{"!   D2_200      D2_002     (Laue:-31m)", {hexagonal}};
  static const ShiftClass c111{"!   D2_200      D2_002     (Laue:6/m)", {hexagonal}};
  static const ShiftClass c112{"!   D2_200      D2_002     (Laue:6/mmm)", {hexagonal}};
  static const ShiftClass c113{"!   D2_200     (Laue: m3)", {cubic}};
  static const ShiftClass c114{"!   D2_200     (Laue: m3m)", {cubic}};
  // The position is ModS minus 101, so the order of this list must follow the class numbers: 103
  // picks index 2, which is c103.
  static const ShiftClass* const by_class[14] = {&c101, &c102, &c103, &c104, &c105, &c106, &c107,
                                                  &c108, &c109, &c110, &c111, &c112, &c113, &c114};
  // This variant has a negative number outside the range of the list, so it is matched by itself.
  if (mods == -102) return &cm102;
  if (mods >= 101 && mods <= 114) return by_class[mods - 101];
  return nullptr;
}

// Unlike write_named_group this uses fixed 12-column fields and does not return the next slot, so
// the caller advances it.
void write_shift_group(PcrOutput& out, int32_t p, int32_t k, int32_t first, std::string_view comment) {
  const std::string n = std::to_string(names_in(comment));
  out.put("(a)", comment);
  slot_run(out, p, k, first, names_in(comment), "(" + n + "f12.5)", "(" + n + "f12.2)");
}

// ---- strain tables -------------------------------------------------------------------------------------

struct StrainClass {
  // Two alternative sets for the same slots; write_strain_table takes one or the other, not both.
  std::vector<std::string_view> shkl, harmonic;
};

// Gives the lines of a strain model, or null for a model without a table. Rows are found at model
// + 2, so -2 is row 0, 1 is row 3 and 13 is row 15. The empty rows for -1 and 0 keep that
// arithmetic right and must stay, although neither is handed out.
const StrainClass* strain_class(int32_t model) {
  static const std::string_view s4_tet = "!       S_400         S_004         S_220         S_202";
  static const std::string_view s4_rho = "!       S_400         S_004         S_112         S_211";
  static const std::string_view s3_hex = "!       S_400         S_004         S_112";
  static const std::string_view s2_cub = "!       S_400         S_220";
  static const std::string_view h_43p = "!       Y00           Y20           Y40           Y43+   (Strain)";
  static const std::string_view h_43m = "!       Y43-                                             (Strain)";
  static const std::string_view h_43 = "!       Y00           Y20           Y40           Y43-  (Strain)";
  static const std::string_view h_66 = "!       Y60           Y63-          Y66+                (Strain)";
  static const StrainClass table[16] = {
      // -2: 2/m, c unique
      {{"!       S_400         S_040         S_004         S_220         S_202",
        "!       S_022         S_112         S_310         S_130"},
       {"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)",
        "!     Y42+          Y42-         Y44+          Y44-                (Strain)"}},
      {{}, {}},  // -1: no table
      {{}, {}},  // 0: general parameters, written apart
      {{"!   S_400         S_040         S_004         S_220         S_202",
        "!   S_022         S_211         S_121         S_112         S_310",
        "!   S_301         S_130         S_103         S_013         S_031"},
       {"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)",
        "!     Y22-                                                         (Strain)"}},
      {{"!   S_400         S_040         S_004         S_220         S_202",
        "!       S_022         S_121         S_301         S_103"},
       {"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)",
        "!       Y42+          Y42-          Y44+          Y44-               (Strain)"}},
      {{"!      S_400        S_040        S_004        S_220        S_202        S_022"},
       {"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)"}},
      {{s4_tet},
       {"!       Y00           Y20           Y40           Y44+  (Strain)",
        "!       Y44-          Y60           Y64+          Y64-  (Strain)"}},
      {{s4_tet},
       {"!       Y00           Y20           Y40           Y44+   (Strain)",
        "!       Y60           Y64+                               (Strain)"}},
      {{s4_rho}, {h_43p, h_43m}},
      {{s4_rho}, {h_43, h_66}},
      {{s3_hex}, {h_43p, h_43m}},
      {{s3_hex}, {h_43, h_66}},
      {{s3_hex}, {h_43, h_66}},
      {{s3_hex},
       {"!       Y00           Y20           Y40           Y60     (Strain)",
        "!       Y66+          Y66-                                (Strain)"}},
      {{s3_hex},
       {"!       Y00           Y20           Y40           Y60      (Strain)",
        "!       Y66+                                               (Strain)"}},
      {{s2_cub}, {"!         K00            K41           K61           K62           K81   (Strain)"}},
  };
  // Model 14 has the S_HKL line of model 13, but its harmonics leave out K62, so K81 falls in the
  // fourth slot instead of the fifth.
  static const StrainClass m3m{{s2_cub}, {"!          K00           K41           K61           K81   (Strain)"}};
  if (model == 14) return &m3m;
  if (model == -2 || (model >= 1 && model <= 13)) return &table[model + 2];
  return nullptr;
}

// Slots run from 18 on over all lines of the chosen set. Model 1 with its fifteen S_HKL names
// fills 18 to 32 and so stops just short of slot 33, which write_strain_lines uses for the
// Lorentzian coefficient.
void write_strain_table(PcrOutput& out, int32_t p, int32_t k, int32_t model, bool harmonic) {
  const StrainClass* c = strain_class(model);
  if (!c) return;
  const std::vector<std::string_view>& lines = harmonic ? c->harmonic : c->shkl;
  Layout l;
  // Both lines of model 3 name six coefficients; six fields of 13 columns take 78, where the
  // default width would take 84.
  if (model == 3) l.width = 13;
  // The codes under the first S_HKL line of model 2 are written with "(5f14.6)" instead of
  // "(5f14.2)"; its second line has the usual two decimals.
  if (model == 2 && !harmonic) l.code_decimals_first = 6;
  int32_t s = 18;
  bool first = true;
  for (std::string_view text : lines) {
    Layout li = l;
    // Each text goes out in a call of its own, which treats it as a first line. Without this reset
    // the six decimals of model 2 would carry over to its second line.
    if (!first) li.code_decimals_first = 2;
    s = write_named_group(out, p, k, s, {text}, li);
    first = false;
  }
}

// Twelve parameters in two runs of six, slots 21 to 26 and 27 to 32, under a single comment line.
void write_general_strain(PcrOutput& out, int32_t p, int32_t k, std::string_view comment) {
  out.put("(a)", comment);
  slot_run(out, p, k, 21, 6, "(6g13.5)", "(6f13.2)");
  slot_run(out, p, k, 27, 6, "(6g13.5)", "(6f13.2)");
}

// The six values sit in slots 51 to 56, the same range the size conditions and size harmonics
// start from. The flag changes the comment lines but not the numbers.
void write_quadratic_size(PcrOutput& out, int32_t p, int32_t k, bool headed) {
  if (headed) {
    out.put("(a)", "! Generalised size parameters (quadratic form): ");
    out.put("(a)", "!      h2           k2           l2          2hk          2hl          2kl");
  } else {
    out.put("(a)", "! Generalised size parameters (quadratic form):");
  }
  slot_run(out, p, k, 51, 6, "(6g13.5)", "(6f13.2)");
}

// The strain lines' tables of Str 1, -1, 4 and 3.
void write_strain_tables(PcrOutput& out, int32_t p, int32_t k) {
  // Str 4 picks the harmonic set and Str 1 or -1 the S_HKL set; -1 puts the quadratic-form size
  // lines before its table. Strain_Model 0 has no table, so the twelve general parameters take its
  // place. Other values of Str write nothing here.
  const Phase_Controls& f = ph(p);
  if (f.Str == 1 || f.Str == -1 || f.Str == 4) {
    if (f.Strain_Model == 0) return write_general_strain(out, p, k, "! 12 General strain parameters:");
    if (f.Str == -1) write_quadratic_size(out, p, k, false);
    write_strain_table(out, p, k, f.Strain_Model, f.Str == 4);
  } else if (f.Str == 3) {
    write_quadratic_size(out, p, k, false);
    write_general_strain(out, p, k, "! 12 Additional strain parameters:");
  }
}

// ---- size harmonics ------------------------------------------------------------------------------

const std::vector<std::string_view>* size_harmonics(int32_t model) {
  // Rows follow the absolute model number from 15 to 22. The first has nine names over two lines
  // and so fills slots 51 to 59.
  static const std::vector<std::string_view> table[8] = {
      {"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", "!   Y42-       Y44+        Y44-"},
      {"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", "!   Y66+ "},
      {"!   K00        K41         K61        K62         K81 "},
      {"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ "},
      {"!   Y00        Y20         Y40        Y60         Y66+      Y66- "},
      {"!   Y00        Y20         Y40        Y43+        Y43- "},
      {"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", "!   Y64+       Y64-+ "},
      {"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- "},
  };
  // The sign is dropped: 17 and -17 both give row 2, the K00 to K81 line. A number outside 15 to
  // 22, such as 30, gives null, and write_size_lines then writes nothing for it.
  const int32_t m = std::abs(model);
  return m >= 15 && m <= 22 ? &table[m - 15] : nullptr;
}

}  // namespace

// Nothing is written unless ModS names a class, and plain shift conditions (small negative ModS)
// do not.
void write_shift_coefficients(PcrOutput& out, int32_t p, int32_t k) {
  const ShiftClass* c = shift_class(ph(p).ModS);
  if (!c) return;
  write_shift_group(out, p, k, 64, c->d2);
  // The D4 part starts at 70 however few D2 names there are: class 113 writes slot 64 and then 70
  // and 71, leaving 65 to 69 out.
  int32_t s = 70;
  for (std::string_view d4 : c->d4) {
    write_shift_group(out, p, k, s, d4);
    s += names_in(d4);
  }
}

// The model number picks one form: 1 or -1 an axis, -2 to -9 a list of conditions, 15 to 22 of
// either sign a set of harmonics. The ranges do not overlap, so the order of the tests does not
// matter.
void write_size_lines(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  const int32_t m = f.Size_Model;
  if (m == 1 || m == -1) {
    // The axis is written without codes.
    out.put("(3f8.4,12x,a)", f.Size_Axis(1), f.Size_Axis(2), f.Size_Axis(3), " Platelet-Needle vector (Size)");
  } else if (m >= -9 && m <= -2) {
    out.put("(a)", "! Selective Size-Broadening:");
    out.put("(a)", "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    // The negated model number is the number of conditions: -3 writes three lines with slots 51,
    // 52 and 53. Value and code stand on the same line as the condition, so slot_run is not used.
    for (int32_t i = 1; i <= -m; ++i)
      out.put("(3i3,4x,5i7,f12.5,f10.3)", f.Cond_Par(1, i), f.Cond_Par(2, i), f.Cond_Par(3, i), f.Size_Cond(1, i),
              f.Size_Cond(2, i), f.Size_Cond(3, i), f.Size_Cond(4, i), f.Size_Cond(5, i), value(p, 50 + i, k),
              code(p, 50 + i, k));
  } else if (const std::vector<std::string_view>* h = size_harmonics(m)) {
    // Each call returns the slot where the next line goes on. A first line of six names covers 51
    // to 56 and the second starts at 57.
    int32_t s = 51;
    for (std::string_view text : *h) s = write_named_group(out, p, k, s, {text}, Layout{11, 6, 2});
  }
}

// The blocks come out in a fixed order: axis, additional parameters, quadratic-form size, strain
// tables, Lorentzian coefficient. Most of them depend on Str together with a model number, so a
// change to one condition should be checked against the others.
void write_strain_lines(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  if (f.Strain_Model == 7 && f.Str == 0)
    out.put("(3f8.4,12x,a)", f.Strain_Axis(1), f.Strain_Axis(2), f.Strain_Axis(3), " Axial vector for microstrains");
  // This needs Str 0 because slots 21 to 25 lie within the ranges that the tables and the general
  // strain parameters write for other Str values.
  if (f.Strain_Model > 8 && f.Str == 0) {
    out.put("(a)", "! 5 additional strain parameters (IstrainModel>8)");
    slot_run(out, p, k, 21, 5, "(5f14.5)", "(5f14.2)");
  }
  // Size_Model 30 gets its lines here, as write_size_lines has no branch for it.
  if (f.Str == 2 || f.Size_Model == 30) write_quadratic_size(out, p, k, true);
  write_strain_tables(out, p, k);
  // Slot 33 is written with value and code side by side on one line, not as a values line and a
  // codes line.
  if (php(p, k).Npr >= 7 && (f.Strain_Model != 0 || f.Str == 1 || f.Str == 3)) {
    out.put("(a)", "!  Lorentzian strain coeff.+ code ");
    out.put("(2f14.5)", value(p, 33, k), code(p, 33, k));
  }
}

// Furth is the number of lines, each with its name, value and code. phase_counts_fit has already
// limited it so that the last slot, PS_Further + Furth, does not pass MPAR.
void write_tls_lines(PcrOutput& out, int32_t p, int32_t k) {
  const Phase_Controls& f = ph(p);
  if (f.Furth == 0 || abs_jbt(p) != 4) return;
  out.put("(a)", "! TLS parameters: ");
  for (int32_t i = 1; i <= f.Furth; ++i)
    out.put("(a,f14.6,f14.6)", f.Furth_Name(i), value(p, PS_Further + i, k), code(p, PS_Further + i, k));
}

}  // namespace kv
