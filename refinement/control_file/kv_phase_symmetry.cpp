// The space-group line of a phase and its symmetry block: the symbol (cut at "<", from a
// reflection file's header for phases read from files, Hall symbols), the group, and the
// operators turned into rotation codes with translations, with their magnetic and displacement
// matrices, basis functions and time-reversal symbols.
#include <cmath>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_codes.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_phase_reader_detail.h"
#include "refinement/run/kv_run.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace kv {

using phase_detail::abs_jbt;
using phase_detail::msg;

namespace {

constexpr float Duplicate_Tolerance = 1.0e-4f;
constexpr int32_t Max_Time_Reversal_Items = 25;

// ---- space-group line ------------------------------------------------------------------------

// The symbol before "<", runs of blanks inside it made one.
std::string clean_symbol(std::string_view field) {
  std::string_view s = field;
  if (const std::size_t lt = s.find('<'); lt != std::string_view::npos) s = s.substr(0, lt);
  s = fio::trim_view(s);
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// A reflection file's second line "...: symbol ;..." names the group when it differs.
bool symbol_from_reflection_files(int32_t p, fio::FStr<20>& symbol) {
  for (int32_t n = 1; n <= dims().npatt; ++n) {
    const fio::FStr<512>& name = php(p, n).Hkl_File_Name;
    if (name.blank()) continue;
    fio::LineReader in;
    if (!in.open(std::string(name.trimmed()))) {
      pcr_error({std::string(phase_msg::Open_File) + std::string(name.trimmed()) + std::string(phase_msg::Checking_Group)});
      return false;
    }
    std::string first, second;
    if (!in.next(first) || !in.next(second)) continue;
    const std::size_t colon = second.find(':'), semi = second.find(';');
    if (colon == std::string::npos || semi == std::string::npos || colon > semi) continue;
    const std::string between = second.substr(colon + 1, semi - colon - 1);
    if (between.find(symbol.trimmed()) == std::string::npos) symbol = fio::adjustl(between);
  }
  return true;
}

bool build_named_group(int32_t p, Phase_Controls& f) {
  std::string sym(f.Spg_Symbol.view());
  if (fio::upper(sym.substr(0, 4)) == "HALL") {
    f.Spg_Symbol_Kind = 1;
    f.Spg_Symbol = fio::adjustl(sym.substr(4));
    murv::Set_SpaceGroup(f.Spg_Symbol.trimmed(), f.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
  } else {
    f.Spg_Symbol_Kind = 0;
    murv::Set_SpaceGroup(f.Spg_Symbol.trimmed(), f.Phase_SpaceGroup);
  }
  if (murv::symmetry_error.failed || f.Phase_SpaceGroup.multiplicity == 0) {
    pcr_error({msg(phase_msg::Space_Group_Build, p, 2), std::string("   ") + std::string(murv::symmetry_error.text())});
    return false;
  }
  f.Nsym = f.Phase_SpaceGroup.reduced_op_count;
  return true;
}

}  // namespace

bool read_space_group_line(int32_t p) {
  Phase_Controls& f = ph(p);
  PcrLine line;
  if (!pcr_text_line(line, PcrSkip::Bang, true)) {
    pcr_error({msg(phase_msg::Space_Group_Line, p, 2)});
    return false;
  }
  // A blank line where the symbol should stand would go on to the space-group builder, whose
  // message says nothing of the line.
  if (line.blank() && abs_jbt(p) != 3 && ph(p).Isy == 0) {
    pcr_error({msg(phase_msg::Space_Group_Line, p, 2) + ": the line is blank"});
    return false;
  }
  f.Spg_Line = murv::findfmt_line_number;
  f.Spg_Symbol = clean_symbol(line.view().substr(0, 20));
  f.Spg_Tail = line.view().substr(20, 10);
  if (abs_jbt(p) == 3 && !symbol_from_reflection_files(p, f.Spg_Symbol)) return false;
  f.MAG_SYMMETRY_FLAG = 0;
  if (abs_jbt(p) == 2) {
    runc().Ias = 1;
    if (runc().Dum == 0) runc().Dum = 1;
  } else if (abs_jbt(p) == 10 || abs_jbt(p) == 15) {
    const std::size_t at = f.Spg_Tail.view().find("Mag");
    if (at != std::string_view::npos && at < 8) f.MAG_SYMMETRY_FLAG = 1;
  }
  if (f.Isy != 0) f.Spg_Symbol_Kind = 2;
  else if (!build_named_group(p, f)) return false;
  f.CenMult = 1.0f;
  f.CenMult2 = 1;
  Read_Magnetic_Symmetry(p, f.Spg_Symbol.trimmed());
  return pcr_ok();
}

// ---- symmetry block ------------------------------------------------------------------------------

namespace {

struct Block {
  int32_t p = 0;
  bool magnetic = false, basis = false, job15 = false, generators = false;
  int32_t first = 1, last = 24;   // rotation numbering: cubic 1-24, hexagonal 25-36
  int32_t lattice_points = 1;     // for the duplicate test (1: no test)
  int32_t walk = 0;               // operators to walk
  int32_t ireps_offset = 0;       // the phase's representations after the earlier phases'
  int32_t kept = 0;
  int32_t first_line = 0, last_line = 0;  // the control-file lines of the block
  std::string symbol;
};

Phase_Controls& F(const Block& b) { return ph(b.p); }

bool read_counts(Block& b) {
  Phase_Controls& f = F(b);
  if (f.Isy == 0) return true;
  if (abs_jbt(b.p) == 15) return pcr_typed_line("iiiii", f.Nsym, f.Cen, codes().Laue(b.p), f.DepMat, f.MagMat);
  if (f.Isy == -2) {
    if (!pcr_typed_line("iiiii", f.Nsym, f.Cen, codes().Laue(b.p), f.MagMat, f.N_Bas)) return false;
    fio::InTargets t;
    for (int32_t i = 1; i <= NBASIS; ++i) t << f.Ci_Indicator(i);
    return pcr_typed_items(std::string(NBASIS, 'i'), t);
  }
  return pcr_typed_line("iiii", f.Nsym, f.Cen, codes().Laue(b.p), f.MagMat);
}

// The counts of a named group (no line is read).
void named_group_counts(Block& b) {
  Phase_Controls& f = F(b);
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  codes().Laue(b.p) = murv::get_laue_num(g.laue_class.trimmed());
  f.Cen = std::max(g.centre_code, 1);
  murv::latsym(b.symbol);
  const int32_t n = murv::current_lattice.points;
  f.CenMult = float(n * f.Cen);
  f.CenMult2 = (n * f.Cen) * (n * f.Cen);
  b.lattice_points = n;
  b.walk = g.multiplicity;
}

bool check_limits(Block& b) {
  Phase_Controls& f = F(b);
  if (b.basis) {
    runc().Total_Ireps += std::abs(f.MagMat);
    if (runc().Total_Ireps > NIREPS) return pcr_error({msg(phase_msg::Too_Many_Ireps, b.p, 3)}), false;
    if (f.N_Bas > NBASIS) return pcr_limit_error("basis functions of phase" + pcr_int(b.p, 3), NBASIS), false;
  }
  if (!b.magnetic) f.MagMat = 0;
  if (!b.job15) f.DepMat = 0;
  if (!b.basis && f.MagMat > NMAGM) return pcr_error({msg(phase_msg::Too_Many_Magmat, b.p, 2)}), false;
  if (f.DepMat > NMAGM) return pcr_error({msg(phase_msg::Too_Many_Depmat, b.p, 2)}), false;
  if (f.Nsym < 0) f.Nsym = 0;
  murv::latsym(b.symbol);
  const int32_t n = murv::current_lattice.points;
  if (f.MagMat != 0) {
    f.CenMult = float(n);
    f.CenMult2 = n * n;
    b.lattice_points = n;
  } else {
    f.CenMult = float(n * f.Cen);
    f.CenMult2 = (n * f.Cen) * (n * f.Cen);
    b.lattice_points = 1;
  }
  b.walk = f.Nsym;
  return true;
}

// The next line of the block that does not begin with "!", kept as a symmetry text line.
bool block_line(Block& b, PcrLine& line, bool keep_comments = false) {
  Phase_Controls& f = F(b);
  for (;;) {
    if (!pcr_text_line(line)) {
      pcr_end_of_file("symmetry block of phase" + pcr_int(b.p, 3));
      return false;
    }
    const bool comment = line.view().starts_with("!");
    if (!comment || keep_comments) {
      if (f.N_Sym_Lines >= N_SYM_LINES) {
        pcr_limit_error("symmetry lines of phase" + pcr_int(b.p, 3), N_SYM_LINES);
        return false;
      }
      f.Sym_Text(++f.N_Sym_Lines) = line.view();
    }
    if (!comment) return true;
  }
}

// A matrix from a text line (read_msymm) or a typed line of nine integers and a phase.
bool read_matrix(Block& b, fio::Mat3i& m, float& phase, bool keep_comments) {
  if (F(b).Isy < 0) {
    PcrLine line;
    if (!block_line(b, line, keep_comments)) return false;
    murv::read_msymm(line.view(), m, phase);
  } else {
    if (!pcr_typed_line("IIIIIIIIIF", m(1, 1), m(1, 2), m(1, 3), m(2, 1), m(2, 2), m(2, 3), m(3, 1), m(3, 2), m(3, 3),
                        phase))
      return false;
  }
  if (murv::symmetry_error.failed) {
    pcr_error({msg(phase_msg::Operator_Text, b.p, 2), std::string("   ") + std::string(murv::symmetry_error.text())});
    return false;
  }
  // The matrix reader takes "Infinity" and "NaN" as the phase; no operator can carry them.
  return pcr_finite_list("The phase of a magnetic or displacement operator (MSYM, DSYM lines)", {phase});
}

// The rotation code of a matrix in the block's numbering. A matrix that is none of the
// rotations of that numbering (or their negatives) would get code 0, and the phase's
// reflections and structure factors would be wrong: it is refused on the line just read.
bool rotation_code(const Block& b, const fio::Mat3i& m, int32_t& c) {
  murv::searchop(m, b.first, b.last, c);
  if (!murv::symmetry_error.failed) return true;
  const bool hexagonal = b.first > 1;
  pcr_error({msg(phase_msg::Operator_Text, b.p, 2),
             std::string("   The matrix is no rotation of the ") + (hexagonal ? "hexagonal" : "cubic") +
                 " numbering that the Laue class" + pcr_int(codes().Laue(b.p), 3) + " selects:",
             "  " + std::string(murv::symmetry_error.text())});
  return false;
}

// DepMat displacement and MagMat magnetic matrices of an operator, coded under kept slot k
// (0: a copy, whose matrices are read and dropped).
bool read_operator_matrices(Block& b, int32_t k) {
  Phase_Controls& f = F(b);
  fio::Mat3i m;
  float phase = 0;
  int32_t c = 0;
  for (int32_t j = 1; b.job15 && j <= f.DepMat; ++j) {
    if (!read_matrix(b, m, phase, true) || !rotation_code(b, m, c)) return false;
    if (k > 0) f.DepMat_Code(j, k) = c, f.DepMat_Phase(j, k) = phase;
  }
  for (int32_t j = 1; b.magnetic && !b.basis && j <= f.MagMat; ++j) {
    if (!read_matrix(b, m, phase, false) || !rotation_code(b, m, c)) return false;
    if (k > 0) f.Mag_Rot_Code(j, k) = c, f.Mag_Phase(j, k) = phase;
  }
  return true;
}

// One BASR or BASI line: N_Bas triples from column 5.
bool read_basis_line(Block& b, fio::Array<float, 4>& table, int32_t irrep, int32_t k, std::string_view message) {
  Phase_Controls& f = F(b);
  PcrLine line;
  if (!block_line(b, line)) return false;
  float v[3 * NBASIS] = {};
  fio::InTargets t;
  for (int32_t i = 0; i < 3 * f.N_Bas; ++i) t << v[i];
  if (!fio::read_list(line.view().substr(4), t).ok()) {
    pcr_error({msg(message, b.p, 2)});
    return false;
  }
  const std::span<const float> read(v, std::size_t(3 * f.N_Bas));
  if (!pcr_finite_list("The basis functions (BASR and BASI lines)", read)) return false;
  for (const float x : read) pcr_note_number(x, 0);
  for (int32_t j = 1; k > 0 && j <= f.N_Bas; ++j)
    for (int32_t c = 1; c <= 3; ++c) table(c, j, b.ireps_offset + irrep, k) = v[3 * (j - 1) + (c - 1)];
  return true;
}

bool read_basis_functions(Block& b, int32_t k) {
  const int32_t ireps = F(b).MagMat;
  for (int32_t j = 1; j <= std::abs(ireps); ++j) {
    if (!read_basis_line(b, model().Basis_Real, j, k, phase_msg::Basr)) return false;
    if (ireps < 0 && !read_basis_line(b, model().Basis_Imag, j, k, phase_msg::Basi)) return false;
  }
  return true;
}

// Operator P: from a text line, a typed line or the named group.
bool read_operator(Block& b, int32_t P, fio::Mat3i& r, murv::Vec3f& t) {
  Phase_Controls& f = F(b);
  if (f.Isy < 0) {
    PcrLine line;
    if (!block_line(b, line)) return false;
    const std::string_view v = line.view();
    if (P == 1 && (v.starts_with("GEN") || v.starts_with("gen"))) b.generators = true;
    if (P <= N_OP_TEXTS) f.Op_Text(P) = v.substr(5);
    murv::read_xsym(v, 6, r, t);
    if (murv::symmetry_error.failed) {
      pcr_error({msg(phase_msg::Operator_Text, b.p, 2), std::string("   ") + std::string(murv::symmetry_error.text())});
      return false;
    }
    return true;
  }
  if (f.Isy > 0) {
    if (!pcr_typed_line("iiifiiifiiif", r(1, 1), r(1, 2), r(1, 3), t[0], r(2, 1), r(2, 2), r(2, 3), t[1], r(3, 1),
                        r(3, 2), r(3, 3), t[2]))
      return false;
    if (P <= N_OP_TEXTS) murv::get_symsymbi(r, t, f.Op_Text(P).span());
    return true;
  }
  const murv::Sym_Op& op = f.Phase_SpaceGroup.ops[std::size_t(P - 1)];
  r = op.rotation;
  t = op.translation;
  return true;
}

float frac_sum(float x) { return x >= 1.0f ? x - 1.0f : x; }

// The kept operator with the same rotation code whose translation plus a centring vector is t
// (0: none, the operator is new).
int32_t centring_original(const Block& b, int32_t c, const murv::Vec3f& t) {
  const Phase_Controls& f = F(b);
  for (int32_t j = b.kept; j >= 1; --j) {
    if (f.Msym_Int_A(j) != c) continue;
    for (int32_t v = 2; v <= b.lattice_points; ++v) {
      const murv::Vec3f& lv = murv::current_lattice.translations[std::size_t(v - 1)];
      float d = 0;
      for (int32_t i = 1; i <= 3; ++i)
        d += std::fabs(frac_sum(f.Msym_Trans(i, j) + lv[std::size_t(i - 1)]) - t[std::size_t(i - 1)]);
      if (d < Duplicate_Tolerance) return j;
    }
  }
  return 0;
}

// The slot listed operator P stands for, kept for the writer of a block with listed operators.
void note_listed_slot(const Block& b, int32_t P, int32_t slot) {
  Phase_Controls& f = F(b);
  if (f.Isy != 0 && P <= N_EQ) f.Listed_Slot(P) = slot;
}

// The kept slot of a new operator; 0 for a centring copy or one past the table.
int32_t keep_operator(Block& b, int32_t P, int32_t c, const murv::Vec3f& t) {
  if (P != 1 && b.lattice_points != 1 && b.kept >= 1) {
    if (const int32_t original = centring_original(b, c, t); original != 0) {
      note_listed_slot(b, P, original);
      return 0;
    }
  }
  if (b.kept >= N_EQ) {
    Write_Message_Line(phase_msg::Ops_Wrong);
    Write_Message_Line(phase_msg::Ops_Supply);
    note_listed_slot(b, P, 0);
    return 0;
  }
  Phase_Controls& f = F(b);
  ++b.kept;
  f.Msym_Int_A(b.kept) = c;
  for (int32_t i = 1; i <= 3; ++i) f.Msym_Trans(i, b.kept) = t[std::size_t(i - 1)];
  note_listed_slot(b, P, b.kept);
  return b.kept;
}

bool walk_operators(Block& b) {
  for (int32_t P = 1; P <= b.walk; ++P) {
    fio::Mat3i r;
    murv::Vec3f t{};
    int32_t c = 0;
    if (!read_operator(b, P, r, t) || !rotation_code(b, r, c)) return false;
    const int32_t k = keep_operator(b, P, c, t);
    if (b.basis && !read_basis_functions(b, k)) return false;
    if (!read_operator_matrices(b, k)) return false;
  }
  return true;
}

bool build_group_from_operators(Block& b) {
  Phase_Controls& f = F(b);
  const int32_t n = std::min(b.walk, N_OP_TEXTS);
  std::vector<std::string_view> texts;
  for (int32_t i = 1; i <= n; ++i) texts.push_back(f.Op_Text(i).view());
  murv::Set_SpaceGroup(b.symbol, f.Phase_SpaceGroup, murv::Generator_List(texts), n,
                       b.generators ? "GEN" : "FIX");
  if (murv::symmetry_error.failed) {
    // The fault lies in the operators together, not in the last one read: the message names
    // the space-group line and the lines of the block.
    const int32_t group_line = f.Spg_Line > 0 ? f.Spg_Line : murv::findfmt_line_number;
    pcr_error_at(group_line, {msg(phase_msg::Space_Group_Build, b.p, 2),
                              std::string("   ") + std::string(murv::symmetry_error.text()),
                              "   The operators of the symmetry block, lines " + std::to_string(b.first_line) +
                                  " to " + std::to_string(b.last_line) + " of the control file"});
    return false;
  }
  return true;
}

// A group with its centre at the origin keeps only the operators without inversion.
void fill_operator_table(Block& b) {
  Phase_Controls& f = F(b);
  const bool proper_only = f.Isy == 0 && f.Phase_SpaceGroup.centre_code == murv::inversion_centre::at_origin;
  int32_t n = 0;
  for (int32_t j = 1; j <= b.kept; ++j) {
    if (proper_only && f.Msym_Int_A(j) < 0) continue;
    ++n;
    f.Msym_Int_A(n) = f.Msym_Int_A(j);
    for (int32_t i = 1; i <= 3; ++i) f.Msym_Trans(i, n) = f.Msym_Trans(i, j);
  }
  f.Nsym = n;
}

bool read_time_reversal(Block& b) {
  Phase_Controls& f = F(b);
  f.MagMat = 1;
  const int32_t m = f.Nsym + (f.Cen != 1 ? 1 : 0);
  int32_t v[Max_Time_Reversal_Items] = {};
  fio::InTargets t;
  for (int32_t& x : v) t << x;
  if (!pcr_typed_items(std::string(Max_Time_Reversal_Items, 'i'), t)) return false;
  for (int32_t i = 0; i < std::min(m, Max_Time_Reversal_Items); ++i) {
    if (v[i] == 0) {
      pcr_error({msg(phase_msg::Time_Reversal, m, 2) + std::string(phase_msg::Time_Reversal_End)});
      return false;
    }
  }
  for (int32_t i = 1; i <= std::min(m, N_EQ + 1); ++i) f.Time_Rev(i) = i <= Max_Time_Reversal_Items ? v[i - 1] : 0;
  for (int32_t k = 1; k <= f.Nsym; ++k) {
    const int32_t c = f.Msym_Int_A(k);
    fio::Mat3i r = murv::Reference_Rotations[std::size_t(std::abs(c) - 1)];
    if (c < 0) r = -r;
    const int32_t d = murv::determ_a_i(r);
    f.Mag_Rot_Code(1, k) = (d < 0 ? -f.Time_Rev(k) : f.Time_Rev(k)) * c;
    f.Mag_Phase(1, k) = 0;
  }
  return true;
}

}  // namespace

void Read_Magnetic_Symmetry(int32_t p, std::string_view symbol) {
  Phase_Controls& f = ph(p);
  Block b;
  b.p = p;
  b.symbol = std::string(symbol);
  const int32_t jbt = abs_jbt(p);
  b.magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  b.basis = f.Isy == -2 && b.magnetic;
  b.job15 = jbt == 15;
  b.ireps_offset = runc().Total_Ireps;
  f.Nsym_Listed = 0;
  f.Listed_Slot.fill(0);
  b.first_line = murv::findfmt_line_number + 1;
  if (!read_counts(b)) return;
  if (f.Isy == 0) named_group_counts(b);
  else if (!check_limits(b)) return;
  if (f.Isy != 0) f.Nsym_Listed = b.walk;
  if (codes().Laue(p) < 0 || codes().Laue(p) > 14) codes().Laue(p) = 0;
  const bool hexagonal = codes().Laue(p) >= 8 && codes().Laue(p) <= 12;
  b.first = hexagonal ? 25 : 1;
  b.last = hexagonal ? 36 : 24;
  murv::current_hexagonal_axes = hexagonal;
  f.Op_Text.fill(fio::FStr<80>());
  f.N_Sym_Lines = 0;
  if (!walk_operators(b)) return;
  b.last_line = murv::findfmt_line_number;
  if (f.Isy != 0) {
    f.Nsym = b.kept;
    if (!build_group_from_operators(b)) return;
  }
  fill_operator_table(b);
  if ((jbt == 10 || jbt == 15) && f.Isy == 0 && f.MAG_SYMMETRY_FLAG == 1) read_time_reversal(b);
}

}  // namespace kv
