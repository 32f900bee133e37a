// The list of every parameter name the current model could refine, and the parser that
// turns a name of the atom, vector, phase-slot or global-slot family back into its quantity.
// Among table texts that begin one another the longest that fits wins (X_RGB_ before X_,
// Dtt1t before Dtt1); a numbered text parses to the slot its number names (Shf 21 to 84).
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_params.h"
#include "runtime/list.h"

namespace kv {

namespace {

// ---- the parser's tables ---------------------------------------------------------------------

struct Entry {
  std::string text;
  int32_t slot;
};

// Texts sorted longest first, so that the first entry a name begins with is the longest.
std::vector<Entry> longest_first(std::vector<Entry> v) {
  std::stable_sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) { return a.text.size() > b.text.size(); });
  return v;
}

const std::vector<Entry>& atom_prefixes() {
  static const std::vector<Entry> t = longest_first({
      {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"Biso_", 4},   {"Occ_", 5},    {"C1_", 6},
      {"Rx_", 6},     {"Rmom_", 6},   {"Mr_", 6},     {"C2_", 7},     {"Ry_", 7},     {"RPhi_", 7},
      {"ThRGB_", 7},  {"Mi_", 7},     {"C3_", 8},     {"Rz_", 8},     {"RThet_", 8},  {"PhRGB_", 8},
      {"HChi_", 8},   {"C4_", 9},     {"Ix_", 9},     {"Imon_", 9},   {"Dm_In_", 9},  {"HPhi_", 9},
      {"PhCon_", 9},  {"C5_", 10},    {"Iy_", 10},    {"IPhi_", 10},  {"TheIn_", 10}, {"HThet_", 10},
      {"ThCon_", 10}, {"C6_", 11},    {"Iz_", 11},    {"IThet_", 11}, {"PhiIn_", 11}, {"Mphas_", 12},
      {"X_RGB_", 12}, {"C7_", 13},    {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"bet22_", 14},
      {"Z_RGB_", 14}, {"C9_", 15},    {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17},
      {"bet23_", 18},
  });
  return t;
}

