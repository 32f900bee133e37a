// The scene file writer: the layouts against gfortran goldens (tools/gen_scene_file_goldens.py),
// the refusals, and round trips through the reader with the documented losses.
#include <cmath>
#include <functional>

#include "murvlib/murv_messages.h"
#include "scene_test_support.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_polyhedra.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

// Reader, writer and polyhedra keep state in globals of their own, which Scene::SetUp does not
// touch; without these resets an edited_file or the nodes of an earlier test would reach the next
// one.
class Writer : public Scene {
 public:
  void SetUp() override {
    Scene::SetUp();
    polyhedra.reset();
    scene_reader.reset();
    scene_writer.reset();
  }
  static std::string written(const Quaternion& q = identity_quaternion) {
    std::ostringstream out;
    write_scene_lines(out, q);
    return out.str();
  }
  static std::string golden(const std::string& name) { return kvs_test::slurp(std::string(KV_TEST_DATA) + "/" + name); }
};

Moment_Term term(int32_t k, int32_t set, std::array<std::complex<float>, 3> c, float phase, Rgba colour) {
  Moment_Term t;
  t.k_index = k, t.operator_set = set, t.coefficient = c, t.phase = phase, t.colour = colour;
  return t;
}

// Labels are padded to 10 characters and species to 2, the widths used for the nodes of
// full_scene; envelope, edges, hidden and terms keep their defaults until the caller sets them.
Scene_Magnetic_Atom magnetic_atom(const char* label, const char* species, Vec3 pos, float scale, bool group) {
  Scene_Magnetic_Atom m;
  m.label = pad(label, 10), m.species = pad(species, 2), m.position = pos, m.scale = scale, m.group = group;
  return m;
}

