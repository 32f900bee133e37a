// Names of the phase slots of a pattern: scale, profile, cell, orientation, extinction, size
// and strain, shifts, the phase's zero terms, its further parameters and the parameters of its
// special reflections. The name depends on Irf, Npr (phase and pattern), Uni (pattern),
// N_Domains, ModS, Furth and Last_Slot (phase).
#include <string>

#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/names/kv_param_names_detail.h"
#include "refinement/state/kv_params.h"

namespace kv {

using namespace names_detail;

namespace {

// Slots 1-19 and 33-40 by column: Irf 4 without domains, Irf 4 with domains, then Irf not 4
// with Uni 1, Uni 0 and any other Uni. "a|b" is a when Npr = 11, else b; "*" is slot 17's
// Npr rule; "" is a blank name.
struct PhaseRow {
  int32_t slot;
  std::string_view text[5];
};
constexpr PhaseRow phase_rows[] = {
    {1, {"Scale1", "Scale", "Scale", "Scale", "Scale"}},
    {2, {"Scale2", "Dom_x1", "Bover", "Bover", "Bover"}},
    {3, {"Scale3", "Dom_x2", "Sig-2", "U-left|U-Cagl", ""}},
    {4, {"Scale4", "Dom_x3", "Sig-1", "V-left|V-Cagl", ""}},
    {5, {"Scale5", "Dom_x4", "Sig-0", "W-left|W-Cagl", ""}},
    {12, {"Scale6", "Dom_x5", "Or1", "Or1", "Or1"}},
    {13, {"Ext1", "Ext1", "Or2", "Or2", "Or2"}},
    {14, {"Ext2", "Ext2", "Alpha0", "Asym1", "Asym1"}},
    {15, {"Ext3", "Ext3", "XTOF", "X-left|X-tan", ""}},
    {16, {"Ext4", "Ext4", "YTOF", "Y-left|Y-cos", ""}},
    {17, {"Ext5", "Ext5", "ExtTOF", "*", ""}},
    {18, {"Ext6", "Ext6", "Strain1", "Strain1", "Strain1"}},
    {19, {"Ext7", "Ext7", "Strain2", "Strain2", "Strain2"}},
    {33, {"Scale20", "Dom_x19", "LorStr", "LorStr", "LorStr"}},
    {34, {"Scale21", "Dom_x20", "Z1", "G-Size", "G-Size"}},
    {35, {"x-Lamb1_2", "x-Lamb1_2", "Beta0", "Asym2", "Asym2"}},
    {36, {"Scale22", "Dom_x21", "Alpha1", "Asym3", "Asym3"}},
    {37, {"Scale23", "Dom_x22", "Beta1", "Asym4", "Asym4"}},
    {38, {"Scale24", "Dom_x23", "Shift1", "Shift1", "Shift1"}},
    {39, {"Chir_frac", "Chir_frac", "Shift2", "Shift2", "Shift2"}},
    {40, {"", "", "Shift3", "Shift3", "Shift3"}},
};

struct PhaseContext {
  int32_t irf, npr, uni, domains, mods, furth, last_slot;
};

std::string_view row_text(const PhaseRow& row, const PhaseContext& c) {
  int32_t col = c.uni == 1 ? 2 : (c.uni == 0 ? 3 : 4);
  if (c.irf == 4 && !(row.slot == 35 && c.uni == 1)) col = c.domains == 0 ? 0 : 1;
  const std::string_view t = row.text[col];
  if (t == "*") return c.npr == 5 || c.npr == 12 ? "EtaPV" : (c.npr == 6 ? "MPears" : "");
  const std::size_t bar = t.find('|');
  if (bar == std::string_view::npos) return t;
  return c.npr == 11 ? t.substr(0, bar) : t.substr(bar + 1);
}

// A base followed by a number in the given width.
struct Numbered {
  std::string_view base;
  int32_t n = 0, width = 0;
};

Numbered numbered_base(int32_t slot, const PhaseContext& c) {
  if (slot >= 20 && slot <= 32) {
    if (c.irf != 4) return {"Strain", slot - 17, digits2(slot - 17)};
    if (c.domains == 0) return {"Scale", slot - 13, digits2(slot - 13)};
    return {"Dom_x", slot - 14, digits2(slot - 14)};
  }
  if (slot >= 52 && slot <= 59) return {"Size", slot - 50, 1};
  if (slot >= 64 && slot <= 84) {
    const int32_t mods = c.mods < 0 ? -c.mods : c.mods;
    if (mods < 100) return {"Shf", slot - 63, 3};
    if (slot <= 69) return {"D2_Shf", slot - 63, 1};
    return {"D4_Shf", slot - 69, digits2(slot - 69)};
  }
  if (slot >= 85 && slot <= 94) {
    const int32_t m = slot - 84;
    return m % 2 == 1 ? Numbered{"PO_MDol_", (m + 1) / 2, 1} : Numbered{"PO_Frac_", m / 2, 1};
  }
  const int32_t d = slot - c.last_slot;
  if (d <= 0) return {};  // a further-parameter slot of a phase without further parameters
  static constexpr std::string_view special[] = {"Shft_ref", "DHG2_ref", "DHLo_ref"};
  // J in two characters; from J = 100 in three, so that no two reflections share a name of
  // asterisks.
  const int32_t j = (d + 2) / 3;
  return {special[d % 3], j, j <= 99 ? 2 : 3};
}

std::string_view plain_base(int32_t slot, const PhaseContext& c) {
  static constexpr std::string_view cell[] = {"Cell_A", "Cell_B", "Cell_C", "Cell_D", "Cell_E", "Cell_F"};
  static constexpr std::string_view lam2[] = {"U-Lam2", "V-Lam2", "W-Lam2"};
  static constexpr std::string_view gam[] = {"Gam-2", "Gam-1", "Gam-0"};
  static constexpr std::string_view rght[] = {"U-Rght", "V-Rght", "W-Rght"};
  static constexpr std::string_view alph[] = {"Alph0t", "Beta0t", "Alph1t", "Beta1t"};
  static constexpr std::string_view zero[] = {"phZero", "phSyCos", "phSySin"};
  const bool tof = c.uni == 1;
  for (const PhaseRow& row : phase_rows)
    if (row.slot == slot) return row_text(row, c);
  if (slot >= 6 && slot <= 11) return cell[slot - 6];
  if (slot == 41) return tof ? "TOF_Abs1" : (c.npr == 7 || c.npr == 12 ? "SL_asym" : "Shp1");
  if (slot == 42) return tof ? "TOF_Abs2" : (c.npr == 7 || c.npr == 12 ? "DL_asym" : "Shp2");
  if (slot >= 43 && slot <= 45) return lam2[slot - 43];
  if (slot >= 46 && slot <= 48) return tof ? gam[slot - 46] : rght[slot - 46];
  if (slot == 49) return tof ? "LStr" : "EtaRght0";
  if (slot == 50) return tof ? "LSiz" : "X-Rght";
  if (slot == 51) return tof ? "Z0" : "L-Size";
  if (slot >= 60 && slot <= 63) return alph[slot - 60];
  if (slot >= 95 && slot <= 97) return zero[slot - 95];
  return {};
}

bool is_numbered(int32_t slot) {
  return (slot >= 20 && slot <= 32) || (slot >= 52 && slot <= 59) || (slot >= 64 && slot <= 94) || slot >= 98;
}

}  // namespace

void Names_Phase_Params(int32_t phase, int32_t slot, int32_t pattern, ParamName& name) {
  name = "";
  if (slot > MPAR) return;
  const Phase_Controls& f = ph(phase);
  const Phase_Pattern_Controls& pp = php(phase, pattern);
  const PhaseContext c{pp.Irf, pp.Npr, kv::pat(pattern).Uni, f.N_Domains, f.ModS, f.Furth,
                        params().Last_Slot(phase)};
  const std::string suffix = "_ph" + std::to_string(phase) + "_pat" + std::to_string(pattern);
  if (slot <= 0) return write_name(name, "(a)", "PAR_unknown" + suffix);
  if (slot >= 98 && c.furth > 0 && slot <= c.last_slot) {
    name = fio::trim(f.Furth_Name(slot - PS_Further).view()) + suffix;
    return;
  }
  if (is_numbered(slot)) {
    const Numbered b = numbered_base(slot, c);
    if (b.base.empty()) return;
    return write_name(name, "(a," + iw(b.width) + ",a)", b.base, b.n, suffix);
  }
  const std::string_view base = plain_base(slot, c);
  if (!base.empty()) write_name(name, "(a)", std::string(base) + suffix);
}

}  // namespace kv
