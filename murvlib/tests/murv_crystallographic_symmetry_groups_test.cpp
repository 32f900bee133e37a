// Operator lists from Hall symbols and from generators, the lattice decoder and the
// completion of centring vectors: the cases where the rules are easy to get wrong.
#include <gtest/gtest.h>

#include "murvlib/murv_crystallographic_symmetry.h"

using namespace murv;

namespace {

struct Built {
  int32_t system = -1, centre = -1, lattice = -1, n = -1, ngen = -1;
  std::vector<fio::Mat3i> rot = std::vector<fio::Mat3i>(24);
  std::vector<Vec3f> tr = std::vector<Vec3f>(24);
  fio::FStr<2> bravais;
  fio::FStr<1> letter;
  Vec3f centre_at{};
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (int32_t k = 0; k < n; ++k) {
      fio::FStr<40> s;
      get_symsymbi(rot[std::size_t(k)], tr[std::size_t(k)], s);
      v.push_back(s.trim());
    }
    return v;
  }
};

Built hall(std::string_view symbol) {
  Built b;
  get_so_from_hall(b.system, b.centre, b.lattice, b.n, b.rot, b.tr, b.bravais, b.centre_at, b.ngen, symbol);
  return b;
}

Built gener(std::vector<std::string_view> texts) {
  Built b;
  for (std::size_t k = 0; k < texts.size(); ++k) read_xsym(texts[k], 1, b.rot[k], b.tr[k], false);
  b.n = int32_t(texts.size());
  init_err_symm();
  get_so_from_gener(b.system, b.centre, b.lattice, b.n, b.rot, b.tr, b.bravais, b.centre_at, b.ngen, b.letter);
  return b;
}

