// Twin laws and propagation vectors: the TWIN_ block and its refusals, the listing and final
// domain matrices of each type, the geometry of a reciprocal vector, the domains that
// contribute to a reflection, and the intensity files of satellites (star of k, domain
// averaging) and of twinned crystals with their domain rejections.
#include <cmath>

#include "data_reduction/tests/pilvore_test_support.h"
#include "murvlib/murv_library.h"
#include "runtime/format.h"

namespace {

using namespace pilvore_test;
using pilvore::Twin_Law;
using pilvore::Vec3f;

struct Block {
  Twin_Law law;
  std::string console;
  std::string listing;
};

// Reads the block (one line a string) and lists it, with a cell when one is given.
Block twin_block(const std::string& text, const murv::Crystal_Cell* cell = nullptr) {
  murv::reset_all();
  Block b;
  std::ostringstream con, out;
  fio::LineReader in = fio::LineReader::from_text(text);
  pilvore::Read_Twin_Law(b.law, in, con, "job.red");
  pilvore::Write_Twin_Law(b.law, out, con, cell);
  b.console = con.str();
  b.listing = out.str();
  return b;
}

murv::Crystal_Cell cell_of(Vec3f abc, Vec3f angles) {
  murv::Crystal_Cell c;
  murv::set_crystal_cell(abc, angles, c);
  return c;
}

bool near(const fio::Mat3f& a, const fio::Mat3f& b, float tol = 1e-5f) {
  for (std::size_t k = 0; k < 9; ++k)
    if (std::abs(a.a[k] - b.a[k]) > tol) return false;
  return true;
}
fio::Mat3f rows(std::array<std::array<float, 3>, 3> r) { return fio::Mat3f::from_rows(r); }
const fio::Mat3f identity = fio::Mat3f::identity();

// The listing of a type-1 law, line by line.
TEST(TwinLaw, ListingOfTypeOne) {
  const Block b = twin_block("TWIN_nam Halves along a\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
                             "TWIN_mat 0.5 0 0, 0 1 0, 0 0 1\nTWIN_end\nTWIN_mat 9 9 9 9 9 9 9 9 9\n");
  EXPECT_EQ(b.console, "");
  const std::string pad = std::string(19, ' ');
  const auto text = [](const std::string& t) { return "         " + t + std::string(70 - 9 - t.size(), ' '); };
  EXPECT_EQ(b.listing, std::string(
      "\n    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS\n    ------------------------------------------\n\n") +
                           " => Name of the twin-law:  Halves along a\n"
                           " => Type of the twin-law:  TWIN_typ=1 \n" +
                           text("The domains contributing to an observation have indices") + "\n" +
                           text("obtained from the input (h,k,l) by multiplying the vector") + "\n" +
                           text("(hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}") + "\n" +
                           text("The domains contributing to each observation are those that") + "\n" +
                           text("give integer indices (hkl)n after applying the matrix P.") + "\n" +
                           text("The new indices are (hkl)n.") + "\n" +
                           " => Epsilon for real/integer comparisons set to:  0.001\n"
                           " => Number of matrices describing the twin-law:   2\n"
                           " => Input matrix for domain Number:   1\n" +
                           pad + "   1.00000   0.00000   0.00000\n" + pad + "   0.00000   1.00000   0.00000\n" + pad +
                           "   0.00000   0.00000   1.00000\n"
                           " => Input matrix for domain Number:   2\n" +
                           pad + "   0.50000   0.00000   0.00000\n" + pad + "   0.00000   1.00000   0.00000\n" + pad +
                           "   0.00000   0.00000   1.00000\n"
                           " => Final direct and inverse matrices acting on (hkl): \n"
                           // The cofactor inverse gives some zeros a sign, which the layout keeps.
                           " => Matrices for domain Number:   1\n"
                           "            1.00000   0.00000   0.00000        1.00000  -0.00000   0.00000\n"
                           "            0.00000   1.00000   0.00000       -0.00000   1.00000  -0.00000\n"
                           "            0.00000   0.00000   1.00000        0.00000  -0.00000   1.00000\n"
                           " => Matrices for domain Number:   2\n"
                           "            0.50000   0.00000   0.00000        2.00000  -0.00000   0.00000\n"
                           "            0.00000   1.00000   0.00000       -0.00000   1.00000  -0.00000\n"
                           "            0.00000   0.00000   1.00000        0.00000  -0.00000   1.00000\n");
  EXPECT_FLOAT_EQ(murv::eps3d, 0.001f);
}

TEST(TwinLaw, FinalMatricesByType) {
  // Type 2: domain n times the inverse of domain 1, so domain 1 is the identity.
  const Block t2 =
      twin_block("TWIN_typ 2\nTWIN_mat 2 0 0 0 1 0 0 0 1\nTWIN_mat 0 2 0 1 0 0 0 0 1\nTWIN_mat 2 0 0 0 -1 0 0 0 1\n");
  ASSERT_TRUE(t2.law.read_ok);
  EXPECT_EQ(t2.law.n_domains, 3);
  EXPECT_TRUE(near(t2.law.direct_matrix[0], identity));
  EXPECT_TRUE(near(t2.law.inverse_matrix[0], identity));
  EXPECT_TRUE(near(t2.law.direct_matrix[1], rows({{{0, 2, 0}, {0.5f, 0, 0}, {0, 0, 1}}})));
  // Type 3: a domain whose rows are those of domain 1, at any lengths, is the identity.
  const murv::Crystal_Cell mono = cell_of({5, 6, 7}, {90, 100, 90});
  const Block t3 = twin_block("TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 -0.17 0 0.98\nTWIN_mat 3 0 0 0 2 0 -0.34 0 1.96\n",
                              &mono);
  EXPECT_TRUE(near(t3.law.direct_matrix[0], identity));
  EXPECT_TRUE(near(t3.law.direct_matrix[1], identity));
  // Type 4: D(n) = B^-1 R(n)^T B; a quarter turn about c of a tetragonal cell permutes h, k.
  const murv::Crystal_Cell tetra = cell_of({4, 4, 6}, {90, 90, 90});
  const Block t4 = twin_block("TWIN_typ 4\nTWIN_rot 0 0 1 90\nTWIN_rot 0 0 1 180\n", &tetra);
  EXPECT_EQ(t4.law.n_domains, 3);
  EXPECT_TRUE(near(t4.law.direct_matrix[0], identity));
  EXPECT_TRUE(near(t4.law.direct_matrix[1], rows({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}})));
  EXPECT_TRUE(near(t4.law.inverse_matrix[1], rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}})));
  EXPECT_TRUE(near(t4.law.direct_matrix[2], rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}})));
  EXPECT_NE(t4.listing.find("\n\n => Input axis and angle for domain Number:   2\n"
                            "            [uvw]=[   0.00000   0.00000   1.00000]   ang=  90.00000\n"
                            "    Rotation matrix: \n"),
            std::string::npos)
      << t4.listing;
  EXPECT_NE(t4.listing.find(" => Input axis and angle for domain Number:   3\n"), std::string::npos);
  EXPECT_NE(t4.listing.find(" => Matrices for domain Number:   3\n"), std::string::npos);
  // Without a TWIN_typ line: input matrices listed, no final matrices.
  const Block t0 = twin_block("TWIN_mat 2 0 0 0 1 0 0 0 1\n");
  EXPECT_EQ(t0.listing.find("Type of the twin-law"), std::string::npos);
  EXPECT_EQ(t0.listing.find("Final direct"), std::string::npos);
  EXPECT_NE(t0.listing.find(" => Input matrix for domain Number:   1\n"), std::string::npos);
}

