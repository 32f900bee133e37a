// The opening of a phase block: the name line, the COMMANDS block with its keywords and
// magnetic domains, the header lines in the single- or multi-pattern form with their checks,
// and the distance and bond-valence line; then the space-group line (kv_phase_symmetry.cpp).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_limits.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"
#include "refinement/control_file/kv_phase_reader_detail.h"
#include "runtime/list.h"

namespace kv {

using phase_detail::abs_jbt;
using phase_detail::msg;

// Defined with the space-group line.
bool read_space_group_line(int32_t p);

namespace {

constexpr int32_t Max_Domain_Sets = N_DOMAIN_SETS;
constexpr std::size_t Domain_Operator_Width = 30;

std::string upper_left(std::string_view s) { return fio::upper(fio::adjustl(s)); }

// ---- name line and COMMANDS block ---------------------------------------------------------------

// The domain set this phase would own: one after the highest set of the earlier phases.
int32_t next_domain_set(int32_t p) {
  int32_t s = 1;
  for (int32_t q = 1; q < p; ++q)
    if (ph(q).Mag_Dom_Set >= 1) s = ph(q).Mag_Dom_Set + 1;
  return s;
}

// The leading pairs of a 2-character symbol and an integer count from column 8 of the raw line,
// at most 16; the table ends at the first pair that is missing, malformed or has count 0.
int32_t content_pairs(std::string_view tail, fio::FStr<2>* sym, int32_t* count) {
  std::vector<std::string> words;
  std::string w;
  for (char c : std::string(tail) + ' ') {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w), w.clear();
    } else {
      w += c;
    }
  }
  int32_t n = 0;
  for (std::size_t i = 0; i + 1 < words.size() && n < N_CONTENT; i += 2) {
    int32_t c = 0;
    const std::string& num = words[i + 1];
    const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), c);
    if (words[i].size() > 2 || ec != std::errc() || end != num.data() + num.size() || c == 0) break;
    sym[n] = words[i];
    count[n] = c;
    ++n;
  }
  return n;
}

bool read_content(int32_t p, std::string_view raw) {
  fio::FStr<2> sym[N_CONTENT];
  int32_t count[N_CONTENT] = {};
  const int32_t n = content_pairs(raw.size() > 7 ? raw.substr(7) : std::string_view(), sym, count);
  Run_Controls& r = runc();
  r.N_Content = n;
  for (int32_t i = 0; i < n; ++i) {
    Content_Entry& e = r.Content(i + 1);
    e.Z = 0;
    murv::Get_Chem_Symbol(sym[i].view(), e.Symbol.span(), &e.Z);
    e.Count = count[i];
  }
  ph(p).Content_Flag = true;
  return true;
}

bool read_layer(int32_t p, std::string_view u, std::string_view key, int32_t axis) {
  int32_t order = 0;
  if (!keyword_number(u, key, order)) {
    pcr_error({msg(phase_msg::Layer_Order, p, 3)});
    return false;
  }
  ph(p).Layer_Axis = axis;
  ph(p).Layer_Order = order;
  return true;
}

