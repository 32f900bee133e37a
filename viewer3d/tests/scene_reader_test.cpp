// The scene file reader: the line grammar as a table of small files, CFL files, a missing
// file, the engine's own scene files, and malformed or oversized input.
#include <cmath>
#include <functional>

#include "scene_test_support.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_polyhedra.h"

namespace {

using namespace kvs;
using kvs_test::Scene;

// Fixture for the reader tests. A test writes scene text to a scratch file, reads it, then looks
// at the globals the read has filled: scene, frame, polyhedra and scene_reader. The view comes
// back through the quaternion alone.
class Reader : public Scene {
 public:
  // The case tables also call this by hand before each entry, since one TEST_F body runs them all
  // in a single fixture. scene_reader has to be reset too, because it carries values such as the
  // lattice letter from one read to the next.
  void SetUp() override {
    Scene::SetUp();
    polyhedra.reset();
    scene_reader.reset();
  }
  // The starting view is a unit quaternion other than the identity, so a view that the file set
  // back to the identity can be told from one left alone. The message of Read_Scene_File is
  // dropped here; tests that check it call the reader directly.
  static Quaternion read(const std::string& text, bool with_view = true) {
    const std::string path = kvs_test::scratch_file("reader.kvs", text);
    Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
    Read_Scene_File(path, with_view ? &q : nullptr);
    return q;
  }
};

// 0.785398163 is π/4, half of a quarter turn. Quaternions hold the scalar first, so 90° about x is
// (c45, s45, 0, 0) and 90° about y is (c45, 0, s45, 0).
const float c45 = std::cos(0.785398163f), s45 = std::sin(0.785398163f);

// Compares component by component, so q and -q count as different although they are the same
// rotation; expected values must carry the sign the reader gives.
void expect_quaternion(const Quaternion& q, const Quaternion& want) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], want[i], 1e-6f) << "component " << i;
}

// Takes the expected colour from the element table itself, so a test shows that the reader used
// the table without repeating its numbers. The species is padded to two characters, the width in
// which the scene stores it.
Rgba table_colour(std::string_view species) {
  Rgba c{};
  Element_Colour(c, pad(species, 2));
  return c;
}

// The block is left open on purpose: a test adds its own MATOM and SKP lines and the closing
// brace, or omits the brace to end the file inside the block. The tables hold one k-vector, so a
// count of 3 in a test means two were added.
const char* const p1_magnetic_tables = "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n";

// check receives the view after the read; cases about atoms or tables ignore it and look at the
// global scene.
struct Reader_Case {
  const char* name;
  std::string text;
  std::function<void(const Quaternion&)> check;
};

