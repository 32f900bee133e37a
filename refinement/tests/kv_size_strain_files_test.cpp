// The apparent-size and strain files and their diagrams: sizes, strains and their standard
// deviations against an independent numpy transcription (tools/gen_size_strain_fixtures.py)
// on every fifth degree of the grid, the 32,851 direction lines with the theta = 0 rows all
// equal, the headers, the names, the refusal of a zero wavelength; the diagram read back by the
// map-file reader, its records byte by byte, the volume of a sphere model, the mirror through
// the xy plane and the unscaled energy-dispersive strain map.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/fourier_bin.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/exports/kv_export_state.h"
#include "refinement/exports/kv_size_strain_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_params.h"
#include "refinement/tests/kv_cycle_support.h"
#include "runtime/binary.h"

namespace {

struct CaseFile {
  std::map<int32_t, std::pair<double, double>> params;
  struct Dir {
    int32_t theta, phi;
    double size, s_size, strain, s_strain;
  };
  std::vector<Dir> dirs;
};

const CaseFile& cases() {
  static const CaseFile f = [] {
    CaseFile x;
    std::ifstream in(murv_test::data_path("size_strain_cases.txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string tag;
      s >> tag;
      if (tag == "param") {
        int32_t slot;
        double v, e;
        s >> slot >> v >> e;
        x.params[slot] = {v, e};
      } else if (tag == "dir") {
        CaseFile::Dir d;
        s >> d.theta >> d.phi >> d.size >> d.s_size >> d.strain >> d.s_strain;
        x.dirs.push_back(d);
      }
    }
    return x;
  }();
  return f;
}

// The fields of a direction line.
std::vector<double> numbers(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  for (double d; s >> d;) v.push_back(d);
  return v;
}

class SizeStrainTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(20, 20, 40, 8, 2);
    dims().npatt = 1;
    kv::runc().Nph = 1;
    kv::Phase_Controls& f = kv::ph(1);
    f.Phase_Name = "Test";
    f.Str = 1;
    f.Strain_Model = 3;  // mmm quartic form
    f.Size_Model = 30;   // quadratic form
    murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
    murv::Set_SpaceGroup("P m m m", f.Phase_SpaceGroup);
    const float cell[6] = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
    for (int32_t i = 1; i <= 6; ++i) kv::php(1, 1).Cell_Patt(i) = cell[i - 1];
    kv_test::make_pattern(1, 10.0f, 0.02f, 10);
    kv::pat(1).Lambda_Pair(1) = 1.54056f;
    kv::front().File_Code(0) = "ABC";
    int32_t n = 0;
    kv::Refinement_Arrays& a = kv::arrays();
    for (const auto& [slot, ve] : cases().params) {
      kv::params().Phase_Values(1, slot, 1) = float(ve.first);
      kv::params().Phase_Numbers(1, slot, 1) = ++n;
      a.SVALX(n) = float(ve.second);
      a.NAMPAR(n) = "Par_" + std::to_string(slot);
    }
  }
  static kv::Dimensions& dims() { return kv::dims(); }
};

