// The rigid-body conversion program run in the test process, in a scratch working directory:
// the file-name rules as one table; the output of two molecules, one with a frame, against
// rigid-body sections written by hand from the column layout; a sulfate group in a
// monoclinic cell whose frame and four printed forms are checked against numpy
// (tools/gen_hadrixon_fixtures.py) and turned back into the positions; the failure codes of
// the conversions and the sections they leave out; the reading rules and the run failures.
#include "console_tools/hadrixon.h"
#include "murvlib/murv_library.h"
#include "runtime/format.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace hadrixon;
using murv::Vec3d;
using murv::Vec3i;

using murv_test::data_path;

using murv_test::slurp;

inline std::vector<std::string> lines_of(const std::string& text) { return murv_test::lines(text); }

// A scratch working folder for one test; the old one is restored afterwards.
class Workdir : public murv_test::ScratchDir {
 public:
  // The tests give the program bare names such as "two" and "job", so the scratch folder has to be
  // the current one while the program runs, which the true argument asks for.
  Workdir() : ScratchDir("hadrixon", true) {}
};

using murv_test::in_order;
using murv_test::Outcome;

// The state of the last run, for the tests that look into it.
Hadrixon_State& state() {
  // One object serves the whole test process, so it holds what the last run_program left in it. A
  // test that looks into it must do its own run first; file_names is tested on a separate local
  // state for the same reason.
  static Hadrixon_State s;
  return s;
}

// Runs the program's main routine inside the test process, with args as its command line and input
// as the text typed at its prompts. The lambda supplies the shared state as a fourth argument,
// which leaves the three-argument form that run_in_process is given.
Outcome run_program(const std::vector<std::string>& args, const std::string& input = "") {
  auto main = [](std::span<const std::string> a, std::ostream& con, std::istream& in) {
    return Rigid_Body_Conversion_Main(a, con, in, state());
  };
  return murv_test::run_in_process(main, args, input);
}

// Counts the places where s begins in text. The search restarts one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& s) {
  std::size_t n = 0;
  for (std::size_t p = text.find(s); p != std::string::npos; p = text.find(s, p + 1)) ++n;
  return n;
}

// ---- file names --------------------------------------------------------------------------

TEST(HadrixonNames, Rules) {
  // in and out are the expected names with their extensions; they are left empty, and not
  // compared, where error is true.
  struct Case {
    std::vector<std::string> args;
    std::string input;  // answers to the prompts
    std::string in, out;
    bool error;
  };
  // The output extension is always .tpcr, whatever the second name ends in: out, out.txt and out.
  // all give out.tpcr. A name derived from the input is cut at the first dot of its last path
  // part, so my.mol.cfl gives my.tpcr, while the dots of ../x and run.d stay. A blank first answer
  // is an error even when the second is given; a blank second one takes the name from the first.
  const Case cases[] = {
      {{"benzene"}, "", "benzene.cfl", "benzene.tpcr", false},
      {{"benzene.cfl"}, "", "benzene.cfl", "benzene.tpcr", false},
      {{"mol.cfl", "out"}, "", "mol.cfl", "out.tpcr", false},
      {{"mol.cfl", "out.txt"}, "", "mol.cfl", "out.tpcr", false},
      {{"mol.cfl", "out."}, "", "mol.cfl", "out.tpcr", false},
      {{"my.mol.cfl"}, "", "my.mol.cfl", "my.tpcr", false},
      {{"../x/mol.cfl"}, "", "../x/mol.cfl", "../x/mol.tpcr", false},
      {{"../x/mol"}, "", "../x/mol.cfl", "../x/mol.tpcr", false},
      {{"run.d/mol"}, "", "run.d/mol.cfl", "run.d/mol.tpcr", false},
      {{"a", "b", "c"}, "", "", "", true},
      {{}, "mol\n\n", "mol.cfl", "mol.tpcr", false},
      {{}, "  mol.cfl\nres.out\n", "mol.cfl", "res.tpcr", false},
      {{}, "\nres\n", "", "", true},
      {{}, "", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "prompts: " + c.input : c.args[0]);
    // A fresh state for each row, so that a Names_Error or a name from the row before cannot pass
    // for this row's result.
    Hadrixon_State state;
    std::istringstream in(c.input);
    std::ostringstream con;
    file_names(state, c.args, con, in);
    EXPECT_EQ(state.Names_Error, c.error);
    if (!c.error) {
      EXPECT_EQ(state.Input_File_Name.trim(), c.in);
      EXPECT_EQ(state.Output_File_Name.trim(), c.out);
    }
    // Both prompts are shown whatever the first answer; none with arguments.
    const std::size_t prompts = c.args.empty() ? 2 : 0;
    // The searched text is common to both prompts, "Input Data File (.cfl )" and "Output Data File
    // (.tpcr)", so one count covers the two of them.
    EXPECT_EQ(count_of(con.str(), "Data File (."), prompts) << con.str();
  }
}

// ---- two molecules, one with a frame --------------------------------------------------------

// A file an editor saved with a byte-order mark before its CELL line: the cell is read.
TEST(HadrixonOutput, ByteOrderMarkBeforeTheCell) {
  Workdir w;
  w.file("water.cfl", "\xEF\xBB\xBF" + slurp(KV_SOURCE_DIR + std::string("/examples/water/water.cfl")));
  const Outcome o = run_program({"water"});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_EQ(count_of(o.console, "ERROR"), 0u) << o.console;
  // The metric block is printed when a cell is in force, so its presence shows that the CELL
  // keyword was recognised behind the three bytes of the mark. Without this check a run that lost
  // its cell could still end with status 0.
  EXPECT_EQ(count_of(w.read("water.tpcr"), "        Metric information:"), 1u);
}

