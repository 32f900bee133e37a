// Maps of the console Fourier program against cctbx: a P 1 21/c 1 structure and LiNbO3 in
// R 3 c on hexagonal axes (centred, acentric), five synthesis types, each map compared with
// cctbx's fft_map of the same coefficients taken to P1 (tools/gen_orvast_fixtures.py) within
// 1e-4 of the map's largest value; the grid orvast chooses equals the one cctbx was given.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "density_maps/tests/orvast_test_support.h"

namespace {

using namespace orvast_test;

struct ReferenceMap {
  std::array<int32_t, 3> n{};
  double max = 0.0;
  std::vector<std::array<double, 4>> points;  // i, j, k, rho
};

std::map<std::string, ReferenceMap> reference_maps() {
  std::map<std::string, ReferenceMap> maps;
  std::ifstream f(data_path("orvast_maps_cctbx.txt"));
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("map ", 0) != 0) continue;
    std::istringstream h(line.substr(4));
    std::string name, kind;
    ReferenceMap m;
    int count = 0;
    h >> name >> kind >> m.n[0] >> m.n[1] >> m.n[2] >> m.max >> count;
    for (int i = 0; i < count && std::getline(f, line); ++i) {
      std::istringstream p(line);
      std::array<double, 4> v{};
      p >> v[0] >> v[1] >> v[2] >> v[3];
      m.points.push_back(v);
    }
    maps[name + " " + kind] = m;
  }
  return maps;
}

struct Structure {
  std::string name;
  std::string cell;
  std::string group;
};

const std::vector<Structure> structures = {
    {"p21c", "5.21 6.13 7.37 90 104.7 90", "P 21/c"},
    {"linbo3", "5.1483 5.1483 13.8631 90 90 120", "R 3 c"},
};

const std::vector<std::pair<std::string, std::string>> kinds = {
    {"fobs", "four fobs"}, {"fcal", "four fcal"}, {"diff", "four diff"}, {"patt", "four patt fosq"},
    {"aabb", "four aabb"}};

TEST(OrvastMaps, SynthesesAgreeWithCctbx) {
  const auto maps = reference_maps();
  // Five kinds of each structure, the small structure's fobs map and rutile's Patterson of
  // Fcal^2, whose peaks the run test checks.
  ASSERT_EQ(maps.size(), 12u);
  for (const Structure& st : structures)
    for (const auto& [kind, instruction] : kinds) {
      SCOPED_TRACE(st.name + " " + kind);
      const ReferenceMap& ref = maps.at(st.name + " " + kind);
      Scratch dir;
      // The reflections are copied beside the job: file names in jobs are cut at 150 characters.
      const std::string fou = "orvast_" + st.name + ".fou";
      dir.file(fou, slurp(data_path(fou)));
      dir.file("job.inp", "title " + st.name + "\ncell " + st.cell + "\nspgr " + st.group + "\n" + instruction +
                              "\nform h k l fo fc ph si a b\nfile fou " + dir.path(fou) + "\nfile bin\n");
      const Outcome o = run({dir.path("job.inp")});
      ASSERT_EQ(o.status, 0) << o.console << dir.read("job.fout");
      fourier::Fourier_Bin_Map map;
      ASSERT_TRUE(fourier::Read_Fourier_Bin_File(dir.path("job.bin"), map).ok());
      EXPECT_EQ(map.header.ngrid, ref.n);
      const double tol = 1e-4 * ref.max;
      double worst = 0.0;
      for (const auto& p : ref.points) {
        const float v = map.rho(int(p[0]), int(p[1]), int(p[2]));
        worst = std::max(worst, std::abs(double(v) - p[3]));
      }
      EXPECT_LE(worst, tol);
    }
}

}  // namespace
