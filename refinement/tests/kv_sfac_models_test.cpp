// The object and spherical-harmonic form factors: against numpy and scipy and a numerical
// Fourier transform of the uniform solids (refinement/tests/data/sfac_object_cases.txt,
// sfac_sash_cases.txt, tools/gen_sfac_model_fixtures.py), their edge cases, the particle
// listing, and every model derivative through the nuclear kernel against central differences.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement/state/kv_cycle.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_sfac_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::SfacTest;

// Fixture shared by these tests. Its helpers write straight into the global kv state for phase 1,
// so a test that reuses atom 1 with another shape has to rewrite or zero slots 19-31 itself.
class ModelsTest : public SfacTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs. The largest case here, the kernel derivative test, numbers
    // 39 parameters, which fits under 60.
    max_param_ = 60;
    SfacTest::SetUp();
    kv::php(1, 1).Contrib = 1;
  }
  // (sin theta / lambda)^2 of h in phase 1's cell.
  static float stl2_of(const std::array<float, 3>& h) {
    // h G h is 1/d^2 and (sin theta / lambda)^2 is a quarter of it: in a 6 x 7 x 8 orthogonal cell
    // (0,0,1) gives 1/64 / 4 = 0.0039. Only valid once set_phase has filled the cell.
    const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
    double s = 0;
    // The full 3 x 3 sum meets each off-diagonal term twice, so no factor 2 is needed. The matrix
    // counts from 1, h from 0.
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) s += double(g(a, b)) * double(h[std::size_t(a - 1)]) * double(h[std::size_t(b - 1)]);
    return float(s / 4);
  }
  // Fills column n of the species table: c goes to rows 1-9 in the given order and z to row 11.
  // Row 10 is not touched.
  static void set_species(int32_t n, const std::array<float, 9>& c, float fp, float fpp, float z = 0) {
    kv::SpeciesTable& s = kv::model().Species;
    for (int32_t j = 1; j <= 9; ++j) s.Sp_Coef(j, n, 1) = c[std::size_t(j - 1)];
    s.Sp_Coef(11, n, 1) = z;
    s.Sp_Dfp(n, 1) = fp;
    s.Sp_Dfpp(n, 1) = fpp;
  }
  // Model atoms get a negative species here and the ordinary atom Ti1 a positive one. The
  // magnitude names the species column: the SPHS edge case, with -1, expects the f of species 1.
  static void set_atom(int32_t i, const std::string& label, const std::string& typ, int32_t species) {
    kv::atom(i).Atom_Label = label;
    kv::atom(i).Typ = typ;
    kv::Atom_Species(i, 1) = species;
  }
  // Evaluates fo of atom i through the species that set_atom stored, so set_atom has to come
  // first. A particle answers with the slots frozen for the current Icyc; after changing a slot,
  // raise Icyc before calling. dre and dim, if given, need kv::NAT_P entries.
  static std::complex<float> object(int32_t i, const std::array<float, 3>& h, float* dre = nullptr,
                                    float* dim = nullptr) {
    float re = 0, im = 0;
    kv::Object_Form_Factor(1, 1, kv::Atom_Species(i, 1), i, stl2_of(h), h, re, im, dre, dim);
    return {re, im};
  }
};

// Returns the data rows, skipping empty lines and those with '#' in the first column. A file that
// cannot be opened gives an empty list, not an error, which is why callers assert the row count.
std::vector<std::string> read_rows(const std::string& name) {
  std::ifstream in(murv_test::data_path(name));
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  return rows;
}

