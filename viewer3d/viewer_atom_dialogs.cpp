// The Atoms and Bonds dialogs (a list beside tab pages: adding, changing and deleting atoms,
// the atom display acting at once, adding and deleting bond rules) and the propagation
// vectors of the Magnetic phase dialog. The lists show the scene's lists in their order,
// with a last entry that stands for a new item.
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "viewer3d/kv_studio.h"
#include "viewer3d/scene_lists.h"

namespace kvs {

namespace res = kit::res;

namespace {

// Copies atoms, bond rules and propagation vectors from the scene into list fields, and turns
// edits of the fields beside them into changes of the scene. A fill function keeps the entries it
// shows in `lists`, and the selected index is later looked up there: the text tells a new item
// from an existing one. Insert and delete functions change the scene first and then refill the
// list, which also reloads the fields. Reads and writes of fields go to the dialog selected last,
// so the order of the select_dialog calls matters throughout.
inline constexpr const char* new_atom = "-New atom-";
inline constexpr const char* new_bond = "-New bond-";
inline constexpr const char* new_k_vector = "-New k vector-";

// The entries as last put into each list, to read the selected entry's text.
struct Dialog_Lists {
  // Entry n of a list field is element n - 1 here. That holds because a fill function replaces the
  // kept vector whenever it replaces the options.
  std::vector<std::string> atoms, bonds, k_vectors;
} lists;

std::string trim(const std::string& s) { return fio::trim(s); }
int32_t percent(float v) { return static_cast<int32_t>(v * 100.0f); }

// The selected entry (index from 1, 0 for none) and its text of a list field.
std::pair<int32_t, std::string> selected(int32_t dialog, int32_t field, const std::vector<std::string>& entries) {
  // The dialog stays selected after the return: K_Vector_Insert reads its fields on the strength
  // of that, while callers that need another page must select it afterwards.
  res::select_dialog(dialog);
  const int32_t n = res::get_option(field);
  // An index of 0 or past the end gives an empty text, which matches none of the new-item entries.
  const std::string text = n >= 1 && n <= static_cast<int32_t>(entries.size()) ? entries[static_cast<std::size_t>(n - 1)] : "";
  return {n, text};
}

// Passes one less than the number of entries to put_options: two atoms and the new-atom entry give
// 2, a list with nothing but the new-atom entry gives 0. Fill_K_Vector_List passes the full count
// instead and so does not use this function.
void fill_list(int32_t dialog, int32_t field, std::vector<std::string>& kept, std::vector<std::string> entries) {
  kept = std::move(entries);
  const int32_t n = static_cast<int32_t>(kept.size());
  res::select_dialog(dialog);
  res::put_options(field, kept, n - 1);
}

// Works on the dialog selected last, so the caller selects the page that holds the fields first.
void enable_all(std::initializer_list<int32_t> fields, bool on) {
  for (int32_t f : fields) res::put_state(f, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
}

// Labels and bars switch together; the Display page must be the selected dialog.
void enable_atom_colour(bool on) {
  enable_all({ctl::atom_rgb_labels[0], ctl::atom_rgb_labels[1], ctl::atom_rgb_labels[2], ctl::atom_rgb[0], ctl::atom_rgb[1],
              ctl::atom_rgb[2], ctl::atom_alpha_label, ctl::atom_alpha},
             on);
}

int32_t selected_atom() { return selected(ctl::atoms, ctl::atom_list, lists.atoms).first; }

}  // namespace

// ---- atoms ----

void fill_atom_list() {
  // The list must be filled before the fields are shown, because Show_Selected_Atom asks the list
  // field which entry is selected.
  fill_list(ctl::atoms, ctl::atom_list, lists.atoms, List_Atom_Names());
  Show_Selected_Atom();
}

void Show_Selected_Atom() {
  // The index can also be 0 or that of the new-atom entry; the pages then show whatever
  // Get_Scene_Atom returns for it.
  const Atom_Fields a = Get_Scene_Atom(selected_atom());
  res::select_dialog(ctl::atom_general);
  res::put_text(ctl::atom_label, a.label);
  res::put_text(ctl::atom_symbol, a.species);
  res::put_real(ctl::atom_x, a.position[0]);
  res::put_real(ctl::atom_y, a.position[1]);
  res::put_real(ctl::atom_z, a.position[2]);
  res::put_integer(ctl::atom_multiplicity, a.copy_count);
  res::select_dialog(ctl::atom_display);
  // The box says "shown" while the scene stores "hidden", so the value is inverted here and again
  // wherever the box is read.
  res::put_check(ctl::show_atom, !a.hidden);
  res::put_real(ctl::atom_radius, a.radius);
  for (std::size_t i = 0; i < 3; ++i) res::put_value(ctl::atom_rgb[i], percent(a.colour[i]));
  res::put_value(ctl::atom_alpha, percent(a.colour[3]));
  res::put_radio(a.colour_from_table ? ctl::colour_from_table : ctl::colour_user);
  // The colour bars can be moved only while the atom has a colour of its own.
  enable_atom_colour(!a.colour_from_table);
}

// Reads both pages completely before touching the scene, since the refill at the end overwrites
// their fields.
void Atom_Insert() {
  const auto [n, text] = selected(ctl::atoms, ctl::atom_list, lists.atoms);
  res::select_dialog(ctl::atom_general);
  const std::string label = res::get_text(ctl::atom_label), species = res::get_text(ctl::atom_symbol);
  const Vec3 position{static_cast<float>(res::get_real(ctl::atom_x)), static_cast<float>(res::get_real(ctl::atom_y)),
                      static_cast<float>(res::get_real(ctl::atom_z))};
  res::select_dialog(ctl::atom_display);
  const float radius = static_cast<float>(res::get_real(ctl::atom_radius));
  if (trim(text) == new_atom) {
    // Label and species go to the scene in fixed widths, 10 and 2 characters, both for a new atom
    // and for a changed one.
    Add_Scene_Atom(pad(label, 10), pad(species, 2), position, radius, !res::get_check(ctl::show_atom));
  } else {
    // The show box and the colour bars are left out of this change: they act at once through
    // Atom_Display_Changed.
    Atom_Changes c;
    c.label = pad(label, 10);
    c.species = pad(species, 2);
    c.position = position;
    c.radius = radius;
    c.use_table_colour = res::get_radio(ctl::colour_from_table) == ctl::colour_from_table;
    Modify_Scene_Atom(n, c);
  }
  fill_atom_list();
}

void Atom_Delete() {
  const int32_t n = selected_atom();
  // With nothing selected the scene is left alone, but the list and the fields are still reloaded.
  if (n != 0) Delete_Scene_Atom(n);
  fill_atom_list();
}

// A control of the Display page moved: the selected atom changes at once.
void Atom_Display_Changed(int32_t field) {
  // Must come before the Display page is selected, because it selects the Atoms dialog itself; the
  // other way round, the reads below would go to the wrong dialog.
  const int32_t n = selected_atom();
  res::select_dialog(ctl::atom_display);
  Atom_Changes c;
  if (field == ctl::show_atom) {
    c.hidden = !res::get_check(ctl::show_atom);
  } else if (field == ctl::atom_radius) {
    c.radius = static_cast<float>(res::get_real(ctl::atom_radius));
  } else if (field == ctl::colour_from_table) {
    // get_radio returns the chosen button of the group, so a message for a button that is not the
    // chosen one ends here.
    if (res::get_radio(ctl::colour_from_table) != ctl::colour_from_table) return;
    c.use_table_colour = true;
    Modify_Scene_Atom(n, c);
    enable_atom_colour(false);
    // The atom's colour has just changed to the table's, so the bars are loaded again from the
    // scene.
    Show_Selected_Atom();
    return;
  } else if (field == ctl::colour_user) {
    // Choosing a user colour only unlocks the bars; the scene's colour changes when one of them is
    // moved.
    if (res::get_radio(ctl::colour_from_table) == ctl::colour_user) enable_atom_colour(true);
    return;
  } else if (field == ctl::atom_rgb[0] || field == ctl::atom_rgb[1] || field == ctl::atom_rgb[2] || field == ctl::atom_alpha) {
    // The colour is set as a whole, so all four bars are read whichever one moved. A bar at 50
    // gives 0.5, the reverse of percent.
    c.colour = Rgba{res::get_value(ctl::atom_rgb[0]) / 100.0f, res::get_value(ctl::atom_rgb[1]) / 100.0f,
                    res::get_value(ctl::atom_rgb[2]) / 100.0f, res::get_value(ctl::atom_alpha) / 100.0f};
  } else {
    return;
  }
  // The change carries just the one member set above.
  Modify_Scene_Atom(n, c);
}

// ---- bonds ----

void fill_bond_list() {
  fill_list(ctl::bonds, ctl::bond_list, lists.bonds, List_Bond_Names());
  Show_Selected_Bond();
}

void Show_Selected_Bond() {
  // As with atoms, the index may be 0 or that of the new-bond entry.
  const Bond_Fields b = Get_Scene_Bond(selected(ctl::bonds, ctl::bond_list, lists.bonds).first);
  res::select_dialog(ctl::bond_general);
  res::put_radio(b.by_species ? ctl::by_symbol : ctl::by_label);
  res::put_text(ctl::bond_name1, b.name1);
  res::put_text(ctl::bond_name2, b.name2);
  res::put_real(ctl::bond_min, b.dmin);
  res::put_real(ctl::bond_max, b.dmax);
  res::select_dialog(ctl::bond_display);
  res::put_check(ctl::show_bond, !b.hidden);
  res::put_real(ctl::bond_radius, b.radius);
  // Alpha is the fourth bar of the same array here, while atoms have a separate field for it.
  for (std::size_t i = 0; i < 4; ++i) res::put_value(ctl::bond_rgba[i], percent(b.colour[i]));
  const bool from_atoms = !b.colour_given;
  res::put_radio(from_atoms ? ctl::colour_from_atoms : ctl::bond_colour_user);
  for (std::size_t i = 0; i < 4; ++i) {
    enable_all({ctl::bond_colour_labels[i], ctl::bond_rgba[i]}, !from_atoms);
  }
}

void Bond_Insert() {
  const auto [n, text] = selected(ctl::bonds, ctl::bond_list, lists.bonds);
  // This function only adds: with an existing rule selected it returns before reading or refilling
  // anything, so the typed values stay in the fields.
  if (trim(text) != new_bond) return;
  res::select_dialog(ctl::bond_general);
  const std::string name1 = pad(res::get_text(ctl::bond_name1), 10), name2 = pad(res::get_text(ctl::bond_name2), 10);
  const float dmin = static_cast<float>(res::get_real(ctl::bond_min));
  const float dmax = static_cast<float>(res::get_real(ctl::bond_max));
  const bool by_species = res::get_radio(ctl::by_symbol) == ctl::by_symbol;
  res::select_dialog(ctl::bond_display);
  const float radius = static_cast<float>(res::get_real(ctl::bond_radius));
  const bool hidden = !res::get_check(ctl::show_bond);
  // The same two name fields hold species or atom labels; the radio button decides which kind of
  // rule is added.
  if (by_species)
    Add_Scene_Connection(name1, name2, dmin, dmax, radius, hidden);
  else
    Add_Scene_Bond(name1, name2, dmin, dmax, radius, hidden);
  fill_bond_list();
}

void Bond_Delete() {
  const int32_t n = selected(ctl::bonds, ctl::bond_list, lists.bonds).first;
  // Index 0 means no selection, and then just the list is refilled.
  if (n != 0) Delete_Scene_Bond(n);
  fill_bond_list();
}

// ---- propagation vectors ----

namespace {
// Needs scene.k_vectors to be present and n to lie between 1 and its size; real_vector checks this
// beforehand.
void show_k_vector(int32_t n) {
  const Vec3& k = (*scene.k_vectors)[static_cast<std::size_t>(n - 1)];
  res::select_dialog(ctl::magnetic_phase);
  for (std::size_t i = 0; i < 3; ++i) res::put_real(ctl::k_fields[i], k[i]);
}
// The presence test comes first because the size is read through the optional list. With two
// vectors, entries 1 and 2 pass, and entry 3, the one for a new vector, does not.
bool real_vector(int32_t n, const std::string& text) {
  return scene.k_vectors && n > 0 && n <= static_cast<int32_t>(scene.k_vectors->size()) && trim(text) != new_k_vector;
}
}  // namespace

void Fill_K_Vector_List() {
  std::vector<std::string> entries;
  const std::size_t n = scene.k_vectors ? scene.k_vectors->size() : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3& k = (*scene.k_vectors)[i];
    // The number takes two columns and each component seven with three decimals, so 0.5 appears as
    // 0.500.
    entries.push_back(fio::line("(I2,A,3F7.3)", static_cast<int32_t>(i + 1), std::string("- "), k[0], k[1], k[2]));
  }
  entries.emplace_back(new_k_vector);
  lists.k_vectors = entries;
  res::select_dialog(ctl::magnetic_phase);
  // n + 1 is the position of the new-vector entry: with two vectors it is 3.
  res::put_options(ctl::k_list, lists.k_vectors, static_cast<int32_t>(n + 1));
  if (scene.k_vectors) K_Vector_Selected();
}

void K_Vector_Selected() {
  if (!scene.k_vectors) return;
  const auto [n, text] = selected(ctl::magnetic_phase, ctl::k_list, lists.k_vectors);
  // For the new-vector entry the three fields keep what they hold, so a vector just typed can
  // serve as the start of the next.
  if (real_vector(n, text)) show_k_vector(n);
}

void K_Vector_Insert() {
  const auto [n, text] = selected(ctl::magnetic_phase, ctl::k_list, lists.k_vectors);
  // No select_dialog is needed here, since selected() has just made the Magnetic phase dialog
  // current.
  const Vec3 k{static_cast<float>(res::get_real(ctl::k_fields[0])), static_cast<float>(res::get_real(ctl::k_fields[1])),
               static_cast<float>(res::get_real(ctl::k_fields[2]))};
  if (trim(text) == new_k_vector)
    Add_K_Vector(k);
  else
    Set_K_Vector(n, k);
  // Rebuilds the texts too, because an entry spells out the components that may have changed.
  Fill_K_Vector_List();
}

void K_Vector_Delete() {
  const auto [n, text] = selected(ctl::magnetic_phase, ctl::k_list, lists.k_vectors);
  // Both no selection and the new-vector entry are passed over, so only an existing vector is
  // deleted.
  if (n > 0 && trim(text) != new_k_vector) Delete_K_Vector(n);
  Fill_K_Vector_List();
}

}  // namespace kvs