// Types 3 and 4 need the cell: without it the error, no final matrices.
TEST(TwinLaw, CellMissingForTypesThreeAndFour) {
  for (int type : {3, 4}) {
    const Block b = twin_block("TWIN_typ " + std::to_string(type) +
                               "\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_rot 0 0 1 90\n");
    EXPECT_EQ(b.console, " => Message Error:  => Error: fow TWIN_typ=" + std::to_string(type) +
              ", cell must be given!\n");
    EXPECT_EQ(b.listing.find("Final direct"), std::string::npos);
  }
}

TEST(TwinLaw, UbMatrixAndTransformation) {
  const Block ub = twin_block("TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_ubm 0 0.2 0 0.1 0 0 0 0 0.25\n");
  EXPECT_NE(ub.listing.find("\n\n\n => Input UB-Matrix:   \n"), std::string::npos) << ub.listing;
  EXPECT_EQ(ub.listing.find("Transformed"), std::string::npos);
  EXPECT_TRUE(near(ub.law.ub_inverse, rows({{{0, 10, 0}, {5, 0, 0}, {0, 0, 4}}})));
  const Block both = twin_block("TWIN_ubm 0 0.2 0 0.1 0 0 0 0 0.25\nTWIN_trf 1 0 0 0 0 1 0 1 0\nTWIN_typ 1\n");
  // UB on the left: the columns of UB are permuted.
  EXPECT_TRUE(near(both.law.ub_matrix, rows({{{0, 0, 0.2f}, {0.1f, 0, 0}, {0, 0.25f, 0}}})));
  EXPECT_NE(both.listing.find(" => Transformed UB-Matrix:   \n" + std::string(19, ' ') +
                              "   0.00000   0.00000   0.20000\n"),
            std::string::npos)
      << both.listing;
}

