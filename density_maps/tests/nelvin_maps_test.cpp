// nelvin's map loading: orvast's binary map (whole, and cut at each record for the message of
// that record), the working grid (whole cell and a sub-range against scipy), the MAP-format
// conversion and the ASCII section file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "density_maps/nelvin.h"
#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/murv_library.h"
#include "runtime/binary.h"

namespace {

using namespace orvast_test;

struct LogUi : nelvin::NelvinUi {
  // Messages are stored without a prefix, mixed with the two texts of the progress box, so one
  // comparison covers both.
  std::vector<std::string> log;
  // Always a cancel, and not logged: the map tests set the file names in the state instead of
  // choosing them.
  std::optional<std::string> select_file(std::string_view, std::string_view, int, std::string_view) override {
    return std::nullopt;
  }
  void error_box(std::string_view text) override { log.emplace_back(text); }
  void progress_box(bool shown) override { log.emplace_back(shown ? "box 111" : "box down"); }
  void progress_value(int32_t percent) override { bar.push_back(percent); }
  // The percentages in the order received, kept apart from the log so that their number does not
  // matter there.
  std::vector<int32_t> bar;
};

// A map of nx x ny x nz values rho(i,j,k) = i + 10 j + 100 k in a cell with the given gamma.
struct BinFixture {
  fourier::Fourier_Bin_Header h;
  murv::Atom_Site_List atoms, peaks;
  fio::Array<float, 3> rho;
  BinFixture(int32_t nx, int32_t ny, int32_t nz, float gamma = 90.0f, int32_t npeaks = 0) {
    h.title = "test map";
    // Only gamma varies; with 120 the cell is oblique in the plane of a and b, with 90 in none.
    murv::set_crystal_cell({4, 5, 6}, {90, 90, gamma}, h.cell);
    h.spg_symbol = "P 1";
    murv::Set_SpaceGroup("P 1", h.spg);
    h.ngrid = {nx, ny, nz};
    // The map covers the whole cell, from 0 to 1 with steps of 1/n, so it can be continued by
    // wrapping round.
    h.limits = {0, 1, 0, 1, 0, 1};
    h.steps = {1.0f / float(nx), 1.0f / float(ny), 1.0f / float(nz)};
    h.synthesis_type = 3;
    h.npeaks = npeaks;
    h.hkl_file = "x.fou";
    rho.allocate({fio::Bounds{1, nx}, fio::Bounds{1, ny}, fio::Bounds{1, nz}});
    // With fewer than ten nodes along x and y each digit of a value names one index: 234 is
    // rho(4,3,2). A swapped axis or a shifted node thus shows in the number itself.
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) rho(i, j, k) = float(i + 10 * j + 100 * k);
    murv::Alloc_Atom_List(2, atoms);
    atoms.atom(1).label = "Fe1";
    atoms.atom(2).label = "O1";
    murv::Alloc_Atom_List(npeaks, peaks);
    // The labels Q1, Q2 and so on cannot be mistaken for Fe1 and O1, so a test can tell which list
    // it got.
    for (int32_t p = 1; p <= npeaks; ++p) peaks.atom(p).label = "Q" + std::to_string(p);
  }
  void write(const std::string& path) const {
    // A failed ASSERT leaves this method but not the calling test, which then goes on without a
    // complete file.
    ASSERT_TRUE(fourier::Write_Fourier_Bin_File(path, h, atoms, rho, &peaks).ok());
  }
};

// The state lives on between calls, so a second bin() on the same object shows what a later load
// replaces and what a failed one leaves.
struct Load {
  nelvin::Fourier_Gui_State gs;
  nelvin::Fourier_Job job;
  nelvin::Fourier_Map_Data map;
  LogUi ui;
  void bin(const std::string& path) {
    gs.kind = nelvin::file_kind::binary_map;
    gs.bin_file = path;
    nelvin::Read_Fourier_Bin(gs, job, map, ui);
  }
};

