// Refinement codes as the editor's dialogs edit them: building and splitting a code, counting
// the parameters that share a parameter number, the per-family lists of refined parameter
// names, the place of a named parameter's code, and the grid helpers that show a parameter's
// value with its "refine" box and the colour of its code's state. No dialog of its own: the
// constraints, restraints and refinement-parameter dialogs share it.
//
// The editor keeps the codes as codewords (the reading decodes and encodes them again), so a
// code here is sign(m) (10 P + |m|) with parameter number P and multiplier m, 0 when fixed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "refinement/names/kv_param_names.h"

namespace kit {
struct Message;
}

namespace kedlo {

// ---- codes -----------------------------------------------------------------------------------

// sign(m) (10 P + |m|); a multiplier of 0 counts as positive (Make_Code(2, 0) is 20).
float Make_Code(int32_t p, float m);

// P = trunc(|c| + 0.5) div 10 (the magnitude rounded, halves up, then divided by 10), m = the
// remainder of c by 10 with the sign of c. This is the editor's convention for the code of a
// parameter being edited; a code met while walking the job counts as number trunc(|c| / 10).
struct CodeParts {
  int32_t p = 0;
  float m = 0;
};
CodeParts Split_Code(float code);

// Number trunc(|c| / 10) of a code met while walking the job.
int32_t visited_code_number(float code);

// Counts of the parameter numbers over every refinable code of the job: phase by phase the 64
// codes of each atom and the 3 of each vector, then pattern by pattern the 800 slots of each
// phase and the 300 global slots. Built once per page fill or dialog opening: the clicks of a
// page do not change the model, so the table holds until the page stores its codes.
class CodeNumberTable {
 public:
  void build();
  // Codes carrying number p (0 for p outside the table).
  int32_t count(int32_t p) const;

 private:
  std::vector<int32_t> counts_;
};

// The parameters whose code carries the number of `code` (as Split_Code finds it), less one;
// -1 when that number is 0. Without a table the job is walked once.
int32_t Count_Code_Sharers(float code, const CodeNumberTable* table = nullptr);

// ---- name lists ------------------------------------------------------------------------------

// The four families of refinable parameters in the scan order of their lists.
enum class Family { Global = 0, Atom = 1, Phase = 2, Vector = 3 };
inline constexpr int32_t N_Families = 4;

// The name the family's builder gives the parameter at a location.
kv::ParamName param_name_of(const kv::ParameterNameKey& key);

// The family of a key by its first two letters, lower-cased ("glb" gl, "xl", "par" pa, "nvk"
// nv); false for any other key.
bool family_of_key(std::string_view key, Family& family);

struct RefinableLists {
  std::vector<kv::ParamName> names[N_Families];
  int32_t count[N_Families] = {0, 0, 0, 0};
  bool allocated[N_Families] = {false, false, false, false};
  const std::vector<kv::ParamName>& of(Family f) const { return names[static_cast<int>(f)]; }
};
RefinableLists& refinable_lists();

// The names of the family's parameters whose code carries a number of 1 or more, in scan
// order; any other key does nothing. A family that comes out empty keeps count 0 and its
// earlier list.
void List_Refinable_Params(std::string_view key);
void Free_Refinable_Lists();

// The place of a named parameter (the names module's parser). Status 0 when found.
void Locate_Parameter_Name(std::string_view name, kv::ParameterNameKey& key, int32_t& status);
// The code a location addresses, or null for a location outside the model.
float* code_pointer(const kv::ParameterNameKey& key);
// The code of a named parameter, or null when the name is not recognised.
float* code_of_name(std::string_view name);

// ---- grids -----------------------------------------------------------------------------------

// "fixed", "refin" or "refco" (the number shared with another parameter).
std::string Get_Code_State(float code, const CodeNumberTable* table = nullptr);
// Text colour of a state word (0xBBGGRR): red, blue, black; -1 for another word.
int32_t state_colour(std::string_view state);

// The code after the box of cell (c, row): unticked 0; ticked with |code| < 0.001, 1; else kept.
void Get_Grid_Code(int32_t grid, int32_t c, int32_t row, float& code);
// Colours cell (c, row) by the state, writes the value with the format ("(f10.5)" or "f10.5")
// and ticks the box in column c + 1 unless the state is "fixed".
void Put_Grid_Code(int32_t grid, int32_t c, int32_t row, float value, std::string_view state, std::string_view format);
// The same from a code: "fixed" when |code| < 0.001, else "refin".
void Put_Grid_Code_Plain(int32_t grid, int32_t c, int32_t row, float value, float code, std::string_view format);
// Colours and writes the value only.
void Put_Grid_Value(int32_t grid, int32_t c, int32_t row, float value, std::string_view state, std::string_view format);

// The shared current code, value and state word of the grid pages.
struct GridScratch {
  float code = 0;
  float value = 0;
  std::string state = "fixed";
};
GridScratch& grid_scratch();

// A grid's field-changed message: when it stays in one cell whose column is a multiple of
// `step` (a box column), the box sets the current code as Get_Grid_Code does, the value left
// of it is read into the current value, and the pair is coloured and written again. The
// pages load the clicked parameter's code into grid_scratch().code first. A value that does
// not read stops it. True when the pair was rewritten.
bool Update_Grid_Code(const kit::Message& m, int32_t step, std::string_view format,
                      const CodeNumberTable* table = nullptr);

// The edit descriptor of a format given as "(f10.5)" or "f10.5", for the kit.
std::string kit_format(std::string_view format);

// ---- texts -----------------------------------------------------------------------------------

// x in (f12.4) with the leading blanks removed.
std::string factor_text(float x);
// The text without its leading and trailing blanks.
std::string Strip(std::string_view s);

}  // namespace kedlo
