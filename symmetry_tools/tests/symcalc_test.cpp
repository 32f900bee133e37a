// The symmetry calculator driven headless by scripts: its displays against cctbx for seven
// groups (tools/gen_zentova_fixtures.py: operators as sets, special Wyckoff positions, orbits),
// the operator grid, the layouts of the displays, the generator field and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_reflections_utilities.h"
#include "symmetry_tools/symcalc.h"

// The platform's font and display libraries keep what they allocate until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its name, hence the C linkage, and reads one suppression per
  // line. A leak is dropped when its stack passes through a matching library; other leaks still
  // count.
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using symcalc::ctl::dialog;

// One block of the oracle file. The operator keys have the form that op_key writes, so they
// compare as plain strings; an orbit pairs the point typed into the dialog with the sites expected
// for it.
struct Oracle_Group {
  std::string text;
  std::set<std::string> reduced, full;
  std::vector<std::pair<char, int32_t>> wyckoff;  // last letter first
  std::vector<std::pair<std::array<double, 3>, std::vector<std::array<double, 3>>>> orbits;
};

// Reads the oracle by the first word of a line and attaches what follows to the latest group. A
// file that cannot be opened gives an empty list.
std::vector<Oracle_Group> oracle_groups() {
  std::ifstream in(fs::path(KV_TEST_DATA) / "symcalc_oracle.txt");
  std::vector<Oracle_Group> out;
  std::string line;
  // Points into the last element of `out`, so a "reduced" or "full" line has to stand between a
  // "group" line and its first "op": growing the vector can move the sets and leave the earlier
  // pointer stale.
  std::set<std::string>* ops = nullptr;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string word;
    w >> word;
    if (word == "group") {
      out.emplace_back();
      // Cuts "group " and keeps the blanks inside the symbol: "group P 21/c" gives "P 21/c".
      out.back().text = line.substr(6);
    }
    else if (word == "reduced") ops = &out.back().reduced;
    else if (word == "full") ops = &out.back().full;
    else if (word == "op") ops->insert(line.substr(3));
    else if (word == "wyckoff") {
      char letter;
      int32_t m;
      w >> letter >> m;
      out.back().wyckoff.push_back({letter, m});
    } else if (word == "orbit" || word == "site") {
      std::array<double, 3> x{};
      w >> x[0] >> x[1] >> x[2];
      // An "orbit" line opens an entry with its starting point, and "site" lines fill the latest
      // entry, so they must come after it.
      if (word == "orbit") out.back().orbits.push_back({x, {}});
      else out.back().orbits.back().second.push_back(x);
    }
  }
  return out;
}

// An operator text as the oracle writes it: rotation row by row, translation in twelfths.
std::string op_key(const std::string& text) {
  // Parsing the text and writing it again as numbers makes the spelling irrelevant. For example,
  // "-x,y+1/2,-z+1/2" becomes "-1 0 0 0 1 0 0 0 -1 0 6 6".
  fio::Mat3i r{};
  murv::Vec3f t{};
  murv::read_xsym(text, 1, r, t);
  std::ostringstream o;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) o << r(i, j) << ' ';
  for (int i = 0; i < 3; ++i) {
    // The remainder keeps the sign of its left operand, so the next line adds 12 and reduces
    // again: a translation of -1/4 gives -3 here and 9 in the key.
    const int twelfths = static_cast<int>(std::lround(t[std::size_t(i)] * 12.0f)) % 12;
    o << (twelfths + 12) % 12 << (i < 2 ? " " : "");
  }
  return o.str();
}

// An operator's key up to the group's centring translations and, for a centric group, up to
// its product with the inversion (-1, t0): which member of each class stands in the reduced
// set is the builder's choice. Translations in twelfths.
std::string canonical(const std::string& key, const std::vector<std::array<int, 3>>& centrings,
                      const std::optional<std::array<int, 3>>& inversion) {
  // Builds the equivalent forms of the operator, at most two by inversion times the number of
  // centrings, and returns the smallest as text. Two keys of one class thus end as the same
  // string. `centrings` must hold at least the zero translation, since an empty list gives an
  // empty result.
  std::istringstream in(key);
  std::array<int, 12> v{};
  for (int& x : v) in >> x;
  std::vector<std::array<int, 12>> variants{v};
  if (inversion) {
    std::array<int, 12> w{};
    // The product of (-1, t0) with (R, t) is (-R, t0 - t). With t0 = 0, a translation of 0 6 6
    // becomes 0 -6 -6, which the folding into 0 to 11 below turns back into 0 6 6.
    for (int i = 0; i < 9; ++i) w[std::size_t(i)] = -v[std::size_t(i)];
    for (int i = 0; i < 3; ++i) w[std::size_t(9 + i)] = (*inversion)[std::size_t(i)] - v[std::size_t(9 + i)];
    variants.push_back(w);
  }
  std::string best;
  for (const auto& var : variants)
    for (const auto& c : centrings) {
      std::ostringstream o;
      for (int i = 0; i < 12; ++i)
        o << (i < 9 ? var[std::size_t(i)] : ((var[std::size_t(i)] + c[std::size_t(i - 9)]) % 12 + 24) % 12)
          << (i < 11 ? " " : "");
      // Text order has no crystallographic meaning; it serves as a fixed choice, which is enough
      // because both sides of the comparison pass through here.
      if (best.empty() || o.str() < best) best = o.str();
    }
  return best;
}