TEST(HadrixonOutput, TwoMoleculesOneWithAFrame) {
  Workdir w;
  w.file("two.cfl", slurp(data_path("hadrixon_two.cfl")));
  const Outcome o = run_program({"two"});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string out = w.read("two.tpcr");
  const std::string dashes = "  " + std::string(70, '-');
  // The head of the output is compared from its first character, so that a stray line before it
  // fails as well. The text after it is checked in pieces, by order.
  const std::string opening = dashes + "\n" +
                              "  PROGRAM HADRIXON: Conversion of molecules to rigid bodies for Korvalin\n" + dashes +
                              "\n" + std::string(version_line) + "\n" + std::string(18, ' ') + "\n" +
                              "  Information about the unit cell and reference frames: \n";
  EXPECT_EQ(out.substr(0, opening.size()), opening);
  EXPECT_EQ(std::string(version_line).substr(0, 19), std::string(18, ' ') + "(");
  const std::string sections = slurp(data_path("hadrixon_two_sections.txt"));
  // The pieces have to follow one another in this order, which ties each form to its molecule. In
  // the first matrix row, 0 0 1 under the Euler heading means that the frame's z axis, the third
  // column, has an x component of 1: z lies along the Cartesian x axis here.
  EXPECT_TRUE(in_order(out, {"        Metric information:", "\n => INPUT MOLECULE # 1\n",
                             "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3\n"
                             "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame \n\n"
                             " => Euler Matrix (get_euler_from_fract)                      Input Points"
                             "                      Fractional to Cartesian\n"
                             "             0.00000   0.00000   1.00000             0.20000   0.20000   0.30000"
                             "            10.00000   0.00000   0.00000\n",
                             "\n => OUTPUT MOLECULE # 1\n", "SPHERICAL COORDINATES", "FRACTIONAL COORDINATES",
                             "CARTESIAN COORDINATES", "Z-MATRIX",
                             sections + "\n\n =>  MOLECULE of name :  trio\n", "FRACTIONAL COORDINATES",
                             "CARTESIAN COORDINATES", "Z-MATRIX"}));
  // Both molecules are listed in the forms, but rigid-body sections need a frame. Of water and
  // trio the first has one, hence a count of one and not two.
  EXPECT_EQ(count_of(out, " => Spherical internal coordinates"), 1u) << "no rigid body without a frame";
  EXPECT_EQ(count_of(out, "ERROR"), 0u);
  EXPECT_TRUE(in_order(o.console, {dashes, " => Number of molecules read:  2\n",
                                   "        Name of molecule # 1: water\n        Type of coordinates : F\n",
                                   "        Name of molecule # 2: trio\n        Type of coordinates : F\n",
                                   "  => No XYZ_Frame instruction has been given for molecule #           2\n",
                                   "  => Transformation to Z-matrix of molecule #           2\n",
                                   " => Program finished ... see output file: two.tpcr\n"}));
  EXPECT_EQ(o.console.find("No cell given"), std::string::npos);
}

// ---- the sulfate group against numpy --------------------------------------------------------

struct FrameReference {
  // e holds the axes of the molecular frame as its columns, in Cartesian components; m turns
  // fractional into Cartesian coordinates. Both are indexed from 1.
  fio::Mat3f e{}, m{};
  // The origin of the molecular frame, in fractional coordinates.
  Vec3f p3{};
  struct Atom {
    std::string label;
    // The same atom three times: x fractional in the cell, xc Cartesian in the molecular frame,
    // sph as radius, polar angle and azimuth, the angles in degrees.
    Vec3f x, xc, sph;
  };
  std::vector<Atom> atoms;
  // Interatomic distances by pair of atom numbers, counted from 1 as in the Z-matrix connectivity;
  // users subtract 1 to index atoms.
  std::map<std::pair<int, int>, float> dist;
};

// Reads the reference values from a text file whose lines begin with a tag. The tag decides how
// the rest of the line is read, so the order of the tags is free; only the atom lines have an
// order that counts, since it numbers the atoms. Lines with another tag are skipped.
FrameReference frame_reference() {
  FrameReference r;
  std::ifstream f(data_path("hadrixon_frame_expected.txt"));
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "frame" || tag == "cell") {
      int row = 0;
      s >> row;
      // The frame and cell lines have one layout, a row number from 1 and three values, so one
      // branch fills either matrix a row at a time.
      fio::Mat3f& t = tag == "frame" ? r.e : r.m;
      s >> t(row, 1) >> t(row, 2) >> t(row, 3);
    } else if (tag == "p3") {
      s >> r.p3[0] >> r.p3[1] >> r.p3[2];
    } else if (tag == "atom") {
      FrameReference::Atom a;
      s >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.xc[0] >> a.xc[1] >> a.xc[2] >> a.sph[0] >> a.sph[1] >> a.sph[2];
      r.atoms.push_back(a);
    } else if (tag == "dist") {
      int i = 0, j = 0;
      float d = 0;
      s >> i >> j >> d;
      r.dist[{i, j}] = d;
    }
  }
  return r;
}