TEST(TwinLaw, BlockSyntax) {
  const Block b = twin_block("   ! a comment\n# another\n\ntwin_mat 1 1 1 1 1 1 1 1 1\nTWIN_mac  D19-long\n"
                             "TWIN_spg    P 21 1 1\nTWIN_typ 1\n  TWIN_mat 1 0 0 0 1 0 0 0 1\n");
  EXPECT_TRUE(b.law.read_ok);  // the end of the input ends the block
  EXPECT_EQ(b.law.n_domains, 1);
  EXPECT_EQ(std::string(b.law.machine.view()), "  D19-");  // leading blanks kept
  EXPECT_TRUE(b.law.spg_given);
  EXPECT_EQ(b.law.domain_spg_symbol.trim(), "P 21 1 1");
}

// Refused lines: the message, the file and the line; reading stops and nothing is listed.
TEST(TwinLaw, RefusedLines) {
  struct Case {
    std::string text;
    std::string message;
    int line;
  };
  std::string many = "TWIN_typ 1\n";
  for (int i = 0; i < 25; ++i) many += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  for (const Case& c : {Case{"TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0\n",
                             "Error reading the TWIN law file, item: TWIN_mat", 2},
                        Case{"TWIN_typ x\n", "Error reading the TWIN law file, item: TWIN_typ", 1},
                        Case{"TWIN_typ 1\nTWIN_rot 0 0 1\n", "Error reading the TWIN law file, item: TWIN_rot", 2},
                        Case{"TWIN_ubm 1 2\n", "Error reading the TWIN law file, item: TWIN_ubm", 1},
                        Case{"TWIN_typ 5\n", "Error: illegal type of twin-law, TWIN_typ=5 (1 to 4 allowed)", 1},
                        Case{many, "Error: more than 24 twin domains, item: TWIN_mat", 26}}) {
    const Block b = twin_block(c.text);
    EXPECT_EQ(b.console, " => Message Error:  => " + c.message + "\n => in the file: job.red\n" +
                             murv::check_input_line(c.line) + "\n");
    EXPECT_FALSE(b.law.read_ok);
    EXPECT_TRUE(b.law.read_failed);
    EXPECT_EQ(b.listing, "");
  }
}

// ---- geometry and domain contributions ---------------------------------------------------

