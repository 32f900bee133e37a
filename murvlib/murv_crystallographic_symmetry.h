// Crystallographic symmetry: operators (reading, writing, products, comparisons), operators
// from Hall symbols and from generators, lattice centrings, crystal systems, Laue classes and
// point groups, symbols of symmetry elements and operator codes, and the space-group record.
// The reference rotations and symbol texts live in the module's sources.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_math_3d.h"  // Vec3f
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Records ==============================================================================

// One symmetry operator x' = rotation·x + translation in cell fractions. rotation(i, j) is the
// coefficient of input coordinate j (1 x, 2 y, 3 z) in output coordinate i, stored column by
// column; the binary image is the 36 bytes of the rotation followed by the 12 bytes of the
// translation (48 bytes).
struct Sym_Op {
  fio::Mat3i rotation{};
  Vec3f translation{};

  // R·v + t.
  Vec3f apply(const Vec3f& v) const { return rotation * v + translation; }
  // This operator applied after b: (R·Rb, R·tb + t), the translation not reduced into the cell.
  Sym_Op combine(const Sym_Op& b) const { return {rotation * b.rotation, rotation * b.translation + translation}; }
};

// One special (Wyckoff) position of a group. Binary image 1,976 bytes: multiplicity at 0,
// site at 4, 2 bytes of padding, point_count at 12, representative at 16, points at 56.
struct Wyckoff_Position {
  int32_t multiplicity = 0;       // number of equivalent positions in the conventional cell
  fio::FStr<6> site;              // the site letter (left blank by the builder)
  int32_t point_count = 0;        // number of texts in points
  fio::FStr<40> representative;   // representative coordinates (left blank by the builder)
  std::array<fio::FStr<40>, 48> points{};  // the orbit as coordinate triplets (x,1/4,z ...),
                                           // centring copies left out
};

// The special positions of a group: count of them (at most 26), then the positions.
// Binary image 51,380 bytes.
struct Wyckoff_Set {
  int32_t count = 0;
  std::array<Wyckoff_Position, 26> positions{};
};

// A space group as every program of the suite knows it. Binary image 68,764 bytes (field
// offsets in the comments; padding bytes at 147, 155 and 435). Defaults are those of a record
// before the builder fills it.
struct Space_Group {
  int32_t number = 0;                          // 0: group 1..230 from the settings table, 0 otherwise
  fio::FStr<20> hm_symbol{"unknown"};          // 4: Hermann-Mauguin symbol (chars 2..20 lower case at the end of a build)
  fio::FStr<16> hall_symbol{"unknown"};        // 24: Hall symbol
  fio::FStr<12> crystal_system{"unknown"};     // 40: "Triclinic" ... "Cubic"
  fio::FStr<5> laue_class{"?"};                // 52: a symbol of the Laue-class table
  fio::FStr<5> point_group{"?"};               // 57: a symbol of the point-group table
  fio::FStr<5> setting_choice{"?"};            // 62: the settings table's setting code
  fio::FStr<80> setting_note{"?"};             // 67: how the operators were obtained
  bool hexagonal_axes = false;                 // 148: some rotation needs hexagonal axes
  fio::FStr<1> lattice_letter{"?"};            // 152: centring letter P, A, B, C, I, R, F or Z
  fio::FStr<2> lattice_symbol{"?"};            // 153: crystal-family letter + centring letter
  int32_t lattice_points = 0;                  // 156: lattice points per cell, the origin counted
  std::array<Vec3f, 12> lattice_translations{};  // 160: column 1 the origin, 2..lattice_points the centrings
  fio::FStr<51> lattice_text{"?"};             // 304: centring description
  fio::FStr<80> centre_text{"?"};              // 355: centrosymmetry description
  int32_t centre_code = -1;                    // 436: 0 centric off origin, 1 acentric, 2 centric at origin, -1 not set
  Vec3f centre_coords{};                       // 440: inversion centre (when centre_code is 0)
  int32_t reduced_op_count = 0;                // 452: operators the builder returned (no inversion partners, no centrings)
  int32_t multiplicity = 0;                    // 456: number of operators in ops
  int32_t generator_count = 0;                 // 460: generators, inversion and centring excluded
  std::array<Sym_Op, 192> ops{};               // 464: the operators; the first reduced_op_count are the builder's list
  std::array<fio::FStr<40>, 192> op_symbols;   // 9680: the operators as text
  Wyckoff_Set wyckoff;                         // 17360: special positions
  std::array<Vec3f, 2> asym_unit{};            // 68740: asymmetric unit: [0] lower bounds, [1] upper bounds of x, y, z