const std::vector<Entry>& global_bases() {
  static const std::vector<Entry> t = longest_first({
      {"Zero", 1},    {"SyCos", 2},   {"Dtt1", 2},       {"SySin", 3},     {"Dtt2", 3},       {"Ztherm", 4},
      {"Dtt1t", 5},   {"Dtt2t", 6},   {"Xcross", 7},     {"Wcross", 8},    {"Lambda", 9},     {"TOF_2Theta", 9},
      {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Lambda_rat", 13},
  });
  return t;
}

// Slot of scale factor n of integrated data (Scale1 .. Scale24), and of domain fraction n
// (Dom_x1 .. Dom_x23, which take the scale slots after the first).
int32_t scale_slot(int32_t n) {
  static constexpr int32_t slots[] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26,
                                      27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  return slots[n - 1];
}

const std::vector<Entry>& phase_bases() {
  static const std::vector<Entry> t = [] {
    std::vector<Entry> v = {
        {"Scale", 1},     {"Bover", 2},     {"Sig-2", 3},     {"U-left", 3},    {"U-cagl", 3},   {"Sig-1", 4},
        {"V-left", 4},    {"V-cagl", 4},    {"Sig-0", 5},     {"W-left", 5},    {"W-cagl", 5},   {"Or1", 12},
        {"Ext1", 13},     {"Or2", 13},      {"Ext2", 14},     {"Alpha0", 14},   {"Asym1", 14},   {"Ext3", 15},
        {"XTOF", 15},     {"X-left", 15},   {"X-tan", 15},    {"Ext4", 16},     {"YTOF", 16},    {"Y-left", 16},
        {"Y-cos", 16},    {"Ext5", 17},     {"ExtTOF", 17},   {"EtaPV", 17},    {"MPears", 17},  {"Ext6", 18},
        {"Ext7", 19},     {"LorStr", 33},   {"Z1", 34},       {"G-Size", 34},   {"Beta0", 35},   {"Asym2", 35},
        {"x-Lamb1_2", 35}, {"Alpha1", 36},  {"Asym3", 36},    {"Beta1", 37},    {"Asym4", 37},   {"Shift1", 38},
        {"Shift2", 39},   {"Chir_frac", 39}, {"Shift3", 40},  {"TOF_Abs1", 41}, {"SL_asym", 41}, {"Shp1", 41},
        {"TOF_Abs2", 42}, {"DL_asym", 42},  {"Shp2", 42},     {"U-Lam2", 43},   {"V-Lam2", 44},  {"W-Lam2", 45},
        {"Gam-2", 46},    {"U-Rght", 46},   {"Gam-1", 47},    {"V-Rght", 47},   {"Gam-0", 48},   {"W-Rght", 48},
        {"LStr", 49},     {"EtaRght0", 49}, {"LSiz", 50},     {"X-Rght", 50},   {"Z0", 51},      {"L-Size", 51},
        {"Alph0t", 60},   {"Beta0t", 61},   {"Alph1t", 62},   {"Beta1t", 63},   {"phZero", 95},  {"phSyCos", 96},
        {"phSySin", 97},
    };
    const char* cell = "ABCDEF";
    for (int32_t i = 0; i < 6; ++i) v.push_back({std::string("Cell_") + cell[i], 6 + i});
    for (int32_t n = 1; n <= 15; ++n) v.push_back({"Strain" + std::to_string(n), n + 17});
    for (int32_t n = 1; n <= 9; ++n) v.push_back({"Size" + std::to_string(n), n + 50});
    for (int32_t n = 1; n <= 24; ++n) v.push_back({"Scale" + std::to_string(n), scale_slot(n)});
    for (int32_t n = 1; n <= 23; ++n) v.push_back({"Dom_x" + std::to_string(n), scale_slot(n + 1)});
    return longest_first(std::move(v));
  }();
  return t;
}

// A text followed by a number: slot = base + step * number, the number within 1 .. max
// (0 .. max when min is 0). Special-reflection slots count from the phase's Last_Slot.
struct NumberedEntry {
  std::string_view text;
  int32_t base, step, min, max;
  bool from_last_slot = false;
};
constexpr NumberedEntry phase_numbered[] = {
    {"PO_MDol_", 83, 2, 1, 5},   {"PO_Frac_", 84, 2, 1, 5},   {"DHG2_ref", -2, 3, 1, 235, true},
    {"DHLo_ref", -1, 3, 1, 235, true}, {"Shft_ref", 0, 3, 1, 235, true}, {"D2_Shf", 63, 1, 1, 6},
    {"D4_Shf", 69, 1, 1, 15},    {"Shf", 63, 1, 1, 21},
};
constexpr NumberedEntry global_numbered[] = {
    {"Laue_DEff_", 0, 1, 1, 12}, {"Laue_flux_", 40, 1, 1, 260}, {"Laue_Abs_", 12, 1, 1, 28}, {"Bck_", 14, 1, 0, 286},
};

// ---- text helpers ------------------------------------------------------------------------------

bool begins_nocase(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && fio::feq_nocase(s.substr(0, p.size()), p);
}
bool equal_nocase(std::string_view a, std::string_view b) { return a.size() == b.size() && fio::feq_nocase(a, b); }

// A number read in free format from a piece of the name; its status.
int32_t read_number(std::string_view text, int32_t& v) { return fio::read_list(text, v).code; }

// The longest table entry equal to the text, else the longest the text begins with; null when none.
const Entry* find_entry(const std::vector<Entry>& table, std::string_view text) {
  for (const Entry& e : table)
    if (equal_nocase(text, e.text)) return &e;
  for (const Entry& e : table)
    if (begins_nocase(text, e.text)) return &e;
  return nullptr;
}

// The slot of a numbered text the base begins with: 0 with no such text, -1 with a number
// that is out of range. A failed read gives its status in `status`.
int32_t numbered_slot(std::span<const NumberedEntry> table, std::string_view base, int32_t last_slot,
                      int32_t& status) {
  for (const NumberedEntry& e : table) {
    if (!begins_nocase(base, e.text)) continue;
    int32_t n = 0;
    status = read_number(base.substr(e.text.size()), n);
    if (status != 0) return 0;
    if (n < e.min || n > e.max) return -1;
    return (e.from_last_slot ? last_slot : 0) + e.base + e.step * n;
  }
  return 0;
}

// ---- the families --------------------------------------------------------------------------------

int32_t first_atom_of(int32_t phase) {
  int32_t a = 0;
  for (int32_t k = 1; k < phase; ++k) a += ph(k).Nat;
  return a;
}

// The atom of the phase whose trimmed label is the text; 0 when none.
int32_t atom_with_label(int32_t phase, std::string_view label) {
  const int32_t first = first_atom_of(phase);
  for (int32_t i = 1; i <= ph(phase).Nat && first + i <= NATS; ++i)
    if (atom(first + i).Atom_Label.trimmed() == label) return first + i;
  return 0;
}

bool valid_phase(int32_t phase) { return phase >= 1 && phase <= runc().Nph && phase <= NPHT; }

// Atom names: prefix + label, or FFj_ + label; "Mphas_" is slot 8 in a Jbt 5 phase.
int32_t parse_atom(std::string_view body, int32_t phase, ParameterNameKey& key) {
  if (begins_nocase(body, "FF")) {
    const std::size_t u = body.find('_');
    int32_t j = 0;
    if (u == std::string_view::npos) return 1;
    if (const int32_t st = read_number(body.substr(2, u - 2), j); st != 0) return st;
    if (j < 1 || j > NAT_P - 18) return 1;
    key.slot = j + 18;
    key.atom = atom_with_label(phase, body.substr(u + 1));
    return key.atom == 0 ? 1 : 0;
  }
  for (const Entry& e : atom_prefixes()) {
    if (!begins_nocase(body, e.text)) continue;
    const int32_t a = atom_with_label(phase, body.substr(e.text.size()));
    if (a == 0) continue;  // a shorter prefix with a longer label may fit
    key.slot = (e.slot == 12 && ph(phase).Jbt == 5 && equal_nocase(e.text, "Mphas_")) ? 8 : e.slot;
    key.atom = a;
    return 0;
  }
  return 1;
}

int32_t parse_phase_base(std::string_view base, int32_t phase, ParameterNameKey& key) {
  for (const Entry& e : phase_bases())
    if (equal_nocase(base, e.text)) return key.slot = e.slot, 0;
  const Phase_Controls& f = ph(phase);
  for (int32_t i = 1; i <= f.Furth && i <= N_MODE_AMPLITUDES; ++i)
    if (equal_nocase(base, f.Furth_Name(i).trimmed())) return key.slot = PS_Further + i, 0;
  int32_t status = 0;
  const int32_t s = numbered_slot(phase_numbered, base, params().Last_Slot(phase), status);
  if (status != 0) return status;
  if (s > 0 && s <= MPAR) return key.slot = s, 0;
  if (s != 0) return 1;
  const Entry* e = find_entry(phase_bases(), base);
  if (e == nullptr) return 1;
  key.slot = e->slot;
  return 0;
}

int32_t parse_global_base(std::string_view base, ParameterNameKey& key) {
  for (const Entry& e : global_bases())
    if (equal_nocase(base, e.text)) return key.slot = e.slot, 0;
  int32_t status = 0;
  const int32_t s = numbered_slot(global_numbered, base, 0, status);
  if (status != 0) return status;
  if (s > 0 && s <= NGL) return key.slot = s, 0;
  if (s != 0) return 1;
  const Entry* e = find_entry(global_bases(), base);
  if (e == nullptr) return 1;
  key.slot = e->slot;
  return 0;
}

int32_t parse_name(std::string_view s, ParameterNameKey& key) {
  const std::size_t at_pat = s.rfind("_pat");
  const std::size_t at_ph = s.substr(0, at_pat == std::string_view::npos ? s.size() : at_pat).rfind("_ph");
  const bool has_pat = at_pat != std::string_view::npos, has_ph = at_ph != std::string_view::npos;
  if (has_pat && !has_ph) {
    key.family = Name_Global;
    if (const int32_t st = read_number(s.substr(at_pat + 4), key.pattern); st != 0) return st;
    if (key.pattern < 1 || key.pattern > NPATT) return 1;
    return parse_global_base(s.substr(0, at_pat), key);
  }
  if (!has_ph) return 1;
  if (has_pat) {
    key.family = Name_Phase;
    if (const int32_t st = read_number(s.substr(at_ph + 3, at_pat - at_ph - 3), key.phase); st != 0) return st;
    if (const int32_t st = read_number(s.substr(at_pat + 4), key.pattern); st != 0) return st;
    if (!valid_phase(key.phase) || key.pattern < 1 || key.pattern > NPATT) return 1;
    return parse_phase_base(s.substr(0, at_ph), key.phase, key);
  }
  if (const int32_t st = read_number(s.substr(at_ph + 3), key.phase); st != 0) return st;
  const std::string_view two = s.substr(0, 2);
  if (two == "Kx" || two == "Ky" || two == "Kz") {
    key.family = Name_Vector;
    key.slot = two[1] - 'x' + 1;
    const std::size_t u = s.find('_');
    return read_number(s.substr(u + 1, at_ph > u ? at_ph - u - 1 : 0), key.vector);
  }
  key.family = Name_Atom;
  if (!valid_phase(key.phase)) return 1;
  return parse_atom(s.substr(0, at_ph), key.phase, key);
}

}  // namespace