// The operator of a MAGDOM or MAGDOMT line into domain d of the set.
bool read_domain_operator(int32_t p, Magnetic_Domain_Set& set, int32_t d, std::string_view u, std::size_t colon,
                          float& phase) {
  const bool with_translation = u.find("MAGDOMT") != std::string_view::npos;
  const std::size_t start = u.find("MAGDOM") + (with_translation ? 8 : 6);
  std::string op(start < colon ? u.substr(start, std::min(colon - start, Domain_Operator_Width)) : "");
  fio::Mat3i rot;
  murv::Vec3f tr{};
  phase = 0;
  if (with_translation) {
    murv::read_xsym(op, 1, rot, tr);
    set.Trans_Dom = true;
  } else {
    // "u,v,w" without a phase, as the writer writes a domain of phase 0: the matrix reader
    // takes the text after the last comma as the phase, which would turn the third row into
    // a copy of the second; the phase 0 is made explicit.
    // The word TWIN may stand before the colon; it is no part of the operator.
    for (std::size_t t = op.find("TWIN"); t != std::string::npos; t = op.find("TWIN")) op.erase(t, 4);
    op.erase(op.find_last_not_of(' ') + 1);
    if (std::count(op.begin(), op.end(), ',') == 2) op += ",0";
    murv::read_msymm(op, rot, phase);
  }
  if (murv::symmetry_error.failed) {
    pcr_error({msg(phase_msg::Domain_Operator, p, 3), std::string("   ") + std::string(murv::symmetry_error.text())});
    return false;
  }
  for (int32_t i = 1; i <= 3; ++i) {
    set.Dom_Trans(i, d) = tr[std::size_t(i - 1)];
    for (int32_t j = 1; j <= 3; ++j) set.Dom_Matrix(i, j, d) = rot(i, j);
  }
  return true;
}

bool read_magdom(int32_t p, int32_t s, std::string_view u) {
  Magnetic_Domain_Set& set = model().Domain_Sets(s);
  ph(p).Mag_Dom_Set = s;
  if (set.Num_Dom >= N_DOMAINS) {
    pcr_limit_error("magnetic domains of phase" + pcr_int(p, 3), N_DOMAINS);
    return false;
  }
  const int32_t d = ++set.Num_Dom;
  if (u.find("TWIN") != std::string_view::npos) set.Twin_Dom = true;
  const std::size_t colon = u.find(':');
  if (colon == std::string_view::npos) {
    pcr_error({msg(phase_msg::Domain_Population, p, 3)});
    return false;
  }
  float phase = 0;
  if (!read_domain_operator(p, set, d, u, colon, phase)) return false;
  if (phase > 0.001f) set.Chiral_Dom = true;
  const std::string_view rest = u.substr(colon + 1);
  const fio::Status st = set.Chiral_Dom
                             ? fio::read_list(rest, set.Dom_Pop(1, d), set.Dom_Pop(2, d), set.Dom_Code(1, d),
                                              set.Dom_Code(2, d))
                             : fio::read_list(rest, set.Dom_Pop(1, d), set.Dom_Code(1, d));
  if (!st.ok()) {
    pcr_error({msg(phase_msg::Domain_Population, p, 3)});
    return false;
  }
  // The list reader takes "NaN" and "Infinity" as numbers; no domain can hold them.
  const float pop2 = set.Chiral_Dom ? set.Dom_Pop(2, d) : 0.0f, code2 = set.Chiral_Dom ? set.Dom_Code(2, d) : 0.0f;
  if (!pcr_finite_list("The populations and codes of the magnetic domains (MAGDOM line)",
                       {set.Dom_Pop(1, d), pop2, set.Dom_Code(1, d), code2}))
    return false;
  for (const float v : {set.Dom_Pop(1, d), pop2, set.Dom_Code(1, d), code2}) pcr_note_number(v, 0);
  return true;
}

// The keywords of one command line (u is its upper-cased, left-adjusted copy).
bool act_on_command(int32_t p, int32_t s, std::string_view raw, std::string_view u) {
  if (u.find("CONTENT") != std::string_view::npos && !read_content(p, raw)) return false;
  static constexpr std::string_view keys[] = {"LAYER_A", "LAYER_B", "LAYER_C", "MAG_MERGE",
                                              "EFF_MOMENT", "SAVE_MAG_STRF", "MAGDOM"};
  for (std::size_t k = 0; k < std::size(keys); ++k) {
    if (u.find(keys[k]) == std::string_view::npos) continue;
    Phase_Controls& f = ph(p);
    switch (k) {
      case 0: case 1: case 2: return read_layer(p, u, keys[k], int32_t(k) + 1);
      case 3: f.MAG_MERGE = true; return true;
      case 4: f.Eff_Moment = true; return true;
      case 5: f.SAVE_MAG_STRF = true; return true;
      default: return s > Max_Domain_Sets || read_magdom(p, s, u);
    }
  }
  return true;
}

