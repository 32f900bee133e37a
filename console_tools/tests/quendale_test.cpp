// The bond-valence program run in the test process, in a scratch working directory: the
// instruction rules as one table; rutile with charges (listing sections in order, bond
// distributions, the octahedron's volume, bond-valence sums, restraints and the map against
// the values of tools/gen_quendale_fixtures.py, from gemmi, numpy and scipy), the same without
// charges, the rutile CIF and its CFL file, a regular octahedron; the failure table (messages,
// files made or kept, exit status).
#include "console_tools/quendale.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/format.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace quendale;

using murv_test::data_path;

using murv_test::slurp;

inline std::vector<std::string> lines_of(const std::string& text) { return murv_test::lines(text); }

// A scratch working folder for one test; the old one is restored afterwards.
class Workdir : public murv_test::ScratchDir {
 public:
  Workdir() : ScratchDir("quendale", true) {}
  // The fixture is stored under a new name because the program finds its input by the job's code:
  // a fixture copied as rutile.cfl is what a run with the argument "rutile" reads.
  void copy(const std::string& fixture, const std::string& name) const { file(name, slurp(data_path(fixture))); }
};

using murv_test::in_order;
using murv_test::Outcome;

// The input text stands for what is typed at the console. With the default empty text, a run that
// asks for the code meets the end of input at once, which the failure table uses as a case of its
// own.
Outcome run_program(const std::vector<std::string>& args, const std::string& input = "") {
  return murv_test::run_in_process(Bond_Valence_Main, args, input);
}

// ---- the values of the generator ---------------------------------------------------------

struct Pair {
  std::string p, q;
  int32_t count = 0;
  // Number of bonds and their common length, in the order of the fixture or the listing;
  // same_distributions compares them by position.
  std::vector<std::pair<int32_t, float>> groups;
};

struct Expected {
  // The key is the text as the fixture writes it, so look-ups must use the same digits: "3.000"
  // finds the pairs, "3.0" would throw from at().
  std::map<std::string, std::vector<Pair>> pairs;  // by dmax text ("3.000")
  std::map<std::string, float> bvs, volume;
  // Keyed by the three grid indices along a, b and c; the fixture need not hold every grid point.
  std::map<std::array<int32_t, 3>, float> map;
};

// The fixture is parsed on the first call and kept for the whole test process. If it can't be
// opened the loop reads nothing and the tables stay empty, so the at() look-ups in the tests throw
// instead of passing unnoticed.
const Expected& expected() {
  static const Expected e = [] {
    Expected x;
    std::ifstream f(data_path("quendale_expected.txt"));
    // dmax is declared outside the loop on purpose: a "pair" line sets it, and the "group" lines
    // that follow carry no dmax of their own and are filed under the last one read.
    std::string line, dmax;
    while (std::getline(f, line)) {
      std::istringstream s(line);
      std::string tag;
      s >> tag;
      if (tag == "pair") {
        Pair p;
        s >> dmax >> p.p >> p.q >> p.count;
        x.pairs[dmax].push_back(p);
      } else if (tag == "group") {
        std::pair<int32_t, float> g;
        s >> g.first >> g.second;
        // Belongs to the latest pair of the current dmax, so a group line must come after its pair
        // line in the fixture; back() on an empty list would be undefined.
        x.pairs[dmax].back().groups.push_back(g);
      } else if (tag == "bvs" || tag == "volume") {
        // Both tags have the same layout, a label and a value, and differ just in the table that
        // takes them. A repeated label overwrites the earlier value.
        std::string label;
        float v = 0;
        s >> label >> v;
        (tag == "bvs" ? x.bvs : x.volume)[label] = v;
      } else if (tag == "map") {
        std::array<int32_t, 3> k{};
        float v = 0;
        s >> k[0] >> k[1] >> k[2] >> v;
        x.map[k] = v;
      }
    }
    return x;
  }();
  return e;
}