class Groups : public ::testing::Test {
 protected:
  void SetUp() override { crystallographic_symmetry_state.reset(); }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(Groups, HallSymbols) {
  Built b = hall("P 1");
  EXPECT_EQ(b.n, 1);
  EXPECT_EQ(b.centre, 1);
  EXPECT_EQ(b.bravais.view(), "aP");
  b = hall("-P 1");
  EXPECT_EQ(b.n, 1);
  EXPECT_EQ(b.centre, 2);

  b = hall("P 2 2 -1n");
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(b.centre, 0);
  EXPECT_EQ(b.centre_at, (Vec3f{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(b.ngen, 2);
  EXPECT_EQ(b.texts(), (Texts{"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"}));
  EXPECT_EQ(hall("-P 2ac 2n").centre, 2);
  // An inversion at the origin written after the rotations is the leading "-" of "-P 2 2".
  b = hall("P 2 2 -1");
  EXPECT_EQ(b.centre, 2);
  EXPECT_EQ(b.texts(), hall("-P 2 2").texts());
  EXPECT_EQ(b.n, 4);
  b = hall("P 4 2 3 -1");  // m-3m: the 24 rotations, the inversion at the origin
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(b.centre, 2);
  EXPECT_EQ(b.n, 24);
  b = hall("P -1");
  EXPECT_EQ(b.centre, 2);
  EXPECT_EQ(b.n, 1);
  EXPECT_EQ(b.ngen, 1);
  // The origin shift after such an inversion moves the generators and the inversion alike.
  b = hall("P 2 2 -1 (0 0 1)");
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(b.centre, 0);
  EXPECT_EQ(b.centre_at, (Vec3f{0.0f, 0.0f, 1.0f / 12.0f}));
  EXPECT_EQ(b.texts(), hall("-P 2 2 (0 0 1)").texts());
  EXPECT_EQ(hall("-P 2 2 (0 0 1)").centre, 0);
  EXPECT_EQ(b.texts()[2], "x,-y,-z+1/6");
  // Every digit of the shift counts, whatever the length of the text.
  b = hall("P 4n 2 3 -1n (1 1 1)");
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(b.centre, 0);
  EXPECT_EQ(b.centre_at, (Vec3f{8.0f / 12.0f * 0.5f, 8.0f / 12.0f * 0.5f, 8.0f / 12.0f * 0.5f}));  // n and twice the shift
  b = hall("P 2 (0 0 9)");
  EXPECT_EQ(b.texts()[1], "-x,-y,z");
  b = hall("P 2x (0 0 9)");
  EXPECT_EQ(b.texts()[1], "x,-y,-z+1/2");

  // The second part defaults to a face diagonal after a six-fold; the origin shift moves it.
  b = hall("P 61 2 (0 0 -1)");
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(b.texts()[1], "x-y,x,z+1/6");
  EXPECT_EQ(b.texts()[2], "-y,-x,-z+5/6");
  EXPECT_EQ(b.system, 6);

  b = hall("I 4bw");
  EXPECT_EQ(b.texts(), (Texts{"x,y,z", "-y,x+1/2,z+1/4", "-x,-y,z", "y,-x+1/2,z+1/4"}));
  EXPECT_EQ(current_lattice.points, 2);
  EXPECT_EQ(b.bravais.view(), "tI");

  // Lower case and a body-diagonal three-fold as third part.
  b = hall("-f 4 2 3");
  EXPECT_EQ(b.n, 24);
  EXPECT_EQ(b.system, 7);
  EXPECT_EQ(b.lattice, 7);
  EXPECT_EQ(current_lattice.points, 4);
}

TEST_F(Groups, HallSymbolFailuresSayWhatIsWrong) {
  struct Case {
    std::string_view symbol;
    std::string message;
  };
  const Case cases[] = {
      {"P 4 -2 3", " Dimension of Table exceeded (II)"},  // m-3m without the inversion split off: 48 operators
      {"P 4 2 3 -2", " More than three rotation parts in the Hall symbol: P 4 2 3 -2"},
      {"P 4 2 -1 -1n", " More than one centre of symmetry in the Hall symbol: P 4 2 -1 -1n"},
      {"P 2 (0 0)", " Fewer than three components in the origin shift of the Hall symbol: P 2 (0 0)"},
      {"P 2 (0 0 1", " No closing parenthesis after the origin shift of the Hall symbol: P 2 (0 0 1"},
      {"P 2 (0 0 1) 2", " No closing parenthesis after the origin shift of the Hall symbol: P 2 (0 0 1) 2"},
      {"P 2 (0 x 1)", " Wrong character 'X' in the origin shift of the Hall symbol: P 2 (0 x 1)"},
      {"P 2q", " Wrong character 'Q' in the Hall symbol: P 2q"},
      {"P 4xz", " Second axis mark 'Z' in the Hall symbol: P 4xz"},
      {"P 412", " Second screw component 2 in the Hall symbol: P 412"},
      {"PM-3M", " No blank after the lattice letter in the Hall symbol: PM-3M"},
      {"-F", " No rotation part in the Hall symbol: -F"},
      {"Q 2", " IBRAVL is Equal Zero"},
      {"P 21", " Screw component 1 on a rotation of order 2 in the Hall symbol: P 21"},
      {"P 5", " Wrong rotation order '5' in the Hall symbol: P 5"},
      {"P 2  2", " Wrong rotation order ' ' in the Hall symbol: P 2  2"},
      {"P 4'", " Diagonal axis on a rotation of order 4 in the Hall symbol: P 4'"},
      {"P 2*", " Body-diagonal axis on a two-fold rotation in the Hall symbol: P 2*"},
      {"P 3'", " Face-diagonal axis on a three-fold rotation in the Hall symbol: P 3'"},
      {"P 2' 2'", " Face-diagonal two-fold after a face-diagonal first axis in the Hall symbol: P 2' 2'"},
      {"P 3* 2\"", " Double-prime two-fold without a first axis along x, y or z in the Hall symbol: P 3* 2\""},
      {"P 3*1", " Screw component on a diagonal axis in the Hall symbol: P 3*1"},
      {"P 2 2 2 2 2", " More than three rotation parts in the Hall symbol: P 2 2 2 2 2"},
      {"P 2 (1 2 3 4)", " More than three components in the origin shift of the Hall symbol: P 2 (1 2 3 4)"},
  };
  for (const Case& c : cases) {
    current_lattice = Current_Lattice{};
    Built b = hall(c.symbol);
    EXPECT_TRUE(symmetry_error.failed) << c.symbol;
    EXPECT_EQ(symmetry_error.text(), c.message) << c.symbol;
    EXPECT_EQ(b.n, 0) << c.symbol;
    EXPECT_EQ(current_lattice.number, 0) << c.symbol;  // the current lattice is not touched
  }
  EXPECT_EQ(hall("Q 2").lattice, 0);
}

TEST_F(Groups, Latsym) {
  latsym("-c");
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(current_lattice.letter.view(), "C");
  EXPECT_EQ(current_lattice.number, 4);
  EXPECT_EQ(current_lattice.points, 2);
  EXPECT_EQ(current_lattice.translations[1], (Vec3f{0.5f, 0.5f, 0}));
  latsym("F");
  EXPECT_EQ(current_lattice.points, 4);
  EXPECT_EQ(current_lattice.translations[3], (Vec3f{0, 0.5f, 0.5f}));

  latsym("q");
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), "Wrong Lattice Symbol q");
  EXPECT_EQ(current_lattice.letter.view(), "q");
  EXPECT_EQ(current_lattice.number, 7);  // kept
  EXPECT_EQ(current_lattice.points, 1);
  latsym(" - ");
  EXPECT_EQ(symmetry_error.text(), "Wrong Lattice Symbol");

  latsym("z");
  EXPECT_EQ(symmetry_error.text(), "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(current_lattice.letter.view(), "Z");
  EXPECT_EQ(current_lattice.number, 7);
  EXPECT_EQ(current_lattice.points, 1);
  const std::vector<Vec3f> v(20, Vec3f{0.25f, 0, 0});
  latsym("Z", 3, v);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(current_lattice.number, 8);
  EXPECT_EQ(current_lattice.points, 4);
  latsym("Z", 20, v);
  EXPECT_EQ(current_lattice.points, 12);
  latsym("Z", 5, std::span<const Vec3f>(v).first(2));  // fewer vectors than the count
  EXPECT_EQ(current_lattice.points, 3);
  latsym("Z", -2, v);
  EXPECT_EQ(current_lattice.points, 1);
}

TEST_F(Groups, Generators) {
  Built b = gener({"x+1/2,y+1/2,z", "-x,-y,z"});
  EXPECT_EQ(b.lattice, 4);
  EXPECT_EQ(b.letter.view(), "C");
  EXPECT_EQ(b.ngen, 1);
  EXPECT_EQ(b.n, 2);
  EXPECT_EQ(b.bravais.view(), "mC");

  b = gener({"-x,-y,-z", "-x,-y,z"});
  EXPECT_EQ(b.centre, 2);
  EXPECT_EQ(b.lattice, 1);
  EXPECT_EQ(b.texts(), (Texts{"x,y,z", "-x,-y,z"}));

  b = gener({"-x+1/2,-y+1/2,-z+1/2"});
  EXPECT_EQ(b.centre, 0);
  EXPECT_EQ(b.centre_at, (Vec3f{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(b.n, 1);

  EXPECT_EQ(gener({"x,y+1/2,z+1/2", "x+1/2,y,z+1/2"}).letter.view(), "F");

  b = gener({"x+1/2,y-1/2,z"});
  EXPECT_EQ(b.letter.view(), "Z");
  EXPECT_EQ(current_lattice.points, 2);
  EXPECT_EQ(current_lattice.translations[1], (Vec3f{0.5f, -0.5f, 0}));

  b = gener({"x+1/3,y,z"});
  EXPECT_EQ(b.letter.view(), "Z");
  EXPECT_EQ(b.lattice, 8);
  EXPECT_EQ(current_lattice.points, 3);
  EXPECT_NEAR(current_lattice.translations[2][0], 2.0f / 3.0f, 1e-6f);

  b = gener({"-x,-y,z", "x,y,-z"});
  EXPECT_EQ(b.centre, 2);
  EXPECT_EQ(b.n, 2);

  // A closure holding the inversion keeps one operator of each pair related by it.
  b = gener({"-x,-y,z", "x,-y,-z", "x,-y,z"});
  EXPECT_EQ(b.centre, 2);
  EXPECT_EQ(b.texts(), (Texts{"x,y,z", "-x,-y,z", "x,-y,-z", "x,-y,z"}));
  // Where the first half of the closure would hold both members of a pair.
  b = gener({"x,-y,z", "-x,-y,z", "x,y,-z"});
  ASSERT_EQ(b.n, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      fio::Mat3i m = b.rot[std::size_t(j)];
      for (auto& e : m.a) e = -e;
      EXPECT_FALSE(b.rot[std::size_t(i)] == m) << b.texts()[std::size_t(i)] << " " << b.texts()[std::size_t(j)];
    }
  b = gener({"-x+1/2,-y,z", "x,y,-z+1/2"});  // opposite rotations: the inversion off the origin
  EXPECT_EQ(b.centre, 0);
  EXPECT_EQ(b.centre_at, (Vec3f{0.25f, 0, 0.25f}));

  // No generator at all: the identity with lattice P.
  b = gener({});
  EXPECT_EQ(b.n, 1);
  EXPECT_EQ(b.letter.view(), "P");

  // A set that does not close within 24 operators.
  b = gener({"y,z,x", "-y,x,z", "-x,-y,-z+1/2"});
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  b = gener({"-y,x,z+1/12", "y,z,x"});  // not a crystallographic group: no closure modulo P
  EXPECT_EQ(b.n, 2);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " Dimension of Table exceeded (II)");
  // Rotations whose powers grow without end stop the closure with the same message, before
  // the integer products overflow.
  for (const auto& g : {std::vector<std::string_view>{"9x+9y,9y+9z,9x+9z"},
                        std::vector<std::string_view>{"x+y,y,z", "x,x+y,z"}}) {
    b = gener(g);
    EXPECT_EQ(symmetry_error.text(), " Dimension of Table exceeded (II)") << g[0];
    EXPECT_EQ(b.n, int32_t(g.size())) << g[0];
  }
  // Huge translations of two generators with the same rotation: their twelfths are compared
  // in range, and the later one becomes a pure translation.
  b = gener({"-x,-y,z+100000000000", "-x,-y,z"});
  EXPECT_FALSE(symmetry_error.failed) << symmetry_error.text();
  EXPECT_EQ(b.ngen, 1);
}

TEST_F(Groups, CentringVectorCompletion) {
  std::vector<Vec3f> v(48);
  v[0] = {0.5f, 0.5f, 0};
  v[1] = {0, 0.5f, 0.5f};
  int32_t n = 2;
  get_centring_vectors(n, v);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(v[2], (Vec3f{0.5f, 0, 0.5f}));

  v[0] = {1.0f / 3.0f, 0, 0};
  n = 1;
  get_centring_vectors(n, v);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(v[1][0], 2.0f / 3.0f, 1e-6f);

  v[0] = {0.25f, 0, 0};
  v[1] = {0, 0.25f, 0};
  n = 2;
  std::vector<Vec3f> small(5);
  small[0] = v[0];
  small[1] = v[1];
  get_centring_vectors(n, small);  // stops at the capacity
  EXPECT_EQ(n, 5);

  n = 0;
  get_centring_vectors(n, v);
  EXPECT_EQ(n, 0);

  // A full array takes nothing more.
  std::vector<Vec3f> full = {{0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}};
  n = 2;
  get_centring_vectors(n, full);
  EXPECT_EQ(n, 2);
}