// The atom rows of one printout, the one whose description line names the form, after the
// OUTPUT line: three coordinates and the three connectivity numbers.
struct Printed {
  // c and conn run in parallel: entry i of each belongs to the same atom row.
  std::vector<Vec3f> c;
  std::vector<Vec3i> conn;
};
Printed printed_form(const std::string& out, const std::string& description) {
  Printed p;
  // The input listing can carry the same description, so the search starts at the OUTPUT line. If
  // that line is absent, the inner find returns npos, the outer one then finds nothing, and the
  // result is empty; the callers' size checks turn this into a failure.
  const std::size_t start = out.find(description, out.find(" => OUTPUT MOLECULE # 1"));
  if (start == std::string::npos) return p;
  const std::vector<std::string> lines = lines_of(out.substr(start));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // The next "=>" marks the start of another section and ends the form. The first three lines
    // after the description are exempt, so a marker among the heading lines does not end the scan
    // before a row is read.
    if (l.find("=>") != std::string::npos && i > 3) break;
    // An atom row has 28 blanks, then a label, and is long enough to reach the last connectivity
    // field. The column heading has the same indentation, so it is told apart by its word "Atom".
    if (l.size() < 87 || l.substr(0, 28) != std::string(28, ' ') || l[28] == ' ' ||
        l.starts_with("                            Atom"))
      continue;
    // Fixed columns: three coordinates of 12 characters from column 40, counted from 0, then three
    // connectivity numbers of 4 characters from column 76. Splitting at blanks would fail where
    // two full fields touch.
    p.c.push_back({std::stof(l.substr(40, 12)), std::stof(l.substr(52, 12)), std::stof(l.substr(64, 12))});
    p.conn.push_back({std::stoi(l.substr(76, 4)), std::stoi(l.substr(80, 4)), std::stoi(l.substr(84, 4))});
  }
  return p;
}

// Fractional position from the Cartesian form in the molecular frame: P3 + M^-1 E xc.
Vec3f to_fractional(const FrameReference& r, const Vec3f& xc) {
  // The product with E leaves the molecular frame for the Cartesian axes of the cell, the inverse
  // of M then gives fractions, and P3 comes last because it is fractional already. In a cubic cell
  // of 10 angstrom with z along x, xc = (0, 0, 1) is an offset of (0.1, 0, 0) from P3.
  return r.p3 + murv::invert_sp(r.m) * (r.e * xc);
}

// s is radius, angle from z and azimuth from x, in degrees: (1.5, 90, 0) gives (1.5, 0, 0). The
// arithmetic is in double, so that what remains is mostly the rounding of the printed numbers.
Vec3f from_spherical(const Vec3f& s) {
  const double r = s[0], t = double(s[1]) * M_PI / 180.0, f = double(s[2]) * M_PI / 180.0;
  return {float(r * std::sin(t) * std::cos(f)), float(r * std::sin(t) * std::sin(f)), float(r * std::cos(t))};
}

// Positions from a Z-matrix: distance to n1, angle with n1 and n2, torsion with n1, n2, n3.
std::vector<Vec3d> from_zmatrix(const Printed& z) {
  // Atoms are placed in the order of the rows, and a row may refer only to atoms before it,
  // because p holds no others yet. Each new atom is set in a local right-handed frame built on its
  // reference atoms. The result is the molecule in an arbitrary position and orientation, good for
  // distances and handedness but not for comparing coordinates.
  std::vector<Vec3d> p;
  auto sub = [](const Vec3d& a, const Vec3d& b) { return Vec3d{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto unit = [](Vec3d v) {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return Vec3d{v[0] / n, v[1] / n, v[2] / n};
  };
  auto cross = [](const Vec3d& a, const Vec3d& b) {
    return Vec3d{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  for (std::size_t i = 0; i < z.c.size(); ++i) {
    const double d = z.c[i][0], ang = double(z.c[i][1]) * M_PI / 180.0, tor = double(z.c[i][2]) * M_PI / 180.0;
    const Vec3i& n = z.conn[i];
    // The first atom has no reference atoms, so it is the origin and its row is not used.
    if (i == 0) {
      p.push_back({0, 0, 0});
      continue;
    }
    const Vec3d a = p[std::size_t(n[0] - 1)];
    const Vec3d b = n[1] > 0 ? p[std::size_t(n[1] - 1)] : Vec3d{a[0] - 1, a[1], a[2]};
    const Vec3d c = n[2] > 0 ? p[std::size_t(n[2] - 1)] : Vec3d{b[0], b[1] + 1, b[2]};
    // bc points from b to a, nrm is normal to the plane of a, b and c, and m2 lies in that plane
    // on the side of c. If the three points were in line, nrm would be a division by zero.
    const Vec3d bc = unit(sub(a, b)), nrm = unit(cross(sub(b, c), bc)), m2 = cross(nrm, bc);
    // Components along bc, m2 and nrm. The minus sign makes ang the angle at a between b and the
    // new atom: 90 degrees gives no part along bc, and less than 90 leans back towards b. A
    // torsion of 0 puts the new atom on the same side as c, and 180 on the opposite side.
    const Vec3d local{-d * std::cos(ang), d * std::sin(ang) * std::cos(tor), d * std::sin(ang) * std::sin(tor)};
    p.push_back({a[0] + local[0] * bc[0] + local[1] * m2[0] + local[2] * nrm[0],
                 a[1] + local[0] * bc[1] + local[1] * m2[1] + local[2] * nrm[1],
                 a[2] + local[0] * bc[2] + local[1] * m2[2] + local[2] * nrm[2]});
  }
  return p;
}

TEST(HadrixonFrame, FormsRoundTripToThePositions) {
  Workdir w;
  w.file("sulfate.cfl", slurp(data_path("hadrixon_frame.cfl")));
  // The second argument ends in .out, yet the file read next is sulfate.tpcr, since the program
  // sets the extension itself.
  ASSERT_EQ(run_program({"sulfate.cfl", "sulfate.out"}).status, 0);
  const std::string out = w.read("sulfate.tpcr");
  const FrameReference r = frame_reference();

  // The frame as listed: numpy's, orthonormal, z along M (P1 - P3).
  const std::vector<std::string> lines = lines_of(out.substr(out.find(" => Euler Matrix (get_euler_from_fract)")));
  fio::Mat3f e{};
  // lines[0] is the heading, so row k of the matrix is lines[k]. Its three values are 10
  // characters wide and begin at column 10; the points and the cell matrix printed further right
  // are not read.
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 3; ++j) e(k, j) = std::stof(lines[std::size_t(k)].substr(std::size_t(10 + 10 * (j - 1)), 10));
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(e(k, j), r.e(k, j), 1e-5f);
      // The dot product of columns k and j, not of rows, because the axes are the columns: 1 for
      // an axis with itself and 0 for two different ones.
      float dot = 0;
      for (int i = 1; i <= 3; ++i) dot += e(i, k) * e(i, j);
      EXPECT_NEAR(dot, k == j ? 1.0f : 0.0f, 1e-4f);
    }
  // Reference atom 2 serves as P1. M has to be applied before the vector is normalised, since in
  // an oblique cell a fractional difference does not have the Cartesian direction.
  const Vec3f z = r.m * (r.atoms[1].x - r.p3);
  const float zn = std::sqrt(murv::dot(z, z));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(e(i, 3), z[std::size_t(i - 1)] / zn, 1e-5f);

  const Printed frac = printed_form(out, "FRACTIONAL COORDINATES");
  const Printed cart = printed_form(out, "CARTESIAN COORDINATES");
  const Printed sph = printed_form(out, "SPHERICAL COORDINATES");
  const Printed zm = printed_form(out, "Z-MATRIX");
  // These stop the test before the loop below indexes the rows; a form that was not found comes
  // back empty.
  ASSERT_EQ(frac.c.size(), 5u);
  ASSERT_EQ(cart.c.size(), 5u);
  ASSERT_EQ(sph.c.size(), 5u);
  ASSERT_EQ(zm.c.size(), 5u);
  // The coordinates are compared directly and then carried back to fractions. The return trip has
  // a wider tolerance, 1e-4 against 1e-5, since it starts from rounded printed values.
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(r.atoms[i].label);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(frac.c[i][k], r.atoms[i].x[k], 1e-5f);
      EXPECT_NEAR(cart.c[i][k], r.atoms[i].xc[k], 1e-4f);
      EXPECT_NEAR(to_fractional(r, cart.c[i])[k], r.atoms[i].x[k], 1e-4f);
      EXPECT_NEAR(to_fractional(r, from_spherical(sph.c[i]))[k], r.atoms[i].x[k], 1e-4f);
    }
    // Only the radius is compared as a number. The angles are not unique, an azimuth of 0 or 360
    // being the same and any angle fitting a zero radius, so they are tested above through the
    // position they give.
    EXPECT_NEAR(sph.c[i][0], r.atoms[i].sph[0], 1e-4f);
  }
  // The Z-matrix holds the shape: every interatomic distance comes back.
  const std::vector<Vec3d> p = from_zmatrix(zm);
  // from_zmatrix chooses its own origin and axes, so coordinates cannot be compared here, but
  // distances do not depend on that choice.
  for (const auto& [ij, d] : r.dist) {
    const Vec3d& a = p[std::size_t(ij.first - 1)];
    const Vec3d& b = p[std::size_t(ij.second - 1)];
    EXPECT_NEAR(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                          (a[2] - b[2]) * (a[2] - b[2])), d,
                1e-4)
        << ij.first << "-" << ij.second;
  }
}