  Space_Group() { op_symbols.fill(fio::FStr<40>("?")); }
};

// ==== Codes ====================================================================================

// Crystal systems as the builders number them (crystal_system fields and arguments).
namespace crystal_system_code {
inline constexpr int32_t triclinic = 1, monoclinic = 2, orthorhombic = 3, tetragonal = 4, trigonal = 5,
                         hexagonal = 6, cubic = 7;
}  // namespace crystal_system_code

// Lattice (centring) numbers: the letters P A B C I R F Z in this order.
namespace lattice_number {
inline constexpr int32_t P = 1, A = 2, B = 3, C = 4, I = 5, R = 6, F = 7, Z = 8;
inline constexpr std::string_view letters = "PABCIRFZ";
}  // namespace lattice_number

// Values of Space_Group::centre_code and of the builders' centre indicator.
namespace inversion_centre {
inline constexpr int32_t off_origin = 0;  // centrosymmetric, the inversion away from the origin
inline constexpr int32_t none = 1;        // no centre of symmetry
inline constexpr int32_t at_origin = 2;   // centrosymmetric, the inversion at the origin
}  // namespace inversion_centre

// ==== Module state ===========================================================================

// The centring decoded last by latsym: letter, lattice number (P 1, A 2, B 3, C 4, I 5, R 6,
// F 7, Z 8), number of lattice points and their translations (vector 1 the origin).
struct Current_Lattice {
  fio::FStr<1> letter;
  int32_t number = 0;
  int32_t points = 1;
  std::array<Vec3f, 12> translations{};
};

// Module state: the error state through which every routine of the module reports, the
// lattice of the group built last, whether that group needs hexagonal axes (read by the
// symbol writers), and the auxiliary point of the operator-symbol writer's sense
// construction, which a call whose axis has no positive component reads unchanged. reset()
// restores the start-up state.
struct Crystallographic_Symmetry_State {
  fio::ModuleError symmetry_error;
  Current_Lattice current_lattice;
  bool current_hexagonal_axes = false;
  Vec3f sense_point{};
  void reset() {
    symmetry_error.clear();
    current_lattice = Current_Lattice{};
    current_hexagonal_axes = false;
    sense_point = Vec3f{};
  }
};
inline Crystallographic_Symmetry_State crystallographic_symmetry_state;
inline const fio::Registered_State crystallographic_symmetry_state_registration{"crystallographic_symmetry_state", fio::State_Scope::Library, [] { crystallographic_symmetry_state.reset(); }};

inline fio::ModuleError& symmetry_error = crystallographic_symmetry_state.symmetry_error;
inline Current_Lattice& current_lattice = crystallographic_symmetry_state.current_lattice;
inline bool& current_hexagonal_axes = crystallographic_symmetry_state.current_hexagonal_axes;

// Flag false, message blank.
void init_err_symm();

// ==== Symmetry operators =====================================================================

Vec3f applyso(const Sym_Op& op, const Vec3f& v);            // R·v + t
Sym_Op product_symop(const Sym_Op& a, const Sym_Op& b);     // a·b (b first), not reduced
Sym_Op sym_prod(const Sym_Op& a, const Sym_Op& b, bool reduce = true);  // a·b, translation into [0,1)
bool equal_symop(const Sym_Op& a, const Sym_Op& b);         // same rotation, translations within 2e-4
bool equiv_symop(const Sym_Op& a, const Sym_Op& b, std::string_view lattice);  // equal up to a lattice translation
bool is_new_op(const Sym_Op& op, int32_t n, std::span<const Sym_Op> list);    // no list(1..n) equals op

