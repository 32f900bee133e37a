// "Constraints Definitions": the parameters whose codes share a parameter number, one tree of
// relations per family (a relation's lead and its terms, each with its factor), and the four
// actions that edit them. Every action writes the codes at once; OK lets the control-file
// layer normalise the codes again when something was edited.
#include <algorithm>
#include <cmath>
#include <functional>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_codes_walk.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "runtime/errors.h"

namespace kedlo {

namespace res = kit::res;

namespace {

// Groups the parameters whose codes carry the same parameter number into relations, shows them as
// one tree per family and lets the user edit them. Dialog_Constraints normalises the codes, names
// the parameters, builds the relation lists, fills the trees and then hands each button to an
// action with the page of the current tab. The actions change the shared ConstraintsState and the
// tree together and, apart from New_Constraint_Relation, also the code of the parameter concerned.
// List and tree are tied by identifiers: relation n has n, its term k has 1000 * n + k. The state
// is sized at opening and emptied at closing, so the actions need the dialog open.
constexpr int32_t Dialog = 129, Tabs = 1443, Factor_Dialog = 246, Names_Combo = 1046, Factor_Field = 1444;
// Pages, Trees and Keys are indexed by the Family value, and Pages also by the tab number less
// one, so the three tables and the tabs must keep the same order.
constexpr int32_t Pages[N_Families] = {279, 285, 284, 281};
constexpr int32_t Trees[N_Families] = {1446, 1448, 1447, 1445};
constexpr const char* Keys[N_Families] = {"glb", "xl", "par", "nvk"};
constexpr std::string_view Factor_Word = "Factor:";

int fam(Family f) { return static_cast<int>(f); }

// False leaves f untouched. Page 0, which the dialog passes when no tab is current, matches no
// entry, and the actions then return without doing anything.
bool family_of_page(int32_t page, Family& f) {
  for (int i = 0; i < N_Families; ++i)
    if (Pages[i] == page) {
      f = static_cast<Family>(i);
      return true;
    }
  return false;
}

// Cuts a longer text as well as filling a shorter one, so what is appended next starts at a fixed
// column. The labels depend on this: the factor part follows 29 characters in a lead and 27 in a
// term.
std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

// For a text of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole text
// is erased, so the result is empty.
std::string without_trailing_blanks(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

// NAMPAR(p) in 20 characters (blank beyond the array).
std::string nampar(int32_t p) {
  const kv::Refinement_Arrays& a = kv::arrays();
  if (!a.NAMPAR.allocated() || p < 1 || p > a.NAMPAR.ubound(1)) return std::string(20, ' ');
  return std::string(a.NAMPAR(p).view());
}

// The name part of a label (before "Factor:") and the factor after it.
std::string label_name(std::string_view label) {
  // Without "Factor:" in the label, at is npos and substr takes the whole label as the name.
  const auto at = label.find(Factor_Word);
  return Strip(label.substr(0, at));
}

// Gives 0 when the word is missing or no number follows it. Stripping the tail lets both spellings
// read alike: "Factor:0.5" from the building and "Factor: 0.5" from the actions give 0.5.
float label_factor(std::string_view label) {
  const auto at = label.find(Factor_Word);
  if (at == std::string_view::npos) return 0.0f;
  const std::string tail = Strip(label.substr(at + Factor_Word.size()));
  try {
    return std::stof(tail);
  } catch (...) {
    return 0.0f;
  }
}

// The label with its factor part written again from column `column` + 1.
std::string edited_label(std::string_view label, std::size_t column, float factor) {
  return padded(label, column) + "Factor: " + factor_text(factor);
}

// The phases given with their vectors in pairs (k, -k) hold them doubled: halved here, the
// constraint step doubles them again.
void halve_paired_vectors() {
  for (int32_t k = 1; k <= std::clamp(kv::runc().Nph, 0, kv::NPHT); ++k)
    if (kv::ph(k).Minus_K_Added == "Y") kv::ph(k).Nvk /= 2;
}

// The constraint step, the decoding with the numbering of bare codes, and the codewords again.
// "" or the message of the step that failed (the vector counts then as before).
std::string normalise_codes() {
  // Element 0 stays unused so that the phase number is the index. The counts are saved before the
  // halving, because a failed constraint step may leave them halved.
  std::array<int32_t, kv::NPHT + 1> nvk{};
  for (int32_t k = 1; k <= kv::NPHT; ++k) nvk[static_cast<std::size_t>(k)] = kv::ph(k).Nvk;
  halve_paired_vectors();
  // The error code and messages are shared by the whole program; without the reset an earlier
  // failure would be taken for one of this step.
  murv::findfmt_error_code = 0;
  murv::findfmt_messages.clear();
  kv::Symmetry_Constraints_Codes(0);
  if (murv::findfmt_error_code != 0) {
    for (int32_t k = 1; k <= kv::NPHT; ++k) kv::ph(k).Nvk = nvk[static_cast<std::size_t>(k)];
    return format_error_message();
  }
  // Decoding comes before encoding: the codewords are written again from the numbering that
  // Set_Codewords sets up. The message is taken between the two, so it tells of the decoding, and
  // the encoding runs even when that failed.
  kv::Set_Codewords();
  const std::string error = murv::findfmt_error_code != 0 ? format_error_message() : "";
  kv::Encode_Codewords();
  return error;
}

// Rebuilds the tree from the relation list alone. A lead is added under parent 0, the top level,
// and before its terms, which name it as their parent. The page is left as the selected dialog, so
// callers select the main one again.
void fill_tree(Family f) {
  const ConstraintsState& s = constraints();
  const int32_t tree = Trees[fam(f)];
  res::select_dialog(Pages[fam(f)]);
  res::tree_clear(tree);
  for (int32_t n = 1; n <= s.relation_count[fam(f)]; ++n) {
    const Constraint_Relation& r = s.relations[fam(f)][static_cast<std::size_t>(n - 1)];
    res::tree_add(tree, n, 0, without_trailing_blanks(r.label));
    for (int32_t k = 1; k <= r.term_count; ++k)
      res::tree_add(tree, r.term_ids[static_cast<std::size_t>(k - 1)], n,
                    without_trailing_blanks(r.term_labels[static_cast<std::size_t>(k - 1)]));
  }
}

// The tree filled again keeping what the user had opened, closed and selected.
void refill_tree(Family f) {
  // Items are matched by identifier, so this suits only changes that keep the numbering, such as a
  // new factor. After a deletion the same identifier can stand for another item.
  const int32_t tree = Trees[fam(f)];
  res::select_dialog(Pages[fam(f)]);
  const std::vector<kit::TreeItem> before = res::tree_items(tree);
  const int32_t selected = res::tree_selected(tree);
  fill_tree(f);
  for (const kit::TreeItem& t : before)
    for (const kit::TreeItem& now : res::tree_items(tree))
      if (now.id == t.id && now.expanded != t.expanded) res::tree_expand(tree, t.id, t.expanded);
  for (const kit::TreeItem& now : res::tree_items(tree))
    if (now.id == selected) res::tree_select(tree, selected);
}

// The family of a page and the item selected in its tree (identifier 0 and a blank label
// when none is).
struct TreeSelection {
  Family f = Family::Global;
  int32_t tree = 0;
  int32_t id = 0;
  std::string label;
};

// True means only that the page has a family. With nothing selected it is still true with
// identifier 0, so each caller checks the identifier itself. The main dialog is selected again on
// return, and an action that writes to the tree must select the page first.
bool selection_of(int32_t page, TreeSelection& sel) {
  if (!family_of_page(page, sel.f)) return false;
  sel.tree = Trees[fam(sel.f)];
  res::select_dialog(page);
  sel.id = res::tree_selected(sel.tree);
  sel.label = res::tree_selected_text(sel.tree);
  res::select_dialog(Dialog);
  return true;
}

// Shows dialog 246 as filled and reads its events until OK or Cancel; on OK the factor typed
// (and the entry chosen) are read. `on_choice` follows the user's choices in the list. False
// for Cancel or a factor that does not read.
bool serve_factor_dialog(const std::function<void(int32_t)>& on_choice, float& factor, int32_t& option) {
  res::show_dialog(res::Show::Modal);
  bool ok = false;
  while (true) {
    dlg::probe(Factor_Dialog, nullptr);
    const kit::Message m = res::wait_message();
    res::select_dialog(Factor_Dialog);
    // Modify_Constraint passes an empty function because its list is disabled, hence the test of
    // on_choice before the call.
    if (m.kind == kit::MsgKind::FieldChanged && m.win == Factor_Dialog && m.value1 == Names_Combo && on_choice)
      on_choice(res::get_option(Names_Combo));
    if (m.kind == kit::MsgKind::PushButton && m.value1 == kit::id_ok) {
      // The option is read before the factor so that last_error tells of the factor field. A
      // factor that does not read closes the dialog as Cancel does, and the values set here must
      // then not be used.
      option = res::get_option(Names_Combo);
      factor = static_cast<float>(res::get_real(Factor_Field));
      ok = res::last_error() == res::no_error;
      break;
    }
    if ((m.kind == kit::MsgKind::PushButton && m.value1 == kit::id_cancel) ||
        dlg::close_requested(m, Factor_Dialog))
      break;
  }
  res::unload_dialog();
  res::select_dialog(Dialog);
  return ok;
}

// The family's names as the list of dialog 246 shows them.
std::vector<std::string> family_names(Family f) {
  const std::vector<kv::ParamName>& names = refinable_lists().of(f);
  std::vector<std::string> items;
  // Bounded by the count as well as by the vector's size, since the vector may be longer than the
  // part in use.
  for (int32_t i = 0; i < refinable_lists().count[fam(f)] && i < static_cast<int32_t>(names.size()); ++i)
    items.emplace_back(names[static_cast<std::size_t>(i)].view());
  return items;
}

// Takes the relation number from 1 and checks no range, so callers compare it with relation_count
// first. The reference points into a vector and must not be kept across an erase or a resize of
// the list.
Constraint_Relation& relation(Family f, int32_t n) {
  return constraints().relations[fam(f)][static_cast<std::size_t>(n - 1)];
}

// Serving dialog 246: the family's names, the factor of the chosen name's code. With
// `start_at_one` a name that is not located shows 1. False for Cancel (or nothing to choose).
bool choose_parameter(Family f, bool start_at_one, std::string& name, float& factor) {
  const std::vector<std::string> items = family_names(f);
  res::load_dialog(Factor_Dialog);
  res::put_options(Names_Combo, items, items.empty() ? 0 : 1);
  // Options count from 1. When the name has no code, the field keeps its number unless
  // start_at_one has just put 1 there; when it has one, the code's own factor replaces that 1.
  auto show_factor = [&](int32_t option) {
    if (start_at_one) res::put_real(Factor_Field, 1.0, "f10.4");
    if (option < 1 || option > static_cast<int32_t>(items.size())) return;
    if (const float* c = code_of_name(items[static_cast<std::size_t>(option - 1)]))
      res::put_real(Factor_Field, Split_Code(*c).m, "f10.4");
  };
  // The first name is preselected without any event from the user, so its factor is put in by hand
  // here.
  show_factor(items.empty() ? 0 : 1);
  int32_t option = 0;
  if (!serve_factor_dialog(show_factor, factor, option)) return false;
  // An empty list leaves the option outside 1..size, so OK counts as a cancel and items is never
  // indexed out of range.
  if (option < 1 || option > static_cast<int32_t>(items.size())) return false;
  name = items[static_cast<std::size_t>(option - 1)];
  return true;
}

}  // namespace

// One state for the program's whole run, created at the first call. Its vectors are empty until
// Dialog_Constraints sizes them.
ConstraintsState& constraints() {
  static ConstraintsState s;
  return s;
}

// ---- building ----------------------------------------------------------------------------------

void Fill_Relation_Terms(std::string_view key, int32_t number, int32_t p) {
  Family f;
  // The relation must already be counted when its terms are filled, because a number above
  // relation_count is turned away here.
  if (!family_of_key(key, f) || number < 1 || number > constraints().relation_count[fam(f)]) return;
  Constraint_Relation& r = relation(f, number);
  // The lead is known by name: of all the codes with number p, the one whose parameter bears this
  // name is left out of the terms.
  const std::string lead = nampar(p);
  int32_t t = 0;
  // Takes a code when its parameter number is p. Number 0 belongs to no refined parameter and is
  // passed over. Once Max_Relation_Terms labels are written, further sharers are left out. The
  // walk below covers all four families, so a relation listed under one family can have terms from
  // another.
  auto visit = [&](float code, const kv::ParameterNameKey& k) {
    const CodeParts parts = Split_Code(code);
    if (parts.p == 0 || parts.p != p || t >= Max_Relation_Terms) return;
    const kv::ParamName name = param_name_of(k);
    if (std::string(name.view()) == lead) return;
    r.term_labels[static_cast<std::size_t>(t)] = padded(name.view(), 27) + std::string(Factor_Word) + factor_text(parts.m);
    ++t;
  };
  // Pattern by pattern the phase slots, then the global slots; then the atoms and vectors of
  // each phase in turn.
  const int32_t np = walk_detail::patterns(), nph = walk_detail::phases();
  kv::Param_State& ps = kv::params();
  for (int32_t n = 1; n <= np; ++n) {
    for (int32_t k = 1; k <= nph; ++k)
      for (int32_t s = 1; s <= kv::MPAR; ++s) visit(ps.Phase_Codes(k, s, n), {kv::Name_Phase, s, 0, 0, k, n});
    for (int32_t s = 1; s <= kv::NGL; ++s) visit(ps.Global_Codes(s, n), {kv::Name_Global, s, 0, 0, 0, n});
  }
  // Atoms are numbered through the phases: if phase 1 has 4 atoms, the first atom of phase 2 is a
  // = 5. The count stops at NATS, the end of the code array.
  int32_t a = 0;
  for (int32_t k = 1; k <= nph; ++k) {
    for (int32_t i = 1; i <= walk_detail::atoms(k) && a < kv::NATS; ++i) {
      ++a;
      for (int32_t s = 1; s <= kv::NAT_P; ++s) visit(ps.Atom_Codes(a, s), {kv::Name_Atom, s, a, 0, k, 0});
    }
    for (int32_t v = 1; v <= walk_detail::vectors(k); ++v)
      for (int32_t j = 1; j <= 3; ++j) visit(ps.Kvec_Codes(k, v, j), {kv::Name_Vector, j, 0, v, k, 0});
  }
  // The terms are the labels written: the lead itself is never one of them.
  r.term_count = t;
  // Identifiers follow from position: term 2 of relation 3 gets 3002. Slots beyond the last term
  // get 0.
  for (int32_t k = 1; k <= Max_Relation_Terms; ++k)
    r.term_ids[static_cast<std::size_t>(k - 1)] = k <= t ? 1000 * number + k : 0;
}

void Build_Constraint_Relations(std::string_view key) {
  Family f;
  if (!family_of_key(key, f)) return;
  ConstraintsState& s = constraints();
  // A head marks a parameter number that already leads a relation of this family. The marks are
  // cleared for each family, so a number shared between families can lead one relation in each of
  // them.
  std::fill(s.heads.begin(), s.heads.end(), false);
  std::vector<Constraint_Relation>& list = s.relations[fam(f)];
  int32_t count = 0;
  s.relation_count[fam(f)] = 0;
  for_each_family_code(f, [&](float code, const kv::ParameterNameKey&) {
    const int32_t g = Count_Code_Sharers(code, &s.sharers);
    if (g < 1 || g > Max_Relation_Terms) return;
    const CodeParts parts = Split_Code(code);
    // The first code met with a given number opens the relation and later ones with that number
    // are skipped. The range test comes before the index into heads, which holds refined + 1
    // elements.
    if (parts.p < 1 || parts.p > s.refined || s.heads[static_cast<std::size_t>(parts.p)]) return;
    if (count >= static_cast<int32_t>(list.size())) return;
    ++count;
    // Raised before Fill_Relation_Terms is called, since that returns at once for a number above
    // the count.
    s.relation_count[fam(f)] = count;
    Constraint_Relation& r = list[static_cast<std::size_t>(count - 1)];
    r = Constraint_Relation{};
    r.number = count;
    r.label = padded(nampar(parts.p), 29) + std::string(Factor_Word) + factor_text(parts.m);
    Fill_Relation_Terms(key, count, parts.p);
    s.heads[static_cast<std::size_t>(parts.p)] = true;
  });
  s.relation_count[fam(f)] = count;
}

// ---- the actions -----------------------------------------------------------------------------------

void New_Constraint_Relation(int32_t page) {
  // Adds a lead without terms to the list and the tree. No code changes here; codes come into play
  // when Add_Constraint puts a term under the lead.
  Family f;
  if (!family_of_page(page, f)) return;
  ConstraintsState& s = constraints();
  int32_t& count = s.relation_count[fam(f)];
  // The list was sized at opening to one slot for each refined parameter, so a full list cannot
  // take another relation.
  if (count >= s.refined || count >= static_cast<int32_t>(s.relations[fam(f)].size())) {
    murv::Show_Error_Box("Exceed limits on List Constraints");
    return;
  }
  std::string name;
  float factor = 0;
  if (!choose_parameter(f, false, name, factor)) return;
  const std::string label = padded(padded(name, 29) + "Factor: " + factor_text(factor), 60);
  ++count;
  Constraint_Relation& r = relation(f, count);
  r = Constraint_Relation{};
  r.number = count;
  r.label = label.substr(0, 50);
  res::select_dialog(page);
  res::tree_add(Trees[fam(f)], count, 0, without_trailing_blanks(label));
  res::select_dialog(Dialog);
  s.modified = true;
}

// Gives the chosen parameter the lead's parameter number with the factor typed, which is what
// makes the two refine together. The term goes into the list, the tree and the code, in that
// order, and the lead's own code stays as it is.
void Add_Constraint(int32_t page) {
  TreeSelection sel;
  if (!selection_of(page, sel)) return;
  const Family f = sel.f;
  const int32_t tree = sel.tree;
  ConstraintsState& s = constraints();
  // Either the lead or one of its terms may be selected: identifier 2 gives relation 2, and 2003
  // gives 2003 / 1000 = 2 as well. Identifier 0, nothing selected, ends in the error box.
  const int32_t n = sel.id > 1000 ? sel.id / 1000 : sel.id;
  if (n <= 0 || n > s.relation_count[fam(f)]) {
    murv::Show_Error_Box("Not found the Parent");
    return;
  }
  Constraint_Relation& r = relation(f, n);
  if (r.term_count >= Max_Relation_Terms) {
    murv::Show_Error_Box("Exceed limits on List Constraints");
    return;
  }
  CodeParts lead;
  if (const float* c = code_of_name(label_name(r.label))) lead = Split_Code(*c);
  std::string name;
  float factor = 0;
  if (!choose_parameter(f, true, name, factor)) return;
  const std::string label = padded(name, 27) + "Factor: " + factor_text(factor);
  // The new term goes at the end, so the identifiers of the existing terms stay valid. With 2
  // terms in relation 4, the new one is k = 3 with identifier 4003.
  const int32_t k = ++r.term_count;
  r.term_ids[static_cast<std::size_t>(k - 1)] = 1000 * n + k;
  r.term_labels[static_cast<std::size_t>(k - 1)] = label.substr(0, 50);
  res::select_dialog(page);
  res::tree_add(tree, 1000 * n + k, n, without_trailing_blanks(label));
  res::select_dialog(Dialog);
  if (float* c = code_of_name(name)) *c = Make_Code(lead.p, factor);
  s.modified = true;
}

// Changes the factor only; the parameter and its number stay. The list entry is written before
// refill_tree, which draws the tree from the list.
void Modify_Constraint(int32_t page) {
  TreeSelection sel;
  if (!selection_of(page, sel) || sel.id <= 0) return;
  const Family f = sel.f;
  const int32_t id = sel.id;
  const std::string& label = sel.label;
  ConstraintsState& s = constraints();
  float factor = label_factor(label);
  float* code = code_of_name(label_name(label));
  CodeParts parts;
  // The code's factor is preferred to the one read from the label, which is text. The label's
  // serves only when the name has no code.
  if (code) {
    parts = Split_Code(*code);
    factor = parts.m;
  }
  const std::vector<std::string> items = family_names(f);
  int32_t chosen = 0;
  // The name is sought with its blanks up to 20 characters, so "AB" does not match a label that
  // starts with "ABC". Without a match, chosen stays 0.
  for (std::size_t i = 0; i < items.size() && chosen == 0; ++i)
    if (label.find(padded(items[i], 20)) != std::string::npos) chosen = static_cast<int32_t>(i) + 1;
  res::load_dialog(Factor_Dialog);
  res::put_real(Factor_Field, factor, "f10.4");
  res::put_options(Names_Combo, items, chosen);
  res::put_state(Names_Combo, kit::FieldState::Disabled);
  int32_t option = 0;
  if (!serve_factor_dialog({}, factor, option)) return;
  const bool term = id > 1000;
  // The column must be the one the label was built with, 27 for a term and 29 for a lead, or part
  // of the name would be cut or the factor would shift.
  const std::string now = edited_label(label, term ? 27 : 29, factor);
  const int32_t n = term ? id / 1000 : id;
  if (n >= 1 && n <= s.relation_count[fam(f)]) {
    Constraint_Relation& r = relation(f, n);
    const int32_t k = id % 1000;
    if (!term) r.label = now.substr(0, 50);
    else if (k >= 1 && k <= r.term_count) r.term_labels[static_cast<std::size_t>(k - 1)] = now.substr(0, 50);
  }
  refill_tree(f);
  res::select_dialog(Dialog);
  // The parameter number read before the dialog is put back with the new factor, so the parameter
  // stays in its relation.
  if (code) *code = Make_Code(parts.p, factor);
  s.modified = true;
}

// Removes one term, or the whole relation when the lead or its only term is selected. Afterwards
// positions and identifiers run without gaps again, which the other actions rely on when they
// split an identifier.
void Delete_Constraint(int32_t page) {
  TreeSelection sel;
  if (!selection_of(page, sel)) return;
  const Family f = sel.f;
  const int32_t tree = sel.tree;
  const std::string& label = sel.label;
  ConstraintsState& s = constraints();
  const int32_t n = sel.id > 1000 ? sel.id / 1000 : sel.id;
  const int32_t term = sel.id > 1000 ? sel.id % 1000 : 0;
  int32_t& count = s.relation_count[fam(f)];
  if (n <= 0 || n > count) {
    murv::Show_Error_Box("Not found the Parent");
    return;
  }
  res::select_dialog(page);
  // Read before fill_tree, which clears the tree and with it the open or closed state.
  const bool expanded = res::tree_is_expanded(tree, n);
  // The parameter leaves the relation: refined on its own, without a number yet.
  if (float* c = code_of_name(label_name(label))) *c = 1.0f;
  std::vector<Constraint_Relation>& list = s.relations[fam(f)];
  Constraint_Relation& r = relation(f, n);
  // At least two terms are needed here, so that one remains after the removal; a lead without
  // terms would relate nothing.
  const bool term_only = term >= 1 && term <= r.term_count && r.term_count >= 2;
  if (term_only) {
    // Only labels move down, as identifiers belong to positions. Removing term 2 of 4 moves labels
    // 3 and 4 to places 2 and 3, then clears label and identifier of place 4.
    for (int32_t k = term; k < r.term_count; ++k)
      r.term_labels[static_cast<std::size_t>(k - 1)] = r.term_labels[static_cast<std::size_t>(k)];
    r.term_labels[static_cast<std::size_t>(r.term_count - 1)].clear();
    r.term_ids[static_cast<std::size_t>(r.term_count - 1)] = 0;
    --r.term_count;
  } else {
    // A blank relation is added at the end so that the list keeps its size, which
    // New_Constraint_Relation takes as its limit.
    list.erase(list.begin() + (n - 1));
    list.emplace_back();
    --count;
    // The relations behind the gap take new numbers: after relation 2 is deleted, the former 3
    // becomes 2 and its term 3001 becomes 2001. With stale identifiers a selection would lead to
    // the wrong relation.
    for (int32_t j = n; j <= count; ++j) {
      Constraint_Relation& moved = relation(f, j);
      moved.number = j;
      for (int32_t k = 1; k <= moved.term_count; ++k) moved.term_ids[static_cast<std::size_t>(k - 1)] = 1000 * j + k;
    }
  }
  fill_tree(f);
  if (term_only) res::tree_expand(tree, n, expanded);
  res::select_dialog(Dialog);
  s.modified = true;
}

// ---- the dialog ------------------------------------------------------------------------------------

void Dialog_Constraints() {
  ConstraintsState& s = constraints();
  // NAMPAR carries the names of the limit lines as the file gave them: the naming below is
  // for the trees only, the file's names come back at closing.
  kv::Refinement_Arrays& a = kv::arrays();
  // Stays empty when NAMPAR is not allocated, and restore_names then does nothing.
  std::vector<fio::FStr<20>> saved_names;
  if (a.NAMPAR.allocated())
    for (int32_t p = 1; p <= a.NAMPAR.ubound(1); ++p) saved_names.push_back(a.NAMPAR(p));
  auto restore_names = [&] {
    for (std::size_t i = 0; i < saved_names.size(); ++i) a.NAMPAR(static_cast<int32_t>(i) + 1) = saved_names[i];
  };
  const std::string error = normalise_codes();
  if (!error.empty()) {
    murv::Show_Error_Box(error);
    return;
  }
  s.modified = false;
  const int32_t n = kv::codes().Refined_Count;
  kv::Set_Parameter_Names(n);
  if (n < 1) {
    // The names were already replaced by Set_Parameter_Names, so this early return has to put them
    // back too.
    restore_names();
    murv::Show_Error_Box("Nor refinable parameters were found!");
    return;
  }
  s.refined = n;
  // The sharers are counted on the normalised codes and must be ready before
  // Build_Constraint_Relations asks for them.
  s.sharers.build();
  for (int i = 0; i < N_Families; ++i) {
    // One slot for each refined parameter is enough for the building, since a number leads at most
    // one relation in a family.
    s.relations[i].assign(static_cast<std::size_t>(n), Constraint_Relation{});
    s.relation_count[i] = 0;
    refinable_lists().count[i] = 0;
  }
  for (const char* key : Keys) List_Refinable_Params(key);
  // One element more than the parameters, because parameter numbers start at 1 and serve as the
  // index.
  s.heads.assign(static_cast<std::size_t>(n) + 1, false);
  for (const char* key : Keys) Build_Constraint_Relations(key);

  res::load_dialog(Dialog);
  // Without a propagation vector in any phase the vector page is switched off, and its tree is not
  // filled either.
  bool vectors = false;
  for (int32_t k = 1; k <= walk_detail::phases(); ++k) vectors = vectors || kv::ph(k).Nvk > 0;
  if (!vectors) res::put_tab_page_state(Tabs, 4, false);
  for (int i = 0; i < N_Families; ++i)
    if (i != fam(Family::Vector) || vectors) fill_tree(static_cast<Family>(i));
  res::select_dialog(Dialog);
  res::show_dialog(res::Show::SemiModeless);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  while (true) {
    dlg::probe(Dialog, nullptr);
    const kit::Message m = res::wait_message();
    res::select_dialog(Dialog);
    if (dlg::close_requested(m, Dialog)) break;
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (m.value1 == kit::id_ok) {
      if (s.modified) {
        const std::string failed = normalise_codes();
        if (!failed.empty()) murv::Show_Error_Box(failed);
      }
      break;
    }
    // Cancel and closing the window skip the normalising but do not take back codes that an action
    // has written. That is why mark_edited after the loop looks at modified whichever way the
    // dialog ended.
    if (m.value1 == kit::id_cancel) break;
    if (m.value1 == kit::id_help) {
      res::show_help(editor().Manual_Dir + "dialog_constraints.htm");
      continue;
    }
    const int32_t tab = res::current_tab(Tabs);
    const int32_t page = tab >= 1 && tab <= N_Families ? Pages[tab - 1] : 0;
    switch (m.value1) {
      case 1449: New_Constraint_Relation(page); break;
      case 1454: Add_Constraint(page); break;
      case 1455: Delete_Constraint(page); break;
      case 1453: Modify_Constraint(page); break;
      default: break;
    }
    res::select_dialog(Dialog);
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  if (s.modified) mark_edited();
  res::select_dialog(Dialog);
  res::unload_dialog();
  restore_names();
  for (int i = 0; i < N_Families; ++i) {
    s.relations[i].clear();
    s.relation_count[i] = 0;
  }
  s.heads.clear();
  Free_Refinable_Lists();
}

// Fills only empty entries, so a dialog bound earlier stays in place.
void bind_code_dialogs() {
  EditorDialogs& d = editor_dialogs();
  if (!d.Dialog_Constraints) d.Dialog_Constraints = Dialog_Constraints;
  if (!d.Dialog_Restraints) d.Dialog_Restraints = Dialog_Restraints;
}

}  // namespace kedlo