// Returns one piece more than there are line breaks, so a text ending in CR LF has an empty last
// piece and an empty text gives one empty piece. The callers' loop bounds and line counts depend
// on this.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t b = 0;
  for (;;) {
    const std::size_t e = text.find("\r\n", b);
    out.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) return out;
    b = e + 2;
  }
}

// Compares modulo lattice translations: 0.99999 and 0 differ by 0.99999, which the wrap turns into
// 0.00001, within the tolerance. Both coordinates are expected inside one cell, so that their
// difference does not exceed 1. The tolerance leaves room for sites read back from printed
// decimals.
bool same_site(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (int i = 0; i < 3; ++i) {
    double d = std::fabs(a[std::size_t(i)] - b[std::size_t(i)]);
    d = std::min(d, 1.0 - d);
    if (d > 2e-5) return false;
  }
  return true;
}

// Runs the real program under a script and looks at it through the loop probe. Widget contents
// have to be collected inside the callback, while the window is open; the log of boxes is read
// after the run.
class Symcalc_Calculator : public ::testing::Test {
 protected:
  void SetUp() override {
    murv::messages_state.reset();
    res::start(symcalc::symcalc_resources());
  }
  void TearDown() override {
    // The probe is global and its callbacks hold references to locals of the test or of
    // outputs_of, so it must not stay set for the next test.
    symcalc::loop_probe() = nullptr;
    res::finish();
  }