TEST(TwinDomains, ReflectionGeometry) {
  std::ostringstream con;
  const fio::Mat3f ub = rows({{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}});
  const pilvore::Reflection_Angles a = pilvore::Reflection_Geometry(ub, {1, 0, 0}, 1.0f, con);
  EXPECT_NEAR(a.theta, std::asin(0.05) * 180 / M_PI, 1e-4);
  EXPECT_NEAR(a.two_theta, 2 * std::asin(0.05) * 180 / M_PI, 1e-4);
  EXPECT_FLOAT_EQ(a.chi, 0.0f);
  EXPECT_FLOAT_EQ(a.phi, 0.0f);
  const pilvore::Reflection_Angles b = pilvore::Reflection_Geometry(ub, {0, -1, 1}, 1.0f, con);
  EXPECT_NEAR(b.theta, std::asin(0.05 * std::sqrt(2.0)) * 180 / M_PI, 1e-4);
  EXPECT_NEAR(b.chi, 45.0, 1e-4);
  EXPECT_NEAR(b.phi, -90.0, 1e-4);
  EXPECT_EQ(con.str(), "");
  const pilvore::Reflection_Angles c = pilvore::Reflection_Geometry(ub, {30, 0, 0}, 1.0f, con);
  EXPECT_EQ(con.str(), " => Message Error:  => Reciprocal vector outside resolution sphere!\n");
  EXPECT_EQ(c.two_theta, 0.0f);
  EXPECT_EQ(pilvore::Reflection_Geometry(ub, {0, 0, 0}, 1.0f, con).theta, 0.0f);
}

struct Contribution {
  std::vector<int> marks;  // domains 1..n
  std::vector<Vec3f> hkl;
};

Contribution contributions(const Twin_Law& law, Vec3f h, const std::array<float, 4>* observed,
                           const murv::Space_Group* group = nullptr) {
  std::array<Vec3f, pilvore::max_domains> hd{};
  std::array<int32_t, pilvore::max_domains> p{};
  p.fill(7);
  std::ostringstream con;
  pilvore::Twin_Domain_Contributions(law, h, hd, p, con, observed, group);
  Contribution c;
  for (int32_t n = 0; n < std::max(law.n_domains, 1); ++n) {
    c.marks.push_back(p[std::size_t(n)]);
    c.hkl.push_back(hd[std::size_t(n)]);
  }
  return c;
}

