// Symbolic names of the refinement parameters: the naming walk that fills NAMPAR for every
// refined parameter number, the name builders of the five families (atoms, propagation
// vectors, magnetic domains, phase slots of a pattern, global slots of a pattern), the list of
// every name the current model could refine, and the parser that turns a name back into the
// quantity it denotes. The engine and the control-file editor share this module.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "refinement/state/kv_limits.h"
#include "runtime/fstr.h"

namespace kv {

using ParamName = fio::FStr<20>;

// Mark appended to a name whose write needs more than 20 characters.
inline constexpr std::string_view Name_Overflow_Mark = " ..?";

// ---- the walk ----------------------------------------------------------------------------------

// Fills NAMPAR(k) for the parameter numbers k = 1 .. n that the codes use (n is Refined_Count):
// phases before patterns; within a phase atoms (atom by atom, slot by slot), then vectors, then
// domains; within a pattern the phase slots (phase by phase), then the global slots. A number
// shared by several quantities is named by the first met; numbers outside 1 .. n are skipped.
// The numbers come from the number arrays while Codes_Decoded, else from the codewords.
void Set_Parameter_Names(int32_t n);

// ---- the family builders -----------------------------------------------------------------------

// Component 1..3 of vector v of a phase: Kx_1_ph3; another component PVK_unknown1_ph3.
void Names_Profile_Vk(int32_t phase, int32_t vector, int32_t component, ParamName& name);
// Kind 1 population (Pop_MagD_2_ph1), 2 chirality population (Pop_Chir_MagD_2_ph1).
void Names_Magdom_Params(int32_t phase, int32_t kind, int32_t domain, ParamName& name);
// "(a,iW,a,iV)" for a name prefix, first, text, second: W 1..3 by the digits of first, V 1..2
// by those of second. First <= 0 leaves the format as it is.
void Name_Index_Suffix(int32_t first, int32_t second, fio::FStr<12>& format);
// Slot 1..64 of a global atom number of a phase: X_Fe1_ph1, FF3_Fe1_ph1; other slots blank.
void Names_Atom_Params(int32_t atom, int32_t slot, int32_t phase, ParamName& name);
// Slot of a phase in a pattern: Scale_ph1_pat1, Strain8_ph1_pat1, DHG2_ref 1_ph1_pat1.
void Names_Phase_Params(int32_t phase, int32_t slot, int32_t pattern, ParamName& name);
// Global slot 1..300 of a pattern: Zero_pat1, Bck_0_pat1, Laue_flux_1_pat1 (Uni 10).
void Names_Global_Params(int32_t slot, int32_t pattern, ParamName& name);

// ---- the full list and the parser ----------------------------------------------------------

// Families of the parser's key.
inline constexpr int32_t Name_Unknown = 0, Name_Global = 1, Name_Atom = 2, Name_Phase = 3, Name_Vector = 4;

struct ParameterNameKey {
  int32_t family = Name_Unknown;
  int32_t slot = 0;     // atom 1..64, phase 1..800, global 1..300, or the component 1..3
  int32_t atom = 0;     // global atom number (atoms)
  int32_t vector = 0;   // vector number (vectors)
  int32_t phase = 0;    // atoms, phase slots, vectors
  int32_t pattern = 0;  // global and phase slots
  friend bool operator==(const ParameterNameKey&, const ParameterNameKey&) = default;
};

// The list that List_All_Parameter_Names builds (released and built again on each call).
struct NameListState {
  std::vector<ParamName> Parameter_Name_List;
  void reset() { reset_record(*this); }
};
NameListState& name_list();

// Names of every parameter the current model could refine, refined or not, into
// Parameter_Name_List; returns their number. A slot with no name in this model (its builder
// leaves it blank) is not listed, so the first `count` entries are never blank.
int32_t List_All_Parameter_Names();

// The quantity a name denotes (the editor's Locate_Parameter_Name). Status 0 when recognised;
// 1 when no table entry, no slot or no atom fits (the key then all zero); otherwise the status
// of the number read that failed.
void Parse_Parameter_Name(std::string_view name, ParameterNameKey& key, int32_t& status);

}  // namespace kv