// Reads one operator text (x,y+1/2,-z) from the 1-based position start. The determinant test
// (check) is on unless asked otherwise. Failures in symmetry_error.
void read_xsym(std::string_view text, int32_t start, fio::Mat3i& rotation);
void read_xsym(std::string_view text, int32_t start, fio::Mat3i& rotation, bool check);
void read_xsym(std::string_view text, int32_t start, fio::Mat3i& rotation, Vec3f& translation,
               bool check = true);

// Operator text of a real matrix and a translation, coefficients as fractions (x+1/2,-y,z).
void get_symsymbr(const fio::Mat3f& matrix, const Vec3f& translation, fio::CharSpan text);
// Operator text of an integer rotation and a translation (x,y+1/2,-z).
void get_symsymbi(const fio::Mat3i& rotation, const Vec3f& translation, fio::CharSpan text);

// Every translation reduced into the cell; code (when asked for) = 2 - acentric.
void mod_trans(int32_t n, int32_t acentric, std::span<Vec3f> translations);
void mod_trans(int32_t n, int32_t acentric, std::span<Vec3f> translations, int32_t& code);

// True when one of the rotations 2..n has a first or second column whose absolute values sum
// to more than 1 (hexagonal axes).
bool is_hexa(int32_t n, std::span<const fio::Mat3i> rotations);

bool is_axis(char c);   // "123456"
bool is_digit(char c);  // "0123456789"
bool is_plane(char c);  // "ABCDMN", upper case only
bool is_xyz(char c);    // x X y Y z Z

// Laue classes (1..14, plus the aliases 15 "m3" and 16 "m3m") and point groups (1..39).
int32_t get_laue_num(std::string_view symbol);        // 0 when not found; 15, 16 give 13, 14
int32_t get_pointgroup_num(std::string_view symbol);  // 0 when not found
void get_laue_str(int32_t n, fio::CharSpan symbol);        // failures in symmetry_error
void get_pointgroup_str(int32_t n, fio::CharSpan symbol);  // failures in symmetry_error

// ==== Rotation order and reference rotations ===============================================

// The 36 reference rotations: entries 1..24 the proper rotations of m-3m, 25..36 those of
// 6/mmm, in the order of International Tables; entry j is Reference_Rotations[j - 1].
extern const std::array<fio::Mat3i, 36> Reference_Rotations;

// Signed order of a rotation: 1, 2, 3, 4, 6 proper; -1 inversion, -2 reflection, -3, -4, -6
// rotoinversions; 0 for no crystallographic rotation.
int32_t axes_rotation(const fio::Mat3i& rotation);

// Signed index of the rotation among reference rotations first..last: +j when it is entry j,
// -j when its negative is (all proper matches tried first); 0 and symmetry_error otherwise.
// Clears symmetry_error on entry.
void searchop(const fio::Mat3i& rotation, int32_t first, int32_t last, int32_t& index);

// ==== Lattices ===============================================================================

// Decodes a centring letter into current_lattice (count and vectors only for Z: the centring
// vectors besides the origin). Clears symmetry_error on entry.
void latsym(std::string_view symbol);
void latsym(std::string_view symbol, int32_t count, std::span<const Vec3f> vectors);

// True when v is a lattice translation of the centring letter (Z: the vectors of
// current_lattice).
bool lattice_trans(const Vec3f& v, std::string_view letter);

// Conventional lattice letter P, A, B, C, I, R or F that a list of count centring vectors
// calls for.
void max_conv_lattice_type(int32_t count, std::span<const Vec3f> vectors, fio::CharSpan letter);

// Centring letter P, A, B, C, I, R, F or Z of count centring vectors.
void get_lattice_type(int32_t count, std::span<const Vec3f> vectors, fio::CharSpan letter);

// Completes count centring vectors (no zero vector) with their combinations reduced into the
// cell; the span's size is the capacity.
void get_centring_vectors(int32_t& count, std::span<Vec3f> vectors);

// ==== Operators from a Hall symbol and from generators ======================================

