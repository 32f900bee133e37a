// The dialogs over the refinement codes: "Constraints Definitions" (the parameters tied by a
// shared parameter number, one tree per family, edited by four actions) and "Restraints
// Information" (limits, linear restraints and a phase's soft restraints).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/kedlo_codes.h"

namespace kedlo {

// ---- constraints ---------------------------------------------------------------------------------

inline constexpr int32_t Max_Relation_Terms = 50;

// One relation: its lead parameter's name and factor, and the other parameters on its number.
struct Constraint_Relation {
  int32_t number = 0;                 // position in its list, 1..
  std::string label;                  // name in 29 columns, "Factor:" and the factor (50 characters at most)
  int32_t term_count = 0;
  std::array<int32_t, Max_Relation_Terms> term_ids{};  // 1000 number + k
  std::array<std::string, Max_Relation_Terms> term_labels{};  // name in 27 columns, "Factor:", factor
};

struct ConstraintsState {
  std::vector<Constraint_Relation> relations[N_Families];
  int32_t relation_count[N_Families] = {0, 0, 0, 0};
  std::vector<bool> heads;  // parameter numbers already heading a relation of the family built
  int32_t refined = 0;      // the number of refined parameters at opening
  bool modified = false;
  CodeNumberTable sharers;
};
ConstraintsState& constraints();

// The relation list of the family of `key` ("glb", "xl", "par", "nvk") from the current codes.
void Build_Constraint_Relations(std::string_view key);
// The term labels of relation `number` of the family, led by parameter number p.
void Fill_Relation_Terms(std::string_view key, int32_t number, int32_t p);
void Dialog_Constraints();

// The four actions on the family whose page is shown (page dialog 279, 285, 284 or 281).
void New_Constraint_Relation(int32_t page);
void Add_Constraint(int32_t page);
void Modify_Constraint(int32_t page);
void Delete_Constraint(int32_t page);

// ---- restraints ----------------------------------------------------------------------------------

void Dialog_Restraints();

// Rotation code of a list entry (codes 1..24 at entries 3..26, 25..36 at 28..39), 0 for the
// blank entry and the two headings; and the entry of a code (1 for 0 or a code beyond 36).
int32_t rotation_code_of_entry(int32_t entry);
int32_t rotation_entry_of_code(int32_t code);
// The 39 entries of the rotation lists.
const std::vector<std::string>& rotation_entries();

// ---- binding -----------------------------------------------------------------------------

// Binds the dialogs above into editor_dialogs() where nothing else is bound.
void bind_code_dialogs();

}  // namespace kedlo