// ---- paracetamol: every rigid-body line is its own atom ------------------------------------

struct RigidAtom {
  std::string label;
  Vec3f x{};         // fractional x, y, z of the first line
  Vec3f internal{};  // the third line's internal coordinates
  Vec3i conn{};      // the first line's connectivity (Z-matrix section, atoms after the first)
};

// The atoms of the rigid-body section with the given title, four lines each.
std::vector<RigidAtom> rigid_section(const std::string& out, const std::string& title) {
  // A title that is not in the output makes find return npos and substr throw, so a missing
  // section ends the test with an error and does not pass for an empty one.
  const std::vector<std::string> l = lines_of(out.substr(out.find(title)));
  std::vector<RigidAtom> atoms;
  // The first four lines are the title and its heading. Each atom then takes four lines, and an
  // empty line ends the section; the bound i + 3 keeps an incomplete last group from being read.
  for (std::size_t i = 4; i + 3 < l.size() && !l[i].empty(); i += 4) {
    RigidAtom a;
    // The label is the first 4 characters with the blanks taken off, so that it can serve as a key
    // into the reference maps.
    a.label = fio::trim(l[i].substr(0, 4));
    a.x = {std::stof(l[i].substr(11, 9)), std::stof(l[i].substr(20, 9)), std::stof(l[i].substr(29, 9))};
    a.internal = {std::stof(l[i + 2].substr(2, 9)), std::stof(l[i + 2].substr(11, 9)),
                  std::stof(l[i + 2].substr(20, 9))};
    // The first atom's connectivity stays 0 0 0, which does no harm: from_zmatrix does not look at
    // its first row.
    if (!atoms.empty() && title.find("Z-matrix") != std::string::npos)
      a.conn = {std::stoi(l[i].substr(64, 4)), std::stoi(l[i].substr(68, 4)), std::stoi(l[i].substr(72, 4))};
    atoms.push_back(a);
  }
  return atoms;
}