// Every model against its reference: spheres, shells and dispersion from their definitions,
// particles from the numerical transform of the uniform solids, for directions along, across
// and oblique to the particle's axes, in orthorhombic, monoclinic and triclinic cells.
TEST_F(ModelsTest, ObjectsAgreeWithTheirReferences) {
  const std::vector<std::string> rows = read_rows("sfac_object_cases.txt");
  // Without this a missing or shortened fixture would run fewer cases, or none, and still pass.
  ASSERT_EQ(rows.size(), 24u);
  for (const std::string& row : rows) {
    SCOPED_TRACE(row.substr(0, 60));
    std::istringstream is(row);
    std::string key;
    std::array<float, 6> cell{};
    std::array<float, 3> h{};
    // A row holds 36 fields: key, 6 cell constants, 3 indices, 13 slots, 9 coefficients, f', f'',
    // then the reference real and imaginary parts. The reads below must keep this order.
    float slots[13], coef[9], fp, fpp, re, im;
    is >> key;
    for (float& v : cell) is >> v;
    for (float& v : h) is >> v;
    for (float& v : slots) is >> v;
    for (float& v : coef) is >> v;
    is >> fp >> fpp >> re >> im;
    // One check covers the whole row, because a failed read leaves the stream failed for all later
    // ones.
    ASSERT_FALSE(is.fail());
    set_phase(1, "P 1", cell);
    set_species(1, {coef[0], coef[1], coef[2], coef[3], coef[4], coef[5], coef[6], coef[7], coef[8]}, fp, fpp);
    set_atom(1, "Obj1", key, -1);
    for (int32_t k = 19; k <= 31; ++k) kv::params().Atom_Values(1, k) = slots[k - 19];
    ++kv::cycle().Icyc;  // a new cycle: the particle is set up again
    const std::complex<float> fo = object(1, h);
    // The second term grows with the product of the first three slots, which for a particle
    // follows its size: near a zero of the transform fo is a small remainder of large terms. Radii
    // 3, 4.5 and 6 give 81 x 1e-5 = 8.1e-4, on top of 2e-4 when |re| is below 1.
    EXPECT_NEAR(fo.real(), re, 2e-4f * std::max(1.0f, std::abs(re)) + 1e-5f * std::abs(slots[0] * slots[1] * slots[2]));
    EXPECT_NEAR(fo.imag(), im, 1e-6f);
  }
}

// The edge cases of the models, one table: each sets atom 1 and names the expected fo.
TEST_F(ModelsTest, ObjectEdgeCases) {
  set_phase(1, "P 1", {6.0f, 7.0f, 8.0f, 90, 90, 90});
  set_species(1, {2.31f, 20.84f, 1.02f, 10.21f, 1.59f, 0.57f, 0.87f, 51.65f, 0.22f}, 0.15f, 0.42f);
  float f = 0, fpp = 0;
  // Reference f and f'' for the shell case, so the h used here must stay the one in that row,
  // (0,0,1). The row expects A to scale f but not f''.
  kv::species_scattering_factor(1, 1, 1, stl2_of({0, 0, 1}), f, fpp);
  struct Case {
    std::string what, key;
    // Slot number and value; slots not listed are zeroed before the case runs. An SPHE case must
    // list slot 21, the model number, third, because the check in the loop reads slots[2].
    std::vector<std::pair<int32_t, float>> slots;
    std::array<float, 3> h;
    std::complex<float> fo;
  };
  // The limits wanted: a radius of 0 leaves the amplitude A, while model 3, a box with a zero
  // half-edge and keywords without a shape here give exactly 1 whatever the other slots hold. The
  // cylinder has all its angles at 0 and h along c, and gives 0.
  const std::vector<Case> cases{
      {"SPHE model 3", "SPHE", {{19, 3}, {20, 2}, {21, 3}}, {1, 2, 0}, {1, 0}},
      {"sphere at R = 0: A", "SPHE", {{19, 0}, {20, 2.5f}, {21, 1}}, {1, 2, 0}, {2.5f, 0}},
      {"model 2 at R = 0: A", "SPHE", {{19, 0}, {20, 1.5f}, {21, 2}}, {1, 2, 0}, {1.5f, 0}},
      {"shell at R = 0: f A", "SPHS", {{19, 0}, {20, 0.5f}}, {0, 0, 1}, {0.5f * f, fpp}},
      {"cylinder axis along Q", "CYLI", {{19, 2}, {20, 3}, {21, 4}, {29, 1}, {30, 1}}, {0, 0, 1}, {0, 0}},
      {"box with a zero half-edge", "PARA",
       {{19, 2}, {20, 0}, {21, 3}, {22, 1}, {23, 1}, {24, 1}, {26, 0.3f}, {27, 0.6f}, {29, 1}},
       {1, 1, 1}, {1, 0}},
      {"any other keyword", "TORE", {{19, 2}, {20, 3}}, {1, 1, 1}, {1, 0}},
      {"multipolar keyword", "DIPO", {{19, 2}, {20, 3}}, {1, 1, 1}, {1, 0}},
  };
  kv::codes().Refined_Count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t k = 19; k <= 31; ++k) kv::params().Atom_Values(1, k) = 0.0f;
    for (const auto& [slot, value] : c.slots) kv::params().Atom_Values(1, slot) = value;
    for (int32_t k = 19; k <= 31; ++k) kv::params().Atom_Numbers(1, k) = k - 18;
    set_atom(1, "Obj1", c.key, -1);
    ++kv::cycle().Icyc;
    // Left uninitialised on purpose of the checks below: zeros found there must have been written
    // by the call.
    float dre[kv::NAT_P], dim[kv::NAT_P];
    const std::complex<float> fo = object(1, c.h, dre, dim);
    EXPECT_NEAR(fo.real(), c.fo.real(), 1e-6f);
    EXPECT_NEAR(fo.imag(), c.fo.imag(), 1e-6f);
    if (c.key == "SPHE" && c.slots[2].second == 3) {
      // Derivatives are stored from 0, so slot k is at k - 1: these two are slots 19 and 20. Model
      // 3 is the constant 1 and depends on neither.
      EXPECT_EQ(dre[18], 0.0f);
      EXPECT_EQ(dre[19], 0.0f);
    }
    if (c.key == "TORE" || c.key == "DIPO" || c.key == "CYLI") {
      for (int32_t k = 0; k < kv::NAT_P; ++k) EXPECT_EQ(dre[k], 0.0f) << k;
    }
  }
}