TEST_F(Reader, LineGrammarCases) {
  // In the view cases a ROTAX with zero angle or zero axis replaces the view by the identity; had
  // it been skipped, the ROTXYZ 90 0 0 before it would leave (c45, s45, 0, 0).
  const std::vector<Reader_Case> cases = {
      {"comment_only_in_column_one",
       "! ATOM X1 O 0 0 0\n# ATOM X2 O 0 0 0\nATOM O1 O 0.1 0.2 0.3 ! COLOR 1 0 0 1\n  !ATOM B1 O 0.5 0.5 0.5\n",
       [](const Quaternion&) {
         // A mark in column one drops X1 and X2. Further right it does not end the line: the COLOR
         // behind "!" still colours O1, and the indented "!ATOM" still makes B1.
         ASSERT_EQ(scene.atoms.size(), 2u);
         EXPECT_EQ(scene.atoms[0].label, "O1        ");
         EXPECT_FALSE(scene.atoms[0].colour_from_table);
         EXPECT_EQ(scene.atoms[0].colour, (Rgba{1, 0, 0, 1}));
         EXPECT_EQ(scene.atoms[1].label, "B1        ");
         EXPECT_TRUE(scene.atoms[1].colour_from_table);
       }},
      {"lower_case_keeps_label", "atom o1a o 0.1 0.2 0.3\n",
       [](const Quaternion&) {
         ASSERT_EQ(scene.atoms.size(), 1u);
         EXPECT_EQ(scene.atoms[0].label, "o1a       ");
         // The species keeps its lower case as well, padded to two characters.
         EXPECT_EQ(scene.atoms[0].species, "o ");
       }},
      {"name_fields_cut_to_width", "ATOM Fe1 Fe3+ 0 0 0\nATOM ABCDEFGHIJK O 0.5 0.5 0.5\n",
       [](const Quaternion&) {
         ASSERT_EQ(scene.atoms.size(), 2u);
         // "Fe3+" is cut to its first two characters, which is what lets the radius lookup find
         // iron.
         EXPECT_EQ(scene.atoms[0].species, "Fe");
         EXPECT_FLOAT_EQ(scene.atoms[0].radius, Element_Radius("Fe"));
         // Eleven letters go in and ten are kept.
         EXPECT_EQ(scene.atoms[1].label, "ABCDEFGHIJ");
       }},
      {"matom_outside_and_inside_the_block",
       std::string("MATOM Fe0 Fe 0.1 0.1 0.1\n") + p1_magnetic_tables +
           "ATOM X1 O 0 0 0\nMATOM Fe1 Fe 0.2 0.2 0.2 SCALE 2.0 GROUP\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
       [](const Quaternion&) {
         // Outside the braces a MATOM line makes an ordinary atom. Inside them the ATOM line of X1
         // makes nothing, so X1 appears in neither list.
         ASSERT_EQ(scene.atoms.size(), 1u);
         EXPECT_EQ(scene.atoms[0].label, "Fe0       ");
         ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
         const Scene_Magnetic_Atom& m = scene.magnetic_atoms[0];
         EXPECT_EQ(m.label, "Fe1       ");
         EXPECT_FLOAT_EQ(m.scale, 2.0f);
         EXPECT_TRUE(m.group);
         ASSERT_EQ(m.terms.size(), 1u);
         // The first two numbers of SKP are indices and the third is the real x component, so "SKP
         // 1 1 1 0 0 0 0 0 0" gives (1, 0, 0).
         EXPECT_EQ(m.terms[0].coefficient[0], std::complex<float>(1, 0));
       }},
      {"title_with_cell_gives_a_cube", "Title: a CELL of no numbers\n",
       [](const Quaternion&) {
         // CELL is recognised inside the title's text. With no number to read, the cell falls back
         // to a cube of 10 Å with right angles.
         ASSERT_TRUE(frame.cell);
         EXPECT_EQ(frame.cell->a, 10.0f);
         EXPECT_EQ(frame.cell->c, 10.0f);
         EXPECT_EQ(frame.cell->beta, 90.0f);
       }},
      {"view_along_z_keeps_the_view", "ROTXYZ 90 0 0\nVIEW 0 0 1\nVIEW 0 0 -1\n",
       [](const Quaternion& q) { expect_quaternion(q, {c45, s45, 0, 0}); }},
      {"view_along_x", "VIEW 1 0 0\n", [](const Quaternion& q) { expect_quaternion(q, {c45, 0, s45, 0}); }},
      {"rotax_zero_angle", "ROTXYZ 90 0 0\nROTAX 0 1 0 0\n",
       [](const Quaternion& q) { expect_quaternion(q, identity_quaternion); }},
      {"rotax_zero_axis", "ROTXYZ 90 0 0\nROTAX 30 0 0 0\n",
       [](const Quaternion& q) { expect_quaternion(q, identity_quaternion); }},
      {"last_view_word_of_a_line_wins", "VIEW 1 0 0 ROTXYZ 90 0 0\nSPHERICAL\n",
       [](const Quaternion& q) { expect_quaternion(q, {c45, s45, 0, 0}); }},
      {"box_of_five_numbers", "BOX 0 1 0 1 0\n",
       [](const Quaternion&) {
         // An incomplete BOX is not used in part: x_min would be 0 if the five readable numbers
         // counted, but the default of -0.15 to 1.15 applies.
         ASSERT_TRUE(frame.box);
         EXPECT_FLOAT_EQ(frame.box->x_min, -0.15f);
         EXPECT_FLOAT_EQ(frame.box->z_max, 1.15f);
       }},
      {"second_genr_run_ignored", "GENR -x,-y,-z\nATOM O1 O 0.1 0.2 0.3\nGENR x+1/2,y+1/2,z\n",
       [](const Quaternion&) {
         // The inversion and the identity make 2 operators. The ATOM line ends the run, so the
         // later centring, which would double this to 4, has no effect.
         EXPECT_EQ(frame.space_group.multiplicity, 2);
         ASSERT_EQ(scene.atoms.size(), 1u);
         EXPECT_EQ(scene.atoms[0].copy_count, 2);
       }},
      {"molecule_without_atoms", "MOLECULE\n",
       [](const Quaternion&) {
         EXPECT_TRUE(frame.molecule_mode);
         // With no atom to enclose, the box is inverted, its minimum 2 above its maximum -2. Code
         // that walks the box must not assume that the minimum is the smaller.
         EXPECT_EQ(frame.box->x_min, 2.0f);
         EXPECT_EQ(frame.box->y_max, -2.0f);
       }},
      {"molecule_box_from_the_atoms", "MOLECULE\nATOM C1 C -1.5 0.2 0.3\nATOM C2 C 0.5 2.5 -0.5\n",
       [](const Quaternion&) {
         // The bounds are the extreme coordinates with no margin: x runs from C1's -1.5 to C2's
         // 0.5, and the largest y is C2's 2.5.
         EXPECT_EQ(frame.box->x_min, -1.5f);
         EXPECT_EQ(frame.box->x_max, 0.5f);
         EXPECT_EQ(frame.box->y_max, 2.5f);
         EXPECT_EQ(frame.box->z_min, -0.5f);
       }},
      {"matom_envelope_words",
       std::string(p1_magnetic_tables) +
           "MATOM Fe1 Fe 0 0 0 ENVELOP ENVELOPCOL 0.1 0.2 x EDGE EDGECOL 0.5 x RADIUS 3\nSKP 1 1 1 0 0 0 0 0 0 COLOR 0 "
           "0 1 1\n"
           "MATOM Fe2 Fe 0.5 0 0 ENVELOPCOL 0.1 0.2 0.3 0.4\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
       [](const Quaternion&) {
         ASSERT_EQ(scene.magnetic_atoms.size(), 2u);
         const Scene_Magnetic_Atom& a = scene.magnetic_atoms[0];
         EXPECT_TRUE(a.envelope);
         EXPECT_TRUE(a.edges);
         // Three of the four envelope values: not taken, the first term's colour instead.
         EXPECT_EQ(a.envelope_colour, (Rgba{0, 0, 1, 0.5f}));
         // Unlike the envelope colour, an incomplete edge colour is used in part: the 0.5 before
         // the unreadable word stays, and the rest is 0, 0 and an alpha of 1.
         EXPECT_EQ(a.edge_colour, (Rgba{0.5f, 0, 0, 1}));
         // With EDGE on the line, RADIUS sets the width of the edges.
         EXPECT_FLOAT_EQ(a.edge_width, 3.0f);
         // All four values are readable here, so they are taken as given, alpha included, and the
         // term's colour plays no part.
         EXPECT_EQ(scene.magnetic_atoms[1].envelope_colour, (Rgba{0.1f, 0.2f, 0.3f, 0.4f}));
         EXPECT_FALSE(scene.magnetic_atoms[1].edges);
         // A MATOM line without COLOR takes the element's colour for its terms.
         EXPECT_EQ(scene.magnetic_atoms[1].terms[0].colour, table_colour("Fe"));
       }},
      {"matom_then_lattice_gives_no_atom",
       std::string(p1_magnetic_tables) + "MATOM Fe1 Fe 0 0 0\nLATTICE I\n}\n",
       [](const Quaternion&) {
         // The LATTICE line comes before any SKP, and a magnetic atom without a term is not added.
         EXPECT_TRUE(scene.magnetic_atoms.empty());
         // The tables were stored at the MATOM line, before the letter changed.
         EXPECT_EQ(*scene.magnetic_lattice, "P");
         EXPECT_EQ(scene_reader.lattice_letter, 'I');
       }},
      {"matom_replaced_by_the_next_matom",
       std::string(p1_magnetic_tables) + "MATOM Fe1 Fe 0 0 0\nMATOM Fe2 Fe 0.5 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
       [](const Quaternion&) {
         // Fe1 has no SKP line of its own when Fe2 arrives, so it is dropped; the SKP after Fe2
         // belongs to Fe2 alone.
         ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
         EXPECT_EQ(scene.magnetic_atoms[0].label, "Fe2       ");
       }},
      {"skp_after_k_line_is_a_k_vector",
       std::string(p1_magnetic_tables) + "K 0.5 0 0\nSKP 1 1 2 0 0 0 0 0 0\nMATOM Fe1 Fe 0 0 0\n}\n",
       [](const Quaternion&) {
         // A K line after the tables opens a new run, and the SKP inside it adds a third vector.
         // Its numbers do not count: 1 1 2 gives (0, 0, 0), not (1, 1, 2).
         ASSERT_TRUE(scene.k_vectors);
         ASSERT_EQ(scene.k_vectors->size(), 3u);
         EXPECT_EQ((*scene.k_vectors)[1], (Vec3{0.5f, 0, 0}));
         EXPECT_EQ((*scene.k_vectors)[2], (Vec3{0, 0, 0}));
         EXPECT_TRUE(scene.magnetic_atoms.empty());
       }},
      {"potassium_inside_the_block_is_a_k_vector",
       std::string(p1_magnetic_tables) + "MATOM K1 K 0.25 0.5 0.75\nSKP 1 1 1 0 0 0 0 0 0\nMATOM Fe1 Fe 0 0 0\n}\n",
       [](const Quaternion&) {
         // The species K reads as the K keyword, so K1's position becomes a k-vector and the SKP
         // after it another: with the one from the tables, three. Fe1 then has no SKP left and
         // makes no atom.
         ASSERT_TRUE(scene.k_vectors);
         ASSERT_EQ(scene.k_vectors->size(), 3u);
         EXPECT_EQ((*scene.k_vectors)[1], (Vec3{0.25f, 0.5f, 0.75f}));
         EXPECT_TRUE(scene.magnetic_atoms.empty());
       }},
      {"msym_before_symm_ignored", "{\nMSYM u,v,w,0.5\nSYMM -x,-y,z\nMSYM -u,-v,w,0.0\nMATOM Fe1 Fe 0 0 0\n}\n",
       [](const Quaternion&) {
         // The first MSYM has no SYMM to belong to. The one after SYMM is stored as its first
         // magnetic text, so each inner list pairs with the symmetry text of the same index.
         ASSERT_EQ(scene.symmetry_texts.size(), 1u);
         ASSERT_EQ(scene.magnetic_texts.size(), 1u);
         ASSERT_EQ(scene.magnetic_texts[0].size(), 1u);
         EXPECT_EQ(scene.symmetry_texts[0].substr(0, 8), "-x,-y,z ");
         // The magnetic text keeps its keyword while the symmetry text drops it. Code that parses
         // them must allow for this, and for the blanks that fill the magnetic text to 80
         // characters.
         EXPECT_EQ(scene.magnetic_texts[0][0].substr(0, 16), "MSYM -u,-v,w,0.0");
         EXPECT_EQ(scene.magnetic_texts[0][0].size(), 80u);
       }},
      {"poly_without_radius_gets_the_default_width",
       "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.4 0 0\nBOND Fe1 O1 0 2.5 RADIUS 3.0\n"
       "POLY Fe1\nPOLY Fe1 EDGE EDGECOL 0 0 1 RADIUS 2.0 NODISPLAY\n",
       [](const Quaternion&) {
         // Two POLY lines for one label give two nodes. O1 lies 0.4 × 5 = 2 Å from Fe1, inside the
         // bond limit of 2.5, so both find a ligand.
         ASSERT_EQ(polyhedra.nodes.size(), 2u);
         // The RADIUS 3.0 of the BOND line before does not carry over to POLY.
         EXPECT_FLOAT_EQ(polyhedra.nodes[0].records[0].edge_width, 1.0f);
         EXPECT_FALSE(polyhedra.nodes[0].records[0].edges);
         EXPECT_FLOAT_EQ(polyhedra.nodes[1].records[0].edge_width, 2.0f);
         EXPECT_TRUE(polyhedra.nodes[1].records[0].edges);
         EXPECT_EQ(polyhedra.nodes[1].records[0].edge_colour, (Vec3{0, 0, 1}));
         EXPECT_TRUE(polyhedra.nodes[1].no_display);
         EXPECT_FLOAT_EQ(scene.bonds[0].radius, 3.0f);
       }},
      {"file_ends_in_a_genr_run", "GENR -x,-y,-z\nGENR -x,y,-z", [](const Quaternion&) {
         // A run still open at the end of the file must be closed there, even when its last line
         // has no line end. Identity, inversion and the second line's operator combine to 4;
         // losing that line would leave 2.
         EXPECT_EQ(frame.space_group.multiplicity, 4);
       }},
      {"file_ends_in_a_k_run", "{\nK 0.5 0 0\nK 0 0.5 0", [](const Quaternion&) {
         // The k-vectors wait in the reader until a MATOM line stores them. The file ends first,
         // so the scene gets none.
         EXPECT_FALSE(scene.k_vectors);
       }},
      {"file_ends_in_an_msym_run", "{\nSYMM x,y,z\nMSYM u,v,w,0\n", [](const Quaternion&) {
         EXPECT_TRUE(scene.symmetry_texts.empty());
       }},
      {"file_ends_in_an_skp_run",
       std::string(p1_magnetic_tables) +
           "MATOM Fe1 Fe 0 0 0\nSKP 1 1 0 0 1 0 0 0 0\nCOLOR 0 1 0 1\nSKP 1 1 1 0 0 0 0 0 0",
       [](const Quaternion&) {
         // Here the end of the file does complete the work: the pending atom is added with both
         // terms although the brace never closes.
         ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
         ASSERT_EQ(scene.magnetic_atoms[0].terms.size(), 2u);
         // A COLOR line between two SKP lines colours the term after it; the term before keeps the
         // element's colour.
         EXPECT_EQ(scene.magnetic_atoms[0].terms[1].colour, (Rgba{0, 1, 0, 1}));
         EXPECT_EQ(scene.magnetic_atoms[0].terms[0].colour, table_colour("Fe"));
       }},
  };
  for (const Reader_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case would inherit the lattice letter and colour of the one before, and its
    // result would depend on the order of the table.
    SetUp();
    const Quaternion q = read(c.text);
    // An ASSERT that fails inside check leaves that function alone, so the remaining cases still
    // run.
    c.check(q);
  }
}