TEST(HadrixonRigidBodies, EveryLineCarriesItsOwnAtom) {
  Workdir w;
  w.file("para.cfl", slurp(data_path("hadrixon_paracetamol.cfl")));
  const Outcome o = run_program({"para"});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string out = w.read("para.tpcr");
  std::map<std::string, Vec3f> x;
  std::map<std::pair<std::string, std::string>, double> dist;
  std::vector<std::string> hand_labels;  // four atoms whose signed volume a mirror image turns
  double hand = 0;
  std::ifstream f(data_path("hadrixon_paracetamol_expected.txt"));
  for (std::string line; std::getline(f, line);) {
    std::istringstream s(line);
    std::string tag, a, b;
    s >> tag;
    if (tag == "atom") {
      Vec3f v{};
      s >> a >> v[0] >> v[1] >> v[2];
      x[a] = v;
    } else if (tag == "dist") {
      double d = 0;
      s >> a >> b >> d;
      // Stored in both directions, because the rigid-body lines may list two atoms in the other
      // order than the reference file does.
      dist[{a, b}] = dist[{b, a}] = d;
    } else if (tag == "hand") {
      // Such a line holds four labels and then the volume. The order of the labels matters, since
      // exchanging two of them changes the sign.
      hand_labels.resize(4);
      for (std::string& h : hand_labels) s >> h;
      s >> hand;
    }
  }
  ASSERT_EQ(x.size(), 20u);
  ASSERT_EQ(hand_labels.size(), 4u);
  for (const char* title : {" => Spherical internal", " => Cartesian internal", " => Z-matrix type"}) {
    SCOPED_TRACE(title);
    const std::vector<RigidAtom> atoms = rigid_section(out, title);
    ASSERT_EQ(atoms.size(), 20u);
    for (const RigidAtom& a : atoms) {
      // This check has to come before x[a.label]: on a map, the index operator would add an
      // unknown label with a zero position and hide the real error.
      ASSERT_EQ(x.count(a.label), 1u) << a.label;
      // Labels and coordinates are written as separate fields, so a line could hold one atom's
      // name and another's position. Looking the position up by the label finds such a mix in each
      // of the three sections.
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], x[a.label][k], 2e-5f) << a.label;
    }
  }
  // The molecule rebuilt from the Z-matrix lines alone has the input's distances, pair by
  // pair of labels.
  const std::vector<RigidAtom> zm = rigid_section(out, " => Z-matrix type");
  // The internal coordinates and connectivity of the rigid-body lines are put into the form
  // from_zmatrix takes, so the fractional coordinates on the same lines have no part in the
  // rebuilt molecule.
  Printed printed;
  for (const RigidAtom& a : zm) {
    printed.c.push_back(a.internal);
    printed.conn.push_back(a.conn);
  }
  const std::vector<Vec3d> p = from_zmatrix(printed);
  for (std::size_t i = 0; i < zm.size(); ++i)
    for (std::size_t j = i + 1; j < zm.size(); ++j) {
      const Vec3d d{p[i][0] - p[j][0], p[i][1] - p[j][1], p[i][2] - p[j][2]};
      EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), dist.at({zm[i].label, zm[j].label}), 2e-3)
          << zm[i].label << "-" << zm[j].label;
    }
  // Distances cannot tell a molecule from its mirror image: the signed volume of the methyl
  // group, (b - a) . ((c - a) x (d - a)), built with the torsions as written, keeps the input's
  // sign and size (a proper rigid motion keeps it; a mirror turns it).
  std::vector<Vec3d> q;
  // The positions are gathered in the order of the reference labels, not of the Z-matrix, which
  // keeps the sign of the volume comparable.
  for (const std::string& h : hand_labels) {
    const auto it = std::find_if(zm.begin(), zm.end(), [&](const RigidAtom& a) { return a.label == h; });
    ASSERT_NE(it, zm.end()) << h;
    q.push_back(p[std::size_t(it - zm.begin())]);
  }
  auto from_first = [&](std::size_t k) { return Vec3d{q[k][0] - q[0][0], q[k][1] - q[0][1], q[k][2] - q[0][2]}; };
  const Vec3d u = from_first(1), v = from_first(2), t = from_first(3);
  // The determinant of the three difference vectors. Unit vectors along x, y and z give 1, and
  // with two of them exchanged -1.
  const double volume = u[0] * (v[1] * t[2] - v[2] * t[1]) + u[1] * (v[2] * t[0] - v[0] * t[2]) +
      u[2] * (v[0] * t[1] - v[1] * t[0]);
  EXPECT_NEAR(volume, hand, 2e-3) << "a mirror image gives " << -hand;
}

TEST(HadrixonFrame, EulerAnglesAreShiftedSoTheMatrixIsTheFrame) {
  Workdir w;
  std::string text = slurp(data_path("hadrixon_frame.cfl"));
  // 17 is the length of the replaced line with its line end. The new head adds a placement line,
  // with centre 0.5 0.5 0.5 and angles 10 20 30, and a line of codes. Both placement values are
  // meant to be overridden by the frame, as the checks below show.
  text.replace(text.find("MOLE 5 sulfate F\n"), 17, "MOLEX 5 sulfate F\n0.5 0.5 0.5 10 20 30 E NO\n0 0 0 0 0 0\n");
  w.file("euler.cfl", text);
  ASSERT_EQ(run_program({"euler"}).status, 0);
  const FrameReference r = frame_reference();
  const Molecule_Record& m = state().Molecules(1);
  EXPECT_EQ(m.angle_type.trim(), "E");
  // Compared exactly, without a tolerance: the centre has to be P3 itself, not a value calculated
  // back from the atoms.
  EXPECT_EQ(m.centre, r.p3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m.euler_matrix(i, j), r.e(i, j), 2e-5f) << i << "," << j;
  EXPECT_NE(w.read("euler.tpcr").find("   Orientation EULER angles (alp,bet,gam): "), std::string::npos);
}

// ---- failure codes ------------------------------------------------------------------------