bool read_commands_block(int32_t p) {
  const int32_t s = next_domain_set(p);
  int32_t h = 0;
  std::string line;
  for (;;) {
    if (!pcr_name_line(line)) {
      pcr_missing_line_error({" => END COMMANDS is missing: the COMMANDS block of phase" + pcr_int(p, 3) +
                              " reaches the end of the file"});
      return false;
    }
    const fio::FStr<132> raw(line);
    const std::string u = upper_left(raw.view());
    if (u.starts_with("END")) break;
    // A FILE_HKL line names a file: one longer than a command's width is refused, not cut.
    if (u.starts_with("FILE_HKL") && !pcr_name_fits(line, raw.size(), "The FILE_HKL line of phase" + pcr_int(p, 3)))
      return false;
    // Commands begin with a keyword; a line of numbers is the phase's header, reached because
    // the block's END COMMANDS line is missing.
    if (!u.empty() && std::string_view("0123456789+-.").find(u.front()) != std::string_view::npos) {
      pcr_error({" => END COMMANDS is missing: the COMMANDS block of phase" + pcr_int(p, 3) +
                 " reaches a line of numbers"});
      return false;
    }
    if (++h > N_COMMAND_LINES) {
      pcr_error({msg(phase_msg::Too_Many_Commands, p, 3) + msg(phase_msg::Commands_Limit, N_COMMAND_LINES, 3)});
      return false;
    }
    ph(p).Commands_Text(h) = raw;
    if (!act_on_command(p, s, raw.view(), u)) return false;
  }
  ph(p).N_Commands = h;
  return true;
}

bool read_name_and_commands(int32_t p) {
  if (!pcr_text_line(ph(p).Phase_Name, PcrSkip::Bang)) {
    pcr_error({msg(phase_msg::Name, p, 3)});
    return false;
  }
  fio::FStr<132> line;
  std::string u;
  do {
    if (!pcr_text_line(line)) {
      pcr_error({msg(phase_msg::Command_Lines, p, 3)});
      return false;
    }
    u = upper_left(line.view());
  } while (u.starts_with("!") || u.starts_with("#"));
  if (u.starts_with("COMMANDS")) return read_commands_block(p);
  pcr_give_back();
  return true;
}

// ---- header lines --------------------------------------------------------------------------------

bool no_atoms_refused(int32_t p, int32_t n, bool name_pattern) {
  if (abs_jbt(p) != 2 || php(p, n).Irf != 0 || pat(n).Job < 2) return false;
  std::string first = msg(phase_msg::No_Atoms, p, 2);
  if (name_pattern) first += msg(phase_msg::No_Atoms_Pattern, n, 2);
  pcr_error({first, phase_msg::No_Atoms_Advice});
  return true;
}

// The phase's own profile function in a pattern (0 takes the pattern's), on its line.
bool phase_profile_known(int32_t p, int32_t n) {
  return pcr_choice_known("Npr of phase" + pcr_int(p, 3) + " in pattern" + pcr_int(n, 3), php(p, n).Npr, 0,
                          pcr::Largest_Npr, "a profile function");
}

// The count of special reflections, on its own line: not negative (the writer refuses that),
// and not beyond the parameter slots, three for each reflection.
bool special_count_known(int32_t p, int32_t n) {
  const int32_t count = php(p, n).Nsp_Ref;
  if (count < 0) {
    pcr_error({" => The number of special reflections (Nsp_Ref) of phase" + pcr_int(p, 3) + " cannot be negative"});
    return false;
  }
  if (count <= MPAR / 3) return true;
  pcr_limit_error("special reflections of phase" + pcr_int(p, 3), MPAR / 3);
  return false;
}