// A particle beyond atom 100: the header, the message line and the stop box end the run.
TEST_F(ModelsTest, ParticleBeyondAtom100Stops) {
  set_phase(1, "P 1", {6.0f, 7.0f, 8.0f, 90, 90, 90});
  // 101 is the first atom number past the limit of 100; atom 100 below checks the other side of
  // the boundary.
  set_atom(101, "Big", "ELLI", -1);
  float re, im;
  EXPECT_THROW(kv::Object_Form_Factor(1, 1, -1, 101, 0.01f, {1, 0, 0}, re, im, nullptr, nullptr), fio::ProgramStop);
  // Two events at least, so that the front message and the closing stop box are separate entries.
  ASSERT_GE(sink_->events.size(), 2u);
  EXPECT_EQ(sink_->events.front().text, " => Number of objects greater than the maximum:100");
  EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Stop_Box);
  EXPECT_EQ(sink_->events.back().text, " Too many form factors");  // the box shows it trimmed
  // Atom 100 is still a particle of the cache.
  set_atom(100, "Last", "ELLI", -1);
  EXPECT_NO_THROW(kv::Object_Form_Factor(1, 1, -1, 100, 0.01f, {1, 0, 0}, re, im, nullptr, nullptr));
}

// The listing block: written at each particle's first evaluation in a cycle, the header before
// it, nothing more in that cycle; the particle keeps the slots of that evaluation until the
// next cycle.
TEST_F(ModelsTest, ParticleListingOncePerCycle) {
  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  set_phase(1, "P 1", {6.0f, 7.0f, 8.0f, 90, 90, 90});
  auto& v = kv::params().Atom_Values;
  set_atom(1, "Ell1", "ELLI", -1);
  set_atom(2, "Cyl2", "CYLI", -1);
  set_atom(3, "Box3", "PARA", -1);
  // Slots 19-31 in order. Slot 26 is Phi, 27 Th. and 28 Chi, though the listing prints Th. first:
  // for the ellipsoid 0.2, 0.7, 1.1 appear as Th. 0.700, Phi 0.200, Chi 1.100. Slots 29-31 are the
  // D.sh values, the third printed for the ellipsoid only.
  const float e[] = {3, 4.5f, 6, 0.6f, 0, 0, 0, 0.2f, 0.7f, 1.1f, 1, -0.4f, 0.25f};
  const float c[] = {2, 3.5f, 5, 0, 0, 0, 0, 0.5f, 0.9f, 0.3f, -1, 1, 0};
  const float b[] = {2, 1.5f, 3, 1, 2.5f, 0.8f, 0, 0.4f, 0.8f, 1.2f, 1, 0.5f, 0};
  for (int32_t k = 19; k <= 31; ++k) v(1, k) = e[k - 19], v(2, k) = c[k - 19], v(3, k) = b[k - 19];
  v(1, 1) = 0.1f, v(1, 2) = 0.2f, v(1, 3) = 0.3f;
  v(2, 1) = 0.5f, v(2, 2) = 0.25f, v(2, 3) = 0.125f;
  v(3, 1) = -0.1f, v(3, 2) = 0.75f, v(3, 3) = 1.0f;
  kv::cycle().Icyc = 1;
  // This call already writes the Ell1 block, so the loop's own call for atom 1 must add nothing
  // and only Cyl2 and Box3 follow.
  const std::complex<float> first = object(1, {1, 1, 2});
  for (int32_t i = 1; i <= 3; ++i) object(i, {1, 1, 2});
  v(1, 19) = 5.0f;  // frozen for this cycle
  // Exact equality is right here: the same frozen slots go through the same arithmetic.
  EXPECT_EQ(object(1, {1, 1, 2}), first);
  kv::cycle().Icyc = 2;
  // The raised cycle makes the particle take R1 = 5 and write its block again, the fourth and last
  // one in the file.
  EXPECT_NE(object(1, {1, 1, 2}), first);
  // Closed before the file is read back, so that all written text is in it.
  kv::front().Units.close(kv::Unit_Listing);
  const std::string header =
      "\n                                 Form factor option\n\n"
      "               Object form factors of particles: ellipsoids, cylinders, boxes (version 1.0)\n"
      "               ====================================================\n\n";
  // Compared with the whole file, so an extra, missing or reordered block fails as well as a wrong
  // number.
  const std::string want =
      header +
      "\n ==> Ell1       0.10000 0.20000 0.30000\n"
      "       R1= 3.000   R2= 4.500   R3= 6.000   Exc.=  0.600\n"
      "       Th.= 0.700   Phi= 0.200   Chi= 1.100\n"
      "       D.sh1.=   1.000   D.sh2=  -0.400   D.sh3=   0.250\n" +
      header +
      "\n ==> Cyl2       0.50000 0.25000 0.12500\n"
      "         Rint.=  2.000   Rext.=  3.500   Height=  5.000\n"
      "         Th.= 0.900   Phi= 0.500   Chi= 0.300\n"
      "         D.Sh1=  -1.000   D.sh2=   1.000\n" +
      header +
      "\n ==> Box3      -0.10000 0.75000 1.00000\n"
      "         XL1= 2.000   YL1= 1.500   ZL1= 3.000\n"
      "         XL2= 1.000   YL2= 2.500   ZL2= 0.800\n"
      "         Th.= 0.800   Phi= 0.400   Chi= 1.200\n"
      "         D.Sh1=   1.000   D.sh2=   0.500\n" +
      header +
      "\n ==> Ell1       0.10000 0.20000 0.30000\n"
      "       R1= 5.000   R2= 4.500   R3= 6.000   Exc.=  0.600\n"
      "       Th.= 0.700   Phi= 0.200   Chi= 1.100\n"
      "       D.sh1.=   1.000   D.sh2=  -0.400   D.sh3=   0.250\n";
  EXPECT_EQ(kv_test::read_text("job.out"), want);
}