// The scene of scene_writer_full.kvs, node by node.
void full_scene() {
  frame.background = {0.1f, 0.2f, 0.3f, 1};
  // The nodes are filled in directly, without Set_Scene_Cell or the Add functions, so the writer
  // gets exactly these values and the comparison does not depend on the reader.
  Scene_Cell& c = frame.cell.emplace();
  c.a = 5.4321f, c.b = 6.1f, c.c = 7.25f, c.alpha = 90, c.beta = 101.5f, c.gamma = 90;
  c.repeat_cells = true, c.hidden = true;
  frame.box = Scene_Box{-0.15f, 1.15f, -0.25f, 1.25f, 0, 2};
  frame.have_space_group = true;
  frame.space_group.hm_symbol = "P 21/c";

  Scene_Atom o;
  o.label = pad("O1", 10), o.species = "O ", o.position = {0.1f, 0.2f, 0.3f}, o.radius = 0.6f;
  o.colour_from_table = true;
  Scene_Atom fe;
  // Ten characters fill the label completely, with no blank left at its end, and -10.5 needs the
  // sign and two digits before the point.
  fe.label = "ABCDEFGHIJ", fe.species = "Fe", fe.position = {-10.5f, 0.25f, 1}, fe.radius = 1.25f;
  fe.colour = {1, 0, 0, 1}, fe.hidden = true;
  scene.atoms = {o, fe};

  // The three rules cover both ways of matching, by label (b1, b3) and by species (b2). The colour
  // of b1's group differs from the rule's own colour, so the two cannot be mistaken for each other
  // in the output.
  Scene_Bond b1;
  b1.name1 = pad("Fe1", 10), b1.name2 = pad("O1", 10), b1.dmin = 1.5f, b1.dmax = 2.25f, b1.radius = 0.1f;
  b1.colour_given = true, b1.colour = {0.9f, 0.9f, 0.9f, 1};
  b1.groups.push_back(Bond_Group{{0.2f, 0.4f, 0.6f, 1}, {0, 0, 0, 1}, {}});
  Scene_Bond b2;
  b2.name1 = "Fe", b2.name2 = "O ", b2.dmin = 0, b2.dmax = 105, b2.radius = 0.05f, b2.by_species = true;
  Scene_Bond b3;
  b3.name1 = "LONGLABEL1", b3.name2 = "LONGLABEL2", b3.dmin = 1, b3.dmax = 2, b3.radius = 0.1f, b3.hidden = true;
  scene.bonds = {b1, b2, b3};

  // Entries belong together by position: magnetic_texts[0] goes with symmetry_texts[0]. The term
  // indices count from 1, so the terms of m1, (1, 1) and (2, 2), name both k vectors and both MSYM
  // sets.
  scene.magnetic_lattice = "I";
  scene.k_vectors = std::vector<Vec3>{{0.5f, 0, 0.5f}, {0, 0, 0}};
  scene.symmetry_texts = {pad("x,y,z", 80), pad("-x,y,-z", 80)};
  scene.magnetic_texts = {{"MSYM u,v,w,0.0", "MSYM -u,-v,-w,0.5"}, {"MSYM -u,v,-w,0.0", "MSYM u,-v,w,0.5"}};
  Scene_Magnetic_Atom m1 = magnetic_atom("Fe1", "Fe", {0, 0, 0}, 1, true);
  m1.terms = {term(1, 1, {{{1, 0}, {0, 2}, {-3.25f, 0.5f}}}, 0.25f, {1, 0.64f, 0, 1}),
              term(2, 2, {{{0, 0}, {0, 0}, {1, 0}}}, 0, {0, 0, 1, 1})};
  Scene_Magnetic_Atom m2 = magnetic_atom("Mn2", "Mn", {0.5f, 0.5f, 0.5f}, 2.5f, false);
  m2.envelope = true, m2.envelope_colour = {0.1f, 0.2f, 0.3f, 0.4f};
  m2.edge_colour = {0.3f, 0.3f, 0.3f, 1}, m2.edge_width = 3;  // not written without edges
  m2.terms = {term(1, 1, {{{0, 0}, {1.5f, 0}, {0, 0}}}, 0, {0.2f, 0.2f, 0.2f, 1})};
  Scene_Magnetic_Atom m3 = magnetic_atom("Co3", "Co", {0.25f, 0.75f, 0.125f}, 0.5f, false);
  m3.envelope = true, m3.edges = true, m3.hidden = true;
  m3.envelope_colour = {0.5f, 0.5f, 0.5f, 0.5f}, m3.edge_colour = {0, 0, 0, 1}, m3.edge_width = 1.5f;
  // Index 12 and set 100 point past the two k vectors and two sets of this scene, so it is fit for
  // writing only, not for drawing; the long numbers exercise the column widths.
  m3.terms = {term(12, 100, {{{-1000, 0}, {0, 0}, {0, 0}}}, 0.5f, {1, 1, 1, 1})};
  scene.magnetic_atoms = {m1, m2, m3};

  Scene_Polyhedron p1;
  p1.name = pad("Fe1", 10);
  p1.records.resize(2);
  p1.records[0].colour = {0.1f, 0.2f, 0.3f, 0.5f};
  p1.records[1].colour = {0.6f, 0.7f, 0.8f, 0.9f};
  Scene_Polyhedron p2;
  p2.name = pad("Ti1", 10), p2.no_display = true;
  p2.records.resize(1);
  p2.records[0].colour = {1, 1, 1, 1};
  polyhedra.nodes = {p1, p2};
}

TEST_F(Writer, LayoutsAgainstGfortran) {
  full_scene();
  // Four equal components of 0.5 are a unit quaternion whose half angle has the cosine 0.5: a turn
  // of 120 degrees about 1 1 1, whichever component is the scalar.
  EXPECT_EQ(written({0.5f, 0.5f, 0.5f, 0.5f}), golden("scene_writer_full.kvs"));
}

TEST_F(Writer, GeneratorsForAGroupWithoutSymbol) {
  frame.have_space_group = true;
  frame.space_group.hm_symbol = "unknown";
  frame.space_group.multiplicity = 2;
  frame.space_group.op_symbols[0] = "x,y,z";
  frame.space_group.op_symbols[1] = "-x,-y,-z";
  EXPECT_EQ(written(), golden("scene_writer_genr.kvs"));
}