// Nat, checked on its own line: not negative, and room for the phase's atoms after those of
// the phases before it.
bool atom_count_fits(int32_t p) {
  const int32_t nat = ph(p).Nat;
  if (nat < 0) {
    pcr_error({" => Nat of phase" + pcr_int(p, 3) + " is" + pcr_int(nat, 5) + ": the number of atoms cannot be negative"});
    return false;
  }
  int32_t before = 0;
  for (int32_t q = 1; q < p; ++q) before += ph(q).Nat;
  if (nat <= NATS - before) return true;
  pcr_limit_error("atoms of all phases", NATS);
  return false;
}

bool read_single_pattern_header(int32_t p, int32_t& third) {
  Phase_Controls& f = ph(p);
  Phase_Pattern_Controls& c = php(p, 1);
  if (!pcr_typed_line("iiifffiiiiifiii", f.Nat, f.Dis, third, c.Pref_Dir(1, 1), c.Pref_Dir(2, 1), c.Pref_Dir(3, 1),
                      f.Jbt, c.Irf, f.Isy, f.Str, f.Furth, f.ATZ, f.Nvk, c.Npr, f.More) ||
      !atom_count_fits(p) || !phase_profile_known(p, 1))
    return false;
  f.Jbt_Line = c.Irf_Line = murv::findfmt_line_number;
  c.Jtyp = pat(1).Job;
  if (no_atoms_refused(p, 1, false)) return false;
  if (f.More != 0) {
    if (!pcr_typed_line("iiiiiiffffiiii", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom2, f.Ter, c.Brind, c.Rmua, c.Rmub, c.Rmuc,
                        c.Jtyp, c.Nsp_Ref, c.Ph_Shift, f.N_Domains) ||
        !special_count_known(p, 1))
      return false;
    if (f.N_Domains != 0) runc().Magnetic_Domains_Present = true;
    c.Jtyp = pat(1).Job;
  }
  c.Contrib = 1;
  return true;
}

bool read_multi_pattern_header(int32_t p, int32_t& third) {
  Phase_Controls& f = ph(p);
  if (!pcr_typed_line("iiiiiiifii", f.Nat, f.Dis, third, f.Jbt, f.Isy, f.Str, f.Furth, f.ATZ, f.Nvk, f.More) ||
      !atom_count_fits(p))
    return false;
  f.Jbt_Line = murv::findfmt_line_number;
  if (f.More != 0) {
    if (!pcr_typed_line("iiiiiii", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom2, f.Ter, f.N_Domains)) return false;
    if (f.N_Domains != 0) runc().Magnetic_Domains_Present = true;
  }
  constexpr int32_t Contribution_Items = 82;
  int32_t contrib[Contribution_Items] = {};
  fio::InTargets t;
  for (int32_t& c : contrib) t << c;
  if (!pcr_typed_items(std::string(Contribution_Items, 'i'), t)) return false;
  const int32_t npatt = dims().npatt;
  for (int32_t n = 1; n <= npatt; ++n) php(p, n).Contrib = n <= Contribution_Items ? contrib[n - 1] : 0;
  for (int32_t n = 1; n <= npatt; ++n) {
    Phase_Pattern_Controls& c = php(p, n);
    if (c.Contrib == 0) continue;
    if (!pcr_typed_line("iiiii", c.Irf, c.Npr, c.Jtyp, c.Nsp_Ref, c.Ph_Shift) || !special_count_known(p, n) ||
        !phase_profile_known(p, n))
      return false;
    c.Irf_Line = murv::findfmt_line_number;
    if (no_atoms_refused(p, n, true)) return false;
    c.Jtyp = pat(n).Job;
    if (!pcr_typed_line("fffffff", c.Pref_Dir(1, 1), c.Pref_Dir(2, 1), c.Pref_Dir(3, 1), c.Brind, c.Rmua, c.Rmub,
                        c.Rmuc))
      return false;
  }
  return true;
}