// The distribution section of a listing as pairs and groups.
std::vector<Pair> listed_distributions(const std::string& listing) {
  // The listing is read as a small state machine: nothing counts before the distribution heading,
  // a "Bond type" line opens a pair, and the fixed-width lines below it add groups to that pair.
  std::vector<Pair> out;
  bool inside = false;
  for (const std::string& l : lines_of(listing)) {
    if (l.find("BONDS DISTRIBUTIONS") != std::string::npos) inside = true;
    if (!inside) continue;
    // The section has no end mark of its own, so the headings that can follow it, or the message
    // that valences can't be computed, close it. Without this stop, later 30-character lines could
    // be taken for groups.
    if (l.find("Distortion for Coordination") != std::string::npos || l.find("BOND-VALENCE AND") != std::string::npos ||
        l.find("imposible") != std::string::npos)
      break;
    // The prefix is 12 characters long, so the first species stands in columns 12-13 and the
    // second in 17-18, counted from 0. One-letter symbols are padded with a blank, which trim
    // removes so that "O " equals "O".
    if (l.starts_with(" Bond type: ")) {
      Pair p;
      p.p = fio::trim(l.substr(12, 2));
      p.q = fio::trim(l.substr(17, 2));
      p.count = std::stoi(l.substr(l.find("Num:") + 4));
      out.push_back(p);
    } else if (!out.empty() && l.size() == 30 && l.starts_with("   ")) {
      // A group line is told from others by its exact length of 30 and its three leading blanks.
      // The count is in columns 3-5 and the distance runs from column 21 to the end.
      out.back().groups.push_back({std::stoi(l.substr(3, 3)), std::stof(l.substr(21))});
    }
  }
  return out;
}

::testing::AssertionResult same_distributions(const std::vector<Pair>& got, const std::vector<Pair>& want) {
  // The sizes are compared first because the loop below indexes got with the positions of want.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " pairs listed, " << want.size() << " expected";
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Pair &g = got[i], &w = want[i];
    // The order of the pairs is part of the check: the same pairs listed in another order fail.
    // Equal group counts are required here so that the loop over the groups can index both lists.
    if (g.p != w.p || g.q != w.q || g.count != w.count || g.groups.size() != w.groups.size())
      return ::testing::AssertionFailure() << "pair " << i + 1 << ": " << g.p << "-" << g.q << " " << g.count << " ("
                                           << g.groups.size() << " groups), expected " << w.p << "-" << w.q << " "
                                           << w.count << " (" << w.groups.size() << " groups)";
    // Counts must match exactly, while distances may differ by 1.5e-4, which leaves room for the
    // rounding of the printed figures. The first difference found ends the comparison and is the
    // one reported.
    for (std::size_t k = 0; k < w.groups.size(); ++k)
      if (g.groups[k].first != w.groups[k].first || std::fabs(g.groups[k].second - w.groups[k].second) > 1.5e-4f)
        return ::testing::AssertionFailure() << g.p << "-" << g.q << " group " << k + 1 << ": " << g.groups[k].first
                                             << " x " << g.groups[k].second << ", expected " << w.groups[k].first
                                             << " x " << w.groups[k].second;
  }
  return ::testing::AssertionSuccess();
}

// The first number after a label on the listing's line that starts with it.
float value_after(const std::string& text, const std::string& label) {
  // The first matching line wins, so for a label printed once per polyhedron this gives the value
  // of the first one listed. stof skips the blanks after the label and stops at the first
  // character that is no part of the number.
  for (const std::string& l : lines_of(text))
    if (l.starts_with(label)) return std::stof(l.substr(label.size()));
  // ADD_FAILURE marks the test as failed but does not leave the function. The NAN returned next
  // fails an EXPECT_NEAR at the caller too, so a missing line can't pass for a value of zero.
  ADD_FAILURE() << "no line starting with \"" << label << "\"";
  return NAN;
}

// ---- instruction lines ------------------------------------------------------------------

struct InstructionCase {
  const char* name;
  const char* lines;
  float dmax, dangl, tol;
  bool distances, restraints, polyhedra, map;
  std::array<int32_t, 3> grid;
  const char* probe;
  float radius;
  // Number of lines the reader must write on the console, 0 for a line that is either accepted or
  // passed over in silence.
  int32_t notices;
};

