// The species list of each pattern (neutron lengths, X-ray coefficients with f' and f'', the
// electron variant, objects, user species), its listing and its failures; the scattering
// factor of a species (tables, coefficients, Mott-Bethe) against cctbx, xraylib and
// periodictable (refinement/tests/data/sfac_form_factors.tsv, tools/gen_sfac_fixtures.py).
#include <algorithm>
#include <cmath>
#include <sstream>
#include <optional>

#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_sfac_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::SfacTest;

struct MagneticCall {
  int32_t ipat, iph, nat, iat0, nsc, count;
};
std::vector<MagneticCall> magnetic_calls;
void record_magnetic(int32_t ipat, int32_t iph, int32_t nat, int32_t iat0, int32_t nsc, int32_t& count) {
  magnetic_calls.push_back({ipat, iph, nat, iat0, nsc, count});
}

// The species set-up as the run makes it, through the run's own stages: the four tables filled,
// the supplied data of every pattern (names, kind-2 coefficients, their lines), the scattering
// tables of every phase in every pattern at the phase's radiation column, the tables released
// and the kernel choice checked.
void set_scattering_species() {
  kv::bind_setup_stage();
  murv::Fill_Element_Table();
  murv::Fill_Anomalous_Table();
  murv::Fill_Xray_Form_Table();
  murv::Fill_Magnetic_Form_Tables();
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) kv::write_supplied_scattering(p);
  for (int32_t n = 1; n <= kv::runc().Nph; ++n)
    for (int32_t p = 1; p <= kv::dims().npatt; ++p) kv::write_phase_scattering(n, p);
  murv::Free_Element_Table();
  murv::Free_Anomalous_Table();
  murv::Free_Xray_Form_Table();
  murv::Free_Magnetic_Form_Tables();
  kv::check_kernel_choice();
}

// Line by line, so that a difference names its line.
void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), want.size());
}

class SpeciesTest : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    magnetic_calls.clear();
    kv::species_services().Magnetic_Form_Factors = &record_magnetic;
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  }
  static void add_atom(int32_t i, const std::string& label, const std::string& typ, int32_t n_t = 0) {
    kv::atom(i).Atom_Label = label;
    kv::atom(i).Typ = typ;
    kv::atom(i).N_t = n_t;
  }
  static void user_species(int32_t p, int32_t k, const std::string& name, int32_t kind, float dfp, float dfpp = 0) {
    kv::SpeciesTable& s = kv::model().Species;
    s.Sp_Name(k, p) = name;
    s.Sp_Kind(k, p) = kind;
    s.Sp_Dfp(k, p) = dfp;
    s.Sp_Dfpp(k, p) = dfpp;
  }
  std::vector<std::string> listing() {
    kv::front().Units.close(kv::Unit_Listing);
    return kv_test::split_lines(kv_test::read_text("job.out"));
  }
  std::vector<std::string> names(int32_t p) const {
    std::vector<std::string> v;
    for (int32_t k = 1; k <= kv::model().Species.Sp_Count(p); ++k) v.push_back(kv::model().Species.Sp_Name(k, p).str());
    return v;
  }
  // The texts of the message lines and boxes shown.
  std::vector<std::string> shown() const {
    std::vector<std::string> v;
    for (const kv::RecordingSink::Event& e : sink_->events) v.push_back(e.text);
    return v;
  }
  kv_test::Temp_Dir dir_;
};