// Reads a Hall symbol and closes its generators into the reduced operator list (no inversion
// partners, no centring translations; room for 24 needed in rotations and translations).
//   crystal_system: 1..7 (0 until known); centre: 1 acentric, 2 centric at the origin,
//   0 centric with the centre at centre_coords; lattice_index: 1..7 for P A B C I R F;
//   n_ops: operators returned; bravais: family letter + lattice letter; n_gen: rotation
//   parts read. Failures in symmetry_error (cleared on entry).
void get_so_from_hall(int32_t& crystal_system, int32_t& centre, int32_t& lattice_index,
                      int32_t& n_ops, std::span<fio::Mat3i> rotations, std::span<Vec3f> translations,
                      fio::CharSpan bravais, Vec3f& centre_coords, int32_t& n_gen,
                      std::string_view symbol);

// Sorts a list of generators into centring, centre of symmetry and true generators and closes
// the latter. n_ops: in the number of generators, out the operators returned; rotations and
// translations: in the generators, out the operators (room for 24 needed); lattice_index
// 1..8 for P A B C I R F Z; lattice_letter receives the letter; the other outputs as for
// get_so_from_hall (n_gen: generators kept). Does not clear symmetry_error on entry.
void get_so_from_gener(int32_t& crystal_system, int32_t& centre, int32_t& lattice_index,
                       int32_t& n_ops, std::span<fio::Mat3i> rotations, std::span<Vec3f> translations,
                       fio::CharSpan bravais, Vec3f& centre_coords, int32_t& n_gen,
                       fio::CharSpan lattice_letter);

// ==== Crystal system, Laue class and point group ============================================

// Crystal system 1..7 and family letter (a m o t h h c) of n reduced rotations.
void get_crystal_system_r_op(int32_t n, std::span<const fio::Mat3i> rotations, int32_t& system,
                             fio::CharSpan family);
// The same from operator texts.
void get_crystal_system_r_st(int32_t n, std::span<const std::string_view> operators,
                             int32_t& system, fio::CharSpan family);

// Laue class and point group of a group from the rotations of its reduced operators.
void get_laue_pg(const Space_Group& group, fio::CharSpan laue, fio::CharSpan point_group);

// ==== Symbols of symmetry elements and operators ============================================

void get_symel(const fio::Mat3i& rotation, fio::CharSpan text);    // "  2 ( 0, 0, z)"
void get_symkov(const fio::Mat3i& rotation, fio::CharSpan text);   // element, " -> ", Kovalev label
void decodmatmag(const fio::Mat3i& rotation, fio::CharSpan text);  // "(-Mx,-My,-Mz)"
// Seitz symbol {operator|translation} of operator index 1..48 (1..24 with hexagonal axes).
void get_seitz(int32_t index, const Vec3f& translation, fio::CharSpan text);
// Compact Seitz symbol (rotation|translation), primed when time_reversal is -1.
void get_seitz_symbol(int32_t index, int32_t time_reversal, const Vec3f& translation,
                      fio::CharSpan text);
// "(" operator ";" moment part ")", such as (x,y,z;-u,-v,-w).
void get_shubnikov_operator_symbol(const fio::Mat3i& rotation, const fio::Mat3i& magnetic_rotation,
                                   const Vec3f& translation, fio::CharSpan text);
// a'=..., b'=..., c'=... -> Origin: (...) of a change of basis; form "it" takes the columns.
void get_setting_info(const fio::Mat3f& matrix, const Vec3f& origin, fio::CharSpan text,
                      std::optional<std::string_view> form = std::nullopt);

// ==== Operator texts and codes ===============================================================

// (origin; basis) of a change of basis, such as (0,1/2,1/2; a,b,c).
void get_trasfm_symbol(const fio::Mat3i& matrix, const Vec3f& origin, fio::CharSpan text);
// A translation in parentheses, such as "( 0, 1/2, 1/2)".
void get_transl_symbol(const Vec3f& translation, fio::CharSpan text);
// Product op1·op2 of two operator texts (op2 first), reduced into the cell unless asked not to.
void sym_prod_st(std::string_view op1, std::string_view op2, fio::CharSpan product, bool reduce = true);
// Rotation (u, v, w rows) and time-reversal factor of a magnetic operator text.
void read_msymm(std::string_view text, fio::Mat3i& rotation, float& factor, bool check = false);
// Code "_n" or "_n.d1d2d3" of an operator number and a whole-cell translation.
void write_symtrans_code(int32_t number, const Vec3f& translation, fio::CharSpan code);
void read_symtrans_code(std::string_view code, int32_t& number, Vec3f& translation);