// The spherical-harmonic form factor against scipy's spherical Bessel functions and harmonics:
// the l = 0 term, odd l in the imaginary part, identity and turned local axes, with f''.
TEST_F(ModelsTest, SashAgreesWithScipy) {
  const std::vector<std::string> rows = read_rows("sfac_sash_cases.txt");
  ASSERT_EQ(rows.size(), 6u);
  for (const std::string& row : rows) {
    SCOPED_TRACE(row.substr(0, 50));
    std::istringstream is(row);
    std::array<float, 6> cell{};
    std::array<float, 3> h{};
    // Rows vary in length: 23 fields up to and including n, then 4 for each term (three term
    // entries and its population), then 9 for the local axes and 2 for the reference. With n = 3
    // that is 46.
    float kappa, p0, fp, fpp, coef[9];
    int32_t n;
    for (float& v : cell) is >> v;
    for (float& v : h) is >> v;
    is >> kappa >> p0 >> fp >> fpp;
    for (float& v : coef) is >> v;
    is >> n;
    // Clears the terms and populations of the previous row, which may have had more of them. SetUp
    // has to run again afterwards to restore what the fixture prepares, Contrib included.
    kv::reset_run_state();
    SetUp();
    set_phase(1, "P 1", cell);
    set_species(1, {coef[0], coef[1], coef[2], coef[3], coef[4], coef[5], coef[6], coef[7], coef[8]}, fp, fpp);
    set_atom(1, "Sa1", "SASH", -1);
    // Spc counts from 1 and Harm_Sets from 0, so 2 selects Harm_Sets[1] below.
    kv::atom(1).Spc = 2;
    kv::Harm_Set& hs = kv::model().Harm_Sets[1];
    hs.Kind = "ylmp";
    hs.N = n;
    auto& v = kv::params().Atom_Values;
    v(1, 19) = kappa;
    v(1, 20) = p0;
    // Slot 19 is kappa and 20 is P0, so the population of term k sits in slot 20 + k: term 1 in
    // slot 21.
    for (int32_t k = 1; k <= n; ++k) {
      is >> hs.Terms(1, k) >> hs.Terms(2, k) >> hs.Terms(3, k) >> v(1, 20 + k);
    }
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) is >> hs.Matrix(r, c);
    float re, im;
    is >> re >> im;
    ASSERT_FALSE(is.fail());
    float fre = 0, fim = 0;
    kv::Sash_Form_Factor(1, 1, -1, 1, stl2_of(h), h, fre, fim, nullptr, nullptr);
    EXPECT_NEAR(fre, re, 2e-5f * std::max(1.0f, std::abs(re)));
    EXPECT_NEAR(fim, im, 2e-5f * std::max(1.0f, std::abs(re)));
  }
  // No terms: fo = 0.
  kv::model().Harm_Sets[1].N = 0;
  // Started at 1 so that the zeros below can only come from the call.
  float fre = 1, fim = 1;
  kv::Sash_Form_Factor(1, 1, -1, 1, 0.05f, {1, 0, 0}, fre, fim, nullptr, nullptr);
  EXPECT_EQ(fre, 0.0f);
  EXPECT_EQ(fim, 0.0f);
}