// Phase job 6 refines no coordinate: "VARY xyz" is blanked and "FIX xyz" written into the name.
void mark_fixed_coordinates(Phase_Controls& f) {
  std::string name(f.Phase_Name.view());
  if (const std::size_t at = name.find("VARY xyz"); at != std::string::npos) name.replace(at, 8, 8, ' ');
  if (name.find("FIX xyz") == std::string::npos) {
    const std::size_t len = fio::len_trim(name);
    const std::size_t at = len < 31 ? 31 : len + 1;
    name.replace(at, 7, "FIX xyz");
  }
  f.Phase_Name = name;
}

// The reflection files of the COMMANDS block's FILE_HKL lines, by pattern.
void take_reflection_files(int32_t p) {
  const Phase_Controls& f = ph(p);
  for (int32_t o = 1; o <= f.N_Commands; ++o) {
    const std::string_view raw = f.Commands_Text(o).view();
    if (!upper_left(raw).starts_with("FILE_HKL")) continue;
    int32_t n = 1;
    if (!fio::read_list(raw.substr(8), n).ok()) n = 1;
    const std::string_view t = fio::trim_view(raw);
    const std::size_t blank = t.find_last_of(' ');
    if (n >= 1 && n <= NPATT) php(p, n).Hkl_File_Name = blank == std::string_view::npos ? t : t.substr(blank + 1);
  }
}

void check_pattern_defaults(int32_t p, int32_t n) {
  Phase_Controls& f = ph(p);
  Phase_Pattern_Controls& c = php(p, n);
  const int32_t cry = runc().Cry;
  if (pat(n).Integrated_Flag) c.Irf = 4;
  if (std::abs(c.Irf) == 4 || cry == 4) {
    runc().Integrated_Data_Present = true;
    if (abs_jbt(p) == 1 && c.Irf == -4) c.Irf = 4;
  }
  if (std::abs(c.Irf) != 4 && cry != 0 && cry != 4) c.Irf = 4;
  if (std::fabs(c.Pref_Dir(1, 1)) + std::fabs(c.Pref_Dir(2, 1)) + std::fabs(c.Pref_Dir(3, 1)) < 0.01f)
    c.Pref_Dir(3, 1) = 1.0f;
  if (f.Sol == 1 && c.Irf == 1) pat(n).Fou = 0;
  if (std::abs(c.Irf) == 4 || cry == 4) {
    f.Sol = 0;
    if (std::abs(c.Irf) == 4 && c.Rmua < 1.0e-5f) c.Rmua = 1.0f;
  }
  if (c.Brind < 1.0e-15f) c.Brind = 1.0f;
  if (c.Npr == 0) c.Npr = pat(n).Npr;
  if (c.Jtyp == 0 && f.More == 0) c.Jtyp = pat(n).Job;
}

bool restraint_counts_fit(int32_t p) {
  const Phase_Controls& f = ph(p);
  const std::pair<int32_t, const char*> kinds[] = {
      {f.Dis, "distance restraints of phase"}, {f.Ang, "angle restraints of phase"}, {f.Mom, "moment restraints of phase"}};
  for (const auto& [count, item] : kinds) {
    if (count > NCONST) {
      pcr_limit_error(item + pcr_int(p, 3), NCONST);
      return false;
    }
  }
  return true;
}

bool header_after_lines(int32_t p, int32_t third) {
  Phase_Controls& f = ph(p);
  if (abs_jbt(p) == 6) mark_fixed_coordinates(f);
  if (f.Isy == -2 && f.Jbt == -1) f.Jbt = 1;
  f.Mom = third;
  if (abs_jbt(p) != 1 && abs_jbt(p) != 5) {
    f.Ang = third;
    f.Mom = 0;
    if (abs_jbt(p) == 3) take_reflection_files(p);
  }
  for (int32_t n = 1; n <= dims().npatt; ++n) check_pattern_defaults(p, n);
  if (f.Dis != 0 || f.Ang != 0 || f.Mom != 0) runc().Restraints_Present = true;
  f.Minus_K_Added = f.Nvk < 0 ? "Y" : "N";
  if (f.Nvk < 0) f.Nvk = -f.Nvk;
  if (f.Nvk > N_EQ) {
    pcr_limit_error("propagation vectors of phase" + pcr_int(p, 3), N_EQ);
    return false;
  }
  if (f.Furth > N_MODE_AMPLITUDES) {
    pcr_limit_error("further parameters of phase" + pcr_int(p, 3), N_MODE_AMPLITUDES);
    return false;
  }
  return restraint_counts_fit(p);
}