TEST(NelvinMaps, LoadsABinaryMapWithItsPeaksAndAWholeCellWorkingGrid) {
  Scratch dir;
  BinFixture f(4, 3, 2, 120.0f, 3);
  f.write(dir.path("m.bin"));
  Load l;
  l.bin(dir.path("m.bin"));
  ASSERT_EQ(l.gs.err, 0) << (l.ui.log.empty() ? "" : l.ui.log[0]);
  ASSERT_EQ(l.map.atoms.natoms, 3);  // the peaks replace the atoms
  EXPECT_EQ(l.map.atoms.atom(3).label.trimmed(), "Q3");
  EXPECT_EQ(l.job.atoms.natoms, 2);  // the job keeps the atoms that made the map, not its peaks
  EXPECT_EQ(l.job.synthesis, 3);
  EXPECT_EQ(l.job.reflection_file.trimmed(), "x.fou");
  // One flag per view. Gamma lies between a and b, the plane of the first view, so 120 degrees
  // marks that one alone.
  EXPECT_EQ(l.map.oblique, (std::array<bool, 3>{true, false, false}));
  // Runs one node past the map on each axis. Those extra nodes must repeat the first: work(5,4,3)
  // equals rho(1,1,1).
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t j = 1; j <= 4; ++j)
      for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(l.map.work(i, j, k), f.rho(i == 5 ? 1 : i, j == 4 ? 1 : j, k == 3 ? 1 : k));
  // The smallest value is at node (1,1,1): 1 + 10 + 100. The largest is at (4,3,2): 4 + 30 + 200.
  EXPECT_EQ(l.map.rho_min, 111.0f);
  EXPECT_EQ(l.map.rho_max, 234.0f);
  // The loading box over the 60 nodes: every nearest percentage once, up to 100.
  EXPECT_EQ(l.ui.log, (std::vector<std::string>{"box 111", "box down"}));
  // Fatal, since front() and back() must not be called on an empty vector. The 60 nodes are those
  // of the working grid, 5 x 4 x 3.
  ASSERT_FALSE(l.ui.bar.empty());
  EXPECT_EQ(l.ui.bar.front(), 2);  // nint(100 / 60)
  EXPECT_EQ(l.ui.bar.back(), 100);
  EXPECT_TRUE(std::is_sorted(l.ui.bar.begin(), l.ui.bar.end()));
  // No equal neighbours in a sorted list means that the values rise strictly, so no percentage is
  // sent twice.
  EXPECT_EQ(std::adjacent_find(l.ui.bar.begin(), l.ui.bar.end()), l.ui.bar.end());

  // Without peaks the atom record stays; a missing map is reported and never created.
  BinFixture plain(2, 2, 2);
  plain.write(dir.path("p.bin"));
  // The same Load is used again: the three peaks of the first map must give way to the two atoms
  // of this one.
  l.bin(dir.path("p.bin"));
  EXPECT_EQ(l.map.atoms.natoms, 2);
  EXPECT_EQ(l.map.oblique, (std::array<bool, 3>{}));
  // Cleared so that the log holds nothing but the message of the missing file.
  l.ui.log.clear();
  l.bin(dir.path("none.bin"));
  EXPECT_TRUE(nelvin::is_set(l.gs.err));
  EXPECT_EQ(l.ui.log, std::vector<std::string>{"Error opening the binary file (No such file or directory)"});
  EXPECT_FALSE(dir.exists("none.bin"));
  EXPECT_EQ(l.map.atoms.natoms, 2);  // the map shown stays
}