void Parse_Parameter_Name(std::string_view name, ParameterNameKey& key, int32_t& status) {
  key = {};
  const std::size_t lead = name.find_first_not_of(' ');
  const std::string_view s = lead == std::string_view::npos ? std::string_view() : fio::trim_view(name.substr(lead));
  status = parse_name(s, key);
  if (status == 1) key = {};
}

// ---- the full list ---------------------------------------------------------------------------------

namespace {

// Background coefficients a pattern's Nba gives (points, polynomials, series, files).
int32_t background_count(const Pattern_Controls& c) {
  const int32_t nba = c.Bkg_Sign < 0 ? -c.Nba : c.Nba;
  if (nba >= 2) return nba;
  switch (nba) {
    case 0: return 6;
    case 1: return 4;
    case -1: return 18;
    case -3: return 12;
    case -4: return 18;
    case -5: return 24;
    default: return 0;
  }
}

// The vectors of a phase without the opposite vectors the set-up appends for "Y" (the second
// half of the list then holds the first half negated, with the same parameters).
int32_t listed_vector_count(int32_t phase) {
  const Phase_Controls& f = ph(phase);
  const int32_t n = std::clamp(f.Nvk, 0, N_EQ);
  if (f.Minus_K_Added.view() != "Y" || n % 2 != 0 || n == 0) return n;
  const int32_t h = n / 2;
  for (int32_t v = 1; v <= h; ++v)
    for (int32_t j = 1; j <= 3; ++j)
      if (params().Kvec_Values(phase, v + h, j) != -params().Kvec_Values(phase, v, j) ||
          params().Kvec_Codes(phase, v + h, j) != -params().Kvec_Codes(phase, v, j))
        return n;
  return h;
}

// Atom slots listed for an atom by its N_t; any other value keeps the count of the atom before.
int32_t atom_slot_count(int32_t n_t, int32_t jbt, int32_t before) {
  switch (n_t) {
    case 0: return (jbt == 4 || jbt == -4) ? 15 : 5;
    case 1: return 12;
    case 2:
    case 3: return 18;
    case 4:
    case 5: return 32;
    default: return before;
  }
}

int32_t list_size() {
  const bool powder = runc().Cry <= 0;
  int64_t size = 0;
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    size += 32 * int64_t(ph(k).Nat);
    size += powder ? 3 * int64_t(listed_vector_count(k)) + int64_t(MPAR) * dims().npatt : 20;
  }
  if (powder)
    for (int32_t t = 1; t <= dims().npatt; ++t) size += 13 + background_count(pat(t));
  return int32_t(std::clamp<int64_t>(size, 0, 1 << 30));
}

}  // namespace

