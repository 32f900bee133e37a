// The CIF files of whole runs, as the end-of-run output names them: one pattern of each probe
// (neutron, X-ray, electron, synchrotron, time of flight, energy dispersive), two patterns, a
// single-crystal run, an integrated-data pattern and a run without phases. Every file is
// compared with its committed text (refinement/tests/data/cif_runs/), which
// tools/gen_cif_run_checks.py read with three outside CIF readers; what those readers saw
// (cif_runs/readers.txt) is compared here with the model the run was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_scene_support.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using kv_test::add_atom;
using kv_test::set_phase;

constexpr int32_t Points = 14;
constexpr float Eight_Pi2 = 78.956835f;

// A pattern of 14 points with one excluded region and six reflections of the phases in the
// run (a Le Bail phase 2 among them when there are two phases).
void pattern(int32_t n, const char* code, int32_t job, int32_t uni, int32_t ilo, int32_t phases) {
  kv::front().File_Code(n) = code;
  kv::Pattern_Controls& q = kv::pat(n);
  q.Job = job, q.Uni = uni, q.Ilo = ilo;
  q.Lambda_Pair(1) = job == 4 ? 0.0251f : job == 1 ? 1.594f : 1.54056f;
  q.Two_Theta_Bank = 145.0f;
  float x0 = 10.0f, dx = 2.0f;
  if (uni == 1) x0 = 5000.0f, dx = 500.0f, q.Dtt1_Total = 4800.0f, q.Dtt2_Total = -2.5f;
  if (uni == 2) x0 = 20.0f, dx = 1.5f;
  q.Thmin = x0, q.Step = dx, q.Thmax = x0 + dx * float(Points - 1);
  q.Nex = 1, q.Excl_Low(1) = x0 + 3.5f * dx, q.Excl_High(1) = x0 + 5.0f * dx;
  kv::params().Global_Values(kv::GS_Zero, n) = uni == 1 ? 3.0f : 0.02f;
  kv::data().Zero_i(n) = uni == 1 ? 1.0f : 0.0f;
  kv::data().NPTS(n) = Points;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= Points; ++i) {
    a.TXV(i, n) = x0 + dx * float(i - 1);
    a.Y(i, n) = 200.0f + 37.0f * float((i * 7) % 11) + 100.0f * float(n);
    a.VAR(i, n) = a.Y(i, n) * 1.21f;
    a.YC(i, n) = a.Y(i, n) - 4.5f + float(i % 3);
    a.BK(i, n) = 150.0f + float(i);
  }
  struct Row {
    int32_t phase, h, k, l, mult;
    float at, fobs, fc, phi, d;
  };
  const std::vector<Row> rows = {
      {1, 0, 1, 2, 6, x0 + 0.5f * dx, 812.5f, 790.25f, 0.0f, 3.684f},
      {1, 1, 0, 4, 6, x0 + 2.0f * dx, 2301.0f, 2350.5f, 3.1415927f, 2.700f},
      {2, 1, 1, 0, 6, x0 + 4.0f * dx, 44.0f, 40.0f, 0.0f, 2.518f},  // inside the excluded region
      {1, 1, 1, 3, 12, x0 + 6.5f * dx, 1570.75f, 1502.0f, 0.0f, 2.207f},
      {2, 2, 2, 0, 192, x0 + 9.0f * dx, 610.0f, 655.5f, 1.0f, 1.452f},
      {1, 0, 2, 4, 6, x0 + 13.0f * dx, 99.5f, 101.0f, 0.0f, 1.840f},
      {1, 1, 1, 6, 12, x0 + 14.0f * dx, 10.0f, 12.0f, 0.0f, 1.694f},  // beyond Thmax - Zero
  };
  int32_t r = 0;
  for (const Row& w : rows) {
    if (w.phase > phases) continue;
    ++r;
    a.IREFS(r, n) = kv::irefs_code(w.phase, 1, w.h, w.k, w.l);
    a.REFS(r, 2, n) = w.at;
    a.REFS(r, 4, n) = w.d;
    a.MLT(r, n) = w.mult;
    a.FOBS(r, n) = w.fobs;
    a.FF(r, n) = w.fc;
    a.FHASEN(r, n) = w.phi;
    ++kv::NREF(w.phase, n);
  }
  kv::ReliabilitySet& all = kv::cycle().Reliability(n).All;
  all.Rp = 4.5f + float(n), all.Rwp = 6.25f + float(n), all.Rexp = 3.5f, all.Chi2 = 3.19f;
  all.Rp_B = 9.5f, all.Rwp_B = 11.75f, all.Rexp_B = 6.5f;
  kv::cycle().Reliability(n).Bragg.Chi2 = 3.4f;
}