// Every row states the full job after reading, not just the field its line is about, so a rule
// that also disturbs another setting shows up. The first row, without any line, gives the defaults
// the other rows are measured against.
TEST(QuendaleInstructions, RulesOfTheLines) {
  // g32 is the grid a job has by default, g40 the one set by the complete MAP line.
  const std::array<int32_t, 3> g32{32, 32, 32}, g40{40, 40, 40};
  // Three outcomes are told apart: taken, ignored with a notice, ignored silently. "DMAX 2.8"
  // lacks its second value, so Dmax stays 3.2 with one notice; "TOL 0" and "TOL -5" keep 20
  // without a word. "MAP 40 40" still asks for a map, but on the default 32 x 32 x 32 grid and
  // with a notice.
  const InstructionCase cases[] = {
      {"no lines", "", 3.2f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"DMAX one value", "DMAX 2.8", 3.2f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 1},
      {"DMAX two values", "DMAX 2.8 0.0", 2.8f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"DMAX lower case, indented", "    dmax 2.8, 2.1", 2.8f, 2.1f, 20.0f, false, false, false, false, g32, "", 4.0f,
       0},
      {"two DMAX lines", "DMAX 2.5 1.0\nDMAX 2.9 2.0", 2.9f, 2.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"TOL 0", "TOL 0", 3.2f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"TOL -5", "TOL -5", 3.2f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"TOL 0.001", "TOL 0.001", 3.2f, 0.0f, 0.001f, false, false, false, false, g32, "", 4.0f, 0},
      {"TOL 15", "TOL 15", 3.2f, 0.0f, 15.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"TOLERANCE 15", "TOLERANCE 15", 3.2f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 1},
      {"DIST alone", "DIST", 3.2f, 0.0f, 20.0f, false, false, false, false, g32, "", 4.0f, 0},
      {"DISTANCE and RESTRAINTS", "distance\nRESTRAINTS", 3.2f, 0.0f, 20.0f, true, true, false, false, g32, "", 4.0f,
       0},
      {"VDIST", "VDIST", 3.2f, 0.0f, 20.0f, false, false, true, false, g32, "", 4.0f, 0},
      {"MAP with two numbers", "MAP 40 40", 3.2f, 0.0f, 20.0f, false, false, false, true, g32, "", 4.0f, 1},
      {"MAP complete", "MAP 40 40 40 LI1 3.5", 3.2f, 0.0f, 20.0f, false, false, false, true, g40, "LI1", 3.5f, 0},
      {"structure lines pass", "CELL 4 4 4 90 90 90\nATOM Ti1 Ti 0 0 0\nTITLE some text", 3.2f, 0.0f, 20.0f, false,
       false, false, false, g32, "", 4.0f, 0},
  };
  for (const InstructionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh job for each row, since the reader changes just the fields its lines name and values
    // would otherwise carry over from the row before.
    Bond_Valence_Job job;
    std::ostringstream con;
    InstructionReader reader(job, con, "job.cfl");
    ASSERT_TRUE(reader.read(lines_of(c.lines)));
    EXPECT_FLOAT_EQ(job.Dmax, c.dmax);
    EXPECT_FLOAT_EQ(job.Dangl, c.dangl);
    EXPECT_FLOAT_EQ(job.Tol, c.tol);
    EXPECT_EQ(job.List_Distances, c.distances);
    EXPECT_EQ(job.Write_Restraints, c.restraints);
    EXPECT_EQ(job.Polyhedra_Wanted, c.polyhedra);
    EXPECT_EQ(job.Map_Wanted, c.map);
    EXPECT_EQ(job.Map_Grid, c.grid);
    EXPECT_EQ(job.Map_Probe.trim(), c.probe);
    EXPECT_FLOAT_EQ(job.Map_Radius, c.radius);
    const std::vector<std::string> notices = lines_of(con.str());
    // The count is asserted before the texts are looked at; as a fatal check it ends the whole
    // test, not just this row.
    ASSERT_EQ(int32_t(notices.size()), c.notices) << con.str();
    for (const std::string& n : notices) EXPECT_NE(n.find("line "), std::string::npos) << n;
  }
}

TEST(QuendaleInstructions, BvparLinesAccumulateUpToFifteen) {
  // Lower case and uneven blanks are deliberate: the stored line is expected in capitals, without
  // its keyword and leading blanks, but with the double blank between the two ions kept.
  std::string text = "bvpar   ti+1  o-2 1.90 0.40\n";
  // Fourteen more lines, which with the first make exactly the fifteen allowed.
  for (int i = 2; i <= 15; ++i) text += "BVPAR FE+3 O-2 1.759\n";
  Bond_Valence_Job job;
  std::ostringstream con;
  ASSERT_TRUE(InstructionReader(job, con, "job.cfl").read(lines_of(text)));
  ASSERT_EQ(job.N_Bvpar(), 15);
  EXPECT_EQ(job.Bvpar_Lines[0].trim(), "TI+1  O-2 1.90 0.40");
  // The sixteenth line goes over the limit. As the text holds nothing but BVPAR lines, its number
  // in the text is 16 too, and that is the number the fault must name.
  text += "BVPAR MN+2 O-2 1.79\n";
  // A new job is needed here, because the first one already holds its fifteen lines.
  Bond_Valence_Job full;
  InstructionReader reader(full, con, "job.cfl");
  EXPECT_FALSE(reader.read(lines_of(text)));
  EXPECT_EQ(reader.fault(), " => Too many BVPAR lines (at most 15): line 16 of job.cfl");
}