  // Plays the script (a close request is added) through the program; `look` sees every
  // message with the window open.
  void run(const std::string& script, const std::function<void(const kit::Message&)>& look = {}) {
    // The probe has to be in place before the program enters its loop. A script must end in a line
    // break, as "close" is appended directly and would otherwise join its last command.
    symcalc::loop_probe() = look;
    res::play_script(script + "close\n");
    EXPECT_EQ(symcalc::Symcalc_Main(), 0);
    EXPECT_TRUE(res::script_finished());
  }
  // The output box after each press of the button.
  std::vector<std::string> outputs_of(const std::string& script, int32_t button) {
    std::vector<std::string> out;
    run(script, [&](const kit::Message& m) {
      if (m.kind == kit::MsgKind::PushButton && m.value1 == button) out.push_back(res::get_text(symcalc::ctl::output));
    });
    return out;
  }
  // Joins label, operator text and cell state with bars so that a row compares as one string: "
  // 1|x,y,z|1" for an operator, "||2" for a spare row. Grid rows count from 1.
  static std::vector<std::string> grid() {
    std::vector<std::string> rows;
    for (int32_t r = 1; r <= res::grid_row_count(symcalc::ctl::operators); ++r)
      rows.push_back(res::get_grid_row_label(symcalc::ctl::operators, r) + "|" +
                     res::get_cell_text(symcalc::ctl::operators, 1, r) + "|" +
                     std::to_string(int(res::get_cell_state(symcalc::ctl::operators, 1, r))));
    return rows;
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
};

// Drives one program run per oracle group and collects the displays as they appear, then compares
// them afterwards. Operators and orbit sites are compared without regard to order, Wyckoff
// positions in their listed order.
TEST_F(Symcalc_Calculator, DisplaysAgreeWithCctbx) {
  for (const Oracle_Group& g : oracle_groups()) {
    SCOPED_TRACE(g.text);
    // SetUp has already started the kit, so it is ended here before a fresh start for this group's
    // run.
    res::finish();
    res::start(symcalc::symcalc_resources());
    std::map<std::string, std::vector<std::string>> seen;  // what each step showed
    std::string script = "type 1008 \"" + g.text + "\"\nclick 1009\nclick 1002\n";
    // The first two numbers are separated by a blank and the last two by a comma, so the
    // coordinates field is tested with both separators in one text.
    for (const auto& [x, sites] : g.orbits)
      script += "type 1042 \"" + std::to_string(x[0]) + " " + std::to_string(x[1]) + ", " + std::to_string(x[2]) +
                "\"\nclick 1040\n";
    // This comes last because it replaces the grid's reduced list with the full one; the reduced
    // list was captured at the press of 1009.
    script += "check 1032\n";
    int32_t lattice_points = 1;
    std::vector<std::array<int, 3>> centrings;
    std::optional<std::array<int, 3>> inversion;
    run(script, [&](const kit::Message& m) {
      // The group is read right after the build, when it is the one whose reduced list the grid
      // shows. Its centrings and inversion are kept for canonical, which needs them after the run.
      if (m.kind == kit::MsgKind::PushButton && m.value1 == symcalc::ctl::go) {
        seen["reduced"] = grid();
        const murv::Space_Group& sg = *symcalc::calculator().group;
        lattice_points = sg.lattice_points;
        for (int32_t c = 0; c < sg.lattice_points; ++c) {
          const murv::Vec3f& t = sg.lattice_translations[std::size_t(c)];
          centrings.push_back({int(std::lround(t[0] * 12)), int(std::lround(t[1] * 12)), int(std::lround(t[2] * 12))});
        }
        // The translation of an inversion is twice the position of its centre, hence 24 for
        // twelfths: a centre at 1/4 gives 6, that is 1/2.
        if (sg.centre_code != murv::inversion_centre::none)
          inversion = std::array<int, 3>{int(std::lround(sg.centre_coords[0] * 24)),
                                         int(std::lround(sg.centre_coords[1] * 24)),
                                         int(std::lround(sg.centre_coords[2] * 24))};
      } else if (m.kind == kit::MsgKind::PushButton) {
        // Texts are filed under the button's number, and repeated presses append, so the entries
        // of "1040" follow the order of g.orbits.
        seen[std::to_string(m.value1)].push_back(res::get_text(symcalc::ctl::output));
      } else if (m.kind == kit::MsgKind::FieldChanged && m.value1 == symcalc::ctl::full_list) {
        seen["full"] = grid();
      }
    });
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    for (const char* list : {"reduced", "full"}) {
      std::set<std::string> ops;
      for (const std::string& row : seen[list]) {
        // Takes what lies between the first and the last bar: "  1|x,y,z|1" gives "x,y,z". Spare
        // rows give an empty text and are skipped, since they hold no operator to parse.
        const std::string text = row.substr(row.find('|') + 1, row.rfind('|') - row.find('|') - 1);
        if (!text.empty()) ops.insert(op_key(text));
      }
      std::set<std::string> want = std::string(list) == "full" ? g.full : g.reduced;
      if (std::string(list) == "reduced") {
        std::set<std::string> a, b;
        for (const std::string& k : ops) a.insert(canonical(k, centrings, inversion));
        for (const std::string& k : want) b.insert(canonical(k, centrings, inversion));
        // Counted before the keys are made canonical: two operators of one class would merge in
        // the sets `a` and `b`, and a surplus one would go unnoticed.
        EXPECT_EQ(ops.size(), want.size());
        ops = a, want = b;
      }
      EXPECT_EQ(ops, want) << list;
    }
    // Special positions from the last to the first, lettered by their place in the list.
    const std::vector<std::string> lines = split_lines(seen["1002"].at(0));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "    Multp    Site           Representative Coordinates (centring translations excluded)");
    std::vector<std::pair<char, int32_t>> positions;
    std::vector<int32_t> texts;
    // Starts after the two heading lines and leaves out the last piece, the one after the final
    // line break.
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
      const std::string& l = lines[i];
      // A letter in column 14 (from 0) opens a position, with its multiplicity in columns 4 to 6.
      // A line without a letter continues the position above, so the first line read must have
      // one.
      if (l.size() > 14 && l[14] != ' ') {
        positions.push_back({l[14], std::stoi(l.substr(4, 3))});
        texts.push_back(0);
      }
      // Up to three coordinate texts stand on a line, starting at these columns; a non-blank
      // character there counts as one text.
      for (std::size_t col : {29u, 49u, 69u})
        if (l.size() > col && l[col] != ' ') ++texts.back();
    }
    EXPECT_EQ(positions, g.wyckoff);
    // The listed texts leave out the centring translations, so their number times the lattice
    // points must give the multiplicity: a position of multiplicity 8 in an F lattice shows 2
    // texts, and 2 * 4 = 8.
    for (std::size_t k = 0; k < positions.size() && k < texts.size(); ++k)
      EXPECT_EQ(texts[k] * lattice_points, positions[k].second) << positions[k].first;
    // Orbits.
    ASSERT_EQ(seen["1040"].size(), g.orbits.size());
    for (std::size_t o = 0; o < g.orbits.size(); ++o) {
      const std::vector<std::string> ol = split_lines(seen["1040"][o]);
      std::vector<std::array<double, 3>> got;
      // Three heading lines come first; then a line holds one site, its coordinates in three
      // fields of ten characters from column 5.
      for (std::size_t i = 3; i < ol.size(); ++i) {
        if (ol[i].empty()) continue;
        got.push_back({std::stod(ol[i].substr(5, 10)), std::stod(ol[i].substr(15, 10)), std::stod(ol[i].substr(25, 10))});
      }
      const auto& want = g.orbits[o].second;
      EXPECT_EQ(got.size(), want.size()) << "orbit " << o;
      for (const auto& w : want)
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const auto& x) { return same_site(x, w); }))
            << "orbit " << o << " misses " << w[0] << " " << w[1] << " " << w[2];
    }
  }
}