void parameter(int32_t k, float value, float sigma) {
  kv::arrays().VALX(k) = value;
  kv::arrays().SVALX(k) = sigma;
}

int32_t atom(int32_t p, const kv_test::Scene_Atom& s, int32_t species, int32_t mult, float biso, float occ,
             int32_t patterns) {
  const int32_t a = add_atom(p, s);
  kv::atom(a).Mult = mult;
  kv::params().Atom_Values(a, kv::AS_Biso) = biso;
  kv::params().Atom_Values(a, kv::AS_Occ) = occ;
  for (int32_t n = 1; n <= patterns; ++n) kv::Atom_Species(a, n) = species;
  return a;
}

// Hematite, and with two phases a Le Bail corundum that shares the O species; jtyp per pattern.
void phases(int32_t count, const std::vector<int32_t>& jtyp) {
  const int32_t patterns = int32_t(jtyp.size());
  auto& sp = kv::model().Species;
  const char* names[3] = {"FE", "O", "AL"};
  const float b[3] = {0.945f, 0.5803f, 0.3449f};
  for (int32_t n = 1; n <= patterns; ++n) {
    for (int32_t k = 1; k <= 3; ++k) {
      sp.Sp_Name(k, n) = names[k - 1];
      const bool xray = jtyp[std::size_t(n - 1)] != 1;
      sp.Sp_Dfp(k, n) = xray ? 0.1f * float(k) : b[k - 1];
      sp.Sp_Dfpp(k, n) = xray ? 0.05f * float(k) : 0.0f;
      for (int32_t c = 1; c <= 9; ++c) sp.Sp_Coef(c, k, n) = xray ? float(k) + 0.25f * float(c) : 0.0f;
    }
    sp.Sp_Count(n) = 3;
  }
  auto& num = kv::params().Phase_Numbers;
  auto stats = [&](int32_t p, int32_t laue, float rb) {
    kv::codes().Laue(p) = laue;
    for (int32_t n = 1; n <= patterns; ++n) {
      kv::php(p, n).Cell_Patt = kv::php(p, 1).Cell_Patt;
      kv::php(p, n).R_BRAGG_PHASE = rb + float(n);
      kv::php(p, n).Jtyp = jtyp[std::size_t(n - 1)];
      kv::php(p, n).Cell_Volume(1) = kv::ph(p).Phase_Cell.Vol_cel;
    }
    kv::setup().First_Site_Occ(p) = 1.0f;
  };
  set_phase(1, {"Fe2O3 hematite", "R -3 c", {5.0356f, 5.0356f, 13.7489f, 90, 90, 120}, ""});
  stats(1, 7, 3.21f);
  for (int32_t n = 1; n <= patterns; ++n) {
    num(1, kv::PS_Cell_A, n) = num(1, kv::PS_Cell_B, n) = 1;
    num(1, kv::PS_Cell_C, n) = 2;
    kv::php(1, n).Cell_Volume(2) = 0.0004f;
  }
  parameter(1, 5.0356f, 0.00021f);
  parameter(2, 13.7489f, 0.0011f);
  const int32_t fe = atom(1, {"Fe1", "FE", {0, 0, 0.3553f}}, 1, 12, 0.5f, 12.0f / 36.0f, patterns);
  kv::params().Atom_Numbers(fe, kv::AS_Z) = 3;
  kv::params().Atom_Numbers(fe, kv::AS_Biso) = 4;
  parameter(3, 0.3553f, 0.00004f);
  parameter(4, 0.5f, 0.03f);
  atom(1, {"O1", "O", {0.3059f, 0, 0.25f}}, 2, 18, 0.6f, 0.5f, patterns);
  if (count < 2) return;
  set_phase(2, {"Corundum Al2O3", "R -3 c", {4.759f, 4.759f, 12.992f, 90, 90, 120}, "", 2});
  stats(2, 7, 5.5f);
  atom(2, {"Al1", "AL", {0, 0, 0.3521f}}, 3, 12, 0.3f, 12.0f / 36.0f, patterns);
  atom(2, {"O2", "O", {0.3064f, 0, 0.25f}}, 2, 18, 0.4f, 0.5f, patterns);
}