int32_t List_All_Parameter_Names() {
  std::vector<ParamName>& list = name_list().Parameter_Name_List;
  list.assign(std::size_t(list_size()), ParamName());
  std::size_t count = 0;
  // A slot a builder leaves blank (no quantity of this model) takes no place in the list.
  auto next = [&]() -> ParamName* {
    if (count > 0 && list[count - 1].blank()) --count;
    return count < list.size() ? &list[count++] : nullptr;
  };
  const bool powder = runc().Cry <= 0;
  if (powder)
    for (int32_t t = 1; t <= dims().npatt; ++t)
      for (int32_t s = 1; s <= 13 + background_count(pat(t)); ++s)
        if (ParamName* n = next()) Names_Global_Params(s, t, *n);
  int32_t first = 0, slots = 0;
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    for (int32_t i = 1; i <= ph(k).Nat; ++i) {
      slots = atom_slot_count(atom(first + i).N_t, ph(k).Jbt, slots);
      for (int32_t s = 1; s <= slots; ++s)
        if (ParamName* n = next()) Names_Atom_Params(first + i, s, k, *n);
    }
    first += ph(k).Nat;
    if (powder)
      for (int32_t v = 1; v <= listed_vector_count(k); ++v)
        for (int32_t c = 1; c <= 3; ++c)
          if (ParamName* n = next()) Names_Profile_Vk(k, v, c, *n);
  }
  for (int32_t t = 1; t <= (powder ? dims().npatt : 1); ++t)
    for (int32_t k = 1; k <= runc().Nph; ++k)
      for (int32_t s = 1; s <= (powder ? MPAR : 19); ++s)
        if (ParamName* n = next()) Names_Phase_Params(k, s, t, *n);
  if (count > 0 && list[count - 1].blank()) --count;
  return int32_t(count);
}

}  // namespace kv