// Three phases on a neutron and an X-ray pattern; the third phase is seen by electrons.
TEST_F(SpeciesTest, RunOfThreePhasesAndTwoPatterns) {
  kv::dims().npatt = 2;
  kv::runc().Nph = 3;
  kv::pat(1).Job = 1;
  kv::pat(1).Nsc = 1;
  user_species(1, 1, "O", 0, 0.6f);
  kv::pat(2).Job = 0;
  kv::pat(2).Nsc = 2;
  kv::pat(2).Lambda_Pair(1) = 1.5406f;
  kv::setup().Anom_Col(2) = 3;
  user_species(2, 1, "CU", 0, 0.1f);
  user_species(2, 2, "FE+3", 2, -1.0f, 3.0f);

  kv::ph(1).Nat = 5;
  add_atom(1, "Pb1", "PB");
  add_atom(2, "O1", "O");
  add_atom(3, "S1", "S");
  add_atom(4, "Ce1", "SPHS");
  add_atom(5, "Cu1", "CU");
  kv::ph(2).Nat = 3;
  kv::ph(2).Jbt = -10;
  add_atom(6, "Fe1", "MFE3", 1);
  add_atom(7, "O2", "O");
  add_atom(8, "V1", "MV3", 1);
  kv::ph(3).Nat = 4;
  add_atom(9, "C1", "C");
  add_atom(10, "N1", "N");
  add_atom(11, "Si1", "ELLI");
  add_atom(12, "Ox", "FE+3");
  for (int32_t n = 1; n <= 2; ++n) {
    kv::php(n, 1).Contrib = kv::php(n, 2).Contrib = 1;
    kv::php(n, 1).Jtyp = 1;
  }
  kv::php(3, 2).Contrib = 1;
  kv::php(3, 2).Jtyp = 4;

  set_scattering_species();

  // Neutrons: the user's "O" serves every oxygen; "MFE3" and "MV3" of the +-10 phase read as
  // their elements; the object takes its label's element.
  EXPECT_EQ(names(1), (std::vector<std::string>{"O   ", "PB  ", "S   ", "CE  ", "CU  ", "FE  ", "V   "}));
  EXPECT_EQ(names(2), (std::vector<std::string>{"cu  ", "fe+3", "pb  ", "o   ", "s   ", "ce  ", "fe  ", "v   ", "c   ",
                                                "n   ", "si  "}));
  const std::vector<int32_t> n1{2, 1, 3, -4, 5, 6, 1, 7}, n2{3, 4, 5, -6, 1, 7, 4, 8, 9, 10, -11, 2};
  for (int32_t i = 1; i <= 12; ++i) {
    if (i <= 8) {
      EXPECT_EQ(kv::Atom_Species(i, 1), n1[std::size_t(i - 1)]) << i;
    }
    EXPECT_EQ(kv::Atom_Species(i, 2), n2[std::size_t(i - 1)]) << i;
  }
  const kv::SpeciesTable& s = kv::model().Species;
  EXPECT_FLOAT_EQ(s.Sp_Dfp(1, 1), 0.6f);      // the user's length stays
  EXPECT_FLOAT_EQ(s.Sp_Dfp(2, 1), 0.9405f);   // Pb
  EXPECT_FLOAT_EQ(s.Sp_Dfp(6, 1), 0.945f);    // Fe
  // Kind 2: the table's coefficients, the user's f' and f''.
  EXPECT_FLOAT_EQ(s.Sp_Coef(1, 2, 2), 11.1764f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(11, 2, 2), 26.0f);
  EXPECT_FLOAT_EQ(s.Sp_Dfp(2, 2), -1.0f);
  EXPECT_FLOAT_EQ(s.Sp_Dfpp(2, 2), 3.0f);
  // X-rays at column 3 (Cu); electron species store no f' and f''; the object's species keeps them.
  EXPECT_FLOAT_EQ(s.Sp_Dfp(3, 2), -4.818f);
  EXPECT_FLOAT_EQ(s.Sp_Dfpp(3, 2), 8.502f);
  EXPECT_FLOAT_EQ(s.Sp_Dfp(9, 2), 0.0f);
  EXPECT_FLOAT_EQ(s.Sp_Dfpp(10, 2), 0.0f);
  EXPECT_FLOAT_EQ(s.Sp_Dfp(11, 2), 0.244f);
  EXPECT_FLOAT_EQ(s.Sp_Dfpp(11, 2), 0.33f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(10, 9, 2), 2.31f + 1.02f + 1.5886f + 0.865f + 0.2156f);
  // The magnetic section follows the nuclear one of the neutron call of the +-10 phase only.
  ASSERT_EQ(magnetic_calls.size(), 1u);
  EXPECT_EQ(magnetic_calls[0].ipat, 1);
  EXPECT_EQ(magnetic_calls[0].iph, 2);
  EXPECT_EQ(magnetic_calls[0].nat, 3);
  EXPECT_EQ(magnetic_calls[0].iat0, 5);
  EXPECT_EQ(magnetic_calls[0].nsc, 1);
  EXPECT_EQ(magnetic_calls[0].count, 7);

  // The supplied data of each pattern first, then the tables of each phase.
  expect_lines(listing(), {
      " => Scattering lengths (real & imaginary parts) ==>",
      "    For O      0.600000  0.000000",
      " => Scattering factors ==>",
      " -> For cu   Dfp=  0.100000 Dfpp=  0.000000",
      "    Coefficients:   0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000",
      " -> For fe+3 Dfp= -1.000000 Dfpp=  3.000000",
      "    Coefficients:  11.176400  4.614700  7.386300  0.300500  3.394800 11.672900  0.072400 38.556599  0.970700",
      " => Scattering coefficients from internal table",
      "",
      " => Scattering lengths:",
      "",
      " PB     0.9405",
      " S      0.2847",
      " Ce1      SPHS   Form-factor of an user-supplied object",
      " => Fermi length of the Chemical Species of the object: CE      0.4840",
      " CU     0.7718",
      " => Scattering coefficients from internal table",
      "",
      "",
      " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)",
      "",
      " PB     31.0617   0.6902  13.0637   2.3576  18.4420   8.6180   5.9696  47.2579  13.4118  81.9488  82.0000  "
      "-4.8180   8.5020",
      " O       3.0485  13.2771   2.2868   5.7011   1.5463   0.3239   0.8670  32.9089   0.2508   7.9994   8.0000   "
      "0.0460   0.0320",
      " S       6.9053   1.4679   5.2034  22.2151   1.4379   0.2536   1.5863  56.1720   0.8669  15.9998  16.0000   "
      "0.3190   0.5570",
      " SPHS   Form-factor of an user-supplied object",
      " => X-ray chemical Species form-factor associated to the object:",
      " CE     21.1671   2.8122  19.7695   0.2268  11.8513  17.6083   3.3305 127.1130   1.8626  57.9810  58.0000  "
      "-2.1670   9.6540",
      " => Scattering coefficients from internal table",
      "",
      " => Scattering lengths:",
      "",
      " FE     0.9450",
      " V     -0.0382",
      " => Scattering coefficients from internal table",
      "",
      "",
      " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)",
      "",
      " FE     11.7695   4.7611   7.3573   0.3072   3.5222  15.3535   2.3045  76.8805   1.0369  25.9904  26.0000  "
      "-1.1790   3.2040",
      " V      10.2971   6.8657   7.3511   0.4385   2.0703  26.8938   2.0571 102.4780   1.2199  22.9955  23.0000   "
      "0.0350   2.1100",
      " => Scattering coefficients from internal table",
      "",
      "",
      " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)",
      "",
      "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ",
      "    for calculating Electron Diffraction Scattering Factors.",
      "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ",
      "",
      " C       2.3100  20.8439   1.0200  10.2075   1.5886   0.5687   0.8650  51.6512   0.2156   5.9992   6.0000   "
      "0.0000   0.0000",
      " N      12.2126   0.0057   3.1322   9.8933   2.0125  28.9975   1.1663   0.5826 -11.5290   6.9946   7.0000   "
      "0.0000   0.0000",
      " ELLI   Form-factor of an user-supplied object",
      " => X-ray chemical Species form-factor associated to the object:",
      " SI      6.2915   2.4386   3.0353  32.3337   1.9891   0.6785   1.5410  81.6937   1.1407  13.9976  14.0000   "
      "0.0000   0.0000",
  });

  // Phase 1 starts the list of a pattern again.
  kv::Write_Scattering_Tables(1, 1, 5, 1, 0, 1);
  EXPECT_EQ(kv::model().Species.Sp_Count(1), 5);
}

