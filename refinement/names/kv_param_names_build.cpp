// Name builders of the atom, propagation-vector, magnetic-domain and global families, the
// format of a name with two numbers, and the write that marks a name too long for 20
// characters.
#include <string>

#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/names/kv_param_names_detail.h"

namespace kv {

using namespace names_detail;

// The spans that format_records fills give each item's record, start and width, which is what lets
// an overlong name be cut between items and not inside a number.
void names_detail::write_name(ParamName& name, const fio::Format& f, std::span<const fio::OutItem> items) {
  std::vector<fio::FieldSpan> spans;
  const fio::Records r = fio::format_records(f, items, spans);
  // The conditional yields a temporary string, a copy even when a record exists; binding it to a
  // const reference keeps it alive to the end of the function.
  const std::string& rec = r.lines.empty() ? std::string() : r.lines[0];
  name = "";
  // name.size() is the fixed width of the name, not the length of its text, so blanking it first
  // does not affect this test.
  if (rec.size() <= name.size() && r.lines.size() <= 1) {
    name = rec;
    return;
  }
  // The items written before the first one that does not fit stay.
  std::size_t kept = 0;
  // The loop stops at the first item that does not fit, so a shorter item after it is dropped too.
  // Items of widths 2, 2 and 17 end at 2, 4 and 21, which leaves kept at 4.
  for (const fio::FieldSpan& s : spans) {
    if (s.record != 0 || s.start + s.width > name.size()) break;
    kept = s.start + s.width;
  }
  name = fio::trim(std::string_view(rec).substr(0, kept)) + std::string(Name_Overflow_Mark);
}

// With first = 105 and second = 3 the result is "(a,i3,a,i1)". The longest form has 11 characters
// and so fits the 12 of format. When first is zero or negative, format keeps what the caller had
// in it.
void Name_Index_Suffix(int32_t first, int32_t second, fio::FStr<12>& format) {
  if (first <= 0) return;
  format = "(a," + iw(digits3(first)) + ",a," + iw(digits2(second)) + ")";
}

// The vector is written before the phase, the reverse of the argument order: phase 2, vector 1,
// component 1 gives "Kx_1_ph2".
void Names_Profile_Vk(int32_t phase, int32_t vector, int32_t component, ParamName& name) {
  static constexpr std::string_view prefix[] = {"Kx_", "Ky_", "Kz_"};
  const std::string_view p = component >= 1 && component <= 3 ? prefix[component - 1] : "PVK_unknown";
  write_name(name, "(a," + iw(digits2(vector)) + ",a," + iw(digits2(phase)) + ")", p, vector, "_ph", phase);
}

// Pop_Chir_MagD_ alone takes 14 characters, so domain 12 of phase 3 fills the name exactly: 14 + 2
// + 3 + 1 = 20.
void Names_Magdom_Params(int32_t phase, int32_t kind, int32_t domain, ParamName& name) {
  const std::string_view p = kind == 1 ? "Pop_MagD_" : (kind == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown");
  write_name(name, "(a," + iw(digits2(domain)) + ",a," + iw(digits2(phase)) + ")", p, domain, "_ph", phase);
}

// ---- atoms -------------------------------------------------------------------------------------

namespace {

// Columns of slots 6-11: Isy = -2, Hel = 2, Jbt 1/10, Jbt -1/-10, Jbt 5, any other Jbt.
constexpr std::string_view moment_prefix[6][6] = {
    {"C1_", "Mr_", "Rx_", "Rmom_", "Rmom_", "Rmom_"},      // 6
    {"C2_", "Mi_", "Ry_", "RPhi_", "RPhi_", "ThRGB_"},     // 7
    {"C3_", "HChi_", "Rz_", "RThet_", "Mphas_", "PhRGB_"}, // 8
    {"C4_", "HPhi_", "Ix_", "Imon_", "PhCon_", "Dm_In_"},  // 9
    {"C5_", "HThet_", "Iy_", "IPhi_", "ThCon_", "TheIn_"}, // 10
    {"C6_", "", "Iz_", "IThet_", "PhiIn_", "PhiIn_"},      // 11: Hel is not tested
};

// Returns columns 2 to 5 only; atom_prefix overrides the result with 0 or 1 when Isy or Hel
// decides.
int32_t jbt_column(int32_t jbt) {
  if (jbt == 1 || jbt == 10) return 2;
  if (jbt == -1 || jbt == -10) return 3;
  if (jbt == 5) return 4;
  return 5;
}

// The slot must be 1 to 18, since it indexes the tables unchecked. The returned view points at
// static text and stays valid after the call.
std::string_view atom_prefix(int32_t slot, const Phase_Controls& f) {
  static constexpr std::string_view fixed[] = {"X_", "Y_", "Z_", "Biso_", "Occ_"};
  static constexpr std::string_view betas[] = {"bet11_", "bet22_", "bet33_", "bet12_", "bet13_", "bet23_"};
  static constexpr std::string_view basis[] = {"C7_", "C8_", "C9_"};
  static constexpr std::string_view rigid[] = {"Y_RGB_", "Z_RGB_", "ChRGB_"};
  const int32_t ajbt = f.Jbt < 0 ? -f.Jbt : f.Jbt;
  if (slot <= 5) return fixed[slot - 1];
  if (slot <= 11) {
    int32_t col = jbt_column(f.Jbt);
    // Isy is tested first, so it wins over Hel when both conditions hold.
    if (f.Isy == -2) col = 0;
    else if (f.Hel == 2 && slot <= 10) col = 1;
    return moment_prefix[slot - 6][col];
  }
  if (slot == 12) return ajbt == 1 || ajbt == 10 ? "Mphas_" : "X_RGB_";
  if (slot <= 15) {
    if (f.Isy == -2) return basis[slot - 13];
    if (ajbt == 4) return rigid[slot - 13];
  }
  // Slots 13 to 15 arrive here when neither Isy nor Jbt claimed them, slots 16 to 18 always.
  return betas[slot - 13];
}

}  // namespace

void Names_Atom_Params(int32_t atom, int32_t slot, int32_t phase, ParamName& name) {
  name = "";
  if (slot <= 0 || slot > NAT_P) return;
  const std::string phase_fmt = "(a," + iw(digits2(phase)) + ")";
  const std::string label = fio::trim(kv::atom(atom).Atom_Label.view());
  if (slot <= 18) {
    // Prefix, label and "_ph" are joined into one item, so on overflow they stay or go as a whole.
    write_name(name, phase_fmt, std::string(atom_prefix(slot, ph(phase))) + label + "_ph", phase);
    return;
  }
  // Slot 21 with label Fe1 in phase 2 has j = 3: the first write gives "FF3_Fe1_ph", the second
  // appends the phase.
  const int32_t j = slot - 18;
  ParamName scratch;
  write_name(scratch, "(a," + iw(digits2(j)) + ",a)", "FF", j, "_" + label + "_ph");
  write_name(name, phase_fmt, fio::trim(scratch.view()), phase);
}

// ---- global slots of a pattern -------------------------------------------------------------------

namespace {

// Row is slot - 1; column 0 serves Uni 0 and column 1 any other Uni that reaches the table. Only
// slots 2, 3 and 9 differ between the columns.
constexpr std::string_view global_base[13][2] = {
    {"Zero", "Zero"},       {"SyCos", "Dtt1"},       {"SySin", "Dtt2"},     {"Ztherm", "Ztherm"},
    {"Dtt1t", "Dtt1t"},     {"Dtt2t", "Dtt2t"},      {"Xcross", "Xcross"},  {"Wcross", "Wcross"},
    {"Lambda", "TOF_2Theta"}, {"P0_mabs", "P0_mabs"}, {"Cp_mabs", "Cp_mabs"}, {"Tau_mabs", "Tau_mabs"},
    {"Lambda_rat", "Lambda_rat"},
};

void laue_name(int32_t slot, int32_t pattern, ParamName& name) {
  if (slot <= 0 || slot > NGL) return;
  std::string_view base = "Laue_DEff_";
  int32_t n = slot;
  // The higher bound must be tested first, as slots above 40 also exceed 12. Slot 45 becomes
  // Laue_flux_5, and the parser's global_numbered table adds the 40 back.
  if (slot > 40) base = "Laue_flux_", n = slot - 40;
  else if (slot > 12) base = "Laue_Abs_", n = slot - 12;
  fio::FStr<12> format;
  Name_Index_Suffix(n, pattern, format);
  write_name(name, format.trimmed(), base, n, "_pat", pattern);
}

}  // namespace

void Names_Global_Params(int32_t slot, int32_t pattern, ParamName& name) {
  name = "";
  const int32_t uni = pat(pattern).Uni;
  // Uni 10 numbers its slots differently, so it branches off before the common table. An
  // out-of-range slot there leaves the name blank, without the GLB_unknown_pat text.
  if (uni == 10) return laue_name(slot, pattern, name);
  const std::string pattern_fmt = "(a," + iw(digits2(pattern)) + ")";
  if (slot <= 0) return write_name(name, pattern_fmt, "GLB_unknown_pat", pattern);
  if (slot <= 13) {
    const std::string base(global_base[slot - 1][uni == 0 ? 0 : 1]);
    return write_name(name, pattern_fmt, base + "_pat", pattern);
  }
  if (slot > NGL) return;
  // Background numbers start at 0, so slot 14 is Bck_0 and slot 120 is Bck_106; the base of 14 in
  // the parser's Bck_ entry must match.
  const int32_t b = slot - 14;
  write_name(name, "(a," + iw(digits3(b)) + ",a," + iw(digits2(pattern)) + ")", "Bck_", b, "_pat", pattern);
}

}  // namespace kv