TEST_F(Symcalc_Calculator, OperatorGridAndItsRows) {
  std::vector<std::vector<std::string>> grids;
  std::vector<std::string> fields;
  run("type 1008 \"P 3\"\nclick 1009\ntype 1008 \"P 21/c\"\nclick 1009\ncheck 1032\n", [&](const kit::Message& m) {
    if (m.kind == kit::MsgKind::PushButton || m.kind == kit::MsgKind::FieldChanged) grids.push_back(grid());
    if (m.kind == kit::MsgKind::PushButton)
      fields.push_back(std::to_string(res::get_integer(1023)) + "|" + res::get_text(1026) + "|" + res::get_text(1027) +
                       "|" + res::get_text(1005) + "|" + res::get_text(1029) + "|" + res::get_text(1030) + "|" +
                       res::get_text(1031) + "|" + std::to_string(res::get_integer(1024)) + "|" +
                       std::to_string(res::get_integer(1025)) + "|" + res::get_text(symcalc::ctl::output));
  });
  // Leaving 1008 for the button reports a field change too: keep the grids after buttons and the check box.
  ASSERT_GE(grids.size(), 3u);
  // The last grid follows the check box and the one before it the second build. The third from the
  // end precedes that build, whether it came from the first press or from leaving the field, so it
  // still shows P 3.
  const std::vector<std::string> p3 = grids[grids.size() - 3];
  EXPECT_EQ(p3, (std::vector<std::string>{"  1|x,y,z|1", "  2|-y,x-y,z|1", "  3|-x+y,-x,z|1", "||2", "||2"}))
      << testing::PrintToString(p3);
  ASSERT_EQ(fields.size(), 2u);
  // The output text was appended last, so cutting at the last bar leaves the information fields.
  // The two final numbers are the reduced operators and the multiplicity: 2 operators, doubled by
  // the inversion, give 4.
  EXPECT_EQ(fields[1].substr(0, fields[1].rfind('|')), "14|P 21/c|-P 2ybc|Monoclinic|2/m|2/m|P|2|4");
  EXPECT_EQ(fields[1].substr(fields[1].rfind('|') + 1, 9), "Setting: ");
  EXPECT_LE(fields[1].size() - fields[1].rfind('|') - 1, 60u);
  const std::vector<std::string> full = grids.back();
  ASSERT_EQ(full.size(), 5u);  // four operators and a spare row
  EXPECT_EQ(full[3].substr(0, 4), "  4|");
  EXPECT_EQ(full[4], "||2");
}

