// Inverse of an operator, and a space group described in a new basis with a new origin: the
// lattice translations of the new cell, its centring letter, the transformed operators kept
// as generators and the new group built from them, checked to be the whole transformed group.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"

namespace murv {

namespace {

constexpr float eps_lattice = 2e-4f;  // non-zero and equality tests of lattice translations
constexpr int max_translations = 48;
constexpr int max_generators = 60;

fio::Mat3f to_real(const fio::Mat3i& r) {
  fio::Mat3f m;
  for (int k = 0; k < 9; ++k) m.a[std::size_t(k)] = float(r.a[std::size_t(k)]);
  return m;
}

float component_sum(const Vec3f& v) { return v[0] + v[1] + v[2]; }

bool same_translation(const Vec3f& a, const Vec3f& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < eps_lattice;
}

// Translation window [lower, upper]; a component passes when it is exactly 0 or inside.
struct Window {
  float lower = 0.0f, upper = 1.0f;
  bool passes(const Vec3f& t) const {
    for (float c : t)
      if (!(c == 0.0f || (lower <= c && c <= upper))) return false;
    return true;
  }
};

Window window_by_name(std::string_view system, char letter) {
  if (fio::feq(system, "Triclinic")) return {0.0f, 1.0f};
  if (fio::feq(system, "Monoclinic")) return {0.5f, 0.5f};
  if (fio::feq(system, "Orthorhombic")) return letter == 'F' ? Window{0.25f, 0.75f} : Window{0.5f, 0.5f};
  if (fio::feq(system, "Tetragonal") || fio::feq(system, "Cubic")) return {0.25f, 0.75f};
  if (fio::feq(system, "Rhombohedral") || fio::feq(system, "Hexagonal") || fio::feq(system, "Trigonal"))
    return {1.0f / 6.0f, 5.0f / 6.0f};
  return {0.5f, 0.5f};
}

Window window_by_number(int32_t system, char letter) {
  switch (system) {
    case 1: return {0.0f, 1.0f};
    case 2: return {0.5f, 0.5f};
    case 3: return letter == 'F' ? Window{0.25f, 0.75f} : Window{0.5f, 0.5f};
    case 4: case 7: return {0.25f, 0.75f};
    case 5: case 6: return {1.0f / 6.0f, 5.0f / 6.0f};
    default: return {0.0f, 1.0f};
  }
}

// Centring letter of a list of translations of the new cell (components in [0, 1)).
char lattice_letter_of(const std::vector<Vec3f>& list) {
  if (list.empty()) return 'P';
  static constexpr std::array<std::array<int32_t, 3>, 6> twelfths{{{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  std::array<bool, 6> found{};
  for (const Vec3f& v : list) {
    const std::array<int32_t, 3> iv{fio::nint(12.0f * v[0]), fio::nint(12.0f * v[1]), fio::nint(12.0f * v[2])};
    for (std::size_t e = 0; e < twelfths.size(); ++e)
      if (equal_vector_i(iv, twelfths[e], 3)) found[e] = true;
  }
  if (int(found[0]) + int(found[1]) + int(found[2]) >= 2) return 'F';
  if (found[4] || found[5]) return 'R';
  if (found[3]) return 'I';
  if (found[2]) return 'C';
  if (found[1]) return 'B';
  if (found[0]) return 'A';
  return 'P';
}

std::vector<std::string> centring_generators(char letter) {
  switch (letter) {
    case 'A': return {"x,y+1/2,z+1/2"};
    case 'B': return {"x+1/2,y,z+1/2"};
    case 'C': return {"x+1/2,y+1/2,z"};
    case 'I': return {"x+1/2,y+1/2,z+1/2"};
    case 'F': return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
    case 'R': return {"x+2/3,y+1/3,z+1/3"};
    default: return {};
  }
}

fio::Mat3i rounded(const fio::Mat3f& m) {
  fio::Mat3i r;
  for (int k = 0; k < 9; ++k) r.a[std::size_t(k)] = fio::nint(m.a[std::size_t(k)]);
  return r;
}

// P⁻¹·(w + (W - I)·p) reduced into the cell: the translation of an operator at the new origin.
Vec3f moved_translation(const fio::Mat3f& pinv, const fio::Mat3i& w_rot, const Vec3f& w, const Vec3f& p) {
  const Vec3f wp = w_rot * p;
  const Vec3f s = w + wp - p;
  return modulo_lat(pinv * s);
}

// Whether the texts keep each axis in its own part (1-3: x, y, z apart; 4-6: z apart).
bool axis_form_passes(std::string_view text, int32_t system) {
  const std::size_t p1 = text.find(','), p2 = text.rfind(',');
  if (p1 == std::string_view::npos) return true;
  const std::string_view part1 = text.substr(0, p1 + 1);
  const std::string_view part2 = text.substr(p1, p2 - p1 + 1);
  const std::string_view part3 = text.substr(p2);
  auto has = [](std::string_view s, std::string_view letters) { return s.find_first_of(letters) != std::string_view::npos; };
  if (system >= 1 && system <= 3)
    return !(has(part1, "yz") || has(part2, "xz") || has(part3, "xy"));
  if (system >= 4 && system <= 6) return !(has(text.substr(0, p2 + 1), "z") || has(part3, "xy"));
  return true;
}

// The operator (W, w) of the old description that an operator (W', w') of the new one stands
// for: W = P·W'·P⁻¹, w = P·w' + p - W·p.
bool back_in_old_group(const Sym_Op& op, const fio::Mat3f& p, const fio::Mat3f& pinv, const Vec3f& origin,
                       const Space_Group& old) {
  const fio::Mat3f wr = p * to_real(op.rotation) * pinv;
  if (!zbelongm(wr)) return false;
  const fio::Mat3i w = rounded(wr);
  const Vec3f pw = p * op.translation;
  const Vec3f wp = w * origin;
  const Vec3f t = pw + origin - wp;
  const int32_t m = std::clamp(old.multiplicity, 0, int32_t(old.ops.size()));
  for (int32_t k = 0; k < m; ++k) {
    const Sym_Op& o = old.ops[std::size_t(k)];
    if (!(o.rotation == w)) continue;
    const Vec3f d = t - o.translation;
    if (zbelongv(std::span<const float>(d))) return true;
  }
  return false;
}

}  // namespace

void inverse_symm(const fio::Mat3i& rotation, const Vec3f& translation, fio::Mat3i& inverse_rotation,
                  Vec3f& inverse_translation) {
  init_err_symm();
  const fio::Mat3f a = to_real(rotation);
  inverse_rotation = fio::Mat3i{};
  inverse_translation = Vec3f{};
  fio::Mat3f b;
  int32_t ifail = 0;
  matrix_inverse(a, b, ifail);
  if (ifail != 0) {
    symmetry_error.set("Inversion Matrix Failed");
    return;
  }
  inverse_rotation = rounded(b);
  const Vec3f bt = b * translation;
  inverse_translation = Vec3f{-bt[0], -bt[1], -bt[2]};
}

namespace {

bool finite_input(const fio::Mat3f& mat, const Vec3f& origin) {
  bool finite = true;
  for (float v : mat.a) finite = finite && std::isfinite(v);
  for (float v : origin) finite = finite && std::isfinite(v);
  return finite;
}

// The old lattice translations and the new cell's own points (for a cell n times as
// large), in the new basis and reduced to the centring vectors; false (the error set)
// when they would pass the room of a group.
bool new_lattice_translations(const Space_Group& group, const fio::Mat3f& pinv, int32_t n, std::vector<Vec3f>& list) {
  const int32_t points = std::clamp(group.lattice_points, 1, int32_t(group.lattice_translations.size()));
  for (int32_t k = 1; k < points; ++k) {
    const Vec3f v = modulo_lat(pinv * group.lattice_translations[std::size_t(k)]);
    if (component_sum(v) >= eps_lattice) list.push_back(v);
  }
  if (n < 2) return true;
  const int32_t target = n + int32_t(list.size()) - 1;
  if (target > max_translations) {
    symmetry_error.set(" The new cell holds more than 48 lattice translations: similar_SG");
    return false;
  }
  bool done = int32_t(list.size()) >= target;
  for (int32_t i = 0; i < n && !done; ++i)
    for (int32_t j = 0; j < n && !done; ++j)
      for (int32_t k = 0; k < n && !done; ++k) {
        if (i == 0 && j == 0 && k == 0) continue;
        const Vec3f v = modulo_lat(pinv * Vec3f{float(i), float(j), float(k)});
        if (component_sum(v) < eps_lattice) continue;
        bool known = false;
        for (const Vec3f& u : list) known = known || same_translation(u, v);
        if (known) continue;
        list.push_back(v);
        done = int32_t(list.size()) >= target;
      }
  return true;
}

// The lattice letter of the new cell: the one given, or the one its translations make.
// False (the error set) when the translations do not fit.
bool new_lattice_letter(const Space_Group& group, const fio::Mat3f& pinv, int32_t n,
                        std::optional<std::string_view> lattice_letter, char& letter) {
  if (lattice_letter) {
    letter = lattice_letter->empty() ? ' ' : (*lattice_letter)[0];
    return true;
  }
  std::vector<Vec3f> list;
  if (!new_lattice_translations(group, pinv, n, list)) return false;
  if (list.size() >= 2) {
    std::vector<Vec3f> room(max_translations);
    std::copy(list.begin(), list.end(), room.begin());
    int32_t count = int32_t(list.size());
    get_centring_vectors(count, room);
    list.assign(room.begin(), room.begin() + count);
  }
  letter = lattice_letter_of(list);
  return true;
}

// Generators: the centring of the letter, then the transformed operators that stay
// crystallographic and pass the translation window of the old crystal system.
std::vector<std::string> transformed_generators(const Space_Group& group, const fio::Mat3f& p,
                                                const fio::Mat3f& pinv, const Vec3f& origin, char letter) {
  std::vector<std::string> gens = centring_generators(letter);
  const Window first = window_by_name(group.crystal_system.view(), letter);
  const int32_t nops = std::clamp(group.reduced_op_count, 0, int32_t(group.ops.size()));
  for (int32_t k = 2; k <= nops; ++k) {
    const Sym_Op& op = group.ops[std::size_t(k - 1)];
    const fio::Mat3f wn = pinv * to_real(op.rotation) * p;
    const fio::Mat3i wi = rounded(wn);
    bool large = false;
    for (int32_t e : wi.a) large = large || std::abs(e) >= 2;
    if (large || !zbelongm(wn)) continue;
    const Vec3f t = moved_translation(pinv, op.rotation, op.translation, origin);
    if (!first.passes(t)) continue;
    fio::FStr<40> text;
    get_symsymbi(wi, t, text);
    gens.push_back(text.trim());
  }
  return gens;
}

// The generators kept: those that pass the window of the crystal system their rotations
// make, then the inversion moved to the new origin. False (the error set) on a bad text
// or too many generators.
bool kept_generators(const std::vector<std::string>& gens, const Space_Group& group, const fio::Mat3f& pinv,
                     const Vec3f& origin, char letter, std::vector<std::string>& kept) {
  std::vector<fio::Mat3i> rots(gens.size());
  for (std::size_t k = 0; k < gens.size(); ++k) {
    read_xsym(gens[k], 1, rots[k]);
    if (symmetry_error.failed) return false;
  }
  int32_t system = 0;
  fio::FStr<1> family;
  get_crystal_system_r_op(int32_t(rots.size()), rots, system, family);
  if (symmetry_error.failed) return false;
  const Window second = window_by_number(system, letter);
  for (const std::string& g : gens) {
    fio::Mat3i r;
    Vec3f t{};
    read_xsym(g, 1, r, t);
    if (symmetry_error.failed) return false;
    if (!second.passes(t)) continue;
    if (!axis_form_passes(g, system)) continue;
    kept.push_back(g);
  }
  const int32_t nops = std::clamp(group.reduced_op_count, 0, int32_t(group.ops.size()));
  if (group.centre_code != 1 && nops < int32_t(group.ops.size())) {
    const Sym_Op& inv = group.ops[std::size_t(nops)];
    Vec3f t = moved_translation(pinv, inv.rotation, inv.translation, origin);
    const std::string ls(1, letter);
    if (lattice_trans(t, ls)) t = Vec3f{};
    if (second.passes(t)) {
      fio::FStr<40> text;
      get_symsymbi(inv.rotation, t, text);
      kept.push_back(text.trim());
    }
  }
  if (int32_t(kept.size()) > max_generators) {
    symmetry_error.set(" More than 60 generators for the transformed group: similar_SG");
    return false;
  }
  return true;
}

// Builds the group; a generator that brings in a pure translation outside the lattice of
// the result is dropped, last first.
bool build_without_stray_translations(std::vector<std::string>& kept, Space_Group& built) {
  for (;;) {
    Set_SpaceGroup("  ", built, Generator_List(kept), int32_t(kept.size()), std::string_view("GEN"));
    if (symmetry_error.failed) return false;
    bool stray = false;
    const int32_t m = std::clamp(built.multiplicity, 0, int32_t(built.ops.size()));
    for (int32_t k = 0; k < m && !stray; ++k) {
      const Sym_Op& op = built.ops[std::size_t(k)];
      fio::FStr<40> sym;
      symmetry_symbol_str(op.rotation, op.translation, sym);
      const bool translation = fio::adjustl(sym.view())[0] == 't';
      stray = translation && !lattice_trans(op.translation, built.lattice_letter.view());
    }
    if (!stray || kept.empty()) return true;
    kept.pop_back();
  }
}

// The result must be the whole transformed group: every operator comes from an operator of
// the old group, and there are as many per cell as the volume ratio asks for.
bool is_whole_transformed_group(const Space_Group& built, const Space_Group& group, const fio::Mat3f& p,
                                const fio::Mat3f& pinv, const Vec3f& origin) {
  const int32_t m = std::clamp(built.multiplicity, 0, int32_t(built.ops.size()));
  for (int32_t k = 0; k < m; ++k)
    if (!back_in_old_group(built.ops[std::size_t(k)], p, pinv, origin, group)) {
      symmetry_error.set(" The transformed operators do not form the transformed group: similar_SG");
      return false;
    }
  const float expected = float(group.multiplicity) * std::abs(determ_a_r(p));
  if (std::abs(float(built.multiplicity) - expected) > 0.01f) {
    symmetry_error.set(" Operators of the transformed group lost (" + std::to_string(built.multiplicity) + " of " +
                       std::to_string(fio::nint(expected)) + "): similar_SG");
    return false;
  }
  return true;
}

// The Hall symbol from the generators; a group that no Hall symbol of up to four
// generators describes keeps it unknown.
void set_hall_symbol_or_unknown(Space_Group& built) {
  Space_Group probe = built;
  get_hallsymb_from_gener(probe);
  built.hall_symbol = symmetry_error.failed ? fio::FStr<16>("unknown") : probe.hall_symbol;
  symmetry_error.failed = false;
}

}  // namespace

void similar_transf_sg(const fio::Mat3f& mat, const Vec3f& origin, const Space_Group& group,
                       Space_Group& new_group, std::optional<std::string_view> mat_kind,
                       std::optional<std::string_view> lattice_letter) {
  symmetry_error.failed = false;
  if (!finite_input(mat, origin)) {
    symmetry_error.set(" Matrix or origin is not a number: similar_SG");
    return;
  }
  // Rows of d are the new basis vectors; P = dᵀ has them as columns.
  bool it_form = false;
  if (mat_kind && mat_kind->size() >= 2) {
    const std::string_view f = mat_kind->substr(0, 2);
    it_form = f == "it" || f == "IT";
  }
  const fio::Mat3f d = it_form ? transposed(mat) : mat;
  const fio::Mat3f p = transposed(d);

  fio::FStr<80> setting;
  get_setting_info(mat, origin, setting, it_form ? std::optional<std::string_view>("it") : std::nullopt);
  const std::string old_symbol = fio::trim(pack_string(group.hm_symbol.view()));
  const float det = determ_a_r(mat);
  const int32_t n = std::isfinite(det) && std::abs(det) < 1e6f ? int32_t(det) : 0;

  fio::Mat3f pinv;
  int32_t ifail = 0;
  matrix_inverse(p, pinv, ifail);
  if (ifail != 0) {
    symmetry_error.set("Inversion Matrix Failed on: similar_SG");
    return;
  }
  char letter = 'P';
  if (!new_lattice_letter(group, pinv, n, lattice_letter, letter)) return;
  std::vector<std::string> kept;
  if (!kept_generators(transformed_generators(group, p, pinv, origin, letter), group, pinv, origin, letter, kept))
    return;
  Space_Group built;
  if (!build_without_stray_translations(kept, built)) return;
  if (!is_whole_transformed_group(built, group, p, pinv, origin)) return;

  std::string symbol = "From(" + old_symbol + ")";
  if (lattice_letter) symbol += " Lat:" + std::string(*lattice_letter);
  set_hall_symbol_or_unknown(built);
  built.hm_symbol = symbol;
  built.setting_note = setting;
  new_group = built;
}

}  // namespace murv