// Single-crystal data of an X-ray phase take f' and f'' at the column of the phase's own
// wavelength, not the pattern's; a wavelength of 0 or below has no line under it and takes the
// last column. Other data keep the pattern's column.
TEST_F(SpeciesTest, SingleCrystalPhaseTakesTheColumnOfItsWavelength) {
  const auto& rows = murv::scattering_rows::anomalous_rows;
  const auto fe = std::find_if(rows.begin(), rows.end(),
                               [](const murv::Anomalous_Coeff& r) { return r.symbol == "fe"; });
  ASSERT_NE(fe, rows.end());
  struct Case {
    float lambda;
    int32_t irf, jtyp, column;
  };
  const std::vector<Case> cases{{1.5406f, 4, 0, 3}, {0.7093f, -4, 2, 4}, {0.3f, 4, 0, 5},
                                {0.0f, 4, 0, 5},    {-1.0f, -4, 2, 5},   {0.7093f, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lambda) + " Irf " + std::to_string(c.irf));
    kv::dims().npatt = 1;
    kv::runc().Nph = 1;
    kv::pat(1).Job = 0;
    kv::pat(1).Nsc = 0;
    kv::pat(1).Lambda_Pair(1) = 2.2897f;
    kv::setup().Anom_Col(1) = 1;
    kv::ph(1).Nat = 1;
    add_atom(1, "Fe1", "FE");
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Jtyp = c.jtyp;
    kv::php(1, 1).Irf = c.irf;
    kv::php(1, 1).Lambda = c.lambda;
    set_scattering_species();
    ASSERT_EQ(kv::model().Species.Sp_Count(1), 1);
    EXPECT_FLOAT_EQ(kv::model().Species.Sp_Dfp(1, 1), fe->f_prime[std::size_t(c.column - 1)]);
    EXPECT_FLOAT_EQ(kv::model().Species.Sp_Dfpp(1, 1), fe->f_double_prime[std::size_t(c.column - 1)]);
  }
}