// ==== Space-group construction ====

// The direction words of a Hermann-Mauguin symbol: 3 directions by 4 character positions,
// blank where the symbol gives none; Hm_Directions[d - 1][p - 1] is direction d, position p.
using Hm_Directions = std::array<std::array<char, 4>, 3>;

// Syntax check of the direction words (allowed characters, repeated characters, axes next to
// planes, several planes in one direction, screw axes). Clears symmetry_error first and sets
// it on the first rule broken.
void check_symbol_hm(const Hm_Directions& directions);

// Reduced operators of a Hermann-Mauguin symbol (P 21/c, I 41/a m d, F d -3 m), inversion at
// the origin for centric groups. Outputs: crystal_system 1..7; centre 1 acentric, 2 centric;
// lattice P 1, A 2, B 3, C 4, I 5, R 6, F 7 (0 unrecognised); n_ops; rotations and
// translations (room for 24 needed); bravais: family letter + lattice letter. Failures in
// symmetry_error (cleared on entry).
void get_so_from_hms(std::string_view symbol, int32_t& crystal_system, int32_t& centre,
                     int32_t& lattice, int32_t& n_ops, std::span<fio::Mat3i> rotations,
                     std::span<Vec3f> translations, fio::CharSpan bravais);

// Centring, inversion centre and crystal system of a complete list of n operators. Outputs:
// system_index 1..7, centre_code 0/1/2, lattice_index 1..8 (P A B C I R F Z), lattice_symbol
// (family + centring letter), centre (the inversion centre when centre_code is 0); the first
// character of symbol receives the centring letter. Sets current_lattice. More than 12
// centring translations are refused through symmetry_error.
void get_so_from_fix(int32_t& system_index, int32_t& centre_code, int32_t& lattice_index, int32_t n,
                     std::span<const fio::Mat3i> rotations, std::span<const Vec3f> translations,
                     fio::CharSpan lattice_symbol, Vec3f& centre, fio::CharSpan symbol);

// A list of operator texts as the builder reads them (any text type of the caller).
class Generator_List {
 public:
  Generator_List() = default;
  Generator_List(std::span<const std::string_view> texts) : texts_(texts.begin(), texts.end()) {}
  template <class Range>
    requires requires(const Range& r) { std::begin(r); std::end(r); }
  Generator_List(const Range& range) {
    for (const auto& t : range) texts_.push_back(as_view(t));
  }
  Generator_List(std::initializer_list<std::string_view> texts) : texts_(texts) {}
  std::size_t size() const { return texts_.size(); }
  std::string_view operator[](std::size_t i) const { return texts_[i]; }

 private:
  static std::string_view as_view(std::string_view s) { return s; }
  template <std::size_t N>
  static std::string_view as_view(const fio::FStr<N>& s) { return s.view(); }
  std::vector<std::string_view> texts_;
};

// Builds a space group from a Hermann-Mauguin or Hall symbol or a number (text), from
// generators (mode "GEN") or from a complete operator list (mode "FIX"); the mode "HMS",
// "HAL" or "ITC" forces the kind of the text. Without a mode the kind is chosen from the text.
// hall_wanted, when present, builds a Hermann-Mauguin symbol of the table from its Hall
// symbol. group is reset first. Failures in symmetry_error.
void Set_SpaceGroup(std::string_view text, Space_Group& group,
                    std::optional<Generator_List> generators = std::nullopt,
                    std::optional<int32_t> generator_total = std::nullopt,
                    std::optional<std::string_view> mode = std::nullopt,
                    std::optional<std::string_view> hall_wanted = std::nullopt);

