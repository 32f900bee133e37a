// The editor's code routines: codes built and split, sharers counted, the name lists of the
// four families, the place of a named code, and the value-and-box cell pairs of the grids.
#include <cmath>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_codes_walk.h"
#include "kit/front_res/front_res.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;

// ---- codes -----------------------------------------------------------------------------------

float Make_Code(int32_t p, float m) {
  // The number and multiplier share one magnitude, so |m| has to stay below 10: Make_Code(3, -0.5)
  // gives -30.5, but Make_Code(2, 12) gives 32, which splits into number 3 and multiplier 2.
  const float magnitude = 10.0f * static_cast<float>(p) + std::fabs(m);
  return m < 0.0f ? -magnitude : magnitude;
}

CodeParts Split_Code(float code) {
  CodeParts out;
  const double a = std::fabs(static_cast<double>(code));
  // The bound keeps the cast to int32_t in range, where it would otherwise be undefined. Such a
  // code, or a NaN, comes back as number 0 and multiplier 0.
  if (!std::isfinite(a) || a > 2.0e9) return out;
  out.p = static_cast<int32_t>(std::trunc(a + 0.5)) / 10;
  // Truncation goes toward zero, so the remainder takes the sign of the code: -30.5 gives -30.5 +
  // 30 = -0.5, with p = 31 / 10 = 3.
  out.m = code - 10.0f * std::trunc(code / 10.0f);
  return out;
}

// No rounding is applied here, so 19.7 counts under number 1 while Split_Code gives it 2.
int32_t visited_code_number(float code) {
  const double a = std::fabs(static_cast<double>(code)) / 10.0;
  if (!std::isfinite(a) || a > 2.0e9) return 0;
  return static_cast<int32_t>(std::trunc(a));
}

void CodeNumberTable::build() {
  // Restarts from a single unused entry for number 0, so build can be called again without adding
  // to earlier counts.
  counts_.assign(1, 0);
  for_each_job_code([this](float c) {
    const int32_t p = visited_code_number(c);
    if (p <= 0) return;
    // The highest number is not known before the walk, so the table grows on demand; its size
    // follows the largest number, not the number of codes.
    if (static_cast<std::size_t>(p) >= counts_.size()) counts_.resize(static_cast<std::size_t>(p) + 1, 0);
    ++counts_[static_cast<std::size_t>(p)];
  });
}

int32_t CodeNumberTable::count(int32_t p) const {
  if (p <= 0 || static_cast<std::size_t>(p) >= counts_.size()) return 0;
  return counts_[static_cast<std::size_t>(p)];
}

int32_t Count_Code_Sharers(float code, const CodeNumberTable* table) {
  const int32_t p = Split_Code(code).p;
  if (p == 0) return -1;
  // The one taken off stands for the parameter itself, which assumes its code is already stored in
  // the job. With three codes on number 4 the result is 2; a number no code carries gives -1.
  if (table) return table->count(p) - 1;
  int32_t n = 0;
  for_each_job_code([&](float c) {
    if (visited_code_number(c) == p) ++n;
  });
  return n - 1;
}

// ---- names -------------------------------------------------------------------------------------

kv::ParamName param_name_of(const kv::ParameterNameKey& key) {
  kv::ParamName name;
  switch (key.family) {
    case kv::Name_Global: kv::Names_Global_Params(key.slot, key.pattern, name); break;
    case kv::Name_Atom: kv::Names_Atom_Params(key.atom, key.slot, key.phase, name); break;
    case kv::Name_Phase: kv::Names_Phase_Params(key.phase, key.slot, key.pattern, name); break;
    case kv::Name_Vector: kv::Names_Profile_Vk(key.phase, key.vector, key.slot, name); break;
    default: break;
  }
  return name;
}

bool family_of_key(std::string_view key, Family& family) {
  std::string k;
  // The cast to unsigned char is needed because tolower is undefined for negative char values. A
  // key shorter than two letters matches nothing.
  for (std::size_t i = 0; i < key.size() && i < 2; ++i)
    k += static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
  if (k == "gl") family = Family::Global;
  else if (k == "xl") family = Family::Atom;
  else if (k == "pa") family = Family::Phase;
  else if (k == "nv") family = Family::Vector;
  else return false;
  return true;
}

RefinableLists& refinable_lists() {
  static RefinableLists lists;
  return lists;
}

void List_Refinable_Params(std::string_view key) {
  Family f;
  if (!family_of_key(key, f)) return;
  RefinableLists& l = refinable_lists();
  const int fi = static_cast<int>(f);
  int32_t n = 0;
  for_each_family_code(f, [&](float c, const kv::ParameterNameKey&) {
    if (visited_code_number(c) >= 1) ++n;
  });
  // The count is stored before the early return, so an empty family must be recognised by its
  // count, not by the size of its names.
  l.count[fi] = n;
  if (n == 0) return;
  std::vector<kv::ParamName>& names = l.names[fi];
  names.clear();
  names.reserve(static_cast<std::size_t>(n));
  // This second walk must apply the same test as the first, so that the list ends up with exactly
  // n names.
  for_each_family_code(f, [&](float c, const kv::ParameterNameKey& k) {
    if (visited_code_number(c) >= 1) names.push_back(param_name_of(k));
  });
  l.allocated[fi] = true;
}

void Free_Refinable_Lists() {
  RefinableLists& l = refinable_lists();
  for (int f = 0; f < N_Families; ++f)
    if (l.allocated[f]) {
      l.names[f].clear();
      // clear alone keeps the capacity; shrink_to_fit asks for the memory back. The count is left
      // as it was.
      l.names[f].shrink_to_fit();
      l.allocated[f] = false;
    }
}