// Each failure: the line on the listing and as a message, then the stop box and the stop.
TEST_F(SpeciesTest, FailuresStopWithTheirLines) {
  struct Case {
    std::string typ, label;
    int32_t jtyp;
    std::string line, box;
  };
  const std::vector<Case> cases{
      {"XX", "Xx1", 1, " => scattering length NOT FOUND for *XX  *", " Some scattering length NOT FOUND"},
      // A one-letter element followed directly by its charge is not an element symbol.
      {"O-2", "O1", 1, " => scattering length NOT FOUND for *O-2 *", " Some scattering length NOT FOUND"},
      {"Qq+1", "Q1", 0, " => Scattering coefficients NOT FOUND for *Qq+1*", " Some scattering coefficients NOT FOUND"},
      // Magnetic model keywords are no X-ray objects.
      {"MPOL", "Fe1", 3 - 3, " => Scattering coefficients NOT FOUND for *MPOL*",
       " Some scattering coefficients NOT FOUND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    sink_->events.clear();
    kv::ph(1).Nat = 1;
    add_atom(1, c.label, c.typ);
    EXPECT_THROW(kv::Write_Scattering_Tables(1, 1, 1, 0, 3, c.jtyp), fio::ProgramStop);
    EXPECT_EQ(shown(), (std::vector<std::string>{c.line, c.box}));
    EXPECT_EQ(listing().back(), c.line);
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  }

  // A user species of kind 2 that the table lacks, by the name as it stood.
  sink_->events.clear();
  user_species(1, 1, "Zz9", 2, 0.0f);
  EXPECT_THROW(kv::Check_Xray_Coefficients(1, 1), fio::ProgramStop);
  EXPECT_EQ(shown(), (std::vector<std::string>{" => Scattering coefficients NOT FOUND for *Zz9 *",
                                               " Some scattering coefficients NOT FOUND"}));

  // The 17th species: a message line (not on the listing) and the box; nothing stored.
  sink_->events.clear();
  const std::vector<std::string> types{"H", "HE", "LI", "BE", "B", "C", "N", "O", "F", "NE", "NA", "MG", "AL", "SI",
                                       "P", "S", "CL"};
  kv::ph(1).Nat = int32_t(types.size());
  for (std::size_t j = 0; j < types.size(); ++j) add_atom(int32_t(j + 1), "A" + std::to_string(j), types[j]);
  EXPECT_THROW(kv::Write_Scattering_Tables(1, 1, kv::ph(1).Nat, 0, 0, 1), fio::ProgramStop);
  EXPECT_EQ(shown(), (std::vector<std::string>{" => Maximum number of chemical species: 16",
                                               " Too many chemical species"}));
  EXPECT_EQ(kv::Atom_Species(17, 1), 0);
  EXPECT_EQ(listing().back(), " S      0.2847") << "the 16th species is the last listed";
}

// Edge cases of the branches, one phase each.
TEST_F(SpeciesTest, BranchEdges) {
  // A neutron object whose label names no element: length 0, no Fermi line, shared by name.
  kv::ph(1).Nat = 3;
  add_atom(1, "Qx1", "SPHS");
  add_atom(2, "Qx2", "PARA");  // not protactinium
  add_atom(3, "Fe2", "MPOL");
  kv::Write_Scattering_Tables(1, 1, 3, 0, 0, 3);
  EXPECT_EQ(names(1), (std::vector<std::string>{"QX  ", "FE  "}));
  EXPECT_EQ(kv::Atom_Species(1, 1), -1);
  EXPECT_EQ(kv::Atom_Species(2, 1), -1);
  EXPECT_EQ(kv::Atom_Species(3, 1), -2);
  EXPECT_FLOAT_EQ(kv::model().Species.Sp_Dfp(1, 1), 0.0f);
  const std::vector<std::string> l = listing();
  EXPECT_EQ(std::vector<std::string>(l.begin() + 4, l.end()),
            (std::vector<std::string>{" Qx1      SPHS   Form-factor of an user-supplied object",
                                      " Qx2      PARA   Form-factor of an user-supplied object",
                                      " => Fermi length of the Chemical Species of the object: QX      0.0000",
                                      " Fe2      MPOL   User-supplied Refinable Magnetic Form-factor  ",
                                      " => Associated Fermi length: FE      0.9450"}));
  // A first phase without atoms leaves the count at 0; the next phase rises to |Nsc| first.
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  kv::ph(1).Nat = 0;
  kv::ph(2).Nat = 1;
  add_atom(1, "Pb1", "PB");
  user_species(1, 1, "X1", 0, 1.0f);
  user_species(1, 2, "X2", 0, 1.0f);
  kv::Write_Scattering_Tables(1, 1, 0, 2, 0, 1);
  EXPECT_EQ(kv::model().Species.Sp_Count(1), 0);
  kv::Write_Scattering_Tables(1, 2, 1, 2, 0, 1);
  EXPECT_EQ(kv::model().Species.Sp_Count(1), 3);
  EXPECT_EQ(kv::Atom_Species(1, 1), 3);
  // An X-ray pattern without a column (no such job) takes it from its wavelength; with none,
  // f' = f'' = 0. Mo K-alpha gives column 4.
  kv::ph(1).Nat = 1;
  add_atom(1, "Fe1", "FE");
  kv::pat(2).Lambda_Pair(1) = 0.7093f;
  kv::Write_Scattering_Tables(2, 1, 1, 0, 0, 0);
  EXPECT_FLOAT_EQ(kv::model().Species.Sp_Dfp(1, 2), 0.301f);
  kv::pat(2).Lambda_Pair(1) = 0.0f;
  kv::Write_Scattering_Tables(2, 1, 1, 0, 0, 0);
  EXPECT_FLOAT_EQ(kv::model().Species.Sp_Dfp(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(kv::model().Species.Sp_Dfpp(1, 2), 0.0f);
}

TEST(Species_Columns, AnomalousColumnByWavelength) {
  const std::vector<std::pair<float, int32_t>> cases{{2.2897f, 1}, {2.19f, 1}, {1.9363f, 2}, {1.5406f, 3}, {1.45f, 3},
                                                     {0.7093f, 4}, {0.62f, 4}, {0.6f, 5}, {0.5594f, 5}, {0.3f, 5},
                                                     {0.0f, 0}};
  for (const auto& [lambda, col] : cases) EXPECT_EQ(kv::anomalous_column(lambda), col) << lambda;
}

// ---- scattering factors ---------------------------------------------------------------------

// Every X-ray row's factor through the species set-up and the coefficient formula against
// cctbx's it1992 (the same coefficients: float rounding only) and xraylib's independent
// tabulation (neutral atoms: within 4 per cent); the neutron lengths of the set-up against
// periodictable's within 0.05e-12 cm (the strong absorbers Sm, Eu and Gd, whose lengths depend on
// the energy, excepted).
TEST_F(SfacTest, FormFactorsAgainstReferences) {
  std::ifstream in(murv_test::data_path("sfac_form_factors.tsv"));
  kv::ph(1).Nat = 1;
  kv::php(1, 1).Contrib = 1;
  std::string line, done;
  int32_t n_xray = 0, n_neutron = 0;
  std::vector<std::string> outliers;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string kind, sym;
    is >> kind >> sym;
    std::replace(sym.begin(), sym.end(), '_', ' ');
    if (kind == "xray") {
      float s = 0;
      double f_cctbx = 0, f_xraylib = 0;
      std::string fx;
      is >> s >> f_cctbx >> fx;
      f_xraylib = fx == "nan" ? std::nan("") : std::stod(fx);
      if (sym != done) {
        kv::atom(1).Typ = murv::u_case(sym);
        kv::atom(1).Atom_Label = "A1";
        kv::Write_Scattering_Tables(1, 1, 1, 0, 0, 0);
        ASSERT_EQ(kv::model().Species.Sp_Name(1, 1).str(), sym);
        done = sym;
      }
      float f = 0, fpp = 0;
      kv::species_scattering_factor(1, 1, 1, s * s, f, fpp);
      EXPECT_NEAR(f, f_cctbx, 2e-5 * std::max(1.0, std::abs(f_cctbx)) + 1e-5) << sym << " s " << s;
      if (!std::isnan(f_xraylib)) {
        EXPECT_NEAR(f, f_xraylib, 0.04 * std::abs(f_xraylib) + 0.05) << sym << " s " << s;
      }
      ++n_xray;
    } else if (kind == "neutron") {
      double b = 0;
      is >> b;
      kv::atom(1).Typ = sym;
      kv::php(1, 2).Jtyp = 1;
      kv::Write_Scattering_Tables(2, 1, 1, 0, 0, 1);
      float f = 0, fpp = 0;
      kv::species_scattering_factor(2, 1, 1, 0.3f, f, fpp);
      if (std::abs(double(f) - b) > 0.05) outliers.push_back(murv::u_case(sym).substr(0, 2));
      ++n_neutron;
    }
  }
  EXPECT_GT(n_xray, 1500);
  EXPECT_GT(n_neutron, 80);
  EXPECT_EQ(outliers, (std::vector<std::string>{"SM", "EU", "GD"}));
}

// The table by linear interpolation, constant outside; the coefficient formula with f' and
// f''; Mott-Bethe on electron patterns (not for tables); a species below 1 scatters as 1.
TEST_F(SfacTest, SpeciesScatteringFactorRules) {
  kv::SpeciesTable& s = kv::model().Species;
  kv::pat(1).Nsc = -2;
  const std::vector<std::pair<float, float>> table{{0.0f, 10.0f}, {400.0f, 8.0f}, {1000.0f, 5.0f}};
  for (std::size_t i = 0; i < table.size(); ++i) {
    s.Sp_TabX(int32_t(i + 1), 1, 1) = table[i].first;
    s.Sp_Coef(int32_t(i + 1), 1, 1) = table[i].second;
  }
  s.Sp_TabN(1, 1) = 3;
  s.Sp_TabX(1, 2, 1) = 100.0f;
  s.Sp_Coef(1, 2, 1) = 7.5f;
  s.Sp_TabN(2, 1) = 1;
  struct Case {
    int32_t n;
    float x, f;
  };
  const std::vector<Case> cases{{1, -5.0f, 10.0f}, {1, 0.0f, 10.0f},  {1, 200.0f, 9.0f}, {1, 400.0f, 8.0f},
                                {1, 700.0f, 6.5f}, {1, 1000.0f, 5.0f}, {1, 5000.0f, 5.0f}, {2, 0.0f, 7.5f},
                                {2, 3000.0f, 7.5f}};
  for (const Case& c : cases) {
    float f = 1.0f;
    kv::Interpol_Form_Factor(1, c.x, c.n, f);
    EXPECT_FLOAT_EQ(f, c.f) << c.n << " at " << c.x;
  }
  // Not a number: no interval matches and f keeps its value.
  float f = -3.0f;
  kv::Interpol_Form_Factor(1, NAN, 1, f);
  EXPECT_FLOAT_EQ(f, -3.0f);

  // Tabulated species 1 at sin(theta)/lambda 0.1 (x = 200), with f' and f''.
  s.Sp_Dfp(1, 1) = 0.5f;
  s.Sp_Dfpp(1, 1) = 0.25f;
  float fpp = 0;
  kv::php(1, 1).Jtyp = 4;  // electrons do not convert a table
  kv::species_scattering_factor(1, 1, 1, 0.01f, f, fpp);
  EXPECT_NEAR(f, 9.5f, 1e-5f);
  EXPECT_FLOAT_EQ(fpp, 0.25f);
  // Species 3, beyond |Nsc|: the coefficients (fe, Z 26).
  const std::array<float, 11> fe{11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f, 0,
                                 26};
  for (int32_t j = 1; j <= 11; ++j) s.Sp_Coef(j, 3, 1) = fe[std::size_t(j - 1)];
  s.Sp_Dfp(3, 1) = -1.179f;
  s.Sp_Dfpp(3, 1) = 3.204f;
  const float s2 = 0.09f;
  const float fx = 11.7695f * std::exp(-4.7611f * s2) + 7.3573f * std::exp(-0.3072f * s2) +
                   3.5222f * std::exp(-15.3535f * s2) + 2.3045f * std::exp(-76.8805f * s2) + 1.0369f - 1.179f;
  kv::php(1, 1).Jtyp = 0;
  kv::species_scattering_factor(1, 1, 3, s2, f, fpp);
  EXPECT_NEAR(f, fx, 1e-5f);
  EXPECT_FLOAT_EQ(fpp, 3.204f);
  kv::php(1, 1).Jtyp = -4;
  kv::species_scattering_factor(1, 1, 3, s2, f, fpp);
  EXPECT_NEAR(f, 0.023934f * (26.0f - fx) / s2, 1e-5f);
  EXPECT_FLOAT_EQ(fpp, 3.204f);
  kv::species_scattering_factor(1, 1, 3, 0.0f, f, fpp);
  EXPECT_EQ(f, 0.0f) << "Mott-Bethe at the origin";
  // A neutron species: zero coefficients, the length in Sp_Dfp, the same at every s.
  for (int32_t j = 1; j <= 11; ++j) s.Sp_Coef(j, 4, 1) = 0.0f;
  s.Sp_Dfp(4, 1) = 0.9405f;
  kv::php(1, 1).Jtyp = 1;
  for (float q : {0.0f, 0.2f, 1.7f}) {
    kv::species_scattering_factor(1, 1, 4, q, f, fpp);
    EXPECT_FLOAT_EQ(f, 0.9405f);
  }
  kv::species_scattering_factor(1, 1, 0, 0.2f, f, fpp);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(fpp, 0.0f);
}

}  // namespace