TEST_F(Writer, EmptySceneAndTheIdentityView) {
  EXPECT_EQ(written(), golden("scene_writer_empty.kvs"));
  const std::string path = kvs_test::scratch_file("empty.kvs", "");
  Write_Scene_File(path, identity_quaternion);
  // q starts away from the identity, so the equality shows that the read sets it, not that it was
  // left alone.
  Quaternion q{0, 1, 0, 0};
  Read_Scene_File(path, &q);
  EXPECT_EQ(q, identity_quaternion);
}

TEST_F(Writer, RefusalsAreToldAndWriteNothing) {
  murv::RecordingMessages messages;
  murv::ScopedMessageBinding bind(messages);
  const std::string path = kvs_test::scratch_file("edited.kvs", "ATOM O1 O 0 0 0\n");
  scene_writer.edited_file = path;
  // The path with two blanks at its end still has to match edited_file, so trailing blanks must
  // not count in the comparison.
  Write_Scene_File(path + "  ", identity_quaternion);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].message, " The file is being edited! Please close the file before saving!");
  EXPECT_EQ(kvs_test::slurp(path), "ATOM O1 O 0 0 0\n");

  scene_writer.reset();
  Write_Scene_File("/nonexistent/kv_studio/out.kvs  ", identity_quaternion);
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].message,
            " Error opening the file /nonexistent/kv_studio/out.kvs: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/kv_studio/out.kvs"));
}

// Reads the file, writes it, reads that back and writes again.
std::pair<std::string, std::string> round_trip(const std::string& path, const std::function<void()>& change = {}) {
  Quaternion q{};
  Read_Scene_File(path, &q);
  // The change runs between the first read and the first write, for state that reading the text
  // does not set.
  if (change) change();
  const std::string out = kvs_test::scratch_file("round_trip.kvs", "");
  Write_Scene_File(out, q);
  const std::string first = kvs_test::slurp(out);
  // After this read the globals hold the scene as the written file gives it, which the checks of
  // DocumentedLosses look at; q is read back too, so the orientation also makes the second trip.
  Read_Scene_File(out, &q);
  Write_Scene_File(out, q);
  return {first, kvs_test::slurp(out)};
}

const char* const rich_scene =
    "BKG 0.2 0.3 0.4 1\nCELL 5.1 5.2 7.3 90 100 90 MULTIPLE\nBOX -0.2 1.2 -0.1 1.1 0 1\nROTAX 35 1 2 3\n"
    "SPACEG P 1 21/c 1\nATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.3 0.25 0.35 COLOR 1 0 0 1 RADIUS 0.5 NODISPLAY\n"
    "BOND Fe1 O1 0 2.5 RADIUS 0.2 COLOR 0 1 0 1\nCONN Fe O 1 2.2\n{\nLATTICE C\nK 0.5 0 0.25\nK 0 0 0\n"
    "SYMM x,y,z\nMSYM u,v,w,0\nMSYM -u,-v,-w,0.5\nSYMM -x,y+1/2,-z+1/2\nMSYM -u,v,-w,0\nMSYM u,-v,w,0.5\n"
    "MATOM Mn1 Mn 0.5 0.25 0.125 SCALE 1.5 GROUP ENVELOP ENVELOPCOL 0.1 0.2 0.3 0.4 EDGE EDGECOL 0.5 0.5 0 RADIUS 2\n"
    "SKP 1 1 1 0 0.5 0 1 0 0.25 COLOR 1 0 1 1\nSKP 2 2 0 0 2 0 0 0 0 COLOR 0 1 1 1\n}\nPOLY Fe1 COLOR 0 0 1 0.5\n";

TEST_F(Writer, RoundTripKeepsTheBytes) {
  const std::string dir = std::string(KV_SOURCE_DIR) + "/refinement/tests/data/scene/";
  const std::vector<std::string> files = {kvs_test::scratch_file("rich.kvs", rich_scene), dir + "nuclear_magnetic1.kvs",
                                          dir + "spherical1.kvs", dir + "helix1.kvs", dir + "nuclear1.kvs"};
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    // gtest calls SetUp once per test, so the globals have to be started afresh by hand for each
    // file.
    SetUp();
    const auto [first, second] = round_trip(f);
    // The outputs are compared with each other, not with the source, since the first write may lay
    // the text out differently or drop things. What it wrote must then come back unchanged.
    EXPECT_EQ(first, second);
    // Two equal outputs without atoms would also pass the line above, for instance after a failed
    // read.
    EXPECT_NE(first.find("ATOM "), std::string::npos);
  }
}

