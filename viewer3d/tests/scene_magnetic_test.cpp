// Magnetic atoms: copies by operators and centrings, the Fourier components with their
// phases, the list-name block and envelope defaults; the moment arrows and envelopes as
// recorded GL calls.
#include <cmath>
#include <complex>
#include <sstream>

#include "scene_test_support.h"
#include "viewer3d/scene_magnetic.h"

namespace {

using namespace kvs;
using kvs_test::Scene;
using cplx = std::complex<float>;

// Builds magnetic atoms from small symmetry tables and checks the derived copies, phases and drawn
// lists. The tables have to be filled before Add_Magnetic_Atom, which combines them with the given
// terms, stores the result in the scene and compiles the display lists. The recorder keeps the GL
// calls as text, and values() turns chosen lines back into numbers so that angles and vertices can
// be compared with a tolerance. Tests with several scenes call SetUp again between them.
class Magnetic : public Scene {
 public:
  // Replaces every table, and emplace drops any earlier propagation vectors, so k becomes number
  // 1, the number that term() uses by default.
  static void tables(std::string lattice, std::vector<std::string> ops, std::vector<std::vector<std::string>> mops,
                     Vec3 k) {
    scene.magnetic_lattice = lattice;
    scene.symmetry_texts = ops;
    scene.magnetic_texts = mops;
    scene.k_vectors.emplace();
    scene.k_vectors->push_back(k);
  }
  // Only these four fields are set; the operator set keeps the default of Moment_Term.
  static Moment_Term term(std::array<cplx, 3> s, Rgba colour = {1, 0, 0, 1}, float phase = 0, int k = 1) {
    Moment_Term t;
    t.k_index = k;
    t.coefficient = s;
    t.phase = phase;
    t.colour = colour;
    return t;
  }
  // The numbers after "<name> " of every line that starts so.
  static std::vector<std::vector<float>> values(const std::string& dump, const std::string& name) {
    // The blank in the prefix keeps out longer call names that begin the same way. Reading stops
    // at the first word that is not a number, so a line with a word first gives an empty row.
    std::vector<std::vector<float>> r;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(name + " ", 0) == 0) {
        std::istringstream l(line.substr(name.size()));
        std::vector<float> v;
        for (float x; l >> x;) v.push_back(x);
        r.push_back(v);
      }
    return r;
  }
};

// The modulus of the difference covers the real and imaginary parts together. A tolerance is
// needed because phase factors such as -1 or -i come out of rounded arithmetic.
bool near(const std::array<cplx, 3>& a, const std::array<cplx, 3>& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 1e-5f) return false;
  return true;
}

