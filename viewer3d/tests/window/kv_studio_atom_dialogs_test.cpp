// The atom and bond dialogs and the propagation vectors: the lists with their final "new"
// entry, Insert and Delete, the Display page acting at once, and the k-vector entries.
#include <gtest/gtest.h>

#include "kit/qt/backend.h"
#include "viewer3d/tests/window/kv_studio_test_support.h"

namespace {

using kvs_test::Viewer;
using kvs_test::data_file;
namespace res = kit::res;

class AtomDialogs : public Viewer {
 public:
  static int32_t selected(int32_t dialog, int32_t list) {
    res::select_dialog(dialog);
    return res::get_option(list);
  }
  static std::string label(std::size_t i) { return fio::trim(kvs::scene.atoms[i].label); }
};

TEST_F(AtomDialogs, AnEmptySceneListsOnlyTheNewAtomAndAnAddedAtomIsSelected) {
  start();
  EXPECT_EQ(kvs::List_Atom_Names().size(), 1u);
  EXPECT_EQ(selected(107, 1069), 0);
  ASSERT_TRUE(act("menu 40015\nselect 1069 1\ntype 1080 \"O1\"\ntype 1081 \"O\"\ntype 1082 \"0.25\"\n"
                  "type 1083 \"0.5\"\ntype 1084 \"0.125\"\ntab 1072 2\ncheck 1101 0\nclick 1070\n"));
  ASSERT_EQ(kvs::scene.atoms.size(), 1u);
  EXPECT_EQ(label(0), "O1");
  EXPECT_EQ(kvs::scene.atoms[0].species, "O ");
  EXPECT_EQ(kvs::scene.atoms[0].position, (kvs::Vec3{0.25f, 0.5f, 0.125f}));
  EXPECT_TRUE(kvs::scene.atoms[0].hidden);
  EXPECT_TRUE(kvs::scene.atoms[0].colour_from_table);
  EXPECT_EQ(selected(107, 1069), 1);  // the new atom, the last real entry
  // Insert on that entry changes the atom in place.
  ASSERT_TRUE(act("tab 1072 1\ntype 1080 \"O2\"\nclick 1070\n"));
  ASSERT_EQ(kvs::scene.atoms.size(), 1u);
  EXPECT_EQ(label(0), "O2");
  // Delete on "-New atom-" does nothing; on the atom it removes it.
  ASSERT_TRUE(act("select 1069 2\nclick 1071\n"));
  EXPECT_EQ(kvs::scene.atoms.size(), 1u);
  ASSERT_TRUE(act("select 1069 1\nclick 1071\n"));
  EXPECT_TRUE(kvs::scene.atoms.empty());
  EXPECT_EQ(selected(107, 1069), 0);
}

TEST_F(AtomDialogs, TheDisplayPageActsAtOnceAndFromTableResetsTheColour) {
  start({data_file("nacl.kvs")});
  ASSERT_TRUE(act("menu 40015\nselect 1069 1\ntab 1072 2\n"));
  const kvs::Rgba file_colour{0.6f, 0.2f, 0.9f, 1.0f};
  EXPECT_EQ(kvs::scene.atoms[0].colour, file_colour);
  res::select_dialog(114);
  EXPECT_EQ(res::get_radio(1107), 1108);
  EXPECT_EQ(res::get_state(1105), kit::FieldState::Enabled);
  ASSERT_TRUE(act("spin 1105 40\n"));
  EXPECT_FLOAT_EQ(kvs::scene.atoms[0].colour[3], 0.4f);
  ASSERT_TRUE(act("spin 1124 100\nspin 1103 1.5\ncheck 1101 0\n"));
  EXPECT_FLOAT_EQ(kvs::scene.atoms[0].colour[0], 1.0f);
  EXPECT_FLOAT_EQ(kvs::scene.atoms[0].radius, 1.5f);
  EXPECT_TRUE(kvs::scene.atoms[0].hidden);
  ASSERT_TRUE(act("click 1107\n"));
  kvs::Rgba table{};
  kvs::Element_Colour(table, "Na");
  EXPECT_EQ(kvs::scene.atoms[0].colour, table);  // all four components
  EXPECT_TRUE(kvs::scene.atoms[0].colour_from_table);
  res::select_dialog(114);
  for (int32_t f : {1121, 1124, 1104, 1105}) EXPECT_EQ(res::get_state(f), kit::FieldState::Disabled) << f;
  ASSERT_TRUE(act("click 1108\n"));
  res::select_dialog(114);
  EXPECT_EQ(res::get_state(1124), kit::FieldState::Enabled);
  EXPECT_EQ(kvs::scene.atoms[0].colour, table);  // nothing else until a track bar moves
  // The page's own Delete button does nothing.
  ASSERT_TRUE(act("click 1112\n"));
  EXPECT_EQ(kvs::scene.atoms.size(), 2u);
}

TEST_F(AtomDialogs, BondInsertOnlyOnTheNewBondEntry) {
  start({data_file("nacl.kvs")});
  ASSERT_EQ(kvs::scene.bonds.size(), 1u);
  EXPECT_EQ(selected(112, 1139), 1);
  ASSERT_TRUE(act("menu 40016\ntype 1168 \"Na1\"\ntype 1169 \"Na1\"\nclick 1142\n"));
  EXPECT_EQ(kvs::scene.bonds.size(), 1u);  // an existing rule cannot be changed here
  ASSERT_TRUE(act("select 1139 2\nclick 1145\ntype 1168 \"Na1\"\ntype 1169 \"Cl1\"\nspin 1149 2.0\nspin 1150 3.5\n"
                  "tab 1141 2\nspin 1156 0.2\nclick 1142\n"));
  ASSERT_EQ(kvs::scene.bonds.size(), 2u);
  const kvs::Scene_Bond& b = kvs::scene.bonds[1];
  EXPECT_FALSE(b.by_species);
  EXPECT_EQ(fio::trim(b.name2), "Cl1");
  EXPECT_FLOAT_EQ(b.dmin, 2.0f);
  EXPECT_FLOAT_EQ(b.dmax, 3.5f);
  EXPECT_FLOAT_EQ(b.radius, 0.2f);
  EXPECT_FALSE(b.colour_given);
  EXPECT_EQ(selected(112, 1139), 2);
  ASSERT_TRUE(act("select 1139 1\nclick 1140\n"));
  ASSERT_EQ(kvs::scene.bonds.size(), 1u);
  EXPECT_FALSE(kvs::scene.bonds[0].by_species);
  res::select_dialog(115);
  EXPECT_EQ(res::get_radio(1144), 1145);  // the page shows the remaining label rule
}

TEST_F(AtomDialogs, KVectorEntriesInsertChangeAndDelete) {
  murv_test::ScratchDir dir("kv_studio_k");
  const std::string path = dir.file("two_k.kvs", slurp(data_file("two_k.kvs")));
  start({path});
  auto entries = [] {
    std::vector<std::string> e;
    for (const kvs::Vec3& k : *kvs::scene.k_vectors) e.push_back(fio::line("(3F7.3)", k[0], k[1], k[2]));
    return e;
  };
  EXPECT_EQ(selected(110, 1113), 3);  // "-New k vector-"
  ASSERT_TRUE(act("menu 40012\ntype 1117 \"0.25\"\ntype 1118 \"0\"\ntype 1119 \"0.125\"\nclick 1120\n"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"  0.500  0.000  0.000", "  0.000  0.000  0.500",
                                                 "  0.250  0.000  0.125"}));
  EXPECT_EQ(selected(110, 1113), 4);
  ASSERT_TRUE(act("select 1113 2\n"));
  res::select_dialog(110);
  EXPECT_DOUBLE_EQ(res::get_real(1119), 0.5);  // the selected vector's components
  ASSERT_TRUE(act("type 1119 \"0.333\"\nclick 1120\n"));
  EXPECT_EQ(entries()[1], "  0.000  0.000  0.333");
  EXPECT_EQ(kvs::scene.k_vectors->size(), 3u);
  EXPECT_EQ(selected(110, 1113), 4);
  ASSERT_TRUE(act("click 1112\n"));  // "-New k vector-" selected: nothing
  EXPECT_EQ(kvs::scene.k_vectors->size(), 3u);
  ASSERT_TRUE(act("select 1113 1\nclick 1112\n"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"  0.000  0.000  0.333", "  0.250  0.000  0.125"}));
  // The entries as the list shows them, and the lattice combo without effect on the file.
  const std::string before = scene_lines();
  ASSERT_TRUE(act("select 1110 7\nclick 2\nmenu 40004\n"));
  EXPECT_EQ(scene_lines(), before);
  EXPECT_NE(slurp(path).find("LATTICE P"), std::string::npos);
  EXPECT_EQ(kit::qt::Backend::instance().dialog(110)->field(1113).items,
            (std::vector<std::string>{" 1-   0.000  0.000  0.333", " 2-   0.250  0.000  0.125", "-New k vector-"}));
}

}  // namespace