// One loss: round_trip applies change, if there is one, and check then gets the first written text
// as its argument and finds the scene read back from it in the globals.
struct Loss {
  const char* name;
  std::string text;
  std::function<void()> change;  // after the first read
  std::function<void(const std::string& written)> check;  // after reading the written file back
};

TEST_F(Writer, DocumentedLosses) {
  const std::string magnetic = "{\nSYMM x,y,z\nMSYM u,v,w,0\nK 0 0 0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
  const std::vector<Loss> losses = {
      {"cell_colour", "CELL 5 5 5 90 90 90\n", [] { frame.cell->colour = {1, 0, 0, 1}; },
       [](const std::string& w) {
         EXPECT_NE(w.find("COLOR  1.000  0.000  0.000  1.000"), std::string::npos);
         // A viewer that opens the file shows the default colour (the frame keeps its own
         // across reads, so it is started afresh here).
         frame.reset();
         Read_Scene_File(kvs_test::scratch_file("again.kvs", w));
         EXPECT_EQ(frame.cell->colour, (Rgba{0.5f, 0.5f, 0.5f, 1}));
       }},
      {"polyhedron_edges", "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.4 0 0\nBOND Fe1 O1 0 2.5\n"
                           "POLY Fe1 EDGE EDGECOL 0 0 1 RADIUS 2\n",
       {},
       [](const std::string&) {
         // The Fe and O are 0.4 * 5 = 2 apart, inside the bond's 0 to 2.5, so the centre has a
         // record; the EDGE options of the text come back as defaults.
         const Centre_Polyhedra& r = polyhedra.nodes.at(0).records.at(0);
         EXPECT_FALSE(r.edges);
         EXPECT_EQ(r.edge_colour, (Vec3{0, 0, 0}));
         EXPECT_FLOAT_EQ(r.edge_width, 1.0f);
       }},
      {"molecule", "MOLECULE\nATOM C1 C 0.1 0.2 0.3\n", {},
       [](const std::string&) { EXPECT_FALSE(frame.molecule_mode); }},
      {"view", "VIEW 1 0 0\n", {},
       [](const std::string& w) {
         EXPECT_EQ(w.find("VIEW"), std::string::npos);
         // The view direction survives as a rotation of 90 degrees with its axis; the keyword is
         // what gets lost.
         EXPECT_NE(w.find("ROTAX    90.000"), std::string::npos) << w;
         EXPECT_NE(w.find("  1.00000  0.00000\n"), std::string::npos) << w;
       }},
      {"spherical", "CELL 5 5 5 90 90 90\nSPHERICAL\n" + magnetic.substr(0, magnetic.find("SKP")) +
       "SKP 1 1 2 0 90 0 0 0 0\n}\n",
       {},
       [](const std::string& w) {
         EXPECT_EQ(w.find("SPHER"), std::string::npos);
         // Modulus 2 with angles 0 and 90 is the vector 2 0 0, so the first component written is
         // 2.000. The keyword must go with it, or a reader would take 2 0 0 as modulus and angles.
         EXPECT_NE(w.find("SKP   1  1    2.000 "), std::string::npos) << w;
       }},
      {"arrow_offset", "ARROW_DISP\n" + magnetic, {},
       [](const std::string&) { EXPECT_EQ(shapes.arrow_offset, -0.5f); }},
      {"hidden_magnetic_atom", magnetic, [] { scene.magnetic_atoms.at(0).hidden = true; },
       [](const std::string& w) {
         EXPECT_NE(w.find("1.00       NODISPLAY"), std::string::npos);
         EXPECT_FALSE(scene.magnetic_atoms.at(0).hidden);
       }},
  };
  for (const Loss& l : losses) {
    SCOPED_TRACE(l.name);
    SetUp();
    const std::string in = kvs_test::scratch_file("loss.kvs", l.text);
    const auto [first, second] = round_trip(in, l.change);
    l.check(first);
  }
}

}  // namespace