TEST_F(Magnetic, CopiesAndComponents) {
  struct Case {
    const char* name;
    std::string lattice;
    std::vector<std::string> ops;
    std::string mop;
    Vec3 k, given;
    Vec3 copy;
    std::array<cplx, 3> component;
    float phase;
  };
  // Copies are brought into the cell from 0 to 1, and the shift shows up as a phase. The given x =
  // 1.25 moves by -1, so with k = 1/2 the term's phase becomes -0.5. When the operator x+1 causes
  // the shift, the component takes the factor instead: half a turn makes 3 into -3. A magnetic
  // phase of 0.25 multiplies by -i and gives -3i. In the last case -0.25 is wrapped to 0.75, and
  // the z part is untouched by the rotation.
  const Case cases[] = {
      {"identity, k = 0", "P", {"x,y,z"}, "u,v,w,0", {0, 0, 0}, {0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f},
       {0, 0, 3}, 0},
      {"given a cell away: the phase shifts", "P", {"x,y,z"}, "u,v,w,0", {0.5f, 0, 0}, {1.25f, 0.25f, 0.25f},
       {0.25f, 0.25f, 0.25f}, {0, 0, 3}, -0.5f},
      {"an image carried back by -a", "P", {"x+1,y,z"}, "u,v,w,0", {0.5f, 0, 0}, {0.25f, 0.25f, 0.25f},
       {0.25f, 0.25f, 0.25f}, {0, 0, -3}, 0},
      {"a magnetic phase of a quarter", "P", {"x,y,z"}, "u,v,w,0.25", {0, 0, 0}, {0.25f, 0.25f, 0.25f},
       {0.25f, 0.25f, 0.25f}, {0, 0, cplx(0, -3)}, 0},
      {"the rotation turns the coefficient", "P", {"-x,-y,z"}, "-u,-v,w,0", {0, 0, 0}, {0.25f, 0.25f, 0.25f},
       {0.75f, 0.75f, 0.25f}, {0, 0, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    tables(c.lattice, c.ops, {{c.mop}}, c.k);
    const Moment_Term t = term({0, 0, 3});
    // The terms are passed as a pointer and a count, here a single one.
    Add_Magnetic_Atom("Fe1", "Fe", c.given, {&t, 1}, 1, false, true);
    ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
    const Scene_Magnetic_Atom& m = scene.magnetic_atoms[0];
    ASSERT_EQ(m.copies.size(), 1u);
    // Exact comparison works because quarters have no rounding error in binary.
    EXPECT_EQ(m.copies[0], c.copy);
    ASSERT_EQ(m.terms.size(), 1u);
    EXPECT_TRUE(near(m.terms[0].components[0], c.component))
        << m.terms[0].components[0][0] << m.terms[0].components[0][1] << m.terms[0].components[0][2];
    EXPECT_NEAR(m.terms[0].phase, c.phase, 1e-6);
  }
}

TEST_F(Magnetic, CentringsListBlockAndDefaults) {
  tables("I", {"x,y,z", "-x,-y,-z"}, {{"u,v,w,0"}, {"u,v,w,0"}}, {0, 0, 0});
  const Moment_Term t = term({1, 0, 0}, {0.2f, 0.3f, 0.4f, 1});
  Add_Magnetic_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {&t, 1}, 1, false, true);
  const Scene_Magnetic_Atom& m = scene.magnetic_atoms[0];
  // Two centrings times two operators. The copies of all operators for the first centring come
  // first, then the same ones moved by 1/2: copy 0 at (0.1, 0.2, 0.3) has copy 2 at (0.6, 0.7,
  // 0.8).
  ASSERT_EQ(m.copies.size(), 4u);
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(m.copies[2 + s][i], std::fmod(m.copies[s][i] + 0.5f, 1.0f), 1e-6) << s << " " << i;
  // Without envelope or edges the node needs just its own name, and the colours below are fixed
  // defaults that do not come from the term.
  EXPECT_EQ(m.list_block(), 1);
  EXPECT_FALSE(m.envelope);
  EXPECT_EQ(m.envelope_colour, (Rgba{0.4f, 0.4f, 0.0f, 0.5f}));
  EXPECT_EQ(m.edge_colour, (Rgba{0.0f, 0.4f, 0.0f, 1.0f}));
  EXPECT_EQ(m.edge_width, 1.0f);

  // Eight copies (F: four centrings, two operators) with ENVELOP and EDGE: 17 names.
  SetUp();
  tables("F", {"x,y,z", "-x,-y,-z"}, {{"u,v,w,0"}, {"u,v,w,0"}}, {0, 0, 0});
  Envelope_Options env;
  env.envelope = true;
  env.edges = true;
  // The names are one for the node, eight for the envelopes and eight for the edges.
  Add_Magnetic_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {&t, 1}, 1, false, true, env);
  const Scene_Magnetic_Atom& f = scene.magnetic_atoms[0];
  EXPECT_EQ(f.copies.size(), 8u);
  EXPECT_NE(rec().dump.find("GenLists 17 -> "), std::string::npos);
  // With the envelope switched on and no colour given, it takes the colour of the term at half
  // opacity, and the edges turn black with width 2.
  EXPECT_EQ(f.envelope_colour, (Rgba{0.2f, 0.3f, 0.4f, 0.5f}));
  EXPECT_EQ(f.edge_colour, (Rgba{0, 0, 0, 1}));
  EXPECT_EQ(f.edge_width, 2.0f);

  // Terms outside the tables are left out; no operators give no copies and an empty list.
  SetUp();
  tables("P", {"x,y,z"}, {{"u,v,w,0"}}, {0, 0, 0});
  // The first term asks for vector 2 and the second for operator set 2, while the tables hold one
  // of each. The atom itself is still added, just without terms.
  const Moment_Term bad[] = {term({1, 0, 0}, {1, 0, 0, 1}, 0, 2), [] {
                               Moment_Term b = term({1, 0, 0});
                               b.operator_set = 2;
                               return b;
                             }()};
  Add_Magnetic_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, bad, 1, false, true);
  EXPECT_TRUE(scene.magnetic_atoms[0].terms.empty());
  scene.symmetry_texts.clear();
  rec().clear();
  Add_Magnetic_Atom("Fe2", "Fe", {0.1f, 0.2f, 0.3f}, {&t, 1}, 1, false, true);
  EXPECT_TRUE(scene.magnetic_atoms[1].copies.empty());
  // The list is compiled even when empty, so its name refers to an existing list.
  const uint32_t b = scene.magnetic_atoms[1].display_list;
  EXPECT_NE(rec().dump.find("NewList " + std::to_string(b) + " COMPILE\nEndList\n"), std::string::npos);
}