TEST_F(Reader, ReloadIgnoresTheViewWords) {
  const std::string path = kvs_test::scratch_file("reload.kvs", "VIEW 1 0 0\nROTXYZ 0 90 0\nATOM O1 O 0 0 0\n");
  // Without a view pointer the rest of the file is still read in full, as the one atom shows.
  Read_Scene_File(path);
  EXPECT_EQ(scene.atoms.size(), 1u);
  Quaternion q{0, 1, 0, 0};
  Read_Scene_File(path, &q);
  expect_quaternion(q, {c45, 0, s45, 0});
}

TEST_F(Reader, ColourAndLatticeLetterSurviveTheRead) {
  // This first file makes no atom; it leaves a colour and a lattice letter behind in the reader.
  read("COLOR 0.1 0.2 0.3 0.4\n{\nLATTICE C\n}\n");
  // The second file has a bare COLOR and no LATTICE line, so both values must come from the file
  // before. Resetting the fixture between the two reads would defeat the test.
  read(std::string("{\nSYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0 0 0 COLOR\nSKP 1 1 1 0 0 0 0 0 0\n}\n") +
       "ATOM O1 O 0 0 0 COLOR\n");
  ASSERT_EQ(scene.atoms.size(), 1u);
  EXPECT_EQ(scene.atoms[0].colour, (Rgba{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(*scene.magnetic_lattice, "C");
}

// Colours given by name (any letter case, the longer name where one holds another) are
// opaque, and every atom of the scene is drawn: one sphere for each of its copies in the box.
TEST_F(Reader, NamedColoursDrawEveryAtom) {
  read("SPACEG P 1\nCELL 5 5 5 90 90 90\nBOX 0 0.99 0 0.99 0 0.99\n"
       "ATOM A1 Fe 0.2 0.2 0.2 COLOR GREY  RADIUS 0.6\nATOM A2 O 0.5 0.5 0.5 color blue\n"
       "ATOM A3 S 0.7 0.7 0.7 COLOR DARKGREEN\nATOM A4 C 0.1 0.6 0.3 COLOR 1 0 0 1\n");
  ASSERT_EQ(scene.atoms.size(), 4u);
  // The third value is dark green: a search that stopped at the GREEN inside DARKGREEN would give
  // another colour.
  const Rgba want[] = {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 1, 1}, {0, 0.39f, 0, 1}, {1, 0, 0, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(scene.atoms[i].label);
    EXPECT_EQ(scene.atoms[i].colour, want[i]);
    // Each sphere is one CallList in the atom's own list. In P 1 an atom has a single copy in this
    // box, since a neighbour such as 1.2 lies beyond 0.99.
    EXPECT_EQ(count(list_body(rec().dump, scene.atoms[i].display_list), "CallList"), 1);
  }
  EXPECT_FLOAT_EQ(scene.atoms[0].radius, 0.6f);

  // The engine's own scene file: its grey lead atom is drawn like the others.
  Read_Scene_File(std::string(KV_SOURCE_DIR) + "/refinement/tests/data/scene/nuclear1.kvs", nullptr);
  ASSERT_EQ(scene.atoms.size(), 3u);
  EXPECT_EQ(scene.atoms[0].colour, (Rgba{0.5f, 0.5f, 0.5f, 1}));
  for (const Scene_Atom& a : scene.atoms) {
    SCOPED_TRACE(a.label);
    EXPECT_EQ(a.colour[3], 1.0f);
    // The expected number is counted afresh from the copies, each shifted by -1, 0 and 1 cells
    // along the three axes, 27 places in all, rather than taken from the drawing code.
    int inside = 0;  // the copies of the cell and its neighbours that lie in the box
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k)
          for (const Vec3& e : a.copies) inside += Inside_Box({e[0] + float(i), e[1] + float(j), e[2] + float(k)});
    EXPECT_EQ(count(list_body(rec().dump, a.display_list), "CallList"), inside);
    // Guards the comparison above, which would also hold for an atom that is not drawn at all, as
    // 0 equals 0.
    EXPECT_GT(inside, 0);
  }
}

TEST_F(Reader, CflFileGivesCellGroupAndAtoms) {
  read("Title  Iron oxide\nCell 5.1 5.2 5.3 90 95 90\nSpgr P 21/c\n"
       "Atom Fe1 Fe 0.1 0.2 0.3 0.5 1.0\nBiso 0.5\nOcc 1.0\nAtom O1 O 0.3 0.1 0.2 0.7\n");
  ASSERT_TRUE(frame.cell);
  EXPECT_FLOAT_EQ(frame.cell->b, 5.2f);
  EXPECT_FLOAT_EQ(frame.cell->beta, 95.0f);
  // P 21/c has four operators. O1 lies on no symmetry element, so it also has four copies; the
  // Biso and Occ lines add no atom.
  EXPECT_EQ(frame.space_group.multiplicity, 4);
  ASSERT_EQ(scene.atoms.size(), 2u);
  EXPECT_EQ(scene.atoms[0].species, "Fe");
  EXPECT_NEAR(scene.atoms[1].position[0], 0.3f, 1e-6f);
  EXPECT_EQ(scene.atoms[1].copy_count, 4);
}

TEST_F(Reader, MissingFileLeavesP1AndTheLists) {
  read("SPACEG F m -3 m\nCELL 4 4 4 90 90 90\nATOM O1 O 0.1 0.2 0.3\n");
  ASSERT_EQ(scene.atoms.size(), 1u);
  // Set by hand to show that a failed read still resets the mode and the space group, although it
  // leaves the atoms and the view untouched.
  frame.molecule_mode = true;
  Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
  // The blanks after the name are trimmed, as the message shows.
  EXPECT_EQ(Read_Scene_File("/nonexistent/kv_studio/none.kvs   ", &q),
            "Cannot open file '/nonexistent/kv_studio/none.kvs': No such file or directory");
  EXPECT_EQ(frame.space_group.multiplicity, 1);
  EXPECT_FALSE(frame.molecule_mode);
  EXPECT_EQ(scene.atoms.size(), 1u);
  EXPECT_EQ(q, (Quaternion{0.5f, 0.5f, 0.5f, 0.5f}));
}

// What a damaged or foreign file is told as: the file and its first bad line. A file that is
// no text leaves the scene shown; a damaged line keeps its fallback and the rest is read.
TEST_F(Reader, DamagedAndBinaryFilesNameTheLine) {
  struct Case {
    const char* what;
    std::string text, message;  // "@" stands for the file
    // The count after the read. Every case starts from a scene of one atom, so 1 for the picture
    // means the old atom stayed, while an empty file clears it and gives 0.
    std::size_t atoms;
  };
  const std::string undrawn = "a value that cannot be drawn (NaN, Inf or beyond 3.4E+38)";
  // The picture's text is built with an explicit length of 16 because it holds zero bytes, at
  // which a plain C string would stop.
  const Case cases[] = {
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "The file @ is not a scene file: line 2 holds binary data", 1},
      {"an atom without its coordinates", "CELL 4 4 4 90 90 90\nATOM O1 O 0.1 x 0.3\nATOM O2 O 0.5 0.5 0.5\n",
       "Error in the scene file @, line 2: ATOM O1 O 0.1 x 0.3", 1},
      {"a cell of words", "! scene\ncell a b c\nATOM O2 O 0.5 0.5 0.5\nBOX 0 1\n",
       "Error in the scene file @, line 2: cell a b c", 1},
      {"a keyword inside a title is no instruction", "TITLE the BOX of Pandora\nATOM O2 O 0.5 0.5 0.5\n", "", 1},
      {"a good file", "CELL 4 4 4 90 90 90\nATOM O1 O 0.1 0.2 0.3\nATOM O2 O 0.5 0.5 0.5\n", "", 2},
      {"a NaN coordinate", "CELL 4 4 4 90 90 90\nATOM O1 O 0.1 NaN 0.3\nATOM O2 O 0.5 0.5 0.5\n",
       "@, line 2: " + undrawn + ": ATOM O1 O 0.1 NaN 0.3", 1},
      {"a cell edge beyond single precision", "! scene\nCELL 1e40 4 4 90 90 90\nATOM O2 O 0.5 0.5 0.5\n",
       "@, line 2: " + undrawn + ": CELL 1e40 4 4 90 90 90", 1},
      {"an infinite colour keeps the colour before", "ATOM O2 O 0.5 0.5 0.5 COLOR 1 -Inf 0 1\n",
       "@, line 1: " + undrawn + ": ATOM O2 O 0.5 0.5 0.5 COLOR 1 -Inf 0 1", 1},
      {"an empty file", "", "The scene file @ is empty: it holds nothing to draw", 0},
      {"comments and blanks only", "! title\n\n   \n", "The scene file @ is empty: it holds nothing to draw", 0},
      {"a last line without a line end is read", "CELL 4 4 4 90 90 90\nATOM O1 O 0.1 0.2 0.3\nATOM O2 O 0.5 0.5 0.5",
       "",
       2},
      {"cut inside the magnetic block", "CELL 4 4 4 90 90 90\nATOM O2 O 0.5 0.5 0.5\n{\nLATTICE P\n",
       "@, line 3: the scene file ends early, inside the magnetic block that begins here", 1},
      {"cut inside a line of the magnetic block", "CELL 4 4 4 90 90 90\nATOM O2 O 0.5 0.5 0.5\n{\nLATT",
       "@, line 3: the scene file ends early, inside the magnetic block that begins here", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    read("ATOM Na1 Na 0 0 0\n");
    const std::string path = kvs_test::scratch_file("case.kvs", c.text);
    std::string want = c.message;
    // Cases that expect no message have no "@", and the position must be tested before it is used.
    if (const auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, path);
    EXPECT_EQ(Read_Scene_File(path), want);
    EXPECT_EQ(scene.atoms.size(), c.atoms);
  }
  // A structure file written by hand may end without a line end.
  EXPECT_EQ(Read_Scene_File(kvs_test::scratch_file("case.cfl", "Cell 4 4 4 90 90 90\nAtom O2 O 0.5 0.5 0.5")), "");
  EXPECT_EQ(scene.atoms.size(), 1u);
}

TEST_F(Reader, SphericalComponentsUseTheLastCell) {
  // Before any CELL line the triple is turned into Cartesian components only.
  read(std::string("SPHERICAL\n") + p1_magnetic_tables + "MATOM Fe1 Fe 0 0 0\nSKP 1 1 2 0 90 0 0 0 0\n}\n");
  // Length 2 with angles 0 and 90 gives x = 2 · sin 90° · cos 0° = 2 and y = z = 0. With the
  // angles swapped the 2 would land on z.
  ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
  const auto& c = scene.magnetic_atoms[0].terms[0].coefficient;
  EXPECT_NEAR(c[0].real(), 2.0f, 1e-6f);
  EXPECT_NEAR(c[1].real(), 0.0f, 1e-6f);
  EXPECT_NEAR(c[2].real(), 0.0f, 1e-6f);
}

// The engine's own scene files, as it writes them.
TEST_F(Reader, EngineSceneFiles) {
  const std::string dir = std::string(KV_SOURCE_DIR) + "/refinement/tests/data/scene/";
  // All zeros is no rotation, so the identity expected below can only have been written by the
  // read.
  Quaternion q{};
  Read_Scene_File(dir + "nuclear_magnetic1.kvs", &q);
  EXPECT_EQ(frame.space_group.multiplicity, 8);
  ASSERT_TRUE(frame.cell);
  EXPECT_FLOAT_EQ(frame.cell->a, 8.48f);
  EXPECT_TRUE(frame.cell->repeat_cells);
  ASSERT_EQ(scene.atoms.size(), 2u);
  EXPECT_EQ(scene.atoms[0].colour, (Rgba{1, 0, 0, 1}));
  EXPECT_TRUE(scene.atoms[1].colour_from_table);
  EXPECT_EQ(*scene.magnetic_lattice, "I");
  ASSERT_EQ(scene.symmetry_texts.size(), 2u);
  ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
  EXPECT_TRUE(scene.magnetic_atoms[0].group);
  ASSERT_EQ(scene.magnetic_atoms[0].terms.size(), 1u);
  EXPECT_FLOAT_EQ(scene.magnetic_atoms[0].terms[0].coefficient[2].real(), 0.99863f);
  EXPECT_FLOAT_EQ(scene.magnetic_atoms[0].terms[0].coefficient[2].imag(), 45.0f);
  expect_quaternion(q, identity_quaternion);

  // Read over the first file without a reset: the counts below hold if the new scene replaces the
  // old one instead of adding to it.
  Read_Scene_File(dir + "spherical1.kvs", &q);
  EXPECT_EQ(frame.space_group.multiplicity, 24);
  ASSERT_EQ(scene.k_vectors->size(), 2u);
  ASSERT_EQ(scene.magnetic_atoms.size(), 2u);
  EXPECT_EQ(scene.magnetic_atoms[0].terms.size(), 2u);
  EXPECT_EQ(scene.magnetic_atoms[0].terms[0].colour, (Rgba{1, 0.64f, 0, 1}));
  expect_quaternion(q, *view_direction_quaternion({1, 1, 0}));
}

// Unreadable numbers after every keyword: each keyword's own fallback, nothing made from
// a line whose values are incomplete.
TEST_F(Reader, UnreadableNumbers) {
  read("BKG 0.1 x 0.3\nBOX 0 1 x\nCELL 5 5 x 90 90 90\nCOLOR 0.2 x\nRADIUS x\n"
       "ATOM O1 O 0.1 x 0.3\nATOM O2 O 0.1 0.2 0.3 COLOR 0.3 RADIUS 0.7\nBOND O2 O2 x 2\nCONN O O 0 x\nCONN O O 0 2\n"
       "POLY\nROTAX 30 x\nVIEW x\n{\nLATTICE\nSCALE x\nK 0.5 x\nKVECT y\nSYMM x,y,z\nMSYM u,v,w,0\n"
       "MATOM Fe1 Fe 0 x 0\nSKP 1 1 1 0 0 0 0 0 0\nMATOM Fe2 Fe 0.5 0.5 0.5 SCALE x\nSKP x\nSKP 1 1 1 0 x\n}\n");
  // Reading stops at the first bad word: 0.1 is kept, the 0.3 behind it is ignored, and the other
  // channels take the default 0.9.
  EXPECT_EQ(frame.background, (Rgba{0.1f, 0.9f, 0.9f, 1}));
  EXPECT_FLOAT_EQ(frame.box->x_max, 1.15f);
  EXPECT_EQ(frame.cell->a, 10.0f);
  ASSERT_EQ(scene.atoms.size(), 1u);
  // An atom colour is filled with zeros instead, alpha included, and the RADIUS later on the line
  // is still found.
  EXPECT_EQ(scene.atoms[0].colour, (Rgba{0.3f, 0, 0, 0}));
  EXPECT_FLOAT_EQ(scene.atoms[0].radius, 0.7f);
  // Of the BOND line and the two CONN lines, the last CONN is the one with readable limits, so it
  // makes the single rule and sets conn_max to 2.
  ASSERT_EQ(scene.bonds.size(), 1u);
  EXPECT_FLOAT_EQ(scene.bonds[0].radius, 1.0f);
  EXPECT_FLOAT_EQ(polyhedra.conn_max, 2.0f);
  EXPECT_EQ(*scene.magnetic_lattice, "P");
  // Bad k-vector lines still count: "K 0.5 x" becomes (0.5, 0, 0) and "KVECT y" takes the second
  // place.
  EXPECT_EQ(scene.k_vectors->size(), 2u);
  EXPECT_EQ((*scene.k_vectors)[0], (Vec3{0.5f, 0, 0}));
  ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
  // Fe1 lacks a readable y, so it is not made, and the SKP after it does not pass to Fe2.
  EXPECT_EQ(scene.magnetic_atoms[0].label, "Fe2       ");
  EXPECT_FLOAT_EQ(scene.magnetic_atoms[0].scale, 1.0f);
  // "SKP x" keeps the zeros of the working array (a term naming no k-vector, left out);
  // "SKP 1 1 1 0 x" gives R = (1, 0, 0).
  ASSERT_EQ(scene.magnetic_atoms[0].terms.size(), 1u);
  EXPECT_EQ(scene.magnetic_atoms[0].terms[0].coefficient[0], std::complex<float>(1, 0));
}

TEST_F(Reader, LongLinesAndLongRuns) {
  std::string text = "ATOM O1 O 0.1 0.2" + std::string(250, ' ') + "0.3\n";  // z beyond the 256th column
  text += "SPACEG P 1 " + std::string(400, 'x') + "\n";
  text += "ATOM O2 O 0.1 0.2 0.3 " + std::string(1000, ' ') + "COLOR 1 0 0 1\n";
  for (int i = 0; i < 300; ++i) text += "GENR -x,-y,-z\n";
  text += "{\n";
  for (int i = 0; i < 30; ++i) text += "K 0.5 0 0\n";
  for (int i = 0; i < 200; ++i) {
    text += "SYMM x,y,z\n";
    // The first SYMM gets 30 MSYM lines to overfill its list; the others get one each.
    for (int j = 0; j < (i == 0 ? 30 : 1); ++j) text += "MSYM u,v,w,0\n";
  }
  text += "MATOM Fe1 Fe 0 0 0\n";
  for (int i = 0; i < 30; ++i) text += "SKP 1 1 1 0 0 0 0 0 0\n";
  text += "}\n";
  read(text);
  // O1 is missing because its z lies past the part of the line that is read. O2 is complete before
  // its long gap, so it loses just the COLOR behind it.
  ASSERT_EQ(scene.atoms.size(), 1u);
  EXPECT_EQ(scene.atoms[0].label, "O2        ");
  EXPECT_TRUE(scene.atoms[0].colour_from_table);
  // Surplus lines are dropped and the first ones kept: 24 of 30 k-vectors, 192 of 200 symmetry
  // texts and, below, 24 of 30 terms.
  EXPECT_EQ(scene.k_vectors->size(), 24u);
  EXPECT_EQ(scene.symmetry_texts.size(), 192u);
  // The last symmetry text kept has its own single MSYM. If the lines of the 8 dropped SYMM were
  // added to it, this would be 9.
  EXPECT_EQ(scene.magnetic_texts[191].size(), 1u);
  ASSERT_EQ(scene.magnetic_atoms.size(), 1u);
  EXPECT_EQ(scene.magnetic_atoms[0].terms.size(), 24u);
}

}  // namespace