void common(int32_t patterns = 1) {
  kv::dims().npatt = patterns;
  kv::Allocate_Refinement_Arrays();
  kv::arrays().VALX.allocate({fio::Bounds{0, 10}});
  kv::arrays().SVALX.allocate({fio::Bounds{0, 10}});
  kv::runc().Pcr_Title = "COMMHematite and corundum";
  kv::codes().Refined_Count = 9;
  kv::cycle().Dist_Restr_N(1) = 2;
}

struct File {
  bool structure;  // the structure report, or the powder-profile block
  std::string name;
  int32_t pattern;
};
struct CifRun {
  std::string name;
  std::function<void()> setup;
  std::vector<File> files;  // named and ordered as the end-of-run output writes them
};

// Job: 0 X-ray, 1 neutron, 4 electron; Jtyp the phase's radiation for the pattern.
std::function<void()> one_pattern(int32_t job, int32_t jtyp, int32_t uni, int32_t ilo, const char* code) {
  return [=] {
    common();
    pattern(1, code, job, uni, ilo, 2);
    phases(2, {jtyp});
  };
}

const std::vector<CifRun>& runs() {
  static const std::vector<CifRun> r = {
      {"neutron", one_pattern(1, 1, 0, 0, "d1b"), {{true, "job.cif", 1}, {false, "d1b_prof.cif", 1}}},
      {"xray", one_pattern(0, 0, 0, 0, "d8"), {{true, "job.cif", 1}, {false, "d8_prof.cif", 1}}},
      {"electron", one_pattern(4, 4, 0, 0, "ed"), {{true, "job.cif", 1}, {false, "ed_prof.cif", 1}}},
      {"synchrotron", one_pattern(0, 0, 0, 3, "id31"), {{true, "job.cif", 1}, {false, "id31_prof.cif", 1}}},
      {"tof", one_pattern(1, 1, 1, 0, "gem bank 5"), {{true, "job.cif", 1}, {false, "gem bank 5_prof.cif", 1}}},
      {"energy", one_pattern(0, 2, 2, 0, "edx"), {{true, "job.cif", 1}, {false, "edx_prof.cif", 1}}},
      {"two_patterns",
       [] {
         common(2);
         pattern(1, "d1b", 1, 0, 0, 2);
         pattern(2, "d8", 0, 0, 0, 2);
         phases(2, {1, 0});
       },
       {{false, "d1b_prof.cif", 1}, {true, "job_1.cif", 1}, {false, "d8_prof.cif", 2}, {true, "job_2.cif", 2}}},
      {"single_crystal",
       [] {
         common();
         kv::runc().Cry = 1;
         pattern(1, "sx", 1, 0, 0, 1);
         phases(1, {1});
       },
       {{true, "job.cif", 1}}},
      {"integrated",
       [] {
         common(2);
         pattern(1, "d1b", 1, 0, 0, 1);
         pattern(2, "d1b_int", 1, 0, 0, 1);
         kv::pat(2).Integrated_Flag = true;
         phases(1, {1, 1});
       },
       {{false, "d1b_prof.cif", 1}, {true, "job_1.cif", 1}, {true, "job_2.cif", 2}}},
      {"no_phase",
       [] {
         common();
         pattern(1, "d1b", 1, 0, 0, 0);
       },
       {{true, "job.cif", 1}, {false, "d1b_prof.cif", 1}}},
  };
  return r;
}

