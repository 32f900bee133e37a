// The magnetic moment listing byte for byte against the listings gfortran computes from the
// same input (tools/gen_scene_file_goldens.py): no magnetic atom, the default box, a
// propagation vector with two terms, positions outside the box and a scene without cell.
#include <algorithm>

#include "scene_test_support.h"
#include "viewer3d/scene_file.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

class Listing : public Scene {};

std::string text_line(std::istream& in) {
  std::string s;
  std::getline(in >> std::ws, s);
  return s;
}

std::complex<float> complex_value(std::istream& in) {
  std::string w;
  in >> w;  // (re,im)
  std::replace(w.begin(), w.end(), '(', ' ');
  std::replace(w.begin(), w.end(), ',', ' ');
  std::replace(w.begin(), w.end(), ')', ' ');
  std::istringstream s(w);
  float re = 0, im = 0;
  s >> re >> im;
  return {re, im};
}

// One case of moment_listing_cases.txt into the frame and the scene; returns its name.
std::string load_case(std::istream& in) {
  std::string word, name;
  in >> word >> name;
  Scene_Box b;
  in >> word >> b.x_min >> b.x_max >> b.y_min >> b.y_max >> b.z_min >> b.z_max;
  frame.box = b;
  int flag = 0;
  in >> word >> flag;
  if (flag) {
    Scene_Cell& c = frame.cell.emplace();
    for (float& u : c.edges) in >> u;
  }
  in >> word >> flag;
  if (flag) scene.magnetic_lattice = text_line(in);
  int n = 0;
  in >> word >> n;
  if (n >= 0) scene.k_vectors.emplace(std::size_t(n));
  for (int i = 0; i < n; ++i) in >> (*scene.k_vectors)[std::size_t(i)][0] >> (*scene.k_vectors)[std::size_t(i)][1] >> (
      *scene.k_vectors)[std::size_t(i)][2];
  int nsym = 0, nset = 0;
  in >> word >> flag >> nsym >> nset;
  for (int i = 0; i < nsym; ++i) {
    scene.symmetry_texts.push_back(text_line(in));
    scene.magnetic_texts.emplace_back();
    for (int j = 0; j < nset; ++j) scene.magnetic_texts.back().push_back(text_line(in));
  }
  in >> word >> n;
  for (int a = 0; a < n; ++a) {
    Scene_Magnetic_Atom& m = scene.magnetic_atoms.emplace_back();
    int npos = 0, nterm = 0;
    in >> word >> m.label >> m.species >> npos >> nterm;
    m.copies.resize(std::size_t(npos));
    for (Vec3& x : m.copies) in >> x[0] >> x[1] >> x[2];
    for (int t = 0; t < nterm; ++t) {
      Moment_Term& term = m.terms.emplace_back();
      in >> word >> term.k_index >> term.operator_set >> term.phase;
      term.components.resize(std::size_t(npos));
      for (auto& c : term.components)
        for (auto& v : c) v = complex_value(in);
    }
  }
  return name;
}

TEST_F(Listing, AgainstGfortran) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/moment_listing_cases.txt");
  ASSERT_TRUE(in);
  int cases = 0;
  while (in >> std::ws && in.peek() != EOF) {
    SetUp();
    const std::string name = load_case(in);
    SCOPED_TRACE(name);
    std::ostringstream out;
    List_Magnetic_Moments(out);
    EXPECT_EQ(out.str(), kvs_test::slurp(std::string(KV_TEST_DATA) + "/moment_listing_" + name + ".golden"));
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

// The default box runs the translations from -1 to 2 and keeps the origin's eight.
TEST_F(Listing, OriginInTheDefaultBox) {
  Set_Default_Box();
  scene.k_vectors.emplace(1, Vec3{0, 0, 0});
  Scene_Magnetic_Atom& m = scene.magnetic_atoms.emplace_back();
  m.label = pad("Fe1", 10), m.species = "Fe", m.copies = {{0, 0, 0}};
  m.terms.emplace_back().components = {{{{1, 0}, {0, 0}, {0, 0}}}};
  std::ostringstream out;
  List_Magnetic_Moments(out);
  EXPECT_EQ(count(out.str(), std::string(30, ' ') + "("), 8);
  EXPECT_NE(out.str().find("(   1,   1,   1)"), std::string::npos);
  EXPECT_EQ(out.str().find("(  -1,"), std::string::npos);
}

}  // namespace