TEST(HadrixonConversions, WriterLeavesOutTheFormTheCodeNames) {
  Workdir w;
  w.file("one.cfl", slurp(data_path("hadrixon_frame.cfl")));
  // This run fills state(); the loop below writes the same molecule again from it with different
  // codes and converts nothing anew.
  ASSERT_EQ(run_program({"one"}).status, 0);
  const std::string sph = " => Spherical int", car = " => Cartesian int", zm = " => Z-matrix type";
  // Codes 2, 3 and 4 drop the spherical, the Cartesian and the Z-matrix section in turn. Codes 0
  // and 1 drop none.
  const std::vector<std::pair<int32_t, std::vector<std::string>>> cases = {
      {0, {sph, car, zm}}, {1, {sph, car, zm}}, {2, {car, zm}}, {3, {sph, zm}}, {4, {sph, car}}};
  for (const auto& [code, titles] : cases) {
    std::ostringstream os;
    Write_Rigid_Body(state(), code, os);
    std::vector<std::string> got;
    // Titles are cut to 17 characters, the length of each of the three strings above, so the rest
    // of a title line does not enter the comparison.
    for (const std::string& l : lines_of(os.str()))
      if (l.starts_with(" => ")) got.push_back(l.substr(0, std::min<std::size_t>(l.size(), 17)));
    EXPECT_EQ(got, titles) << "code " << code;
    if (code == 2) {
      EXPECT_TRUE(os.str().starts_with("\n" + car)) << "the Cartesian section comes first";
    }
  }
}

struct ConversionCase {
  const char* name;
  std::string molecules;  // molecule blocks and frame lines after a CELL line
  // The text after the ERROR line. A leading blank in it is part of the message and is compared
  // too.
  std::string message;
  // The forms that survive the failure, in the order they are written; empty when no form can be
  // given.
  std::vector<std::string> sections;  // titles written for molecule 1
};