// Walks the record marks of a good file to find where each record starts, then cuts the file just
// inside a chosen record and expects the message that belongs to it.
TEST(NelvinMaps, ACutFileGivesTheMessageOfItsRecord) {
  Scratch dir;
  BinFixture f(2, 2, 2, 90.0f, 1);
  f.write(dir.path("m.bin"));
  const std::string whole = slurp(dir.path("m.bin"));
  std::vector<std::size_t> starts;  // offset of each record
  for (std::size_t at = 0; at < whole.size();) {
    starts.push_back(at);
    int32_t len = 0;
    std::memcpy(&len, whole.data() + at, 4);
    // A record is its length in 4 bytes, the data, and the length again, so the next one starts
    // len + 8 bytes further on.
    at += std::size_t(len) + 8;
  }
  // Ten records come before the density, which takes one per row along x: 2 x 2 = 4 here. The last
  // two are the number of peaks and the peaks. Fatal, because starts is indexed by record below.
  ASSERT_EQ(starts.size(), 10u + 4u + 2u);
  // Record 10 sets the error mark but shows no message. Of the four density records the first and
  // the last are cut, 11 and 14.
  const std::vector<std::pair<std::size_t, std::string>> cuts{
      {1, "Error reading the binary file...(Title)"},
      {2, "Version of Orvast-Nelvin NOT FOUND in the binary file"},
      {3, "Error reading the binary file...(Cell...)"},
      {4, "Error reading the binary file...(Symmetry...)"},
      {5, "Error reading the binary file...(Number of Atoms ...)"},
      {6, "Error reading the binary file...(Atoms information...)"},
      {7, "Error reading the binary file...(Files...)"},
      {8, "Error reading the binary file...(Variables...)"},
      {9, "Error reading the binary file...(Grid size of FFT...)"},
      {10, ""},
      {11, "Error reading the binary file...(Density Map...)"},
      {14, "Error reading the binary file...(Density Map...)"},
      {15, "Error reading the binary file...(Number of Peaks ...)"},
      {16, "Error reading the binary file...(Peaks information...)"},
  };
  // The uncut file must load first, so that the failures below can be put down to the cut.
  Load l;
  l.bin(dir.path("m.bin"));
  ASSERT_EQ(l.gs.err, 0);
  for (const auto& [record, message] : cuts) {
    SCOPED_TRACE(record);
    // Three bytes are kept, less than the 4-byte length mark, so the record begins but cannot be
    // read. For record 1 nothing is kept, and the file is empty.
    std::ofstream(dir.path("cut.bin"), std::ios::binary) << whole.substr(0, starts[record - 1] + (record == 1 ? 0 : 3));
    Load c;
    c.bin(dir.path("cut.bin"));
    EXPECT_TRUE(nelvin::is_set(c.gs.err));
    EXPECT_EQ(c.ui.log, message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
  }
  // A release record of 4 characters is enough.
  std::string four = whole.substr(0, starts[1]);
  const int32_t len4 = 4;
  // The length goes in before and after the text in the machine's own byte order, the same form
  // the loop above reads.
  four.append(reinterpret_cast<const char*>(&len4), 4).append("9.99").append(reinterpret_cast<const char*>(&len4), 4);
  four += whole.substr(starts[2]);
  std::ofstream(dir.path("four.bin"), std::ios::binary) << four;
  Load v;
  v.bin(dir.path("four.bin"));
  EXPECT_EQ(v.gs.err, 0) << (v.ui.log.empty() ? "" : v.ui.log[0]);
}

TEST(NelvinMaps, SubRangeWorkingGridMatchesScipy) {
  // One stream of numbers read in a fixed order: the sizes, the starts, the steps, the map with i
  // running fastest, then the expected working grid with n + 1 nodes per axis.
  std::istringstream in(slurp(data_path("nelvin_work_grid.txt")));
  int32_t nx, ny, nz;
  in >> nx >> ny >> nz;
  std::array<double, 3> start{}, step{};
  for (double& s : start) in >> s;
  for (double& s : step) in >> s;
  BinFixture f(nx, ny, nz);
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) in >> f.rho(i, j, k);
  for (int a = 0; a < 3; ++a) {
    f.h.limits[std::size_t(2 * a)] = float(start[std::size_t(a)]);
    // The end of the range is start + n x step, worked out in float like the rest of the header.
    f.h.limits[std::size_t(2 * a + 1)] = float(start[std::size_t(a)]) + float(f.h.ngrid[std::size_t(a)]) * float(step[std::size_t(a)]);
    f.h.steps[std::size_t(a)] = float(step[std::size_t(a)]);
  }
  nelvin::Fourier_Map_Data map;
  map.header = f.h;
  map.rho = f.rho;
  // Called directly on a map put together in memory, so no file or loading step takes part in the
  // comparison.
  nelvin::Build_Fourier_Work_Grid(map);
  float lo = 1e30f, hi = -1e30f;
  for (int32_t k = 1; k <= nz + 1; ++k)
    for (int32_t j = 1; j <= ny + 1; ++j)
      for (int32_t i = 1; i <= nx + 1; ++i) {
        float want = 0;
        in >> want;
        EXPECT_NEAR(map.work(i, j, k), want, 1e-5) << i << " " << j << " " << k;
        lo = std::min(lo, want), hi = std::max(hi, want);
      }
  // A failed read leaves the stream in error and sets later values to 0, so one check at the end
  // shows whether all the numbers were there.
  ASSERT_TRUE(in);
  EXPECT_NEAR(map.rho_min, lo, 1e-5);
  EXPECT_NEAR(map.rho_max, hi, 1e-5);
}