// Orbit of a special position: orbit(1) the representative (left-adjusted), then the distinct
// images under the operators of the group without centring translations, images that differ
// from a listed text by a centring vector left out. orbit_size counts them. The orbit is cut
// at the room of the list (symmetry_error then says so).
void wyckoff_orbit(const Space_Group& group, std::string_view representative, int32_t& orbit_size,
                   std::span<fio::FStr<40>> orbit);

// The 68,764-byte little-endian image of the record (binary map files); a shorter image reads
// as zeros and blanks past its end (image.overrun() tells).
inline constexpr std::size_t space_group_image_size = 68764;
fio::ByteImage space_group_to_image(const Space_Group& group);
Space_Group space_group_from_image(const fio::ByteImage& image);

// ==== Printouts and setting changes ====

// The "Information on Space Group" block: header lines, the inversion centre when it is away
// from the origin, the centring vectors (lattice Z or full listing), then the compact list of
// the reduced operators, or with full the list of all operators with their geometric
// symbols followed by the special Wyckoff positions. Without a stream: standard output.
void write_spacegroup(const Space_Group& group, std::ostream& out, bool full = false);
void write_spacegroup(const Space_Group& group);

// The special positions of a set, three coordinate texts to a line; the last position is
// printed first and gets the last letter. With sort, in order of decreasing orbit size.
void write_wyckoff(const Wyckoff_Set& set, std::string_view symbol, std::ostream& out, bool sort = false);
void write_wyckoff(const Wyckoff_Set& set, std::string_view symbol);

// One operator: index, geometric symbol, rotation label, x,y,z form and Seitz symbol, and
// with moment a second line with the action on a magnetic moment and the phase. The rows
// are the cubic ones, or the hexagonal ones when current_hexagonal_axes is set. Clears
// symmetry_error; a rotation outside the rows sets it (the lines are still written).
void write_sym(std::ostream& out, int32_t index, const fio::Mat3i& rotation, const Vec3f& translation,
               float phase, bool moment);

// Inverse (R⁻¹, -R⁻¹·t) of an operator; a singular rotation gives zero outputs and
// "Inversion Matrix Failed" in symmetry_error.
void inverse_symm(const fio::Mat3i& rotation, const Vec3f& translation, fio::Mat3i& inverse_rotation,
                  Vec3f& inverse_translation);

// The group in a new basis with a new origin (fractions of the old basis). mat holds the new
// basis vectors as rows, or as columns when mat_kind begins with "it" or "IT". lattice_letter,
// when given, names the centring of the new cell instead of searching its translations.
// new_group is left untouched on failure; failures in symmetry_error.
void similar_transf_sg(const fio::Mat3f& mat, const Vec3f& origin, const Space_Group& group,
                       Space_Group& new_group, std::optional<std::string_view> mat_kind = std::nullopt,
                       std::optional<std::string_view> lattice_letter = std::nullopt);

// Rewrites the operators of a tabulated group from one setting to another; codes "IT" (the
// standard setting), "ML", "KO", "BC", "ZA" in either case. transform_text receives the last
// transformation taken from the setting-equivalence table, operator_text the inverse of the
// last step as an operator text. The centring vectors (fewer for a primitive BC cell), the
// centre, the Laue class and point group and the Wyckoff texts (dropped when the number of
// lattice points changes) follow the operators; the
// symbols, table setting code and asymmetric unit of the old setting become "unknown", "?"
// and the whole cell. Failures (blank or unknown code, number outside 1..230, a table cell
// that is not a cell of the group's lattice) in symmetry_error; the record is then untouched.
void setting_change(std::string_view from_code, std::string_view to_code, Space_Group& group,
                    fio::CharSpan transform_text, fio::CharSpan operator_text);

// ==== Group analysis ====

// Hall symbol of a group built from generators, picked from its reduced operators by fixed
// rules; a symbol that does not generate the group is replaced by the Hall symbol of the
// settings row describing the same group. On a match with a settings row the group also
// takes the row's number, symbols, setting code and asymmetric unit. hall_symbol receives the
// symbol (a leading blank when not centric at the origin); text, when given, the 20-character
// form. " Error in generators" in symmetry_error (group untouched) when more than four
// generators would be needed. The settings table must be filled (Set_SpaceGroup does it).
void get_hallsymb_from_gener(Space_Group& group);
void get_hallsymb_from_gener(Space_Group& group, fio::CharSpan text);