bool read_header(int32_t p) {
  int32_t third = 0;
  const bool single = runc().Old_Format_Flag && dims().npatt == 1;
  if (!(single ? read_single_pattern_header(p, third) : read_multi_pattern_header(p, third))) return false;
  return header_after_lines(p, third);
}

// ---- distance and bond-valence line ---------------------------------------------------------------

bool read_bond_valence(int32_t p) {
  Phase_Controls& f = ph(p);
  if (f.More == 0 || (f.Jdi != 3 && f.Jdi != 4)) return true;
  if (!pcr_typed_line("ff3", f.Max_dst_dist, f.Max_dst_angles, f.Bvs_Flag)) return false;
  f.Bvs_Flag = fio::upper(f.Bvs_Flag.view());
  if (!(f.Bvs_Flag == "BVS")) return true;
  if (!pcr_typed_line("iif", f.N_cations, f.N_anions, f.Tolerance)) return false;
  if (f.N_cations > N_BV_IONS || f.N_anions > N_BV_IONS) {
    pcr_limit_error("bond-valence species of phase" + pcr_int(p, 3), N_BV_IONS);
    return false;
  }
  const std::string tmpl(N_BV_IONS, '4');
  fio::InTargets cat, an;
  for (int32_t i = 1; i <= N_BV_IONS; ++i) cat << f.Bvs_Names_A(i), an << f.Bvs_Names_B(i);
  if (!pcr_typed_items(tmpl, cat) || !pcr_typed_items(tmpl, an)) return false;
  for (int32_t i = f.N_cations + 1; i <= N_BV_IONS; ++i) f.Bvs_Names_A(i) = "";
  for (int32_t i = f.N_anions + 1; i <= N_BV_IONS; ++i) f.Bvs_Names_B(i) = "";
  return true;
}

// Phase 1 starts the phase readers of a reading afresh: no restraint yet, no representation
// counted, and the special-reflection table made again to this file's size (and counted).
void start_phase_readers() {
  runc().Restraints_Present = false;
  runc().Total_Ireps = 0;
  model().Spec_Ref_Hkl.deallocate();
}

}  // namespace

void set_integrated_data_flag(int32_t nph, int32_t npatt) {
  Run_Controls& r = runc();
  r.Integrated_Data_Present = false;
  for (int32_t k = 1; k <= nph; ++k)
    for (int32_t n = 1; n <= npatt; ++n)
      if (std::abs(php(k, n).Irf) == 4 || r.Cry == 4) r.Integrated_Data_Present = true;
}

void take_phase_contents(int32_t nph) {
  Run_Controls& r = runc();
  r.N_Content = 0;
  r.Content = Vec<Content_Entry, N_CONTENT>{};
  for (int32_t p = 1; p <= nph; ++p)
    for (int32_t i = 1; i <= ph(p).N_Commands && i <= N_COMMAND_LINES; ++i) {
      const std::string_view raw = ph(p).Commands_Text(i).view();
      if (upper_left(raw).find("CONTENT") != std::string::npos) read_content(p, raw);
    }
}

int32_t Read_Phase_Commands(int32_t p) {
  if (p == 1) start_phase_readers();
  ph(p).CHIRAL_FLAG = false;
  if (read_name_and_commands(p) && read_header(p) && read_bond_valence(p)) read_space_group_line(p);
  return ph(p).Nat;
}

}  // namespace kv