TEST(NelvinMaps, MapFormatConversion) {
  Scratch dir;
  // The sizes are spread over two lines, "2 3" and then "2 0 0 ...", so they must be read as a run
  // of numbers and not line by line.
  const std::string good = "any\nMy title\n 4 5 6 90 90 90\n 2 3\n 2 0 0 0 0 0 0\n"
                           "1 2 3 4 5 6\n7 8 9 10 11 12\n";
  struct Case {
    std::string text;  // "-" = no file
    std::string message;
  };
  // Seven numbers on the cell line are refused just as missing ones are. A zero and a negative
  // size, and too few numbers for the sizes, share one message; a short value list and a word
  // among the values share another.
  const std::vector<Case> cases{
      {"-", "Opening the Ascii File (No such file or directory)"},
      {"a\nb\n4 5 6 90 90 90 1\n2 2 2 0 0 0 0 0 0\n", "Not found the Cell Parameters in the MAP File!"},
      {"a\nb\n1e38 5 6 90 90 90\n1 1 2 0 0 0 0 0 0\n1.5 2.5\n", "The cell parameters in the MAP File describe no cell!"},
      {"a\nb\n4 5 6 90 90 90\n2 0 2 0 0 0 0 0 0\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"a\nb\n4 5 6 90 90 90\n2 -2 2 0 0 0 0 0 0\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"a\nb\n4 5 6 90 90 90\n2 2\n", "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"a\nb\n4 5 6 90 90 90\n1 1 2 0 0 0 0 0 0\n1.5\n", "Error reading the Ascii File in MAP format (data)"},
      {"a\nb\n4 5 6 90 90 90\n1 1 2 0 0 0 0 0 0\n1.5 x\n", "Error reading the Ascii File in MAP format (data)"},
      {"a\nb\n", "Error reading the Ascii File in MAP format (header lines)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Removes the file of the previous row, so that the "-" row really finds none. Removing a file
    // that is not there is no error.
    std::filesystem::remove(dir.path("g.map"));
    if (c.text != "-") dir.file("g.map", c.text);
    Load l;
    l.gs.kind = nelvin::file_kind::map_grid;
    l.gs.asc_file = dir.path("g.map");
    nelvin::Read_Fourier_Bin(l.gs, l.job, l.map, l.ui);
    EXPECT_TRUE(nelvin::is_set(l.gs.err));
    EXPECT_EQ(l.ui.log, std::vector<std::string>{c.message});
    // A refused text file must not leave a binary map behind.
    EXPECT_FALSE(dir.exists("g.bin"));
  }
  // The binary map takes the file's name up to its first ".", in a folder whose name has one.
  dir.file("maps.v2/", "");
  // An old file already has the target's name; reading it back below shows that the conversion
  // replaced it.
  dir.file("maps.v2/g.bin", "stale");
  dir.file("maps.v2/g.v1.map", good);
  Load l;
  l.gs.kind = nelvin::file_kind::map_grid;
  l.gs.asc_file = dir.path("maps.v2/g.v1.map");
  nelvin::Read_Fourier_Bin(l.gs, l.job, l.map, l.ui);
  ASSERT_EQ(l.gs.err, 0) << l.ui.log[0];
  EXPECT_EQ(l.gs.bin_file.trimmed(), dir.path("maps.v2/g.bin"));
  fourier::Fourier_Bin_Map bin;
  // Read with the library's own reader, so the file is checked apart from nelvin's loader.
  ASSERT_TRUE(fourier::Read_Fourier_Bin_File(dir.path("maps.v2/g.bin"), bin).ok());
  EXPECT_EQ(bin.header.title.trimmed(), "My title");
  EXPECT_EQ(bin.header.ngrid, (std::array<int32_t, 3>{2, 3, 2}));
  EXPECT_EQ(bin.header.spg_symbol.trimmed(), "P 1");
  // v counts the values in the order of the text, with i running fastest: the third value, 3,
  // belongs to rho(1,2,1).
  for (int32_t k = 1, v = 1; k <= 2; ++k)
    for (int32_t j = 1; j <= 3; ++j)
      for (int32_t i = 1; i <= 2; ++i, ++v) EXPECT_EQ(bin.rho(i, j, k), float(v));
  EXPECT_EQ(bin.header.rho_max, 12.0f);
  // The values 1 to 12 add up to 78, and 78 / 12 = 6.5.
  EXPECT_FLOAT_EQ(bin.header.rho_average, 6.5f);
  // One node past the 2 x 3 x 2 map on each axis, so it wraps round to rho(1,1,1).
  EXPECT_EQ(l.map.work(3, 4, 3), 1.0f);

  // The binary map holds 150 characters for its own name: a longer one is refused, naming
  // it, and no map is written under a cut name.
  const std::string stem = std::string(160, 'g');
  dir.file(stem + ".map", good);
  Load deep;
  deep.gs.kind = nelvin::file_kind::map_grid;
  deep.gs.asc_file = dir.path(stem + ".map");
  nelvin::Read_Fourier_Bin(deep.gs, deep.job, deep.map, deep.ui);
  EXPECT_TRUE(nelvin::is_set(deep.gs.err));
  // Fatal, as the only entry is indexed next.
  ASSERT_EQ(deep.ui.log.size(), 1u);
  EXPECT_EQ(deep.ui.log[0], "The file name " + dir.path(stem + ".bin") + " is longer than the 150 characters the binary map file " +
                                dir.path(stem + ".bin") + " holds for it");
  EXPECT_FALSE(dir.exists(stem + ".bin"));
}

TEST(NelvinMaps, AsciiSectionsOfTheThreeViews) {
  Scratch dir;
  BinFixture f(2, 3, 4);
  nelvin::Fourier_Map_Data map;
  map.header = f.h;
  map.rho = f.rho;
  // Builds the extra node on each axis that lets a section run to 1.0000.
  nelvin::Build_Fourier_Work_Grid(map);
  struct Case {
    // The view picks the axis the section cuts: 1 is across z, 2 across x, 3 across y. Layers
    // count from 1 along that axis.
    int32_t view, layer;
    std::size_t lines;
    std::string third;  // the first node line
    std::string last;
  };
  // Node counts are (2+1)(3+1), (3+1)(4+1) and (4+1)(2+1). The values show the layer: view 1 at
  // layer 2 starts with rho(1,1,2) = 211, view 3 at layer 3 with rho(1,3,1) = 131.
  const std::vector<Case> cases{
      {1, 2, 3 * 4, "    0.0000    0.0000           211.000", "    1.0000    1.0000           211.000"},
      {2, 1, 4 * 5, "    0.0000    0.0000           111.000", "    1.0000    1.0000           111.000"},
      {3, 3, 5 * 3, "    0.0000    0.0000           131.000", "    1.0000    1.0000           131.000"},
  };
  for (const Case& c : cases) {
    nelvin::Fourier_Gui_State gs;
    gs.asc_file = dir.path("s.asc");
    LogUi ui;
    nelvin::Write_Fourier_Ascii_Section(gs, map, c.view, c.layer, ui);
    ASSERT_EQ(gs.err, 0);
    const std::vector<std::string> lines = lines_of(dir.read("s.asc"));
    // The 2 is for the title and cell lines. Fatal, since single lines are indexed below.
    ASSERT_EQ(lines.size(), c.lines + 2) << c.view;
    EXPECT_EQ(lines[0], fio::cut_pad("test map", 80));
    EXPECT_EQ(lines[1], "CELL      4.00000     5.00000     6.00000    90.00000    90.00000    90.00000");
    EXPECT_EQ(lines[2], c.third);
    // The last node lies one whole period along both axes, so its value equals that of the first.
    EXPECT_EQ(lines.back(), c.last);
  }
  // View 2: y outer, z inner; the second line is y 0, z 0.25 at x layer 1.
  nelvin::Fourier_Gui_State gs;
  gs.asc_file = dir.path("s.asc");
  LogUi ui;
  nelvin::Write_Fourier_Ascii_Section(gs, map, 2, 1, ui);
  // z at 0.25 is its second node of four, and rho(1,1,2) = 1 + 10 + 200.
  EXPECT_EQ(lines_of(dir.read("s.asc"))[3], "    0.0000    0.2500           211.000");
  // Five z nodes belong to each y, so five lines after the first node y has moved on to 1/3:
  // rho(1,2,1) = 1 + 20 + 100.
  EXPECT_EQ(lines_of(dir.read("s.asc"))[2 + 5], "    0.3333    0.0000           121.000");
}

}  // namespace