// ---- whole runs ---------------------------------------------------------------------------

TEST(QuendaleRun, RutileWithChargesWritesEverySection) {
  Workdir w;
  w.copy("quendale_rutile.cfl", "rutile.cfl");
  const Outcome o = run_program({"rutile"});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string bvs = w.read("rutile.bvs");
  EXPECT_TRUE(in_order(
      bvs, {"====== PROGRAM QUENDALE ======", " => Content of the input file: ", "          BVPAR TI+4 O-2",
            "Metric information:", "Atoms information:", "Distances less than", "BONDS DISTRIBUTIONS (UP TO  3.000 )",
            "---- Distortion for Coordination Polyhedra ----", "{--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}",
            " => Normal End of: PROGRAM QUENDALE "}));
  EXPECT_EQ(bvs.find("Information on Space Group"), std::string::npos) << "the space group goes to the console";
  EXPECT_TRUE(in_order(o.console, {"====== PROGRAM QUENDALE ======", "Information on Space Group",
                                            "  Title: Summary of Bond-Valence calculations for file: rutile.cfl",
                                            " => Normal End of: PROGRAM QUENDALE ",
                                            " => Results in File: rutile.bvs"}));
  // The summary file is searched for as one block, so the console must hold it whole and
  // unchanged.
  EXPECT_NE(o.console.find(w.read("rutile_sum.bvs")), std::string::npos) << "the summary is copied to the console";
  EXPECT_FALSE(w.has("CFL_file.cfl"));
  EXPECT_TRUE(same_distributions(listed_distributions(bvs), expected().pairs.at("3.000")));
  // The first volume in the listing is the one of Ti1. Volumes are printed with three decimals, so
  // up to 0.0005 may be lost in rounding, and the tolerance of 6e-4 lies just above that.
  EXPECT_NEAR(value_after(bvs, " Polyhedron volume: "), expected().volume.at("Ti1"), 6e-4);
}

TEST(QuendaleRun, RutileSumsRestraintsAndMapAgreeWithNumpy) {
  Workdir w;
  w.copy("quendale_rutile.cfl", "rutile.cfl");
  ASSERT_EQ(run_program({"rutile.cfl"}).status, 0) << "a code with .cfl names the file";
  // Summary rows: label, coordination, distance, distortion, valence, sum(sigma).
  std::map<std::string, float> sums;
  // Rows of the table are recognised by shape: more than 70 characters, four blanks, then a label
  // starting in column 4. The valence is read from the 12 characters at column 59, so a change in
  // the column widths of the summary must be followed here.
  for (const std::string& l : lines_of(w.read("rutile_sum.bvs")))
    if (l.size() > 70 && l.starts_with("    ") && l[4] != ' ') sums[fio::trim(l.substr(4, 4))] = std::stof(
        l.substr(59, 12));
  ASSERT_EQ(sums.size(), 2u);
  for (const auto& [label, v] : expected().bvs) EXPECT_NEAR(sums.at(label), v, 1.5e-3) << label;

  // Every Ti-O length of the first shell has its distance restraint.
  std::vector<float> dfix;
  // The restrained length is read from the 9 characters after the keyword.
  for (const std::string& l : lines_of(w.read("MURV_Restraints.tpcr")))
    if (l.starts_with("DFIX ")) dfix.push_back(std::stof(l.substr(5, 9)));
  // The distances come from the generator's values, not from the listing, so restraints are
  // checked independently of the distribution section. Extra DFIX lines are allowed; a missing
  // length is not.
  for (const Pair& p : expected().pairs.at("3.000")) {
    if (p.p != "TI" || p.q != "O") continue;
    for (const auto& [count, d] : p.groups)
      EXPECT_TRUE(std::any_of(dfix.begin(), dfix.end(), [d = d](float x) { return std::fabs(x - d) < 2e-5f; }))
          << "no DFIX line for " << d;
  }

  const std::vector<std::string> map = lines_of(w.read("rutile.map"));
  ASSERT_GT(map.size(), 4u);
  EXPECT_EQ(map[0], "BVS Calculations using Quendale Program");
  // The fourth line gives the grid, 8 x 8 x 8, then the first and last index along each axis, 0 to
  // 7.
  EXPECT_EQ(map[3], "     8     8     8     0     7     0     7     0     7");
  std::vector<float> values;
  // Values start after the four header lines, in fields of 12 characters without separators, so
  // they are cut by position and not split at blanks. A remainder shorter than 12 characters is
  // dropped.
  for (std::size_t i = 4; i < map.size(); ++i)
    for (std::size_t k = 0; k + 12 <= map[i].size(); k += 12) values.push_back(std::stof(map[i].substr(k, 12)));
  // 8 x 8 x 8 = 512 points. This must hold before the loop below, which indexes the values without
  // a check of its own.
  ASSERT_EQ(values.size(), 512u);
  int32_t compared = 0;
  // Grid point (1, 2, 3), for example, is value 3 + 8 * (1 + 8 * 2) = 139, counted from 0.
  for (const auto& [key, v] : expected().map) {
    // The map holds c fastest, then a, then b.
    const std::size_t n = std::size_t(key[2]) + 8 * (std::size_t(key[0]) + 8 * std::size_t(key[1]));
    // The tolerance is relative, 1e-4 of the value, with 1e-6 added so that sums close to zero are
    // not held to an impossible precision.
    EXPECT_NEAR(values[n], v, 1e-4f * v + 1e-6f) << key[0] << " " << key[1] << " " << key[2];
    ++compared;
  }
  // Guards against a fixture with few or no map lines, for which the loop above would pass without
  // comparing much.
  EXPECT_GT(compared, 400);
}