// The particles' derivatives of fo itself, every slot 19-31 of each shape, against central
// differences of fo over directions all around the particle.
TEST_F(ModelsTest, ShapeDerivativesAgainstCentralDifferences) {
  // An oblique cell, so that the index directions are not at right angles to one another.
  set_phase(1, "P 1", {6.3f, 7.4f, 8.1f, 92, 104.5f, 97});
  struct Shape {
    const char* key;
    std::vector<std::pair<int32_t, float>> slots;
  };
  const std::vector<Shape> shapes{
      {"ELLI", {{19, 0.9f}, {20, 1.3f}, {21, 1.8f}, {22, 0.7f}, {26, 0.3f}, {27, 0.8f}, {28, 0.4f}, {29, 1},
                {30, -0.3f}, {31, 0.2f}}},
      {"CYLI", {{19, 0.6f}, {20, 1.1f}, {21, 1.5f}, {26, 0.7f}, {27, 1.0f}, {28, 0.2f}, {29, -1}, {30, 1}}},
      {"PARA", {{19, 0.8f}, {20, 0.5f}, {21, 1.1f}, {22, 0.4f}, {23, 0.9f}, {24, 0.3f}, {26, 0.5f}, {27, 0.9f},
                {28, 1.3f}, {29, 1}, {30, 0.5f}}},
  };
  kv::codes().Refined_Count = 1;
  auto& v = kv::params().Atom_Values;
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.key);
    set_atom(1, "P1", sh.key, -1);
    for (int32_t k = 19; k <= 31; ++k) v(1, k) = 0.0f;
    for (const auto& [slot, value] : sh.slots) v(1, slot) = value;
    // 5 x 5 x 3 index triples less the origin make 74 directions. Negative l is left out, as those
    // triples are the opposites of ones with positive l.
    for (int32_t h = -2; h <= 2; ++h)
      for (int32_t k = -2; k <= 2; ++k)
        for (int32_t l = 0; l <= 2; ++l) {
          // At the origin Q has no direction to compare with the particle's axes.
          if (h == 0 && k == 0 && l == 0) continue;
          const std::array<float, 3> hkl{float(h), float(k), float(l)};
          float dre[kv::NAT_P], dim[kv::NAT_P];
          ++kv::cycle().Icyc;
          const float f0 = object(1, hkl, dre, dim).real();
          for (const auto& [slot, value] : sh.slots) {
            // Evaluates fo with one slot displaced by d. Icyc is raised after the change,
            // otherwise the frozen slots would be used and every difference would be 0. The slot
            // is then restored, so the next one starts from the unshifted shape.
            auto at = [&](float d) {
              v(1, slot) = value + d;
              ++kv::cycle().Icyc;
              const float f = object(1, hkl).real();
              v(1, slot) = value;
              return double(f);
            };
            // The floor keeps the step usable for small values: 1.8 gives 3.6e-3, while 0.2 counts
            // as 0.3 and gives 6e-4.
            const float d = 2e-3f * std::max(0.3f, std::abs(value));
            const double fd = kv_test::richardson_difference_at(at, d);
            // The second term allows for single-precision rounding of fo, which the difference
            // divides by d. With |fo| up to 1 it is 0.033 for d = 6e-4 but 0.0056 for d = 3.6e-3.
            EXPECT_NEAR(dre[slot - 1], fd, 1e-3 * std::abs(fd) + 2e-5 * std::max(1.0, std::abs(double(f0))) / double(d))
                << "slot " << slot << " h " << h << " " << k << " " << l;
          }
        }
  }
}