void Locate_Parameter_Name(std::string_view name, kv::ParameterNameKey& key, int32_t& status) {
  kv::Parse_Parameter_Name(name, key, status);
}

// The pointer leads into the shared parameter state: writing through it changes the model, and the
// caller does not own it.
float* code_pointer(const kv::ParameterNameKey& key) {
  kv::Param_State& p = kv::params();
  // Indices are 1-based and both ends are included.
  auto in = [](int32_t v, int32_t hi) { return v >= 1 && v <= hi; };
  switch (key.family) {
    case kv::Name_Global:
      if (in(key.slot, kv::NGL) && in(key.pattern, kv::NPATT)) return &p.Global_Codes(key.slot, key.pattern);
      break;
    case kv::Name_Atom:
      if (in(key.slot, kv::NAT_P) && in(key.atom, kv::NATS)) return &p.Atom_Codes(key.atom, key.slot);
      break;
    case kv::Name_Phase:
      if (in(key.slot, kv::MPAR) && in(key.phase, kv::NPHT) && in(key.pattern, kv::NPATT))
        return &p.Phase_Codes(key.phase, key.slot, key.pattern);
      break;
    case kv::Name_Vector:
      if (in(key.slot, 3) && in(key.phase, kv::NPHT) && in(key.vector, kv::N_EQ))
        return &p.Kvec_Codes(key.phase, key.vector, key.slot);
      break;
    default: break;
  }
  return nullptr;
}

float* code_of_name(std::string_view name) {
  kv::ParameterNameKey key;
  // Starts as a failure, so a name counts as found only once the parser sets 0.
  int32_t status = 1;
  Locate_Parameter_Name(name, key, status);
  return status == 0 ? code_pointer(key) : nullptr;
}

// ---- grids -------------------------------------------------------------------------------------

std::string Get_Code_State(float code, const CodeNumberTable* table) {
  const float a = std::fabs(code);
  if (a <= 0.001f) return "fixed";
  // A newly ticked box yields code 1, which has number 0, so no sharers need counting.
  if (std::fabs(1.0f - a) <= 0.001f) return "refin";
  if (Split_Code(code).p == 0) return "refin";
  // Adding one puts the parameter itself back into the total: codes 21 and 20.5 both carry number
  // 2, so each shows as "refco".
  return Count_Code_Sharers(code, table) + 1 >= 2 ? "refco" : "refin";
}

int32_t state_colour(std::string_view state) {
  if (state == "refco") return 0x0000FF;
  if (state == "refin") return 0xFF0000;
  if (state == "fixed") return 0x000000;
  return kit::no_colour;
}

std::string kit_format(std::string_view format) {
  std::string f = Strip(format);
  // The size test keeps front and back off an empty string and leaves a lone bracket alone.
  if (f.size() >= 2 && f.front() == '(' && f.back() == ')') f = f.substr(1, f.size() - 2);
  return f;
}

void Get_Grid_Code(int32_t grid, int32_t c, int32_t row, float& code) {
  if (!res::get_cell_check(grid, c, row)) code = 0.0f;
  else if (std::fabs(code) < 0.001f) code = 1.0f;
}

void Put_Grid_Value(int32_t grid, int32_t c, int32_t row, float value, std::string_view state, std::string_view format) {
  const int32_t colour = state_colour(state);
  // An unknown state word leaves the cell's colour untouched, yet the value is still written.
  if (colour != kit::no_colour) res::put_cell_colours(grid, c, row, colour);
  res::put_cell_real(grid, c, row, value, kit_format(format));
}

void Put_Grid_Code(int32_t grid, int32_t c, int32_t row, float value, std::string_view state, std::string_view format) {
  Put_Grid_Value(grid, c, row, value, state, format);
  res::put_cell_check(grid, c + 1, row, state != "fixed");
}

void Put_Grid_Code_Plain(int32_t grid, int32_t c, int32_t row, float value, float code, std::string_view format) {
  Put_Grid_Code(grid, c, row, value, std::fabs(code) < 0.001f ? "fixed" : "refin", format);
}

GridScratch& grid_scratch() {
  static GridScratch s;
  return s;
}

bool Update_Grid_Code(const kit::Message& m, int32_t step, std::string_view format, const CodeNumberTable* table) {
  if (m.value1 != m.value2 || m.col_left != m.col_entered || m.row_left != m.row_entered) return false;
  const int32_t c = m.col_entered, row = m.row_entered;
  // The value sits one column left of its box, hence c of at least 2. Testing step first avoids a
  // division by zero. With step 2, a click in column 4 rewrites the value in column 3.
  if (c < 2 || row < 1 || step < 1 || c % step != 0) return false;
  const int32_t grid = m.value1;
  GridScratch& s = grid_scratch();
  // The code is updated before the value is read, so a value that fails to read still leaves the
  // new code in the scratch, with the old value and state.
  Get_Grid_Code(grid, c, row, s.code);
  const double v = res::get_cell_real(grid, c - 1, row);
  if (res::last_error() != res::no_error) return false;
  s.value = static_cast<float>(v);
  s.state = Get_Code_State(s.code, table);
  Put_Grid_Code(grid, c - 1, row, s.value, s.state, format);
  return true;
}

// ---- texts -------------------------------------------------------------------------------------

std::string Strip(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  // Past this check a non-blank character exists, so the search for the last one below cannot
  // fail. Only spaces are removed; tabs stay.
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string factor_text(float x) { return Strip(fio::line("(f12.4)", x)); }

}  // namespace kedlo
