// The binary map file of a small run, split into its records by a reader of its own (framing
// by hand, fields at their offsets): the record sizes, the header fields, the densities
// against cctbx's map of the same reflections (tools/gen_orvast_fixtures.py), the cell and
// group images equal to the library's images (the group's equal to the library's golden
// image of P 21 21 21), the atom records and the peak list; and the file's reader.
#include <gtest/gtest.h>

#include <cstring>

#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"

namespace {

using namespace orvast_test;

std::vector<std::string> split_records(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    int32_t n = 0, tail = -1;
    std::memcpy(&n, bytes.data() + pos, 4);
    if (n < 0 || pos + 8 + std::size_t(n) > bytes.size()) break;
    std::memcpy(&tail, bytes.data() + pos + 4 + std::size_t(n), 4);
    EXPECT_EQ(tail, n) << "record " << out.size() + 1;
    out.push_back(bytes.substr(pos + 4, std::size_t(n)));
    pos += 8 + std::size_t(n);
  }
  EXPECT_EQ(pos, bytes.size());
  return out;
}

int32_t i32(const std::string& r, std::size_t off) {
  int32_t v = 0;
  std::memcpy(&v, r.data() + off, 4);
  return v;
}
float f32(const std::string& r, std::size_t off) {
  float v = 0;
  std::memcpy(&v, r.data() + off, 4);
  return v;
}