TEST(HadrixonConversions, FailuresAreReportedForTheirMolecule) {
  // P1 on x, P2 on y and P3 at the origin define a plane, so in the cases that use this frame the
  // failure comes from the atoms.
  const std::string frame = "XYZ_Frame 0.1 0 0  0 0.1 0  0 0 0\n";
  // What fails decides what is left. A failed Z-matrix form leaves the other two sections. A bad
  // frame leaves none, since all three need it: with P1 = (0.1, 0, 0), P2 = (0.2, 0, 0) and P3 at
  // 0, both differences lie along x and span no plane. A Z-matrix input without a Cartesian form
  // leaves none either.
  const ConversionCase cases[] = {
      {"Cartesian, two atoms", "MOLE 2 two C\nA C 0 0 0\nB C 1.5 0 0\n" + frame,
       "Error in Cartesian_to_Zmatrix: You need at least three atoms", {"Spherical", "Cartesian"}},
      {"Cartesian, first atom away from the origin", "MOLE 3 off C\nA C 1 0 0\nB C 2.5 0 0\nC C 1 1.5 0\n" + frame,
       "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided",
       {"Spherical", "Cartesian"}},
      {"fractional, two atoms", "MOLE 2 two F\nA C 0 0 0\nB C 0.15 0 0\n" + frame,
       "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!", {"Spherical", "Cartesian"}},
      {"collinear frame points", "MOLE 3 tri F\nA C 0 0 0\nB C 0.1 0 0\nC C 0 0.1 0\nXYZ_Frame 0.1 0 0 0.2 0 0 0 0 0\n",
       " Error in get_euler_from_fract ... the three points do not define a plane!", {}},
      {"coincident frame points", "MOLE 3 tri F\nA C 0 0 0\nB C 0.1 0 0\nC C 0 0.1 0\nXYZ_Frame 0 0 0 0.1 0 0 0 0 0\n",
       " Error in get_euler_from_fract ... the three points do not define a plane!", {}},
      // Atoms in line give a form without a frame or a torsion angle: that form fails, instead
      // of being listed and written with NaN.
      {"Cartesian, three atoms in line", "MOLE 3 co2 C\nC C 0 0 0\nO1 O 1.16 0 0\nO2 O -1.16 0 0\n" + frame,
       "The Z-matrix form of the molecule is undefined: atoms that fix its frame or a torsion angle are in line",
       {"Spherical", "Cartesian"}},
      {"Z-matrix, a torsion on atoms in line",
       "MOLE 4 z Z\nA C 0 0 0 0 0 0\nB C 1.5 0 0 1 0 0\nC C 1.5 180 0 2 1 0\nD C 1.5 109 60 3 2 1\n" + frame,
       "The Cartesian form of the molecule is undefined: atoms that fix its frame or a torsion angle are in line", {}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Workdir w;
    // A clean second molecule with a frame follows every failing one.
    w.file("job.cfl", "CELL 10 10 10 90 90 90\n" + c.molecules +
                          "MOLE 3 good F\nA C 0.5 0.5 0.5\nB C 0.65 0.5 0.5\nC C 0.5 0.65 0.5\n"
                          "XYZ_Frame 0.65 0.5 0.5  0.5 0.65 0.5  0.5 0.5 0.5\n");
    const Outcome o = run_program({"job"});
    // A molecule that cannot be converted does not fail the run; the status stays 0, and the error
    // is found in the texts alone.
    ASSERT_EQ(o.status, 0) << o.console;
    const std::string out = w.read("job.tpcr");
    EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
    // The file indents the message by three blanks, the console by four, so the two searches
    // differ on purpose.
    EXPECT_NE(out.find(" => ERROR for Molecule # 1\n   " + c.message), std::string::npos) << out;
    EXPECT_NE(o.console.find("\n => ERROR for Molecule # 1\n    " + c.message), std::string::npos) << o.console;
    EXPECT_EQ(count_of(out, "ERROR for Molecule"), 1u) << "molecule 2 converts cleanly";
    // Sections of molecule 1: those before the listing of molecule 2.
    const std::string first = out.substr(0, out.find(" => INPUT MOLECULE # 2"));
    std::vector<std::string> titles;
    for (const std::string& l : lines_of(first))
      for (const char* t : {"Spherical", "Cartesian", "Z-matrix"})
        if (l.starts_with(std::string(" => ") + t)) titles.push_back(t);
    EXPECT_EQ(titles, c.sections);
    if (!c.sections.empty()) {
      // The failed form must be missing from the listing of the output molecule as well as from
      // the rigid-body sections. The search starts at the OUTPUT line because the input listing
      // may name the form.
      EXPECT_EQ(count_of(first.substr(first.find("OUTPUT MOLECULE")), "Z-MATRIX"), 0u);
    }
    const std::string second = out.substr(out.find(" => INPUT MOLECULE # 2"));
    EXPECT_EQ(count_of(second, " => Z-matrix type"), 1u);
  }
}

TEST(HadrixonConversions, WithoutAFrameAFailedFormIsReportedNotListed) {
  Workdir w;
  // There is no XYZ_Frame line, so the program only has to list the other forms, and the failure
  // arises in that listing.
  w.file("job.cfl", "CELL 10 10 10 90 90 90\nMOLE 3 zm Z\nA C\nB C 1.5 0 0 1 0 0\nC C 1.5 109.5 0 1 2 0\n");
  const Outcome o = run_program({"job"});
  ASSERT_EQ(o.status, 0);
  const std::string out = w.read("job.tpcr");
  EXPECT_NE(out.find(" => ERROR for Molecule # 1\n   Error in Fractional_to_"), std::string::npos) << out;
  EXPECT_EQ(out.find("UNKNOWN"), std::string::npos) << "no empty record is listed";
  EXPECT_EQ(out.find(" => Spherical internal"), std::string::npos);
}

TEST(HadrixonConversions, FrameWithoutACell) {
  Workdir w;
  w.file("job.cfl", "MOLE 3 tri F\nA C 0 0 0\nB C 0.1 0 0\nC C 0 0.1 0\nXYZ_Frame 0.1 0 0 0 0.1 0 0 0 0\n");
  const Outcome o = run_program({"job"});
  ASSERT_EQ(o.status, 0);
  // Despite its wording, the "No cell given" message does not end the run: the molecules are still
  // counted, the one with a frame gets its error, and the status is 0.
  EXPECT_TRUE(in_order(o.console, {" => No cell given! ... program interrupted!\n", " => Number of molecules read:  1",
                                   " => ERROR for Molecule # 1\n    No cell has been given"}));
  const std::string out = w.read("job.tpcr");
  EXPECT_EQ(out.find("Metric information"), std::string::npos);
  EXPECT_EQ(out.find("internal coordinates"), std::string::npos);
}

// ---- reading and run failures ---------------------------------------------------------------

std::string block(int i) {
  return "MOLE 3 m" + std::to_string(i) + " F\nA C 0.1 0.1 0.1\nB C 0.2 0.1 0.1\nC C 0.1 0.2 0.1\n";
}

TEST(HadrixonReading, Rules) {
  struct Case {
    const char* name;
    std::string text;
    int32_t molecules;
    // Whether molecule 1, 2 and so on has a frame; molecules past the end of the list are not
    // checked.
    std::vector<bool> frames;
    bool cell;
    float a;  // the cell length a in force
    std::vector<std::string> console;
  };
  std::string eleven = "CELL 10 10 10 90 90 90\n";
  for (int i = 1; i <= 11; ++i) eleven += block(i);
  // The points are atoms B, C and A of block(), so the frame is valid for each block. The
  // lower-case keyword also shows that case does not matter.
  const std::string good_frame = "xyz_frame 0.2 0.1 0.1  0.1 0.2 0.1  0.1 0.1 0.1\n";
  // Of several good CELL lines the last one holds, even after a block. A rejected one, such as
  // three angles of 170 degrees, whose sum exceeds 360, ends the reading of cells: the later 11 is
  // not taken and 9 stays. A frame before the first block belongs to no molecule, and one given
  // for molecule 1 does not pass on to molecule 2.
  const Case cases[] = {
      {"eleven blocks", eleven, 10, std::vector<bool>(10, false), true, 10.0f,
       {"Only the first 10 molecules are read", " => Number of molecules read: 10"}},
      {"frame before the first block, and a second one", "CELL 10 10 10 90 90 90\n" + good_frame + block(1) +
                                                              "  XyZ_FrAmE 0.2 0.1 0.1 0.1 0.2 0.1 0.1 0.1 0.1\n" +
                                                              good_frame + block(2),
       2, {true, false}, true, 10.0f, {}},
      {"unreadable frame line", "CELL 10 10 10 90 90 90\n" + block(1) + "XYZ_Frame 0.2 0.1 0.1 0.1\n" + good_frame, 1,
       {true}, true, 10.0f, {"The XYZ_Frame line cannot be read (nine numbers are needed), line 6 of job.cfl"}},
      {"two CELL lines", "cell 9 9 9 90 90 90\n" + block(1) + "  Cell 10.2 10.2 7.5 90 90 120\n", 1, {false}, true,
       10.2f, {}},
      {"unreadable CELL line", "CELL 10 10\n" + block(1), 1, {false}, false, 0.0f,
       {"The CELL line cannot be read (six numbers are needed), line 1 of job.cfl",
        " => No cell given! ... program interrupted!"}},
      {"rejected cell", "CELL 9 9 9 90 90 90\nCELL 10 10 10 170 170 170\nCELL 11 11 11 90 90 90\n" + block(1), 1,
       {false}, true, 9.0f, {"line 2 of job.cfl is rejected", "the cell accepted before stays in force"}},
      {"a sentence that begins with mole", "CELL 10 10 10 90 90 90\n" + block(1) + "molecules are nice\n" + block(2), 1,
       {false}, true, 10.0f, {"  Error in read_molecule for molecule # 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workdir w;
    w.file("job.cfl", c.text);
    const Outcome o = run_program({"job"});
    ASSERT_EQ(o.status, 0) << o.console;
    // The :: is needed because the reference has the name of the function and hides it from its
    // own initialiser on.
    const Hadrixon_State& state = ::state();
    EXPECT_EQ(state.N_Molecules, c.molecules);
    for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(state.Xyz_Given(int32_t(i + 1)), c.frames[i]) << i + 1;
    EXPECT_EQ(state.Cell_Given, c.cell);
    if (c.cell) {
      EXPECT_FLOAT_EQ(state.Cell.cell_len[0], c.a);
    }
    EXPECT_TRUE(in_order(o.console, c.console)) << o.console;
  }
}

TEST(HadrixonReading, FailuresEndTheRunWithoutOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string text;  // of job.cfl, when written
    std::vector<std::string> console;
  };
  const std::string none = "  => No molecule is loaded!... program interrupted!\n";
  const Case cases[] = {
      {"three arguments", {"a", "b", "c"}, "", {none}},
      {"blank answer", {}, "", {" =>  Input Data File (.cfl ):  => Output Data File (.tpcr): " + none}},
      {"missing input", {"nothere"}, "", {" => The input file nothere.cfl cannot be opened\n"}},
      {"no molecule block", {"job"}, "CELL 10 10 10 90 90 90\n",
       {"  Error in read_molecule: Molecule not found in file! (job.cfl)\n", none}},
      {"bad first block", {"job"}, "MOLE 2 m Q\nA C 0.1 0.1 0.1\nB C 0 0 0\n",
       {"  Error in read_molecule: Coordinates Type for Molecule Unknown! (job.cfl)\n", none}},
      // A number that does not read is named with its file and line, not taken as a zero.
      {"unreadable coordinate", {"job"}, "CELL 10 10 10 90 90 90\nMOLE 2 m F\n! atoms\nA C 0.1 0.1x 0.1\nB C 0 0 0\n",
       {" => The atom line holds \"0.1x\" where a number is expected: line 4 of job.cfl\n",
        " => No molecule is converted: mend the file and run again\n"}},
      {"unreadable coordinate after codes", {"job"},
       "MOLE 2 m F\nA C 0.1 0.1 0.1 VARY\n1 1 1\nB C 0 0 O.5\n",
       {" => The atom line holds \"O.5\" where a number is expected: line 4 of job.cfl\n"}},
      // An atom count beyond the file's lines is refused before anything is sized for it.
      {"atom count beyond the file", {"job"}, "MOLE 1000000000 m F\nA C 0 0 0\n",
       {" => The molecule block announces 1000000000 atoms, more than the 1 lines after it: line 1 of job.cfl\n"}},
      // Two atoms of a rigid group at one place give it no frame (the output filled with NaN):
      // refused naming both with their lines, in each coordinate form, past comment lines, code
      // lines and a MOLEX block's placement lines, and in a later molecule.
      {"coincident Cartesian atoms", {"job"},
       "MOLE 3 m C\nA C 0 0 0 VARY\n1 1 1\n! a comment\n  ! another\nB C 1.5 0 0\nC O 0.0 0.0 0.000001\n",
       {" => Atom C stands at the place of atom A of line 2 (molecule m: a rigid group needs distinct atoms): "
        "line 7 of job.cfl\n",
        " => No molecule is converted: mend the file and run again\n"}},
      {"a blank line at the origin", {"job"}, "MOLE 3 m C\nA C 1 0 0\nB C 0 0 0\n\nXYZ_Frame 0 0 0 1 0 0 0 0 1\n",
       {" => The blank line (read as an atom at 0 0 0) stands at the place of atom B of line 3 (molecule m: a rigid "
        "group needs distinct atoms): line 4 of job.cfl\n"}},
      {"coincident spherical atoms", {"job"}, "MOLE 3 s S\nA C 0 0 0\nB C 1.5 90 0\nC C 1.5 90 360\n",
       {" => Atom C stands at the place of atom B of line 3 (molecule s: a rigid group needs distinct atoms): "
        "line 4 of job.cfl\n"}},
      {"coincident fractional atoms of a MOLEX block, the second molecule", {"job"},
       "CELL 10 10 10 90 90 90\nMOLE 2 w F\nO C 0.1 0.1 0.1\nH H 0.2 0.1 0.1\n"
       "MOLEX 3 x F\n 0.5 0.5 0.5 0 0 0 P TL\n0 0 0 0 0 0\n1 1 1 0 0 0\n0 0 0 0 0 0\n1 1 1 0 0 0\n0 0 0 0 0 0\n"
       "A C 0.1 0.1 0.1\nB C 0.2 0.1 0.1\nC C 0.2 0.1 0.1\n",
       {" => Atom C stands at the place of atom B of line 13 (molecule x: a rigid group needs distinct atoms): "
        "line 14 of job.cfl\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workdir w;
    if (!c.text.empty()) w.file("job.cfl", c.text);
    // An output from an earlier run stands in the folder. It has to survive each failure, so the
    // program must not open its output before the input has been read and accepted.
    w.file("job.tpcr", "older output\n");
    const Outcome o = run_program(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(in_order(o.console, c.console)) << o.console;
    EXPECT_EQ(w.read("job.tpcr"), "older output\n");
    EXPECT_FALSE(w.has("nothere.tpcr"));
  }
}

}  // namespace