// Number of positions equivalent to x in the conventional cell.
int32_t get_multip_pos(const Vec3f& x, const Space_Group& group);
// That number over the group's multiplicity; 0 and symmetry_error for a group without
// operators.
float get_occ_site(const Vec3f& x, const Space_Group& group);

// Orbit of x: orbit[0] is x as given, the others images reduced into [0,1); positions are
// told apart modulo whole cells, or with primitive modulo the centring translations too;
// centred moves every component >= 0.5 down by 1. operators[k] receives the first operator
// number (1-based) giving orbit[k]. An orbit longer than its array stops with symmetry_error.
void get_orbit(const Vec3f& x, const Space_Group& group, int32_t& count, std::span<Vec3f> orbit,
               std::optional<std::span<int32_t>> operators = std::nullopt, bool primitive = false,
               bool centred = false);

// Site symmetry of x, first reduced into the cell: operator numbers (the identity first) and
// the whole-cell shifts s with R·x + t + s = x for the reduced x, ordered by shift (first
// component slowest) and operator number. Arrays too short stop with symmetry_error.
void get_stabilizer(const Vec3f& x, const Space_Group& group, int32_t& order, std::span<int32_t> operators,
                    std::span<Vec3f> shifts);

// Orbit of x told apart modulo the centring translations (with primitive: whole cells only),
// and for each position the number of the suborbit of the subgroup given by operator numbers
// (ending at a 0 entry) into which it falls. An array too short or an operator number outside
// the group stops with symmetry_error.
void get_suborbits(const Vec3f& x, const Space_Group& group, std::span<const int32_t> subgroup, int32_t& count,
                   std::span<Vec3f> orbit, std::span<int32_t> suborbit, bool primitive = false);

// Translationengleiche subgroups generated by one or two operators of the group (with its
// centring translations, and with the inversion added to each new one of a centric group),
// each with its Hall symbol; at most subgroups.size(), count the number found. A generator
// list the builder cannot close gives no subgroup.
void get_t_subgroups(const Space_Group& group, std::span<Space_Group> subgroups, int32_t& count);

// The two groups have the same multiplicity (not 0) and the same operator texts.
bool spgr_equal(const Space_Group& g1, const Space_Group& g2);

// Multiplication table: table(i, j) = k when operator i times operator j (j first) is
// operator k modulo the lattice, over the operators without centring translations (with
// primitive: all operators, modulo whole cells). Failures in symmetry_error.
void set_spg_mult_table(const Space_Group& group, fio::MatrixView<int32_t> table, bool primitive = false);

// Relations that a site-symmetry operator imposes on b11 b22 b33 b12 b13 b23: codes[k] = k+1
// with multiplier 1 free, with multiplier 0 zero; codes[k] = m: b(k+1) = multipliers[k]·b(m).
// Clears symmetry_error; an undetermined parameter (code -1) sets it.
void sym_b_relations_op(const fio::Mat3i& rotation, std::span<int32_t, 6> codes, std::span<float, 6> multipliers);
void sym_b_relations_st(std::string_view op_text, std::span<int32_t, 6> codes, std::span<float, 6> multipliers);

// Geometric symbol of an operator: "1", "t (...)", "-1 c", "m plane", "a plane",
// "n (g) plane", "4+ (s) axis", "-4+ axis; point" ...
void symmetry_symbol_str(const fio::Mat3i& rotation, const Vec3f& translation, fio::CharSpan symbol);
void symmetry_symbol_op(const Sym_Op& op, fio::CharSpan symbol);
// The same from an operator text; a bad text leaves read_xsym's error in symmetry_error.
void symmetry_symbol_xyz(std::string_view text, fio::CharSpan symbol);
// Location text of the solution set of a small linear system: coordinate j is values[j] +
// coefficients[j]·(coordinate free[j]), or values[j] when free[j] is 0 ("x,2x,1/4").
void get_string_resolv(const Vec3f& values, const Vec3f& coefficients, const Vec3i& free, fio::CharSpan text);

}  // namespace murv