TEST(TwinDomains, Contributions) {
  murv::reset_all();
  murv::set_epsg(0.01f);
  Twin_Law law;
  law.law_type = 1;
  EXPECT_EQ(contributions(law, {1, 0, 0}, nullptr).marks, (std::vector<int>{0}));  // no domain
  // Types 2 to 4 with one domain: domain 1 with the reflection's own indices.
  law.law_type = 2;
  law.n_domains = 1;
  Contribution c = contributions(law, {1, 2, 3}, nullptr);
  EXPECT_EQ(c.marks, (std::vector<int>{1}));
  EXPECT_EQ(c.hkl[0], (Vec3f{1, 2, 3}));
  // Domain 2 halves h: integral within the tolerance contributes; otherwise only the geometry
  // of its nearest lattice point (h 0.5 -> 1, that is 2 0 0 in domain 1) can make it.
  law.n_domains = 2;
  law.direct_matrix[1] = rows({{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  law.inverse_matrix[1] = rows({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(contributions(law, {2.01f, 0, 0}, nullptr).marks, (std::vector<int>{1, 1}));
  std::ostringstream con;
  law.ub_matrix = rows({{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}});
  law.wavelength = 1.0f;
  const pilvore::Reflection_Angles at200 = pilvore::Reflection_Geometry(law.ub_matrix, {2, 0, 0}, 1.0f, con);
  const pilvore::Reflection_Angles at100 = pilvore::Reflection_Geometry(law.ub_matrix, {1, 0, 0}, 1.0f, con);
  const std::array<float, 4> seen200{at200.two_theta + 0.4f, at200.theta - 0.4f, 0.3f, -0.3f};
  const std::array<float, 4> seen100{at100.two_theta, at100.theta, 0.0f, 0.0f};
  EXPECT_EQ(contributions(law, {1, 0, 0}, &seen200).marks, (std::vector<int>{1, 0}));  // no UB given
  law.ub_given = true;
  EXPECT_EQ(contributions(law, {1, 0, 0}, &seen200).marks, (std::vector<int>{1, 1}));
  EXPECT_EQ(contributions(law, {1, 0, 0}, &seen100).marks, (std::vector<int>{1, 0}));
  EXPECT_EQ(contributions(law, {1, 0, 0}, nullptr).marks, (std::vector<int>{1, 0}));  // no angles
  // A domain whose indices the domains' group forbids is marked -1, over a 1 or a 0.
  murv::Space_Group g;
  murv::Set_SpaceGroup("P 21 1 1", g);
  ASSERT_FALSE(murv::symmetry_error.failed);
  EXPECT_EQ(contributions(law, {2, 0, 0}, nullptr, &g).marks, (std::vector<int>{1, -1}));
  EXPECT_EQ(contributions(law, {3, 0, 0}, nullptr, &g).marks, (std::vector<int>{-1, -1}));
  // Without a type only the absence test runs.
  law.law_type = 0;
  EXPECT_EQ(contributions(law, {1, 0, 0}, nullptr, &g).marks, (std::vector<int>{0, 0}));
}

// ---- intensity files of satellites and twins ---------------------------------------------

// A kind-9 record (i6,3f10.4,2f10.2,4f8.2): real indices, I, sigma, key and three angles.
std::string kind9(int numor, Vec3f h, double i, double s, double key) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor, double(h[0]),
                double(h[1]), double(h[2]), i,
                s, key, 1.0, 2.0, 3.0);
  return buf;
}
const std::string sound(22, ' ');

std::vector<std::string> int_file(const Scratch& dir) { return lines_of(dir.read("out.int")); }

// The star of (0.1 0.2 0) in P 4/m has four arms; each satellite is written as its lattice
// point and its arm.
TEST(SatelliteFile, StarOfFourArms) {
  Scratch dir;
  const std::string refl = dir.file(
      "k.col", kind9(1, {1.1f, 0.2f, 0}, 100, 10, 10) + kind9(2, {0.9f, -0.2f, 0}, 70, 7, 10.2) +
                                                 kind9(3, {2, 0, 0}, 50, 5, 30));
  write_job(dir, refl, "SPGR P 4/m\nKVEC 0.1 0.2 0\nHKL_T 9\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::vector<std::string> l = int_file(dir);
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()),
            (std::vector<std::string>{"(3i4,i5,2F14.4,i5,4f8.2)", "  0.00000   0   0",
                                      "     4  ! Number of Propagation vectors (star_k)",
                                      "   1    0.1000    0.2000    0.0000", "   2    0.2000   -0.1000    0.0000",
                                      "   3   -0.1000   -0.2000    0.0000", "   4   -0.2000    0.1000    0.0000",
                                      "   1   0   0    1      100.0000       10.0000    1   10.00    1.00    2.00    "
                                      "3.00" + sound,
                                      "   1   0   0    3       70.0000        7.0000    1   10.20    1.00    2.00    "
                                      "3.00" + sound,
                                      "   2   0   0    0       50.0000        5.0000    1   30.00    1.00    2.00    "
                                      "3.00" + sound}));
  EXPECT_NE(dir.read("out.out").find(" => hkl indices will be treated as real numbers \n"), std::string::npos);
}

// Domain averaging without k ~ -k: arms 1 and 2 stand for k; 100 and 120 of one lattice point
// give 220 with R 9.09; the fundamental reflection stays apart.
TEST(SatelliteFile, DomainAveraging) {
  Scratch dir;
  const std::string refl = dir.file("k.col", kind9(1, {1.1f, 0.2f, 0}, 100, 10, 10) + kind9(2, {1, 0, 0}, 50, 5, 10.1) +
                                                 kind9(3, {1.2f, -0.1f, 0}, 120, 10, 10.3));
  write_job(dir, refl, "SPGR P 4/m\nKVEC 0.1 0.2 0\nHKL_T 9\nDOMAIN\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::vector<std::string> l = int_file(dir);
  EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.end()),
            (std::vector<std::string>{
                "     2  ! Number of Propagation vectors (Domain averaged: only k,-k)",
                "   1    0.1000    0.2000    0.0000",
                "   2   -0.1000   -0.2000   -0.0000",  // -k as written: its zero keeps the sign
                "   1   0   0    1      220.0000       20.0000    1   10.00    1.00    2.00    3.00         9.09    2" + sound,
                "   1   0   0    0      100.0000       10.0000    1   10.10    1.00    2.00    3.00         0.00    1" + sound}));
  EXPECT_NE(o.console.find(" => Number of domain-averaged reflections    :      2\n"), std::string::npos);
}

std::string kind4(int numor, int h, int k, int l, double i, double tth) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor, h, k, l, i, 10.0, tth, 1.0,
                2.0, 3.0);
  return buf;
}
const std::string halving_law = "TWIN\nTWIN_typ 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n";