TEST(QuendaleRun, CifJobListsDistancesAndWritesItsCflFile) {
  Workdir w;
  w.copy("quendale_rutile.cif", "rutile.cif");
  const Outcome o = run_program({"rutile"});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_TRUE(in_order(o.console, {" => A CFL-file has been generated from CIF -> CFL_file.cfl",
                                            "    This file may be used to add instructions for QUENDALE",
                                            "Information on Space Group", " => Normal End of: PROGRAM QUENDALE "}));
  const std::string bvs = w.read("rutile.bvs");
  EXPECT_TRUE(in_order(bvs, {" => Data obtained from CIF file: rutile.cif", "Metric information:",
                                      "Atoms information:", "Distances less than",
                                      "BONDS DISTRIBUTIONS (UP TO  3.200 )",
                                      " => Bond-Valence calculations imposible: ionic charges must be provided!",
                                      " => Normal End of: PROGRAM QUENDALE "}));
  // The job has no DMAX line, so the default of 3.2 applies and the pairs are looked up under
  // "3.200", not under "3.000" as for the CFL job.
  EXPECT_TRUE(same_distributions(listed_distributions(bvs), expected().pairs.at("3.200")));
  EXPECT_EQ(bvs.find("Distortion for Coordination"), std::string::npos);
  // Without charges the run ends normally after the distributions, so none of the files of the
  // later steps may appear.
  for (const char* f : {"rutile_sum.bvs", "rutile.map", "MURV_Restraints.tpcr"}) EXPECT_FALSE(w.has(f)) << f;

  const std::vector<std::string> cfl = lines_of(w.read("CFL_file.cfl"));
  ASSERT_FALSE(cfl.empty());
  EXPECT_EQ(cfl[0], "Title  CFL-file generated from CIF file: rutile.cif");
  murv::Crystal_Cell cell;
  murv::Space_Group group;
  murv::Atom_Site_List atoms;
  // The generated file is read back with the library's own reader, which shows that it can serve
  // as a job file and not merely that its text looks right.
  murv::Read_Structure_File("CFL_file.cfl", cell, group, atoms, "CFL");
  ASSERT_FALSE(murv::err_strfile.failed) << murv::err_strfile.text();
  EXPECT_NEAR(cell.cell_len[2], 2.9587f, 1e-4f);
  EXPECT_EQ(group.multiplicity, 16);
  ASSERT_EQ(atoms.natoms, 2);
  // Atoms are counted from 1 here, while coordinates and cell lengths are indexed from 0: atom(2)
  // is the second atom and x[0] its first coordinate.
  EXPECT_EQ(atoms.atom(2).label.trim(), "O1");
  EXPECT_NEAR(atoms.atom(2).x[0], 0.3048f, 1e-4f);
}

TEST(QuendaleRun, CflWinsOverCif) {
  Workdir w;
  w.copy("quendale_rutile.cfl", "rutile.cfl");
  w.copy("quendale_rutile.cif", "rutile.cif");
  ASSERT_EQ(run_program({"rutile"}).status, 0);
  // The converted file is made when a job is read from a CIF, so its absence shows that the CIF
  // was not used although it lies beside the CFL file.
  EXPECT_FALSE(w.has("CFL_file.cfl"));
  EXPECT_NE(w.read("rutile.bvs").find(" => Content of the input file: "), std::string::npos);
}