TEST_F(SizeStrainTest, SizesStrainsAndSigmasAgainstNumpy) {
  std::ostringstream siz, str;
  std::string why;
  ASSERT_TRUE(kv::Write_Size_File(siz, 1, 1, why));
  ASSERT_TRUE(kv::Write_Strain_File(str, 1, 1, why));
  const std::vector<std::string> ls = kv_test::split_lines(siz.str()), lt = kv_test::split_lines(str.str());
  // 21 header lines (size) and 28 (strain), then one line per direction.
  ASSERT_EQ(ls.size(), 21u + 32851u);
  ASSERT_EQ(lt.size(), 28u + 32851u);
  auto row = [](const std::vector<std::string>& l, std::size_t head, int32_t t, int32_t f) {
    return numbers(l[head + std::size_t(f + 361 * t)]);
  };
  ASSERT_EQ(cases().dirs.size(), 19u * 73u);
  for (const CaseFile::Dir& d : cases().dirs) {
    const std::vector<double> a = row(ls, 21, d.theta, d.phi), e = row(lt, 28, d.theta, d.phi);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0], d.theta);
    EXPECT_EQ(a[1], d.phi);
    EXPECT_NEAR(a[2], d.size, 2e-4 * d.size + 1e-4) << d.theta << " " << d.phi;
    EXPECT_NEAR(a[3], d.s_size, 2e-4 * d.s_size + 1e-4) << d.theta << " " << d.phi;
    EXPECT_NEAR(e[2], d.strain, 2e-4 * d.strain + 1e-4) << d.theta << " " << d.phi;
    EXPECT_NEAR(e[3], d.s_strain, 2e-4 * d.s_strain + 1e-4) << d.theta << " " << d.phi;
    // h, k, l: the reciprocal vector of length 1/Angstrom along the direction.
    EXPECT_NEAR(a[4], 5.0 * a[7], 1.1e-3);
    EXPECT_NEAR(a[5], 6.0 * a[8], 1.1e-3);
    EXPECT_NEAR(a[6], 7.0 * a[9], 1.1e-3);
  }
  // At theta = 0 every phi is the same direction: the same value and sigma (Kc may be -0).
  for (int32_t f = 1; f <= 360; ++f) {
    EXPECT_EQ(ls[21 + std::size_t(f)].substr(16, 20), ls[21].substr(16, 20)) << f;
    EXPECT_EQ(lt[28 + std::size_t(f)].substr(16, 20), lt[28].substr(16, 20)) << f;
  }
  // The headers.
  EXPECT_EQ(ls[0], "  FILE containing size/correlation length (Angstroms) along any direction in space");
  EXPECT_EQ(ls[1], "  " + std::string(80, '-'));
  EXPECT_EQ(ls[4], "    5.0000    6.0000    7.0000   90.0000   90.0000   90.0000");
  EXPECT_EQ(ls[6], "        Isotropic   Gaussian size parameter:   0.004000   +/-  0.000500");
  EXPECT_EQ(ls[9], "             P( 1)  :     0.010000   +/-    0.001000    Par_51              ");
  EXPECT_EQ(ls[17], "             P( 9)  :     0.000000   +/-    0.000000                        ");
  EXPECT_EQ(ls[18], "");
  EXPECT_EQ(ls[20], " " + std::string(92, '-'));
  EXPECT_EQ(lt[0], "  FILE containing strain along any direction in space");
  EXPECT_EQ(lt[1], "  " + std::string(51, '-'));
  EXPECT_EQ(lt[6], "        Isotropic   Gaussian strain:   0.010000   +/-  0.001000");
  EXPECT_EQ(lt[8], "    Anisotropic mixing parameter Xi:   0.400000   +/-  0.020000");
  EXPECT_EQ(lt[26], "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  // The grid holds the values, theta fastest.
  const kv::ExportState& s = kv::export_state();
  ASSERT_EQ(s.Size_Grid.size(), std::size_t(kv::Grid_Size));
  EXPECT_NEAR(s.Size_Grid[std::size_t(30 + 91 * 45)], row(ls, 21, 30, 45)[2], 1e-3);
  EXPECT_NEAR(s.Strain_Grid[std::size_t(90 + 91 * 360)], row(lt, 28, 90, 360)[2], 1e-3);
}

// A direction whose size model gives a negative F takes the last non-negative F (10 before
// any); a direction without size broadening prints 99999 with sigma 0, and that placeholder is
// the maximum the grid is scaled by.
TEST_F(SizeStrainTest, SizePlaceholders) {
  auto set = [](int32_t slot, float v) { kv::params().Phase_Values(1, slot, 1) = v; };
  for (int32_t slot = 51; slot <= 59; ++slot) set(slot, 0.0f);
  const float G = 0.036475625f * 1.54056f;
  set(53, 10.0f / (G * 49.0f));  // F = 10 along c
  float last = -1.0f;
  const kv::DirectionValue want = kv::size_along(1, 1, 0.0f, 0.0f, last);
  EXPECT_NEAR(last, 10.0f, 1e-4f);
  set(53, -0.01f);  // F < 0 along c
  last = 10.0f;
  const kv::DirectionValue got = kv::size_along(1, 1, 0.0f, 0.0f, last);
  EXPECT_FLOAT_EQ(got.value, want.value);
  EXPECT_FLOAT_EQ(got.sigma, want.sigma);
  EXPECT_EQ(last, 10.0f);
  set(51, 0.02f);  // along a F = G 0.02 25 becomes the last value
  kv::size_along(1, 1, 90.0f, 0.0f, last);
  EXPECT_NEAR(last, G * 0.02f * 25.0f, 1e-6f);

  for (int32_t slot : {16, 34, 51, 52, 53, 54, 55, 56}) set(slot, 0.0f);
  std::ostringstream siz;
  std::string why;
  ASSERT_TRUE(kv::Write_Size_File(siz, 1, 1, why));
  const std::vector<std::string> l = kv_test::split_lines(siz.str());
  ASSERT_EQ(l.size(), 21u + 32851u);
  EXPECT_EQ(l[21].substr(16, 20), "99999.0000    0.0000");
  kv_test::Temp_Dir dir;
  kv::Write_Size_File(1, 1);
  for (float v : kv::export_state().Size_Grid) ASSERT_FLOAT_EQ(v, 1.0f / 1.05f);
}