class CifRunsTest : public kv_test::EngineTest {
 protected:
  void write(const CifRun& run) {
    run.setup();
    for (const File& f : run.files) {
      if (f.structure) kv::Write_Structure_Cif(f.name, kv::runc().Nph, f.pattern);
      else kv::Write_Powder_Cif(f.name, f.pattern);
    }
    kv::front().Units.close(kv::Cif_Unit);
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(CifRunsTest, Files_Of_Each_Run_Match_The_Checked_Texts) {
  const char* keep = std::getenv("KV_CIF_RUNS_OUT");
  for (const CifRun& run : runs()) {
    SCOPED_TRACE(run.name);
    kv::reset_program_state();
    const fs::path here = fs::current_path() / run.name;
    fs::create_directories(here);
    fs::current_path(here);
    write(run);
    fs::current_path(here.parent_path());
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(here)) {
      ++files;
      const std::string name = e.path().filename().string();
      const std::string text = kv_test::read_text(e.path());
      if (keep) {
        fs::create_directories(fs::path(keep) / run.name);
        std::ofstream(fs::path(keep) / run.name / name, std::ios::binary) << text;
      }
      EXPECT_EQ(text, kv_test::read_text(murv_test::data_path("cif_runs/" + run.name + "/" + name))) << name;
    }
    // Only the files the run names are written (a profile block appended, none left over).
    EXPECT_EQ(files, run.files.size());
  }
}

// What the outside readers found in the committed files, against the model of each run.
// readers.txt holds one line per item: file, reader, item, values.
TEST_F(CifRunsTest, Outside_Readers_Recover_The_Model) {
  std::ifstream in(murv_test::data_path("cif_runs/readers.txt"));
  ASSERT_TRUE(in.good());
  std::map<std::string, std::vector<std::vector<std::string>>> seen;  // "run/file item" -> rows
  std::string l;
  while (std::getline(in, l)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::string file, item, w;
    s >> file >> item;
    std::vector<std::string> v;
    while (s >> w) v.push_back(w);
    seen[file + " " + item].push_back(v);
  }
  auto num = [](const std::string& t) { return std::stod(t); };
  for (const CifRun& run : runs()) {
    SCOPED_TRACE(run.name);
    kv::reset_program_state();
    run.setup();
    for (const File& f : run.files) {
      std::string key = run.name + "/" + f.name;
      std::replace(key.begin(), key.end(), ' ', '_');  // one word per field in readers.txt
      SCOPED_TRACE(f.name);
      // Every reader parsed the file and found the same blocks.
      const auto& parsed = seen[key + " blocks"];
      ASSERT_EQ(parsed.size(), 3u);  // gemmi, PyCifRW, cctbx
      for (const auto& b : parsed) EXPECT_EQ(b, parsed[0]);
      if (!f.structure) {
        const kv::Pattern_Controls& q = kv::pat(f.pattern);
        const float zero = kv::params().Global_Values(kv::GS_Zero, f.pattern);
        const auto& rows = seen[key + " point"];
        const auto& count = seen[key + " number_of_points"];
        ASSERT_EQ(count.size(), 1u);
        EXPECT_EQ(std::size_t(std::stoi(count[0][0])), rows.size());
        // Points inside the excluded region are left out; the others keep their numbers.
        std::size_t r = 0;
        const kv::Refinement_Arrays& a = kv::arrays();
        for (int32_t i = 1; i <= Points; ++i) {
          const float x = a.TXV(i, f.pattern);
          if (q.Excl_Low(1) <= x && x <= q.Excl_High(1)) continue;
          ASSERT_LT(r, rows.size());
          const auto& p = rows[r++];
          EXPECT_EQ(std::stoi(p[0]), i);
          if (q.Uni == 0) {
            EXPECT_NEAR(num(p[1]), x - zero, 1e-4);
          }
          if (q.Uni == 2) {
            EXPECT_NEAR(num(p[1]), double(x - zero) * 1000.0, 0.01);
          }
          if (q.Uni == 1) {
            const double t = x - zero - kv::data().Zero_i(f.pattern), d = num(p[1]);
            EXPECT_NEAR(double(q.Dtt1_Total) * d + double(q.Dtt2_Total) * d * d, t, 0.5);
            // The time as measured follows the point's other values.
            ASSERT_EQ(p.size(), 7u);
            EXPECT_NEAR(num(p[6]), x, 1e-4);
          } else {
            EXPECT_EQ(p.size(), 6u);
          }
          EXPECT_NEAR(num(p[2]), a.Y(i, f.pattern), 0.5);
          EXPECT_NEAR(num(p[3]), std::sqrt(a.VAR(i, f.pattern)), 1.0);
          EXPECT_NEAR(num(p[4]), a.YC(i, f.pattern), 1e-4);
          EXPECT_NEAR(num(p[5]), a.BK(i, f.pattern), 1e-4);
        }
        EXPECT_EQ(r, rows.size());
        // Reflections inside [Thmin - Zero, Thmax - Zero] and outside the excluded region; "?"
        // for the Le Bail phase's F2meas and phase angle.
        const auto& refl = seen[key + " refln"];
        std::size_t k = 0;
        int32_t total = 0;
        for (int32_t ph = 1; ph <= kv::NPHT; ++ph) total += kv::NREF(ph, f.pattern);
        for (int32_t j = 1; j <= total; ++j) {
          const float at = a.REFS(j, 2, f.pattern);
          if ((q.Excl_Low(1) <= at && at <= q.Excl_High(1)) || at < q.Thmin - zero || at > q.Thmax - zero) continue;
          ASSERT_LT(k, refl.size());
          const auto& w = refl[k++];
          const kv::IrefsFields c = kv::irefs_decode(a.IREFS(j, f.pattern));
          EXPECT_EQ(w[0] + w[1] + w[2], std::to_string(c.h) + std::to_string(c.k) + std::to_string(c.l));
          EXPECT_EQ(std::stoi(w[3]), a.MLT(j, f.pattern));
          EXPECT_EQ(std::stoi(w[4]), c.phase);
          if (c.phase == 2) {
            EXPECT_EQ(w[5], "?");
            EXPECT_EQ(w[7], "?");
          } else {
            EXPECT_NEAR(num(w[5]), a.FOBS(j, f.pattern), 1e-3);
            EXPECT_NEAR(num(w[7]), double(a.FHASEN(j, f.pattern)) * 57.29578, 0.01);
          }
          EXPECT_NEAR(num(w[6]), a.FF(j, f.pattern), 1e-3);
        }
        EXPECT_EQ(k, refl.size());
        continue;
      }
      // Structure report: cctbx builds one structure per phase with the cell, the group of
      // the operator loop (equal as a set to its group from the Hall symbol) and the atoms.
      const auto& cells = seen[key + " cell"];
      ASSERT_EQ(int32_t(cells.size()), kv::runc().Nph);
      for (int32_t p = 1; p <= kv::runc().Nph; ++p) {
        const auto& c = cells[std::size_t(p - 1)];
        for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(num(c[std::size_t(i)]), kv::php(p, 1).Cell_Patt(i + 1), 1e-4);
        EXPECT_EQ(seen[key + " symmetry"][std::size_t(p - 1)],
                  (std::vector<std::string>{std::to_string(kv::ph(p).Phase_SpaceGroup.multiplicity), "same"}));
      }
      const auto& sites = seen[key + " site"];
      int32_t nat = 0;
      for (int32_t p = 1; p <= kv::runc().Nph; ++p) nat += kv::ph(p).Nat;
      ASSERT_EQ(int32_t(sites.size()), nat);
      for (int32_t j = 1; j <= nat; ++j) {
        const auto& s = sites[std::size_t(j - 1)];
        EXPECT_EQ(s[0], kv::atom(j).Atom_Label.trimmed());
        for (int32_t i = 0; i < 3; ++i)
          EXPECT_NEAR(num(s[std::size_t(i + 1)]), kv::params().Atom_Values(j, i + 1), 1e-5);
        EXPECT_NEAR(num(s[4]), kv::params().Atom_Values(j, kv::AS_Biso) / Eight_Pi2, 5e-5);
        // Occupancies of the sites relative to a full site of the group: Occ * order / Mult.
        EXPECT_NEAR(num(s[5]), 1.0, 1e-4);
      }
    }
  }
}

}  // namespace