TEST(FourierBin, RecordsOfASmallRun) {
  // The run names its files as they are given, here short names in the folder it works in:
  // the header's fields of 150 characters hold them whole (a longer name is refused,
  // orvast_paths_test).
  Scratch dir(true);
  const std::string fou = "orvast_small.fou", inp = "s.inp", bin = "out.bin";
  dir.file(fou, slurp(data_path(fou)));
  dir.file(inp, "titl Small run\ncell 3.0 3.5 4.0 90 90 90\nspgr P 21 21 21\n"
                "atom Cu1 0.1 0.2 0.3\natom O1 0.35 0.6 0.05\n"
                "four fobs\nform h k l fo fc ph si a b\nfile fou " + fou + "\n"
                "file bin out\nscan 6\nlist dist 2.9 0.7\n");
  const Outcome o = run({inp});
  ASSERT_EQ(o.status, 0) << o.console << dir.read("s.fout");
  const std::vector<std::string> rec = split_records(dir.read("out.bin"));
  ASSERT_GE(rec.size(), 10u);
  const int32_t nx = i32(rec[8], 0), ny = i32(rec[8], 4), nz = i32(rec[8], 8);
  EXPECT_EQ(nx, 16);
  EXPECT_EQ(ny, 16);
  EXPECT_EQ(nz, 16);
  const int32_t npeaks = i32(rec[7], 24);
  ASSERT_GT(npeaks, 0);
  ASSERT_EQ(rec.size(), 10u + std::size_t(nx * ny) + 2u);
  const int32_t nlist = i32(rec[10 + std::size_t(nx * ny)], 0);
  std::vector<std::size_t> expected = {80, 5, 300, 68784, 4, 2 * 332, 652, 28, 56, 8};
  expected.insert(expected.end(), std::size_t(nx * ny), 4 * std::size_t(nz));
  expected.push_back(4);
  expected.push_back(332 * std::size_t(nlist));
  std::vector<std::size_t> sizes;
  for (const std::string& r : rec) sizes.push_back(r.size());
  EXPECT_EQ(sizes, expected);

  EXPECT_EQ(rec[0], "small run" + std::string(71, ' '));
  EXPECT_EQ(rec[1], "04.06");
  murv::Crystal_Cell cell;
  murv::set_crystal_cell({3.0f, 3.5f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const fio::Bytes cell_image = murv::crystal_cell_to_image(cell).vector();
  EXPECT_EQ(rec[2], std::string(cell_image.begin(), cell_image.end()));
  EXPECT_EQ(rec[3].substr(0, 20), "P 21 21 21" + std::string(10, ' '));
  EXPECT_EQ(rec[3].substr(20), slurp(std::string(KV_SOURCE_DIR) + "/murvlib/tests/data/spacegroup_image_p212121.bin"));
  EXPECT_EQ(i32(rec[4], 0), 2);
  EXPECT_EQ(rec[5].substr(0, 16), "Cu1       Cu    ");
  EXPECT_EQ(i32(rec[5], 16), -1);                                 // active
  EXPECT_EQ(f32(rec[5], 32), 0.2f);                               // y
  EXPECT_EQ(f32(rec[5], 76), 1.0f);                               // occupancy: general position
  EXPECT_EQ(rec[5].substr(108, 9), "noneisotr");
  EXPECT_EQ(rec[5].substr(332, 10), "O1        ");
  EXPECT_EQ(rec[6].substr(0, 150), inp + std::string(150 - inp.size(), ' '));
  EXPECT_EQ(rec[6].substr(150, 150), bin + std::string(150 - bin.size(), ' '));
  EXPECT_EQ(rec[6].substr(300, 150), fou + std::string(150 - fou.size(), ' '));
  EXPECT_EQ(rec[6].substr(450, 150), std::string(150, ' '));
  const std::array<int32_t, 9> columns{1, 2, 3, 4, 5, 7, 6, 8, 9};
  for (std::size_t c = 0; c < 9; ++c) EXPECT_EQ(i32(rec[6], 600 + 4 * c), columns[c]);
  EXPECT_EQ(i32(rec[6], 636), 2);
  EXPECT_EQ(f32(rec[6], 640), 0.7f);
  EXPECT_EQ(f32(rec[6], 644), 2.9f);
  EXPECT_EQ(f32(rec[6], 648), 0.0f);
  EXPECT_EQ(f32(rec[7], 0), 0.0f);
  EXPECT_EQ(f32(rec[7], 4), 1.0f);
  EXPECT_EQ(i32(rec[7], 8), 1);
  EXPECT_EQ(f32(rec[7], 20), 0.0f);
  EXPECT_LE(npeaks, 6);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(f32(rec[8], 20 + 4 * k), k % 2 == 0 ? 0.0f : 1.0f);
  EXPECT_EQ(f32(rec[8], 44), 0.0625f);

  // Densities: record 11 + (i-1) ny + (j-1) holds rho(i, j, 1..nz); cctbx's map at sampled points.
  std::ifstream f(data_path("orvast_maps_cctbx.txt"));
  std::string line;
  while (std::getline(f, line) && line.rfind("map small fobs", 0) != 0) {
  }
  std::istringstream h(line.substr(15));
  int32_t gx, gy, gz, count;
  double top;
  h >> gx >> gy >> gz >> top >> count;
  ASSERT_EQ(count, 401);
  float largest = -1e30f, smallest = 1e30f;
  for (int32_t i = 0; i < nx * ny; ++i)
    for (int32_t k = 0; k < nz; ++k) {
      largest = std::max(largest, f32(rec[10 + std::size_t(i)], 4 * std::size_t(k)));
      smallest = std::min(smallest, f32(rec[10 + std::size_t(i)], 4 * std::size_t(k)));
    }
  EXPECT_EQ(f32(rec[8], 12), smallest);
  EXPECT_EQ(f32(rec[8], 16), largest);
  for (int32_t n = 0; n < count && std::getline(f, line); ++n) {
    std::istringstream p(line);
    int32_t i, j, k;
    double v;
    p >> i >> j >> k >> v;
    EXPECT_NEAR(f32(rec[10 + std::size_t((i - 1) * ny + (j - 1))], 4 * std::size_t(k - 1)), v, 1e-4 * top);
  }
  // The peak list: the atoms claimed by a peak carry its number, unclaimed peaks are Pk_ atoms.
  const std::string& list = rec.back();
  int32_t unclaimed = 0;
  for (int32_t p = 0; p < nlist; ++p) {
    const std::string label = list.substr(332 * std::size_t(p), 10);
    if (label.rfind("Pk_", 0) == 0) {
      ++unclaimed;
      EXPECT_EQ(list.substr(332 * std::size_t(p) + 10, 2), "**");
    }
  }
  EXPECT_EQ(nlist - unclaimed, 2);

  // The reader gives back what the records hold.
  fourier::Fourier_Bin_Map map;
  ASSERT_TRUE(fourier::Read_Fourier_Bin_File(dir.path("out.bin"), map).ok());
  EXPECT_EQ(map.header.ngrid, (std::array<int32_t, 3>{16, 16, 16}));
  EXPECT_EQ(map.atoms.natoms, 2);
  EXPECT_EQ(map.peaks.natoms, nlist);
  EXPECT_EQ(map.rho(16, 1, 3), f32(rec[10 + 15 * 16], 8));
  EXPECT_EQ(map.header.spg.hm_symbol.trim(), "P 21 21 21");
}

TEST(FourierBin, NoAtomsNoPeaksAndAShortFile) {
  Scratch dir(true);
  dir.file("one.fou", "   1   0   0  10.0  10.0   0.0\n");
  dir.file("n.inp", "cell 4 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou one.fou\nfile bin x.map\n");
  ASSERT_EQ(run({"n.inp"}).status, 0);
  EXPECT_FALSE(dir.exists("n.bin"));
  // A name with a full stop keeps it.
  const std::string bytes = dir.read("x.map");
  const std::vector<std::string> rec = split_records(bytes);
  ASSERT_EQ(rec.size(), 10u + 16u * 32u);
  EXPECT_EQ(i32(rec[4], 0), 0);
  EXPECT_EQ(rec[5].size(), 0u);
  EXPECT_EQ(i32(rec[7], 24), 0);
  EXPECT_EQ(rec[10].size(), 4u * 32u);
  // A file cut inside its densities is refused by the reader with a message naming it.
  const std::string cut = dir.file("cut.bin", bytes.substr(0, bytes.size() - 100));
  fourier::Fourier_Bin_Map map;
  const fio::Status st = fourier::Read_Fourier_Bin_File(cut, map);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message.find("cut.bin"), std::string::npos) << st.message;
}

TEST(FourierBin, AtomImageRoundTrip) {
  murv::Atom_Site a;
  murv::Reset_Atom_Site(a);
  a.label = "Fe1", a.chem_symbol = "Fe", a.x = {0.25f, -0.5f, 1.0f}, a.occ = 0.5f, a.biso = 0.75f, a.mult = 4;
  a.u = {1, 2, 3, 4, 5, 6}, a.info = "some text";
  const fio::ByteImage img = fourier::atom_site_to_image(a);
  ASSERT_EQ(img.size(), fourier::atom_site_image_size);
  EXPECT_EQ(img.read_f32(92), 0.75f);
  EXPECT_EQ(img.read_f32(140), 6.0f);
  EXPECT_EQ(img.read_chars(292, 40), "some text" + std::string(31, ' '));
  EXPECT_EQ(fourier::atom_site_to_image(fourier::atom_site_from_image(img)).vector(), img.vector());
}

}  // namespace