// Names with one and with two patterns, files and diagrams written, the grid normalised to a
// largest radius of 1/1.05; a zero first wavelength refuses the size file and keeps the old one.
TEST_F(SizeStrainTest, FilesNamesAndRefusal) {
  kv_test::Temp_Dir dir;
  EXPECT_EQ(kv::size_strain_base_name(3, 1, "size"), "ABC_size_3");
  EXPECT_EQ(kv::size_strain_base_name(12, 1, "strain"), "ABC_strain_12");
  dims().npatt = 2;
  EXPECT_EQ(kv::size_strain_base_name(3, 2, "size"), "ABC_size_3_2");
  dims().npatt = 1;
  kv::Write_Size_File(1, 1);
  kv::Write_Strain_File(1, 1);
  for (const char* f : {"ABC_size_1.siz", "ABC_size_1.bin", "ABC_strain_1.str", "ABC_strain_1.bin"})
    EXPECT_TRUE(dir.has(f)) << f;
  float top = 0;
  for (float v : kv::export_state().Size_Grid) top = std::max(top, v);
  EXPECT_NEAR(top, 1.0f / 1.05f, 1e-6f);
  if (const char* out = std::getenv("KV_SIZE_STRAIN_OUT"))
    for (const char* f : {"ABC_size_1.siz", "ABC_size_1.bin", "ABC_strain_1.str", "ABC_strain_1.bin"})
      std::ofstream(std::string(out) + "/" + f, std::ios::binary) << dir.read(f);

  const std::string before = dir.read("ABC_size_1.siz");
  kv::pat(1).Lambda_Pair(1) = 0.0f;
  kv::Write_Size_File(1, 1);
  EXPECT_EQ(dir.read("ABC_size_1.siz"), before);
  const std::vector<std::string> said = lines();
  EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                          [](const std::string& t) { return t.find("first wavelength") != std::string::npos; }));
}