TEST_F(Magnetic, ArrowsAndEnvelopes) {
  // k = 0, S = (2, 0, 0), cubic 4 Å: a 2 Å arrow along +x at the copy; the envelope the
  // segment from -1 to 1 along x, 201 points after the centre.
  Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
  tables("P", {"x,y,z"}, {{"u,v,w,0"}}, {0, 0, 0});
  Envelope_Options env;
  env.envelope = true;
  const Moment_Term t = term({2, 0, 0});
  rec().clear();
  Add_Magnetic_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {&t, 1}, 1, false, true, env);
  const Scene_Magnetic_Atom& m = scene.magnetic_atoms[0];
  // The names follow the node's own: +1 is the envelope of the first copy and, when edges are on,
  // +2 is its edge line.
  const std::string envelope = list_body(rec().dump, m.display_list + 1);
  const auto v = values(envelope, "Vertex3f");
  ASSERT_EQ(v.size(), 202u);
  EXPECT_EQ(v[0], (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(v[1], (std::vector<float>{1, 0, 0}));
  // The 201 points span one full period in 200 steps, so the point 100 steps after v[1] lies half
  // a period on, where the moment is reversed.
  EXPECT_NEAR(v[101][0], -1, 1e-5);
  for (const auto& p : v) EXPECT_TRUE(std::abs(p[1]) < 1e-5f && std::abs(p[2]) < 1e-5f);
  const std::string node = list_body(rec().dump, m.display_list);
  const std::string a = std::to_string(shapes.moment_arrow_list);
  // The inner matrix pair confines the arrow's rotation and scale, so the envelope called after it
  // is only translated. The fraction 0.5 times 4 Å gives the translation of 2, and the envelope
  // repeats the term's colour at half opacity.
  EXPECT_EQ(node, "NewList " + std::to_string(m.display_list) +
                      " COMPILE\nPushMatrix\nTranslatef 2 2 2\nPushMatrix\nRotatef 0 0 0 1\nRotatef 0 0 1 0\n"
                      "Scalef 2 1 1\nMaterialfv FRONT_AND_BACK AMBIENT_AND_DIFFUSE 1 0 0 1\nCallList " + a +
                      "\nPopMatrix\nMaterialfv FRONT_AND_BACK AMBIENT_AND_DIFFUSE 1 0 0 0.5\nCallList " +
                      std::to_string(m.display_list + 1) + "\nPopMatrix\nEndList\n");

  // A helix S = a + i b, scale 2, k = (0, 0, 1/4): the envelope a circle of radius 1 Å in
  // the x-y plane; along c the arrows turn by 90° per cell.
  SetUp();
  Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
  // Three cells along c put the copy at z = 0.5, 1.5 and 2.5, hence three arrows with phases k·t
  // of 0, 1/4 and 1/2.
  Set_Scene_Box(0, 1, 0, 1, 0, 3);
  tables("P", {"x,y,z"}, {{"u,v,w,0"}}, {0, 0, 0.25f});
  const Moment_Term h = term({1, cplx(0, 1), 0});
  env.edges = true;
  Add_Magnetic_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {&h, 1}, 2, false, true, env);
  const Scene_Magnetic_Atom& hm = scene.magnetic_atoms[0];
  for (const auto& p : values(list_body(rec().dump, hm.display_list + 1), "Vertex3f"))
    if (p != std::vector<float>{0, 0, 0}) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1, 1e-5) << p[0] << " " << p[1];
    }
  const std::string edge = list_body(rec().dump, hm.display_list + 2);
  EXPECT_NE(edge.find("LineWidth 2\nBegin 0x3\nColor4fv 0 0 0 1\n"), std::string::npos) << edge;
  const std::string hn = list_body(rec().dump, hm.display_list);
  std::vector<float> az;
  for (const auto& r : values(hn, "Rotatef"))
    if (r[3] == 1) az.push_back(r[0]);
  ASSERT_EQ(az.size(), 3u);
  EXPECT_NEAR(az[0], 0, 1e-3);
  EXPECT_NEAR(az[1], 90, 1e-3);
  // Half a turn may come out as +180 or -180, which are the same direction.
  EXPECT_NEAR(std::abs(az[2]), 180, 1e-3);
  // With lighting off, GL draws in the current colour instead of the material, so the edge colour
  // is set by Color4fv. The attribute pair restores the state afterwards.
  EXPECT_NE(hn.find("PushAttrib 0x45\nDisable LIGHTING\nColor4fv 0 0 0 1\nCallList " +
                    std::to_string(hm.display_list + 2) + "\nPopAttrib\n"),
            std::string::npos);
}

