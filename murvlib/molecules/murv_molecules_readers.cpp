// Readers of the molecule module: MOLE and MOLEX blocks from a file or from lines held in
// memory, and the free atoms of an ATOM section.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "murvlib/murv_molecules.h"

namespace murv {

namespace {

constexpr std::size_t line_width = 150;       // working line of the block readers
constexpr std::size_t free_line_width = 80;   // working line of the free-atom reader
constexpr std::size_t max_words = 10;
constexpr std::size_t max_numbers = 10;
constexpr int32_t max_atom_numbers = 8;        // x, y, z, N1, N2, N3, B, occupancy

// The source of a block: the next line, false when the input has ended.
using NextLine = std::function<bool(std::string&)>;

// Leading blanks removed, cut or padded to width.
std::string working_line(std::string_view raw, std::size_t width) {
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  return fio::cut_pad(raw.substr(i), width);
}

// Everything from the first "!" on replaced by blanks.
void remove_comment(std::string& line) {
  const std::size_t p = line.find('!');
  if (p != std::string::npos) std::fill(line.begin() + std::ptrdiff_t(p), line.end(), ' ');
}

// Reasons a block is refused, by the messages that tell them.
struct Block_Messages {
  std::string_view not_found;
  std::string_view no_instruction;
};
constexpr Block_Messages file_messages{
    "Molecule not found in file! ",
    "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! "};
constexpr Block_Messages lines_messages{
    "Not found Molecule", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "};
constexpr std::string_view msg_information = "Error reading Molecule information! ";
constexpr std::string_view msg_information_2 = "Error reading Molecule information (II)! ";

struct Words {
  std::array<fio::FStr<20>, max_words> w;
  int32_t n = 0;
  std::string trimmed(int32_t i) const { return w[std::size_t(i - 1)].trim(); }
};
Words split_words(std::string_view line) {
  Words words;
  getword(line, Text_List(words.w), words.n);
  return words;
}

struct Numbers {
  std::array<float, max_numbers> v{};
  std::array<int32_t, max_numbers> iv{};
  int32_t n = 0;
};
Numbers read_numbers(std::string_view text) {
  Numbers num;
  GETNUM(text, num.v, num.iv, num.n);
  return num;
}

// One MOLE or MOLEX block read through a line source into a molecule.
class Block_Reader {
 public:
  // max_atoms: an upper bound of the atoms the input can still hold (its lines left).
  Block_Reader(NextLine next, const Block_Messages& msgs, Molecule_Record& m, int64_t max_atoms = INT32_MAX)
      : next_(std::move(next)), msgs_(msgs), m_(m), max_atoms_(max_atoms) {}

  void read() {
    if (!find_block()) return;
    if (!read_instruction()) return;
    if (extended_ && !read_placement()) return;
    m_.connectivity_ok = true;
    for (int32_t i = 1; i <= m_.atom_count; ++i)
      if (!read_atom(i)) return;
  }

 private:
  bool fail(std::string_view message) {
    err_molec.set(message);
    return false;
  }
  bool fail_named(std::string_view message) { return fail(std::string(message) + m_.name.trim()); }

  // The next line of the input, left-adjusted; false at its end.
  bool next_line() {
    std::string raw;
    if (!next_(raw)) return false;
    line_ = working_line(raw, line_width);
    return true;
  }
  // The next line that is not a comment line, with its comment removed.
  bool next_data_line() {
    do {
      if (!next_line()) return false;
    } while (line_[0] == '!');
    remove_comment(line_);
    return true;
  }

  bool find_block() {
    do {
      if (!next_line()) return fail(msgs_.not_found);
    } while (fio::upper(line_.substr(0, 4)) != "MOLE");
    extended_ = fio::upper(line_.substr(0, 5)) == "MOLEX";
    return true;
  }

  bool read_instruction() {
    remove_comment(line_);
    const Words words = split_words(line_);
    if (words.n != 4) return fail(msgs_.no_instruction);
    int32_t n = 0;
    const fio::Status st = fio::read_list(words.w[1].view(), n);
    if (!st.ok() || n < 1) return fail("Error reading the number of atoms in a molecule: " + fio::trim(line_));
    if (n > max_atoms_) return fail(msg_information);  // fewer lines are left than atoms
    Init_Molecule(m_, n);
    if (m_.atom_count != n) return false;  // the arrays could not be allocated
    m_.name = words.w[2].view();
    const std::string type = fio::upper(words.trimmed(4));
    if (type != "C" && type != "F" && type != "S" && type != "Z") return fail("Coordinates Type for Molecule Unknown! ");
    m_.coordinate_type = type;
    return true;
  }

  // Three numbers read from three words joined with blanks.
  static bool three_numbers(const Words& words, int32_t first, Vec3f& out) {
    const std::string text = words.trimmed(first) + "   " + words.trimmed(first + 1) + "   " + words.trimmed(first + 2);
    const Numbers num = read_numbers(text);
    if (num.n != 3) return false;
    out = {num.v[0], num.v[1], num.v[2]};
    return true;
  }

  bool read_placement() {
    constexpr std::string_view msg_position = "Error reading the position and angles of the molecule: ";
    if (!next_data_line()) return fail(msg_information);
    const Words words = split_words(line_);
    if (words.n != 8) return fail_named(msg_position);
    if (!three_numbers(words, 1, m_.centre) || !three_numbers(words, 4, m_.orientation)) return fail_named(msg_position);
    m_.angle_type = fio::adjustl(fio::upper(words.w[6].view())).substr(0, 1);
    m_.tls_type = fio::adjustl(fio::upper(words.w[7].view())).substr(0, 3);
    if (!next_data_line()) return fail(msg_information);
    const Numbers codes = read_numbers(line_);
    if (codes.n != 6) return fail_named(msg_position);
    for (std::size_t k = 0; k < 3; ++k) {
      m_.centre_codes[k] = codes.v[k];
      m_.orientation_codes[k] = codes.v[k + 3];
    }
    m_.in_crystal = true;
    if (m_.angle_type != "E") m_.angle_type = "P";
    Euler_Rotation_Matrix(m_.angle_type.view(), m_.orientation[0], m_.orientation[1], m_.orientation[2],
                          m_.euler_matrix);
    m_.euler_matrix_set = true;
    return read_tensors();
  }

  // count numbers of the next data line into out; false with the message when they are not.
  bool tensor_line(int32_t count, std::span<float> out, std::string_view message) {
    if (!next_data_line()) return fail(msg_information);
    const Numbers num = read_numbers(line_);
    if (num.n != count) return fail_named(message);
    for (int32_t k = 0; k < count; ++k) out[std::size_t(k)] = num.v[std::size_t(k)];
    return true;
  }
  // Nine numbers S11 S12 .. S33 into a matrix, element (i, j) from number 3 (i - 1) + j.
  bool s_line(fio::Mat3f& out, std::string_view message) {
    std::array<float, 9> v{};
    if (!tensor_line(9, v, message)) return false;
    for (int k = 0; k < 9; ++k) out(k / 3 + 1, k % 3 + 1) = v[std::size_t(k)];
    return true;
  }

  bool read_tensors() {
    if (m_.tls_type(1) == 'T') {
      if (!tensor_line(6, m_.t_tensor, "Error reading the tensor T of the molecule: ")) return false;
      if (!tensor_line(6, m_.t_codes, "Error reading the codes of tensor T of the molecule: ")) return false;
    }
    if (m_.tls_type(2) == 'L') {
      if (!tensor_line(6, m_.l_tensor, "Error reading the tensor L of the molecule: ")) return false;
      if (!tensor_line(6, m_.l_codes, "Error reading the codes of the tensor L of the molecule: ")) return false;
    }
    if (m_.tls_type(3) == 'S') {
      if (!s_line(m_.s_tensor, "Error reading the tensor S of the molecule: ")) return false;
      if (!s_line(m_.s_codes, "Error reading the code of tensor S of the molecule: ")) return false;
    }
    return true;
  }

  // A partner triple valid for atom i of a Z-matrix: earlier atoms only, none negative, all
  // that the atom's place calls for non-zero.
  static bool valid_partners(int32_t i, const Vec3i& nn) {
    for (int32_t v : nn)
      if (v >= i || v < 0) return false;
    if (i == 3) return nn[0] != 0 && nn[1] != 0;
    if (i > 3) return nn[0] != 0 && nn[1] != 0 && nn[2] != 0;
    return true;
  }

  bool read_atom(int32_t i) {
    if (!next_data_line()) return fail(msg_information);
    fio::FStr<line_width> work(line_);
    fio::FStr<line_width> word;
    cutst(work, nullptr, word);
    m_.atom_labels(i) = word.view();
    cutst(work, nullptr, word);
    m_.atom_symbols(i) = word.view();

    std::string rest = work.trim();
    bool has_codes = false;
    const std::size_t last_blank = rest.rfind(' ');
    const std::string last_word = last_blank == std::string::npos ? rest : rest.substr(last_blank + 1);
    if (!rest.empty() && fio::upper(last_word.substr(0, 4)) == "VARY") {
      if (last_blank == std::string::npos) return fail(msg_information_2);
      has_codes = true;
      rest = fio::trim(rest.substr(0, last_blank));
    }
    const Numbers num = read_numbers(rest);
    if (num.n > max_atom_numbers) return fail_named("Error reading the atoms in the molecule: ");
    store_atom(i, num);
    if (!check_partners(i, rest)) return false;
    return !has_codes || read_atom_codes(i);
  }

  void store_atom(int32_t i, const Numbers& num) {
    for (int32_t k = 1; k <= 3; ++k) {
      m_.atom_coordinates(k, i) = num.n >= k ? num.v[std::size_t(k - 1)] : 0.0f;
      m_.connectivity(k, i) = num.n >= k + 3 ? num.iv[std::size_t(k + 2)] : 0;
    }
    m_.atom_biso(i) = num.n >= 7 ? num.v[6] : 0.5f;
    m_.atom_occupancy(i) = num.n == 8 ? num.v[7] : 1.0f;
    m_.coordinate_codes(1, i) = m_.coordinate_codes(2, i) = m_.coordinate_codes(3, i) = 0.0f;
    m_.biso_codes(i) = 0.0f;
    m_.occupancy_codes(i) = 0.0f;
  }

  bool check_partners(int32_t i, const std::string& rest) {
    Vec3i nn{m_.connectivity(1, i), m_.connectivity(2, i), m_.connectivity(3, i)};
    if (m_.coordinate_type != "Z") {
      if (!valid_partners(i, nn)) m_.connectivity_ok = false;
      return true;
    }
    if (i == 2 && nn == Vec3i{0, 0, 0}) m_.connectivity(1, i) = nn[0] = 1;
    float& torsion = m_.atom_coordinates(3, i);
    if (torsion > 180.0f) torsion -= 360.0f;
    if (torsion < -180.0f) torsion += 360.0f;
    if (!valid_partners(i, nn)) return fail("The Z-matrix connectivity is wrong: " + rest);
    return true;
  }

  bool read_atom_codes(int32_t i) {
    constexpr std::string_view msg = "Error reading the refinement codes of atoms in the molecule: ";
    if (!next_data_line()) return fail_named(msg);
    const Numbers num = read_numbers(line_);
    if (num.n != 3 && num.n != 5) return fail_named(msg);
    for (int32_t k = 1; k <= 3; ++k) m_.coordinate_codes(k, i) = num.v[std::size_t(k - 1)];
    if (num.n == 5) {
      m_.biso_codes(i) = num.v[3];
      m_.occupancy_codes(i) = num.v[4];
    }
    return true;
  }

  NextLine next_;
  const Block_Messages& msgs_;
  Molecule_Record& m_;
  std::string line_ = std::string(line_width, ' ');
  bool extended_ = false;
  int64_t max_atoms_;
};

}  // namespace

void read_molecule(fio::LineReader& file, Molecule_Record& molecule) {
  Init_Molecule(molecule);
  Init_Err_Molec();
  Block_Reader reader([&file](std::string& line) { return file.next(line); }, file_messages, molecule);
  reader.read();
}

void Read_Molecule_Lines(Const_Text_List lines, int32_t& first, int32_t last, Molecule_Record& molecule) {
  Init_Molecule(molecule);
  Init_Err_Molec();
  // A last line beyond the text stands for its end, and the search starts at line 1 at the
  // earliest: no line outside the text is read.
  const int64_t end = std::min<int64_t>(last, int64_t(lines.size()));
  first = std::max(first, 1) - 1;
  auto next = [&](std::string& line) {
    first += 1;
    if (first > end) return false;
    line = std::string(lines.view(std::size_t(first)));
    return true;
  };
  // Atom lines cannot outnumber the lines of the text: a larger count is refused before the
  // arrays are sized for it.
  Block_Reader reader(next, lines_messages, molecule, end);
  reader.read();
}

// ---- Free atoms ---------------------------------------------------------------------------

namespace {

struct Free_Numbers {
  std::array<float, 5> v{};
  std::array<int32_t, 5> iv{};
  int32_t n = 0;
};
Free_Numbers read_free_numbers(std::string_view text) {
  Free_Numbers num;
  GETNUM(text, num.v, num.iv, num.n);
  return num;
}

bool next_free_line(fio::LineReader& file, std::string& line) {
  std::string raw;
  if (!file.next(raw)) return false;
  line = fio::cut_pad(raw, free_line_width);
  return true;
}

// Label, symbol and numbers of one atom line; true when a code line follows.
bool read_free_atom_line(std::string line, Atom_Site& atom) {
  fio::FStr<free_line_width> work(line);
  fio::FStr<free_line_width> word;
  cutst(work, nullptr, word);
  atom.label = word.view().substr(0, 6);
  cutst(work, nullptr, word);
  atom.chem_symbol = word.view().substr(0, 2);
  std::string rest = fio::upper(work.view());
  const std::size_t vary = rest.find("VARY");
  if (vary != std::string::npos) rest.resize(vary);
  const Free_Numbers num = read_free_numbers(rest);
  const bool has_xyz = num.n >= 3;
  atom.x = has_xyz ? Vec3f{num.v[0], num.v[1], num.v[2]} : Vec3f{0.0f, 0.0f, 0.0f};
  atom.biso = num.n >= 4 ? num.v[3] : 0.0f;
  atom.occ = num.n >= 5 ? num.v[4] : 1.0f;
  return vary != std::string::npos;
}

// The code line of a free atom (comment lines before it skipped); false with err_molec set.
bool read_free_codes(fio::LineReader& file, Atom_Site& atom) {
  std::string line;
  do {
    if (!next_free_line(file, line)) {
      err_molec.set("Error reading the refinement codes of free atoms ");
      return false;
    }
  } while (fio::adjustl(line)[0] == '!');
  const Free_Numbers num = read_free_numbers(line);
  if (num.n != 3 && num.n != 5) {
    err_molec.set("Error reading the refinement codes of free atoms  ");
    return false;
  }
  atom.x_mult = {num.v[0], num.v[1], num.v[2]};
  if (num.n == 5) {
    atom.biso_mult = num.v[3];
    atom.occ_mult = num.v[4];
  }
  return true;
}

}  // namespace

void Read_Free_Atoms(fio::LineReader& file, std::span<Atom_Site> atoms, int32_t& n) {
  Init_Err_Molec();
  n = 0;
  std::string line;
  do {
    if (!next_free_line(file, line)) {
      err_molec.set("Atoms Information not found in file! ");
      return;
    }
  } while (fio::upper(fio::adjustl(line).substr(0, 4)) != "ATOM");
  fio::FStr<free_line_width> work(line);
  cutst(work);
  const Free_Numbers count = read_free_numbers(work.view());
  if (count.n != 1) {
    err_molec.set("Number of Free atoms not found in file! ");
    return;
  }
  if (count.iv[0] > int64_t(atoms.size())) {
    err_molec.set("Number of Free atoms exceeds the room of the atom array! ");
    return;
  }
  n = count.iv[0];
  for (int32_t i = 1; i <= n; ++i) {
    if (!next_free_line(file, line)) {
      err_molec.set("Free atoms Information was incomplete ");
      return;
    }
    Atom_Site& atom = atoms[std::size_t(i - 1)];
    if (read_free_atom_line(line, atom) && !read_free_codes(file, atom)) return;
  }
}

}  // namespace murv