// The diagram of a sphere: read back by the map-file reader to the same voxels, its records
// as laid out, the enclosed volume that of a sphere of radius 1/1.05.
TEST_F(SizeStrainTest, SphereDiagramReadsBack) {
  kv_test::Temp_Dir dir;
  std::vector<float> grid(std::size_t(kv::Grid_Size), 1.0f / 1.05f);
  kv::Write_Size_Strain_Diagram(1, grid, "sphere", "size");
  ASSERT_TRUE(dir.has("sphere.bin"));
  const std::vector<float> vox = kv::size_strain_voxels(grid);
  int32_t inside = 0;
  for (float v : vox) inside += v == 5.0f;
  const double volume = inside * std::pow(2.0 / 60.0, 3), want = 4.0 / 3.0 * M_PI / std::pow(1.05, 3);
  EXPECT_NEAR(volume, want, 0.01 * want);

  fourier::Fourier_Bin_Map map;
  const fio::Status st = fourier::Read_Fourier_Bin_File(dir.path("sphere.bin"), map);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(std::string(map.header.title.trimmed()), "Average-Size Diagram");
  EXPECT_EQ(std::string(map.header.release.view()), "03.20");
  EXPECT_EQ(map.header.ngrid, (std::array<int32_t, 3>{61, 61, 61}));
  EXPECT_EQ(map.atoms.natoms, 0);
  EXPECT_FLOAT_EQ(map.header.cell.cell_len[0], 5.0f);
  EXPECT_EQ(map.header.spg.multiplicity, kv::ph(1).Phase_SpaceGroup.multiplicity);
  EXPECT_EQ(map.header.limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(map.header.rho_max, 5.0f);
  EXPECT_FLOAT_EQ(map.header.rho_average, 5.0f);
  for (int32_t k = 1; k <= 61; ++k)
    for (int32_t j = 1; j <= 61; ++j)
      for (int32_t i = 1; i <= 61; ++i)
        ASSERT_EQ(map.rho(i, j, k), vox[std::size_t((i - 1) + 61 * ((j - 1) + 61 * (k - 1)))]) << i << j << k;

  // Records 5 to 9 byte by byte.
  fio::SeqRecordReader r;
  ASSERT_TRUE(r.open(dir.path("sphere.bin")).ok());
  std::vector<fio::Bytes> rec;
  for (fio::Bytes b; r.next(b).ok();) rec.push_back(b);
  ASSERT_EQ(rec.size(), 10u + 61u * 61u);
  EXPECT_EQ(rec[2].size(), 300u);
  EXPECT_EQ(rec[3].size(), 20u + murv::space_group_image_size);
  const fio::ByteImage atoms(rec[5]), files(rec[6]), vars(rec[7]), g(rec[8]);
  EXPECT_EQ(fio::ByteImage(rec[4]).read_i32(0), 0);
  ASSERT_EQ(atoms.size(), 184u);
  EXPECT_EQ(atoms.read_chars(0, 12), "Fedum     Fe");
  EXPECT_EQ(atoms.read_i32(12), 26);
  EXPECT_EQ(atoms.read_i32(16), 1);
  EXPECT_FLOAT_EQ(atoms.read_f32(56), 1.0f);
  EXPECT_FLOAT_EQ(atoms.read_f32(60), 0.45f);
  EXPECT_EQ(atoms.read_i32(64), 1);
  EXPECT_EQ(atoms.read_chars(68, 9), "betaaniso");
  EXPECT_FLOAT_EQ(atoms.read_f32(136), 3.0f);
  EXPECT_FLOAT_EQ(atoms.read_f32(140), 5.0f);
  for (std::size_t o : {20u, 52u, 80u, 132u, 144u, 180u}) EXPECT_EQ(atoms.read_i32(o), 0) << o;
  EXPECT_EQ(atoms.data()[77] | atoms.data()[78] | atoms.data()[79], 0);
  ASSERT_EQ(files.size(), 652u);
  EXPECT_EQ(files.read_chars(0, 600), std::string(600, ' '));
  EXPECT_FLOAT_EQ(files.read_f32(640), 2.0f);
  EXPECT_FLOAT_EQ(files.read_f32(644), 2.0f);
  ASSERT_EQ(vars.size(), 28u);
  EXPECT_EQ(vars.read_i32(8), 1);
  EXPECT_FLOAT_EQ(vars.read_f32(16), 1.0f);
  EXPECT_FLOAT_EQ(vars.read_f32(20), 2.0f);
  ASSERT_EQ(g.size(), 56u);
  EXPECT_FLOAT_EQ(g.read_f32(44), 1.0f / 60.0f);
}

// A map that depends on theta only: a voxel below the xy plane takes the value of its mirror
// image above it. An energy-dispersive strain map is 0 everywhere and is not rescaled: only the
// centre voxel is inside.
TEST_F(SizeStrainTest, MirrorAndUnscaledEnergyMap) {
  std::vector<float> grid(std::size_t(kv::Grid_Size));
  for (int32_t t = 0; t < 91; ++t)
    for (int32_t f = 0; f < 361; ++f) grid[std::size_t(t + 91 * f)] = t < 45 ? 0.95f : 0.3f;
  const std::vector<float> v = kv::size_strain_voxels(grid);
  auto at = [&](int32_t i, int32_t j, int32_t k) { return v[std::size_t((i - 1) + 61 * ((j - 1) + 61 * (k - 1)))]; };
  // (0, 0, -0.9): theta 180 mirrors to 0, radius 0.95: inside; the opposite direction's value
  // (theta 0 from below would be "theta 180", not in the map) would not be read.
  EXPECT_EQ(at(31, 31, 4), 5.0f);
  EXPECT_EQ(at(31, 31, 58), 5.0f);
  EXPECT_EQ(at(58, 31, 31), 0.0f);  // in the plane, radius 0.9 > 0.3
  for (int32_t k = 1; k <= 61; ++k) EXPECT_EQ(at(31, 31, k), at(31, 31, 62 - k)) << k;

  kv::pat(1).Uni = 2;
  kv_test::Temp_Dir dir;
  kv::Write_Strain_File(1, 1);
  for (float g : kv::export_state().Strain_Grid) ASSERT_EQ(g, 0.0f);
  fourier::Fourier_Bin_Map map;
  ASSERT_TRUE(fourier::Read_Fourier_Bin_File(dir.path("ABC_strain_1.bin"), map).ok());
  EXPECT_EQ(std::string(map.header.title.trimmed()), " Micro-Strain Diagram");
  int32_t inside = 0;
  for (int32_t k = 1; k <= 61; ++k)
    for (int32_t j = 1; j <= 61; ++j)
      for (int32_t i = 1; i <= 61; ++i) inside += map.rho(i, j, k) == 5.0f;
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(map.rho(31, 31, 31), 5.0f);
}

}  // namespace