// Two domains: a reflection of both gets a line for domain 2 before its main line for
// domain 1; one of domain 2 only gets its main line with domain 2.
TEST(TwinFile, DomainLines) {
  Scratch dir;
  const std::string refl =
      dir.file("t.col", kind4(1, 1, 0, 0, 100, 10) + kind4(2, 2, 0, 0, 200, 20) + kind4(3, 0, 1, 0, 50, 30));
  write_job(dir, refl, "SPGR P 1\nHKL_T 4\n" + halving_law + "TWIN_end\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::vector<std::string> l = int_file(dir);
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()),
            (std::vector<std::string>{"(3i4,2F14.4,i5,4f8.2)", "  0.00000   0   1",
                                      "   1   0   0      100.0000       10.0000    2   10.00    1.00    2.00    3.00" +
                                      sound,
                                      "   2   0   0       -1.0000        0.0000    2",
                                      "   1   0   0      200.0000       10.0000    1   20.00    1.00    2.00    3.00" +
                                      sound,
                                      "   0   1   0       -1.0000        0.0000    2",
                                      "   0   1   0       50.0000       10.0000    1   30.00    1.00    2.00    3.00" +
                                      sound}));
  EXPECT_NE(o.console.find("\n\n => Indices have been transformed according to TWIN commands \n"), std::string::npos);
  EXPECT_NE(o.console.find(" => Number of domain rejected reflections    :      0\n"
                           " => Average intensity of domain rejected ref.:      0.00\n"),
            std::string::npos);
}

// A reflection forbidden in every domain goes to the rejection file.
TEST(TwinFile, ForbiddenInEveryDomain) {
  Scratch dir;
  const std::string refl =
      dir.file("t.col", kind4(1, 3, 0, 0, 100, 10) + kind4(2, 0, 1, 0, 200, 20) + kind4(3, 0, 0, 1, 50, 30));
  write_job(dir, refl, "SPGR P 1\nHKL_T 4\n" + halving_law + "TWIN_spg P 21 1 1\nTWIN_end\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_EQ(dir.read("out.rej"),
            "\n => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:\n\n\n"
            " => Reflection:  3.00  0.00  0.00    100.00     10.00 has been rejected for the present TWIN LAW\n"
            "                Domain:  1    ->   1.50  0.00  0.00 Forbidden in P 21 1 1\n"
            "                Domain:  2    ->   3.00  0.00  0.00 Forbidden in P 21 1 1\n");
  EXPECT_NE(o.console.find(" => Number of domain rejected reflections    :      1\n"
                           " => Average intensity of domain rejected ref.:    100.00\n"),
            std::string::npos);
  EXPECT_NE(dir.read("out.out").find(
      "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES\n"),
            std::string::npos);
}

// A type-3 law in a job without a cell: the error on the console, the run goes on.
TEST(TwinFile, TypeThreeWithoutCell) {
  Scratch dir;
  const std::string refl =
      dir.file("t.col", kind4(1, 1, 0, 0, 100, 10) + kind4(2, 2, 0, 0, 200, 20) + kind4(3, 0, 1, 0, 50, 30));
  write_job(dir, refl, "SPGR P 1\nHKL_T 4\nTWIN\nTWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n");
  const Outcome o = run_program({dir.path("job")});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.console.find(" => Message Error:  => Error: fow TWIN_typ=3, cell must be given!\n"), std::string::npos);
}

}  // namespace