TEST_F(Magnetic, TermsApartTinyMomentsAndCopiesAcrossTheBox) {
  Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
  tables("P", {"x,y,z"}, {{"u,v,w,0"}}, {0.5f, 0, 0});
  Envelope_Options env;
  env.envelope = true;
  // Without GROUP: one arrow per term in its colour, no envelope; a copy at x = 0.95 also at
  // -0.05 (t = -1), its moment turned by k·t = -1/2.
  const Moment_Term two[] = {term({2, 0, 0}, {1, 0, 0, 1}), term({0, 0, 0.00005f}, {0, 0, 1, 1})};
  rec().clear();
  Add_Magnetic_Atom("Fe1", "Fe", {0.95f, 0.5f, 0.5f}, two, 1, false, false, env);
  const Scene_Magnetic_Atom& m = scene.magnetic_atoms[0];
  const std::string node = list_body(rec().dump, m.display_list);
  // No box is set, so the default one from -0.15 to 1.15 applies and holds both x = 0.95 and x =
  // -0.05. In the 4 Å cell these are 3.8 and -0.2.
  EXPECT_EQ(count(node, "Translatef"), 2);
  // Only the start of the number is matched, because 0.95 - 1 is not exact in float and may print
  // with more digits.
  EXPECT_NE(node.find("Translatef -0.2"), std::string::npos);
  EXPECT_NE(node.find("Translatef 3.8 2 2\n"), std::string::npos);
  EXPECT_EQ(node.find("AMBIENT_AND_DIFFUSE 0 0 1 1"), std::string::npos);  // the tiny term: no arrow
  EXPECT_EQ(count(node, "Scalef 2 1 1"), 2);
  // Two copies times two terms times two rotations.
  EXPECT_EQ(count(node, "Rotatef"), 8);  // rotations kept for the tiny term too
  // The envelope was asked for in the options, but with the terms drawn apart its list is not
  // called.
  EXPECT_EQ(node.find("CallList " + std::to_string(m.display_list + 1)), std::string::npos);
  std::vector<float> az;
  for (const auto& r : values(node, "Rotatef"))
    if (r[3] == 1) az.push_back(r[0]);
  // The z rotations run copy by copy and term by term, so indices 0 and 2 are the large term in
  // the two copies, and 1 and 3 the tiny one.
  EXPECT_NEAR(std::abs(az[0]), 180, 1e-3);  // t = -1 first: the moment reversed
  EXPECT_NEAR(az[2], 0, 1e-3);

  // Draw_Moments recompiles on a box change only, then calls the master list.
  rec().clear();
  frame.box_changed = frame.cell_changed = false;
  // Only the symmetry flag is up, so the record must hold the single call of the master list and
  // no compilation.
  frame.symmetry_changed = true;
  Draw_Moments();
  EXPECT_EQ(rec().dump, "CallList " + std::to_string(scene.moments_master) + "\n");
  frame.box_changed = true;
  rec().clear();
  Draw_Moments();
  EXPECT_NE(rec().dump.find("NewList " + std::to_string(m.display_list) + " COMPILE"), std::string::npos);
}

}  // namespace
