// The representation-analysis program vandrosk: symmetry operations as exact integer Seitz
// matrices, the little group G_k of a propagation vector with its irreducible (small)
// representations, the job read from the input file, and the routines of the run.
// The state of a run is one Vandrosk_State, made by Repr_Analysis_Main (reset() at the start
// of the run) and handed by reference to every routine that reads or writes it.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_kvectors.h"
#include "runtime/runtime.h"

namespace vdk {

inline constexpr int32_t max_gk = 48;          // elements of G_k and coset representatives
inline constexpr int32_t max_irreps = 24;      // irreps stored
inline constexpr int32_t max_irrep_dim = 6;    // dimension of an irrep
inline constexpr int32_t max_sites = 250;
inline constexpr int32_t max_site_atoms = 48;
inline constexpr int32_t max_work_irreps = 12; // irreps per buffer of the construction

// A symmetry operation as a 4 x 4 integer matrix (column by column): rotation in rows and
// columns 1-3, translation times 24 in column 4, (4,4) = 1. Products are exact and keep
// whole-cell translations.
struct Seitz_Matrix {
  std::array<int32_t, 16> m{};
  int32_t& operator()(int i, int j) { return m[std::size_t((i - 1) + 4 * (j - 1))]; }
  int32_t operator()(int i, int j) const { return m[std::size_t((i - 1) + 4 * (j - 1))]; }
  static Seitz_Matrix identity();
  static Seitz_Matrix from(const fio::Mat3i& rotation, const std::array<int32_t, 3>& t24);
  fio::Mat3i rotation() const;
  murv::Vec3f translation() const;  // in cell fractions (24ths divided by 24)
};

// G_k: coset representatives in generator-chain order (element 1 the identity).
struct Little_Group_Record {
  int32_t gk_order = 0;
  std::array<fio::Mat3i, max_gk> gk_rotation{};
  std::array<murv::Vec3f, max_gk> gk_translation{};
  std::array<fio::FStr<10>, max_gk> gk_label{};
  std::array<float, max_gk> gk_phase{};       // turns
  std::array<fio::FStr<30>, max_gk> gk_xyz{};
  std::array<int32_t, max_gk> gk_det{};
  std::array<fio::FStr<40>, max_gk> gk_symbol{};
  std::array<fio::FStr<15>, max_gk> gk_seitz{};
};

// The irreps of G_k. Entries are modulus·exp(2πi·phase), phases in turns.
struct Irreps_Record {
  int32_t n_irreps = 0;
  std::array<int32_t, max_irreps> irrep_dim{};
  // [element][irrep][row][column], 0-based indices
  using Matrix = std::array<std::array<float, max_irrep_dim>, max_irrep_dim>;
  std::vector<std::array<Matrix, max_irreps>> modulus_data, phase_data;
  std::array<std::array<float, max_gk>, max_irreps> char_modulus{}, char_phase{};  // [irrep][element]
  // The complex characters of the normalised matrices, filled by Write_Irreps.
  std::array<std::array<float, max_gk>, max_irreps> char_real{}, char_imag{};
  Irreps_Record();
  // 1-based element, irrep, row, column
  float& irrep_modulus(int el, int ir, int r, int c) { return modulus_data[std::size_t(el - 1)][std::size_t(ir - 1)][std::size_t(r - 1)][std::size_t(c - 1)]; }
  float& irrep_phase(int el, int ir, int r, int c) { return phase_data[std::size_t(el - 1)][std::size_t(ir - 1)][std::size_t(r - 1)][std::size_t(c - 1)]; }
  float irrep_modulus(int el, int ir, int r, int c) const { return modulus_data[std::size_t(el - 1)][std::size_t(ir - 1)][std::size_t(r - 1)][std::size_t(c - 1)]; }
  float irrep_phase(int el, int ir, int r, int c) const { return phase_data[std::size_t(el - 1)][std::size_t(ir - 1)][std::size_t(r - 1)][std::size_t(c - 1)]; }
};

// ---- the construction of the irreps (work buffers, phases in 24ths) -------------------------

struct Irrep_Buffer {
  int32_t count = 0;
  std::array<int32_t, max_work_irreps> dim{};
  using Matrix = std::array<std::array<double, max_irrep_dim>, max_irrep_dim>;
  std::vector<std::array<Matrix, max_gk>> mod, ph;                 // [irrep][element]
  std::array<std::array<double, max_gk>, max_work_irreps> char_mod{}, char_ph{};
  Irrep_Buffer() : mod(max_work_irreps), ph(max_work_irreps) {}
};

struct Zak_Result {
  int32_t order = 0;
  int32_t buffer = 0;  // 0 or 1: the buffer holding the irreps of G_k
  std::array<Irrep_Buffer, 2> buffers;
};

// Helpers on Seitz matrices and modulus/phase pairs.
double Translation_Phase(const murv::Vec3f& k, const Seitz_Matrix& a, const Seitz_Matrix& b);
void Complex_To_Modulus_Phase(std::complex<double> z, double& modulus, double& phase);
Seitz_Matrix Seitz_Product(const Seitz_Matrix& a, const Seitz_Matrix& b);
bool Same_Rotation(int n, const Seitz_Matrix& a, const Seitz_Matrix& b);
Seitz_Matrix Seitz_Inverse(const Seitz_Matrix& g);
std::complex<double> entry_complex(double modulus, double phase24);

// Extends the group elements(1..count-1) by the generator: appends g·H, g²·H, ... up to the
// first power already present. next_free is 1-based. Throws fio::ProgramStop past 48.
void Extend_Group_By_Generator(const Seitz_Matrix& generator, std::vector<Seitz_Matrix>& elements,
                               int32_t& next_free, int32_t count);

// Irreps along the generator chain gen(1..n) of the element list E (1-based, E[0] unused).
void Irreps_By_Composition_Series(const murv::Vec3f& k, const std::vector<int32_t>& gen, int32_t n,
                                  int32_t order, const std::vector<Seitz_Matrix>& E, Zak_Result& result);

// The generators of a built group as Seitz matrices (the inversion added for a centric group),
// and the coset representatives they generate (cosets[1..n]).
void group_generators(const murv::Space_Group& group, std::vector<Seitz_Matrix>& generators);
void coset_list(const std::vector<Seitz_Matrix>& generators, std::vector<Seitz_Matrix>& cosets, int32_t& n);
// k·R − k is a reciprocal-lattice vector of the centred cell of the group.
bool in_little_group(const murv::Vec3f& k, const fio::Mat3i& rotation, const murv::Space_Group& group);

// ---- program state ---------------------------------------------------------------------------

struct Site {
  int32_t atom_count = 0;
  std::array<fio::FStr<8>, max_site_atoms> name{};
  std::array<murv::Vec3f, max_site_atoms> pos{};
  std::array<fio::FStr<60>, max_site_atoms> op_text{};
  std::array<fio::FStr<60>, max_site_atoms> op_xyz{};
};

struct Repr_Analysis_Job {
  std::vector<fio::FStr<130>> lines;
  fio::FStr<132> title;
  fio::FStr<20> spg_symbol;
  fio::FStr<120> generators;
  bool symbol_given = false, generators_given = false, standard_symbol = false;
  bool gen_keyword = false;  // the group comes from a GEN line
  bool read_irreps = false;
  std::array<bool, max_irreps> phased{};  // LITTLE_GROUP irreps given with a line of phases
  murv::Vec3f k{};
  fio::FStr<5> bz_label;
  char lattice = 'P';
  murv::Space_Group group;  // the group built at KVEC
  murv::K_Vector_Group kgroup;
  int32_t polar = 1, cell = 1;
  bool basir_given = false;
  int32_t n_sites = 0;
  std::vector<Site> sites;
  std::vector<std::string> split_messages;
  bool too_many_sites = false, atoms_given = false, kvec_given = false;
  Repr_Analysis_Job() : sites(max_sites) {}
};

// The per-site results of the site representation, read by the decomposition and the basis
// functions of the same site (one site at a time; every call overwrites it). [g][j] 0-based.
struct Site_Representation_Record {
  std::array<fio::Mat3i, max_gk> vec_rep{};          // V_g = det(R)·R (axial) or R (polar)
  std::array<float, max_gk> chi_vec{};               // Ch(V), the trace of V_g
  std::array<float, max_gk> chi_perm_re{}, chi_perm_im{};  // Chr(P), Chi(P)
  std::array<std::array<int32_t, max_site_atoms>, max_gk> image_atom{};  // 1-based atom l
  std::array<std::array<murv::Vec3f, max_site_atoms>, max_gk> return_vector{};
  std::array<std::array<float, max_site_atoms>, max_gk> phase_turns{};  // k·a
  std::array<char, max_site_atoms> phase_sign{};     // '+' or '-' of the operator handled last
  std::array<int32_t, max_irreps> n_mag{}, n_perm{};
  bool closed = true;  // every transformed atom found its image among the site's atoms
};

inline constexpr int32_t max_basis = 36;           // basis vectors per irrep (coefficient letters)
inline constexpr int32_t max_components = 3 * max_site_atoms;
inline constexpr int32_t max_real_constants = 50;  // r0 .. t9

// The basis functions of one irrep of one site: the accepted vectors (single precision,
// component c of vector n at [c + max_components·n], 0-based), their complex flags and the
// table of the real constants that the expressions name.
struct Basis_Work {
  int32_t count = 0;
  std::vector<std::complex<float>> store;
  std::array<bool, max_basis> complex_flag{};
  std::vector<float> constants;
  bool basis_full = false, constants_full = false;  // capacity reached, later ones dropped
  Basis_Work() : store(std::size_t(max_components * max_basis)) {}
  void clear();
  // 1-based vector n and component c
  std::complex<float>& bsv(int32_t n, int32_t c) { return store[std::size_t((c - 1) + max_components * (n - 1))]; }
  const std::complex<float>& bsv(int32_t n, int32_t c) const { return store[std::size_t((c - 1) + max_components * (n - 1))]; }
};

struct Vandrosk_State {
  std::string code, input_name, listing_name;  // the job code is taken whole
  Repr_Analysis_Job job;
  Little_Group_Record gk;
  Irreps_Record irreps;
  Site_Representation_Record site;
  Basis_Work basis;
  std::ostream* bsr = nullptr;  // the listing
  std::ostream* kv = nullptr;   // the paste file
  std::ostream* con = nullptr;  // the console (standard output until a run names its own)
  bool sites_left_out = false;  // the run wrote its results with some sites not analysed
  bool file_named = false;      // a stop's message has named the input file and its line
  Vandrosk_State();
  void reset();
};

// ---- the routines of the run -----------------------------------------------------------------

// Builds the space group from the group text, lists it and returns its generators as Seitz
// matrices (the inversion added for centric groups). error is set when the builder fails.
void Space_Group_Generators(std::ostream& out, std::string_view group_text, bool generators_given,
                            const std::string* standard_symbol, murv::Space_Group& group,
                            std::vector<Seitz_Matrix>& generators, bool& error);
// The coset representatives (1-based list) of the space group; stops when it cannot be built.
void Coset_Representatives(Vandrosk_State& vs, std::ostream& out, std::string_view group_text, bool generators_given,
                           const std::string* standard_symbol, murv::Space_Group& group,
                           std::vector<Seitz_Matrix>& cosets, int32_t& n);
void Little_Group_Irreps(Vandrosk_State& vs, std::ostream& out, const murv::Vec3f& k, std::string_view label,
                         std::string_view group_text, bool generators_given, const std::string* standard_symbol);
void List_Read_Little_Group(Vandrosk_State& vs, std::ostream& out, const murv::Vec3f& k, std::string_view label,
                            std::string_view symbol, const std::vector<fio::FStr<130>>& lines);
void Write_Irreps(Vandrosk_State& vs);
void Irreps_Driver(Vandrosk_State& vs, const std::vector<std::string>& file_lines);
void Expand_Site_Orbit(Vandrosk_State& vs, int32_t cell_flag, std::string_view label, const murv::Vec3f& x, int32_t site);
void General_Information_Block(Vandrosk_State& vs, int32_t site);
// The per-site steps: site representation, decomposition, basis functions by projection
// (with the expressions and the paste blocks of each irrep).
void Site_Representation(Vandrosk_State& vs, int32_t site);
void Decompose_Representation(Vandrosk_State& vs);
void Projection_Basis_Functions(Vandrosk_State& vs, int32_t site);
// "(" x "," y "," z ")", or c".(" ... ")" when every term of the three components names the
// constant c before the first ".".
std::string Factor_Vector_Expression(std::string_view x, std::string_view y, std::string_view z);
// The expression text of Sk(j) for atom j (1-based) of the basis in work, without the seven
// leading blanks of its line.
std::string Fourier_Expression(int32_t atom, const Basis_Work& work);
// The last steps of an expression text t (blanks removed): a real and an imaginary vector
// with one constant each joined as "(c1±i.c2).(V)" with its phase factor, the blank after
// the colon and the "." after the imaginary unit.
std::string Finish_Expression(std::string t, const std::vector<float>& constants);
// The control-file block and the expressions of one irrep of a site.
void Write_Paste_Block(Vandrosk_State& vs, int32_t site, const Basis_Work& work);
// The program: arguments after the program name, the console and the keyboard; returns the
// exit status.
int Repr_Analysis_Main(const std::vector<std::string>& args, std::ostream& console, std::istream& keyboard);
// The same run on a record the caller holds (tests look into it afterwards).
int Repr_Analysis_Main(const std::vector<std::string>& args, std::ostream& console, std::istream& keyboard,
                       Vandrosk_State& vs);
// The text of a matrix entry re + i·im in the numeric listing of the irreps.
std::string irrep_entry_text(double re, double im);


}  // namespace vdk