TEST_F(Symcalc_Calculator, OperatorAndExtinctionLayouts) {
  const std::vector<std::string> ops = outputs_of("type 1008 \"P 21/c\"\nclick 1009\nclick 1006\n", 1006);
  ASSERT_EQ(ops.size(), 1u);
  // Lines joined by CR LF, none after the last; the symbol overwrites the operator text from
  // column 42 on.
  const std::vector<std::string> lines = split_lines(ops[0]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Symm. Operator   1: x,y,z                Symbol: 1");
  EXPECT_EQ(lines[1].substr(0, 41), "Symm. Operator   2: -x,y+1/2,-z+1/2      ");
  EXPECT_EQ(lines[1].substr(41, 8), "Symbol: ");

  const std::vector<std::string> ext = outputs_of("type 1008 \"I 41/a m d\"\nclick 1009\nclick 1039\n", 1039);
  ASSERT_EQ(ext.size(), 1u);
  murv::Space_Group g;
  murv::Set_SpaceGroup("I 41/a m d", g);
  std::ostringstream lib;
  murv::search_extinctions_iunit(g, lib);
  std::string want;
  std::istringstream in(lib.str());
  // The expected text comes from the library itself, trimmed line by line. Here the last line also
  // ends in CR LF, unlike in the operator display above.
  for (std::string l; std::getline(in, l);) want += fio::trim(l) + "\r\n";
  EXPECT_EQ(ext[0], want);
  // Guards against an agreement of two texts that both lack the conditions.
  EXPECT_NE(ext[0].find("body centred (I)"), std::string::npos) << ext[0];
}

TEST_F(Symcalc_Calculator, GeneratorField) {
  struct Split_Case {
    const char* field;
    std::vector<std::string> generators;
  };
  // The cases cover a trailing ";", a single generator without one, and twelve entries of which
  // the last two are dropped.
  const Split_Case splits[] = {
      {"  x,y,z; -x,y+1/2,-z+1/2;", {"x,y,z", " -x,y+1/2,-z+1/2"}},  // the field's leading blanks only
      {"-x,-y,-z", {"-x,-y,-z"}},
      {"a;b;c;d;e;f;g;h;i;j;k;l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
  };
  for (const Split_Case& c : splits) {
    std::vector<std::string> got;
    for (const auto& g : symcalc::split_generators(c.field)) got.push_back(g.trim());
    EXPECT_LE(got.size(), 10u);
    EXPECT_EQ(got, c.generators) << c.field;
  }
  // Blank: the information box. A bad generator: the library's message, the group kept. Then
  // a good list shows its group.
  std::vector<int32_t> numbers;
  // Four presses of 1004 give four entries in `numbers`: blank field, good list, bad list, good
  // list. The first and the third open a box, which the "answer 1" after them closes.
  run("click 1004\n"
      "answer 1\n"
      "type 1037 \"-x,y+1/2,-z+1/2; -x,-y,-z\"\nclick 1004\n"
      "type 1037 \"-x,y+1/2,q\"\nclick 1004\nanswer 1\n"
      "type 1037 \"x+1/2,y+1/2,z; -x,-y,-z; -x,y,-z+1/2\"\nclick 1004\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::PushButton) numbers.push_back(res::get_integer(1023));
      });
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], "Information Message | You need introduce generators separed by \";\" !");
  EXPECT_EQ(b[1].rfind("Error Message | ", 0), 0u);
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[1], 14);
  EXPECT_EQ(numbers[2], 14);  // the failed build left P 21/c
  EXPECT_EQ(numbers[3], 15);  // C 2/c
  EXPECT_EQ(symcalc::calculator().generators.size(), 3u);
}

TEST_F(Symcalc_Calculator, FailuresKeepTheGroup) {
  std::vector<std::string> outputs;
  run("click 1009\n"                                          // blank: nothing
      "type 1008 \"P 21/c\"\nclick 1009\n"
      "type 1008 \"Q 99 z\"\nclick 1009\nanswer 1\n"          // the library's message
      "type 1042 \"0.1 zero 0.3\"\nclick 1040\nanswer 1\n"
      "click 1006\n",
      [&](const kit::Message& m) {
        if (m.kind == kit::MsgKind::PushButton) outputs.push_back(std::to_string(res::get_integer(1023)));
      });
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].rfind("Error Message | ", 0), 0u);
  EXPECT_GT(b[0].size(), std::string("Error Message | ").size());
  EXPECT_EQ(b[1], "Error Message | The coordinates in (x,y,z)-field are not correct!");
  // One number per press. It is 0 until a group has been built, then stays 14 through the unknown
  // symbol, the unreadable coordinates and the operator display.
  EXPECT_EQ(outputs, (std::vector<std::string>{"0", "14", "14", "14", "14"}));
  EXPECT_EQ(symcalc::calculator().group->number, 14);
}

// A whole session as a user makes it (also run on a real X server).
TEST_F(Symcalc_Calculator, SmokeSession) {
  const std::vector<std::string> out =
      outputs_of("type 1008 \"F d -3 m\"\nclick 1009\nclick 1006\nclick 1002\nclick 1039\n"
                 "type 1042 \"0.125 0.125 0.125\"\nclick 1040\n",
                 1040);
  ASSERT_EQ(out.size(), 1u);
  // Three heading lines, eight sites and the empty piece that split_lines returns after the final
  // line break.
  EXPECT_EQ(split_lines(out[0]).size(), 3u + 8u + 1u);  // 8a: 8 positions
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