// Every model parameter through the nuclear kernel against central differences: the object
// slots 19-31 of ellipsoids, cylinders and boxes (radii, heights, half-edges, angles, weights),
// sphere, shell and dispersion slots, and kappa, P0 and the populations of a SASH atom, with
// multipliers 1, 2 and -1, on an acentric X-ray structure with f''.
TEST_F(ModelsTest, ModelDerivativesAgainstCentralDifferences) {
  set_phase(1, "P 21 21 21", {5.61f, 7.13f, 8.32f, 90, 90, 90});
  kv::php(1, 1).Jtyp = 0;
  set_species(1, {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f}, 0.047f, 0.032f);
  set_species(2, {9.7595f, 7.8508f, 7.3558f, 0.5f, 1.6991f, 35.6338f, 1.9021f, 116.105f, 1.2807f}, 0.219f, 1.807f);
  struct A {
    const char* label;
    const char* typ;
    int32_t species;
    float x, y, z;
    std::vector<std::pair<int32_t, float>> slots;
  };
  // Order matters: atom numbers are the position plus 1, and Sa1 is addressed below as atom 5.
  const std::vector<A> atoms{
      {"Ti1", "ti", 2, 0.11f, 0.21f, 0.33f, {}},
      {"El1", "ELLI", -1, 0.41f, 0.27f, 0.63f,
       {{19, 0.9f}, {20, 1.3f}, {21, 1.8f}, {22, 0.7f}, {26, 0.3f}, {27, 0.8f}, {28, 0.4f}, {29, 1}, {30, -0.3f},
        {31, 0.2f}}},
      {"Cy1", "CYLI", -1, 0.71f, 0.05f, 0.17f,
       {{19, 0.6f}, {20, 1.1f}, {21, 1.5f}, {26, 0.7f}, {27, 1.0f}, {29, -1}, {30, 1}}},
      {"Bx1", "PARA", -1, 0.23f, 0.58f, 0.91f,
       {{19, 0.8f}, {20, 0.5f}, {21, 1.1f}, {22, 0.4f}, {23, 0.9f}, {24, 0.3f}, {26, 0.5f}, {27, 0.9f}, {28, 1.3f},
        {29, 1}, {30, 0.5f}}},
      {"Sa1", "SASH", -1, 0.05f, 0.44f, 0.52f, {{19, 1.05f}, {20, 0.9f}, {21, 1.0f}, {22, 0.3f}, {23, -0.2f}}},
      {"Sp1", "SPHE", -1, 0.66f, 0.71f, 0.08f, {{19, 1.2f}, {20, 0.8f}, {21, 1}}},
      {"Sh1", "SPHS", -1, 0.37f, 0.83f, 0.29f, {{19, 1.4f}, {20, 0.6f}}},
      {"An1", "ANOM", -2, 0.88f, 0.36f, 0.74f, {{19, -0.4f}, {20, 1.1f}}},
  };
  kv::ph(1).Nat = int32_t(atoms.size());
  auto& v = kv::params().Atom_Values;
  struct Slot {
    int32_t atom, slot, number;
    float mult;
  };
  // One entry for each refined slot. Each has its own parameter number, so shifting one parameter
  // moves one slot.
  std::vector<Slot> refined;
  int32_t npar = 0;
  for (std::size_t j = 0; j < atoms.size(); ++j) {
    const int32_t i = int32_t(j + 1);
    const A& a = atoms[j];
    set_atom(i, a.label, a.typ, a.species);
    kv::atom(i).N_t = 2;
    v(i, 1) = a.x, v(i, 2) = a.y, v(i, 3) = a.z, v(i, 4) = 0.5f, v(i, 5) = 1.0f;
    for (const auto& [slot, value] : a.slots) {
      v(i, slot) = value;
      // The model number selects a formula and has no derivative. Skipping it before npar is
      // raised keeps the numbering free of gaps.
      if (slot == 21 && std::string(a.typ) == "SPHE") continue;  // the model number
      ++npar;
      // Multipliers run 1, 2, -1 with the parameter number: 1, 2, 3, 4 get 1, 2, -1, 1. A kernel
      // that dropped the factor or its sign would then disagree with the differences.
      refined.push_back({i, slot, npar, npar % 3 == 0 ? -1.0f : npar % 3 == 1 ? 1.0f : 2.0f});
    }
  }
  kv::atom(5).Spc = 1;
  // Spc = 1 selects this first set. Its three terms pair with the populations in slots 21-23 of
  // Sa1.
  kv::Harm_Set& hs = kv::model().Harm_Sets[0];
  hs.Kind = "ylmp";
  hs.N = 3;
  const int32_t terms[3][3] = {{0, 0, 1}, {1, 1, 1}, {2, 1, -1}};
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t c = 1; c <= 3; ++c) hs.Terms(c, k) = terms[k - 1][c - 1];
  for (int32_t r = 1; r <= 3; ++r) hs.Matrix(r, r) = 1.0f;
  // Gives the kernel the same numbers and multipliers that shift applies below; the two must agree
  // or the derivatives are compared with a different change.
  for (const Slot& s : refined) {
    kv::params().Atom_Numbers(s.atom, s.slot) = s.number;
    kv::params().Atom_Codes(s.atom, s.slot) = s.mult;
  }
  kv::codes().Refined_Count = npar;
  std::vector<std::array<float, 3>> hkl;
  // Thins 90 triples to 16. The remainder of a negative sum is never positive in C++, so only the
  // sums 1, 5, 9 and 13 pass: (1,0,0) is kept, while a sum of -3 is not, and neither is the
  // origin.
  for (int32_t h = 0; h <= 2; ++h)
    for (int32_t k = -2; k <= 2; ++k)
      for (int32_t l = -2; l <= 3; ++l)
        if ((h + 2 * k + 3 * l) % 4 == 1) hkl.push_back({float(h), float(k), float(l)});
  auto eval = [&](std::size_t r) {
    ++kv::cycle().Icyc;  // the particles take the current slots
    return nuclear(1, 1, hkl[r], stl2_of(hkl[r]));
  };
  // Moves parameter p by d, which moves its slot by the multiplier times d: for d = 0.01,
  // parameter 2 moves its slot by 0.02 and parameter 3 by -0.01.
  auto shift = [&](int32_t p, float d) {
    for (const Slot& s : refined)
      if (s.number == p) v(s.atom, s.slot) += s.mult * d;
  };
  // One hundredth of the slot's current size, with a floor: 1.3 gives 0.013, and anything below
  // 0.2 gives 0.002. It is the parameter's step, so the slot itself moves by the multiplier times
  // this.
  auto step = [&](int32_t p) {
    for (const Slot& s : refined)
      if (s.number == p) return 1e-2f * std::max(0.2f, std::abs(v(s.atom, s.slot)));
    return 1e-3f;
  };
  // Chi turns an ellipsoid of revolution about its own axis: F2 does not move with it (the
  // differences are rounding alone), and its derivative is 0.
  std::vector<int32_t> still;
  // Picks out slot 28 of El1, which is parameter 7: its slots 19-22, 26 and 27 take numbers 1 to
  // 6.
  for (const Slot& s : refined)
    if (std::string(atoms[std::size_t(s.atom - 1)].typ) == "ELLI" && s.slot == 28) still.push_back(s.number);
  // The same structure and parameters go through both reflection treatments; only Irf differs
  // between the passes.
  for (int32_t single = 0; single <= 1; ++single) {
    SCOPED_TRACE(single ? "single crystal" : "Friedel mean");
    kv::php(1, 1).Irf = single ? 4 : 0;
    kv_test::check_derivatives(npar, hkl.size(), eval, shift, step, still);
  }
}

}  // namespace