TEST(QuendaleRun, RegularOctahedron) {
  Workdir w;
  w.copy("quendale_octahedron.cfl", "octa.cfl");
  const Outcome o = run_program({"octa"});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string bvs = w.read("octa.bvs");
  EXPECT_NEAR(value_after(bvs, " Polyhedron volume: "), expected().volume.at("Re1"), 6e-4);
  // The values are compared as printed text, widths included. A regular octahedron with
  // centre-to-vertex distance r has the volume 4/3 r^3, which is 10.667 for r = 2; its idealized
  // volume is therefore the same, eccentricities are 0 and sphericities 1.
  for (const auto& [label, text] : std::vector<std::pair<std::string, std::string>>{
           {" Coordination number: ", "  6"},
           {" Polyhedron volume: ", "  10.667"},
           {" Volume of the idealized Polyhedron: ", "    10.667"},
           {" Distance of the central atom to Centroid: ", "     0.000"},
           {" Linear eccentricity: ", "     0.000"},
           {" Linear   sphericity: ", "     1.000"},
           {" Volume eccentricity: ", "     0.000"},
           {" Volume   sphericity: ", "     1.000"}})
    EXPECT_NE(bvs.find(label + text), std::string::npos) << label + text;
  EXPECT_NEAR(value_after(bvs, " Volume   discrepancy factor (v%)  : "), 0.0f, 5e-4f);
  // The anion: two cations in reach, so two vertices and the failure line at column 10.
  const std::string failure = "         =>Centroid calculation needs 3 vertives as minimum";
  // The three lines must follow each other directly, which ties the zero volume and the message to
  // the polyhedron with two vertices and not to the octahedron.
  EXPECT_NE(bvs.find(" Coordination number:   2\n Polyhedron volume:    0.000\n" + failure + "\n"), std::string::npos);
  EXPECT_NE(o.console.find(failure + "\n"), std::string::npos);
}

// ---- failures -------------------------------------------------------------------------------

std::string rutile_variant(bool charges, const std::string& instructions) {
  const std::string text = slurp(data_path(charges ? "quendale_rutile.cfl" : "quendale_rutile_nocharge.cfl"));
  return text.substr(0, text.find("DMAX")) + instructions;
}

struct FailureCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written before the run
  std::vector<std::string> args;
  std::string input;
  // A status of 1 does not imply the "finished in error" line: a probe that is not in the
  // structure, or a summary that can't be written, gives 1 although the run goes on to its normal
  // end.
  int32_t status;
  std::vector<std::string> console;  // in this order
  std::vector<std::string> listing;  // in this order; empty: job.bvs is not written
  std::vector<std::string> absent;   // files not made
};

TEST(QuendaleFailures, Table) {
  const std::string failed = " => PROGRAM QUENDALE finished in error!";
  const std::string normal = " => Normal End of: PROGRAM QUENDALE ";
  const std::string cell = "CELL 4.5937 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n";
  // The last number of each line is the ionic charge. Rows that need a cation missing from the
  // table write their own atoms with Ti at +1.
  const std::string atoms = "ATOM Ti1 Ti 0 0 0 0.5 0.125 0 4\nATOM O1 O 0.3048 0.3048 0 0.5 0.25 0 -2\n";
  const FailureCase cases[] = {
      {"blank code at the prompt", {}, {}, "\n", 1, {" => Code of the file xx.cfl(cif) (give xx): "}, {}, {}},
      {"end of input at the prompt", {}, {}, "", 1, {" => Code of the file xx.cfl(cif) (give xx): "}, {}, {}},
      {"no file", {}, {"job"}, "", 1, {" File: job.cfl (or .cif) does'nt exist!"}, {}, {}},
      {"named file missing", {}, {"job.cif"}, "", 1, {" File: job.cif does'nt exist!"}, {}, {}},
      {"empty file", {{"job.cfl", ""}}, {"job"}, "", 1,
       {"The file job.cfl contains nothing", " => in the file: job.cfl\n\n" + failed}, {}, {}},
      {"bad atom line", {{"job.cfl", cell + "ATOM Ti1 Ti 0 0 0\nATOM O1 O 0.3 abc 0\n"}}, {"job"}, "", 1,
       {"Error reading Coordinates of atom:O1", " => in the file: job.cfl, line 4\n\n" + failed}, {}, {}},
      {"geometry service", {{"job.cfl", "CELL 1 1 1 90 90 90\nSPGR F m -3 m\nATOM Cu1 Cu 0 0 0 0.5 0 0 1\n"}},
       {"job"}, "", 1, {"\n => Too many distances around atom:  Cu1"},
       {"Atoms information:", "\n => Too many distances around atom:  Cu1"}, {"job_sum.bvs"}},
      {"no charges", {{"job.cfl", rutile_variant(false, "DISTANCE\n")}}, {"job"}, "", 0, {normal},
       {"Distances less than", "BONDS DISTRIBUTIONS",
        " => Bond-Valence calculations imposible: ionic charges must be provided!", normal},
       {"job_sum.bvs", "job.map"}},
      {"no charges with VDIST", {{"job.cfl", rutile_variant(false, "VDIST\n")}}, {"job"}, "", 1,
       {"\n    Species on list:  The Atom Ti1       has not charge\n" + failed + "\n\n"},
       {"BONDS DISTRIBUTIONS", "\n    Species on list:  The Atom Ti1       has not charge\n" + failed},
       {"job_sum.bvs"}},
      {"cation missing from the table",
       {{"job.cfl", cell + "ATOM Ti1 Ti 0 0 0 0.5 0.125 0 1\nATOM O1 O 0.3048 0.3048 0 0.5 0.25 0 -2\n"}},
       {"job"}, "", 1, {"\n    Setting Table:  Cation not found on the internal list: TI+1\n" + failed},
       {"BONDS DISTRIBUTIONS", "    Setting Table:  Cation not found on the internal list: TI+1\n" + failed},
       {"job_sum.bvs"}},
      {"BVPAR without B0", {{"job.cfl",
                             cell + "ATOM Ti1 Ti 0 0 0 0.5 0.125 0 1\nATOM O1 O 0.3048 0.3048 0 0.5 0.25 0 -2\nBVPAR "
                                    "TI+1 O-2 1.90\n"}},
       {"job"}, "", 0, {normal}, {"TI+1 with type  2: O-2  d0= 1.900    B0= 0.370", normal}, {}},
      {"probe not in the structure", {{"job.cfl", rutile_variant(true, "MAP 4 4 4 LI+1 3.0\n")}}, {"job"}, "", 1,
       {"\nThe point atom LI+1 is not in the Species Table\n", normal},
       {"BOND-VALENCE AND", "\nThe point atom LI+1 is not in the Species Table\n", normal}, {"job.map"}},
      {"summary file cannot be written", {{"job.cfl", rutile_variant(true, "")}, {"job_sum.bvs/", ""}}, {"job"}, "", 1,
       {"\nThe summary file could not be written: ", normal},
       {"BOND-VALENCE AND", "\nThe summary file could not be written: ", normal}, {}},
      {"sixteen BVPAR lines", {{"job.cfl", rutile_variant(true, [] {
                                  std::string s;
                                  for (int i = 0; i < 16; ++i) s += "BVPAR TI+4 O-2 1.815 0.37\n";
                                  return s;
                                }())}},
       {"job"}, "", 1, {" => Too many BVPAR lines (at most 15): line 22 of job.cfl\n" + failed},
       {"Atoms information:", " => Too many BVPAR lines (at most 15): line 22 of job.cfl\n" + failed},
       {"job_sum.bvs"}},
      // A structure whose cell or space group does not build stops before its listing,
      // never with NaN sums.
      {"unknown space group", {{"job.cfl", "CELL 4.5937 4.5937 2.9587 90 90 90\nSPGR Q 99\n" + atoms}}, {"job"}, "", 1,
       {" => Space group not built: ", " => in the file: job.cfl, line 2\n\n" + failed}, {},
       {"job_sum.bvs"}},
      {"zero cell", {{"job.cfl", "CELL 0 0 0 90 90 90\nSPGR P 42/m n m\n" + atoms}}, {"job"}, "", 1,
       {" => The CELL parameters build no cell:", " => in the file: job.cfl, line 1\n\n" + failed}, {},
       {"job_sum.bvs"}},
      // A BVPAR line replaces a pair the built-in table holds, and the listing says so.
      {"BVPAR over the table", {{"job.cfl", rutile_variant(true, "BVPAR TI+4 O-2 1.700 0.35\n")}}, {"job"}, "", 0,
       {normal},
       {" => BVPAR: TI+4-O-2 takes the parameters of the BVPAR line in place of the built-in d0 =  1.8100, B0 = 0.3700",
        "TI+4 with type  2: O-2  d0= 1.700    B0= 0.350", normal},
       {}},
      // Sizes that no memory holds, and a map that would not end, are refused with the size
      // asked, before anything is allocated; large values that the computations take are used.
      {"DMAX far beyond any bond", {{"job.cfl", rutile_variant(true, "DMAX 1e6 2.5\n")}}, {"job"}, "", 1,
       {" => The neighbour tables of 2 atoms within DMAX 0.1000E+07 need 188415 MiB; they may take at most 2048 MiB: "
        "line 7 of job.cfl\n" + failed},
       {"Atoms information:", failed}, {"job_sum.bvs"}},
      {"DMAX 25", {{"job.cfl", rutile_variant(true, "DMAX 25 2.2\nDISTANCE\n")}}, {"job"}, "",
       0, {normal}, {"    Distances less than 25.0000  to atom:  Ti1", normal}, {}},
      {"TOL 1e30", {{"job.cfl", rutile_variant(true, "TOL 1e30\n")}}, {"job"}, "", 0, {normal}, {normal}, {}},
      {"a cell edge of 20000 angstrom", {{"job.cfl", "CELL 20000 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n" + atoms}},
       {"job"}, "", 0, {normal}, {"20000.0000", normal}, {}},
      {"a CIF cell edge of 2e6 angstrom",
       {{"job.cif", [] {
           // The replaced text, "_cell_length_a 4.5937", is exactly 21 characters long. If the
           // fixture's value changes, find returns npos and replace throws, so the row can't
           // silently run with the ordinary cell.
           std::string t = slurp(data_path("quendale_rutile.cif"));
           return t.replace(t.find("_cell_length_a 4.5937"), 21, "_cell_length_a 2000000");
         }()}},
       {"job"}, "", 0, {normal}, {" => Data obtained from CIF file: job.cif", normal}, {}},
      {"MAP radius beyond any time", {{"job.cfl", rutile_variant(true, "MAP 8 8 8 O-2 1e6\n")}}, {"job"}, "", 1,
       {" => The MAP radius 0.1000E+07 asks for 0.2099E+22 distances over the grid; a map may compute at most "
        "0.1000E+13: line 7 of job.cfl\n" + failed},
       {"Atoms information:", failed}, {"job_sum.bvs", "job.map"}},
      {"map grid beyond memory", {{"job.cfl", rutile_variant(true, "MAP 100000 100000 100000 O-2 3.0\n")}}, {"job"}, "",
       1,
       {" => The MAP grid 100000 x 100000 x 100000 needs 3814697265 MiB; a map may take at most 2048 MiB: line 7 of "
        "job.cfl\n" + failed},
       {"Atoms information:", failed}, {"job_sum.bvs"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row keeps the files of one run from deciding the outcome of the next,
    // since all rows use the same code.
    Workdir w;
    for (const auto& [name, text] : c.files) w.file(name, text);
    // An older map is planted before each run, so that a run which makes no map can be shown to
    // leave the existing one untouched.
    w.file("job.map", "old map\n");
    const Outcome o = run_program(c.args, c.input);
    EXPECT_EQ(o.status, c.status);
    EXPECT_TRUE(in_order(o.console, c.console)) << o.console;
    // An empty listing column means the run stopped before job.bvs was created; such a run must
    // not claim a normal end on the console either.
    if (c.listing.empty()) {
      EXPECT_FALSE(w.has("job.bvs"));
      EXPECT_EQ(o.console.find(normal), std::string::npos);
    } else {
      EXPECT_TRUE(in_order(w.read("job.bvs"), c.listing)) << w.read("job.bvs");
    }
    // For job.map "absent" means not rewritten: the planted file exists beforehand, so its old
    // text is checked and not its absence.
    for (const std::string& f : c.absent)
      if (f == "job.map")
        EXPECT_EQ(w.read(f), "old map\n") << "an older map is left as it was";
      else
        EXPECT_FALSE(w.has(f)) << f;
  }
}

TEST(QuendaleFailures, ReaderErrorLeavesAnOlderListing) {
  Workdir w;
  w.file("job.cfl", "CELL 4 4 abc\n");
  // The CELL line is faulty, so the run stops while reading the structure. The listing of an
  // earlier run must survive that, which requires the output file to be opened after the reading
  // has succeeded.
  w.file("job.bvs", "old listing\n");
  EXPECT_EQ(run_program({"job"}).status, 1);
  EXPECT_EQ(w.read("job.bvs"), "old listing\n");
}

}  // namespace
