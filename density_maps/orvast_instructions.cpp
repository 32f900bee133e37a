// The Fourier control file: one instruction per line, identified by the first four characters
// of its first word (three-letter words only whole). Its lines are read once, with the files
// they name to be read, before the listing is made; they are then interpreted into
// Fourier_Instructions. The first error writes its message with the line it was found on and
// stops the interpretation.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/line_reader.h"

namespace orvast {

namespace {

constexpr std::size_t max_form_words = 15;
constexpr std::size_t keyword_width = 4;
constexpr std::size_t label_width = 4;
constexpr float tiny_occupancy = 1.0e-7f;
// An instruction line is read as this many characters; the rest of a longer line is cut.
constexpr std::size_t instruction_width = 80;
// Any finite value of an instruction is taken, but for F000 and its scale, which enter every
// density as the structure factors do (densities beyond single precision make the peak search
// overflow the integers of its grid positions), and the number of peaks, below.
constexpr float any_value = std::numeric_limits<float>::infinity();
constexpr float max_f000 = 1.0e12f;
// The number of peaks is the 32-bit integer of its number's whole part (the digits before its
// point or exponent: "2e7" asks for 2), which wraps beyond this ("-4000000000" would ask for
// 294967296 peaks).
constexpr double max_peaks = double(std::numeric_limits<int32_t>::max());

// The whole part of a number as written (its sign and the digits before its point or
// exponent), as a real that does not wrap.
double whole_part(std::string_view word) {
  const bool negative = !word.empty() && word.front() == '-';
  double whole = 0.0;
  for (std::size_t i = negative ? 1 : 0; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
    whole = whole * 10.0 + double(word[i] - '0');
  return negative ? -whole : whole;
}

std::string without_leading_blanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

// The first blank-separated word of text and what follows it (left-justified).
struct Split {
  std::string word;
  std::string rest;
};
Split split_word(std::string_view text) {
  const std::string t = without_leading_blanks(text);
  const std::size_t end = std::min(t.find(' '), t.size());
  return {t.substr(0, end), without_leading_blanks(std::string_view(t).substr(end))};
}

// A FILE line, or a FOURIER line that may name a density file: read whole, so that a name
// is never cut (the other instructions are read as instruction_width characters).
bool names_a_file(std::string_view rec) {
  const std::string lead = fio::lower(std::string_view(without_leading_blanks(rec)).substr(0, 4));
  return lead == "file" || lead == "four";
}

// The first four characters of a word, blank-padded (so "end" reads "end ").
std::string key4(std::string_view word) { return fio::cut_pad(word.substr(0, std::min(word.size(), keyword_width)), keyword_width); }

// The words of a fobs line after its first two, up to the word mem: msf and sflist, and the
// density file named after mem (its case kept), if the line has that word.
struct FobsWords {
  bool msf = false;
  bool sflist = false;
  std::optional<std::string> mem;
};
FobsWords fobs_words_of(std::string_view raw) {
  FobsWords words;
  std::string rest = split_word(split_word(raw).rest).rest;
  while (!rest.empty()) {
    const Split w = split_word(rest);
    const std::string word = fio::lower(w.word);
    if (word == "msf") words.msf = true;
    if (word == "sflist") words.sflist = true;
    if (word == "mem") {
      words.mem = fio::trim(w.rest);
      break;
    }
    rest = w.rest;
  }
  return words;
}

// A file line's kind (its second word, as a key) and the name after it.
struct FileWords {
  std::string kind;
  std::string name;
};
FileWords file_words_of(std::string_view raw) {
  const Split sub = split_word(split_word(raw).rest);
  return {key4(fio::lower(sub.word)), split_word(sub.rest).word};
}

using Line = Control_Line;

// The instruction of a line as read (nothing for a blank line or a comment).
void take_instruction(Line& line) {
  std::string rec = line.text;
  if (rec.size() > instruction_width && !names_a_file(rec)) rec.resize(instruction_width);
  line.raw = without_leading_blanks(rec);
  if (fio::len_trim(line.raw) == 0 || line.raw[0] == '!') return line.raw.clear();
  line.raw = fio::trim(line.raw);
  line.low = fio::lower(line.raw);
}

// The file an instruction line names to be read, or nothing.
std::optional<std::string> named_file_of(const Line& line) {
  const std::string k = key4(line.low);
  if (k == "file") {
    const FileWords w = file_words_of(line.raw);
    if ((w.kind == "fou " || w.kind == "atom") && !w.name.empty()) return w.name;
  } else if (k == "four" && key4(split_word(split_word(line.low).rest).word) == "fobs") {
    if (const FobsWords w = fobs_words_of(line.raw); w.mem && !w.mem->empty()) return w.mem;
  }
  return std::nullopt;
}

class InstructionReader {
 public:
  InstructionReader(Orvast_State& s) : s_(s), ins_(s.ins) {}

  void run() {
    while (s_.err == 0) {
      const Line* line = next_line();
      if (!line) {
        // A file that cannot be read on is an error, not the end of the instructions.
        if (s_.control.read_failed) fail_missing(s_, "Reading instructions on Input File", s_.control.name);
        break;
      }
      if (line->raw.empty()) continue;
      if (!dispatch(*line)) break;
    }
    complete_line_atoms();
  }

 private:
  const Line* next_line() {
    const std::vector<Line>& lines = s_.control.lines;
    return next_ < lines.size() ? &lines[next_++] : nullptr;
  }

  void error(std::string_view text, const Line& line) { fail_at_line(s_, text, s_.control.name, line.number); }
  // The numbers of text, each finite (and within +-bound); after a refusal the error flag is
  // set.
  Numbers sane_of(std::string_view text, std::string_view what, float bound, const Line& line) {
    return sane_numbers_of(s_, text, what, bound, s_.control.name, line.number);
  }

  // False at an end instruction.
  bool dispatch(const Line& line) {
    const std::string k = key4(line.low);
    if (k == "titl") title(line);
    else if (k == "cell") cell(line);
    else if (k == "f000") f000(line);
    else if (k == "spgr") spgr(line);
    else if (k == "atom") atom(line);
    else if (k == "four") four(line);
    else if (k == "tran") tran(line);
    else if (k == "refl") refl(line);
    else if (k == "grid") grid(line);
    else if (k == "form") form(line);
    else if (k == "file") file(line);
    else if (k == "scan") scan(line);
    else if (k == "list") list(line);
    else if (k == "end ") return false;
    else error("Unknown command name: " + k, line);
    return true;
  }

  static std::string rest_low(const Line& line) { return split_word(line.low).rest; }
  static std::string rest_raw(const Line& line) { return split_word(line.raw).rest; }

  void title(const Line& line) {
    const std::string rest = rest_low(line);
    ins_.Title = rest.empty() ? std::string(" !****  Fourier Maps Calculations Program ****!") : rest;
    ins_.given.title = true;
  }

  void cell(const Line& line) {
    const Numbers n = sane_of(rest_low(line), "a cell parameter", any_value, line);
    if (s_.err != 0) return;
    if (n.n != 6) return error("Cell Parameters in Input File", line);
    murv::set_crystal_cell({n.v[0], n.v[1], n.v[2]}, {n.v[3], n.v[4], n.v[5]}, ins_.Cell);
    if (murv::crys_error.failed) return error(murv::crys_error.text(), line);
    ins_.given.cell = true;
  }

  void f000(const Line& line) {
    const Numbers n = sane_of(rest_low(line), "a value of F000", max_f000, line);
    if (s_.err != 0) return;
    if (n.n > 2) return error("F000 Parameters in Input File", line);
    ins_.F000 = n.n >= 1 ? n.v[0] : 0.0f;
    if (n.n == 2) ins_.Scale = n.v[1];
  }

  void spgr(const Line& line) {
    ins_.Spg_Symbol = fio::upper(rest_low(line));
    murv::Set_SpaceGroup(ins_.Spg_Symbol.view(), ins_.SpG);
    if (murv::symmetry_error.failed) return error(murv::symmetry_error.text(), line);
    ins_.given.spgr = true;
  }

  void atom(const Line& line) {
    const Split label = split_word(rest_raw(line));
    if (label.word.empty() || numbers_of(label.word).n >= 1) return error("Name of the atom not found", line);
    const Numbers n = sane_of(label.rest, "a value of the atom", any_value, line);
    if (s_.err != 0 || !sane_coordinates(s_, n, s_.control.name, line.number)) return;
    if (n.n < 3) return error("Coordinates of the atom are wrong", line);
    murv::Atom_Site_List& list = ins_.Atoms;
    if (list.natoms >= max_atoms) {
      notice(s_, "You have exceeded the maximum number of atoms, skipping...");
      return;
    }
    murv::Atom_Site& a = list.atom(++list.natoms);
    murv::Reset_Atom_Site(a);
    a.label = label.word.substr(0, label_width);
    murv::Get_Chem_Symbol(a.label.view(), a.chem_symbol);
    a.x = {n.v[0], n.v[1], n.v[2]};
    a.active = true;
    a.occ = n.n == 4 ? n.v[3] : 0.0f;
    ++ins_.atoms_from_lines;
    ins_.given.atoms = true;
  }

  // Multiplicities of the atoms of atom instructions, and occupancies left at zero.
  void complete_line_atoms() {
    if (!ins_.given.spgr || ins_.SpG.multiplicity <= 0) return;
    for (int32_t i = 1; i <= ins_.Atoms.natoms; ++i) {
      murv::Atom_Site& a = ins_.Atoms.atom(i);
      a.mult = murv::get_multip_pos(a.x, ins_.SpG);
      if (a.occ <= tiny_occupancy) a.occ = float(a.mult) / float(ins_.SpG.multiplicity);
    }
  }

  void four(const Line& line) {
    const Split kind = split_word(rest_low(line));
    const std::string k = key4(kind.word);
    if (k == "fobs") {
      ins_.Synthesis_Type = synthesis::fobs;
      if (!fobs_options(line)) return;
    } else if (k == "fcal") {
      ins_.Synthesis_Type = synthesis::fcal;
    } else if (k == "diff") {
      ins_.Synthesis_Type = synthesis::diff;
    } else if (k == "patt") {
      const std::string sub = key4(split_word(kind.rest).word);
      if (sub == "fosq") ins_.Synthesis_Type = synthesis::patt_fobs;
      else if (sub == "fcsq") ins_.Synthesis_Type = synthesis::patt_fcal;
      else return error("Patterson type wrong", line);
    } else if (k == "aabb" || k == "user") {
      ins_.Synthesis_Type = synthesis::given_ab;
    } else {
      return error("Fourier Synthesis Type Wrong", line);
    }
    ins_.given.synthesis = true;
  }

  // The words msf, sflist and mem of a fobs line; the name after mem keeps its case.
  bool fobs_options(const Line& line) {
    const FobsWords w = fobs_words_of(line.raw);
    if (w.msf) ins_.Msf_Mode = true;
    if (w.sflist) ins_.Sf_List = true;
    return !w.mem || mem_file(*w.mem, line);
  }

  bool mem_file(const std::string& file, const Line& line) {
    // A name that stands but cannot be read (a loop of links, a folder) says why instead.
    if (const std::string cause = fio::unreadable_cause(file); !file_exists(file) || !cause.empty()) {
      fail_missing(s_, cause.empty() ? "File with Maximum Entropy Density doesn't exist!" : cause, file);
      error_info(s_, "File: " + s_.control.name);
      error_at_line(s_, line.number);
      return false;
    }
    ins_.Mem_Density = true;
    ins_.Mem_File = file;
    return true;
  }

  void tran(const Line& line) {
    const Split sub = split_word(rest_low(line));
    if (key4(sub.word) == "matr") {
      const Numbers n = sane_of(sub.rest, "an element of the matrix", any_value, line);
      if (s_.err != 0) return;
      if (n.n == 9) {
        for (int32_t i = 0; i < 3; ++i)
          for (int32_t j = 0; j < 3; ++j) ins_.Transf_Matrix(i + 1, j + 1) = n.v[std::size_t(3 * i + j)];
      } else if (n.n == 3 || n.n == 0) {
        const int32_t first = n.n == 3 ? 2 : 1;
        for (int32_t j = 0; j < 3 && n.n == 3; ++j) ins_.Transf_Matrix(1, j + 1) = n.v[std::size_t(j)];
        for (int32_t row = first; row <= 3; ++row)
          if (!matrix_row(row, line)) return;
      } else {
        return error("In U transformation matrix", line);
      }
    }
    ins_.given.transformation = true;
  }

  // Row `row` of the matrix from the next line as read (not lower-cased, not a comment).
  bool matrix_row(int32_t row, const Line& line) {
    const Line* next = next_line();
    if (!next) return error("Reading the Matrix...", line), false;
    const Line& raw = *next;
    const std::string rec = raw.text.substr(0, instruction_width);
    const Numbers n = sane_of(without_leading_blanks(rec), "an element of the matrix", any_value, raw);
    if (s_.err != 0) return false;
    if (n.n != 3) return error("Invalid format for transformation U matrix", raw), false;
    for (int32_t j = 0; j < 3; ++j) ins_.Transf_Matrix(row, j + 1) = n.v[std::size_t(j)];
    return true;
  }

  void refl(const Line& line) {
    const Split sub = split_word(rest_low(line));
    const std::string k = key4(sub.word);
    const Numbers n = sane_of(sub.rest, "a reflection limit", any_value, line);
    if (s_.err != 0) return;
    if (k == "sran") {
      if (n.n != 2) return error("You must write the values for (Smax-Smin) range", line);
      ins_.Smin = std::min(n.v[0], n.v[1]), ins_.Smax = std::max(n.v[0], n.v[1]);
      ins_.smin_given = ins_.smax_given = true;
    } else if (k == "smax") {
      if (n.n != 1) return error("Write the value for Smax", line);
      ins_.Smax = n.v[0], ins_.smax_given = true;
    } else if (k == "smin") {
      if (n.n != 1) return error("Write the value for Smin", line);
      ins_.Smin = n.v[0], ins_.smin_given = true;
    } else if (k == "sigm") {
      if (n.n != 1) return error("Write the value for Sigma", line);
      ins_.Sigma_Cut = n.v[0];
    } else {
      return error("In reflections limits", line);
    }
    ins_.given.reflection_limits = true;
  }

  void grid(const Line& line) {
    const Numbers n = sane_of(rest_low(line), "a grid size", any_value, line);
    if (s_.err != 0) return;
    if (n.n != 3) return error("In Grid values", line);
    ins_.grid_given = {n.iv[0], n.iv[1], n.iv[2]};
    ins_.given.grid = true;
  }

  void form(const Line& line) {
    std::array<fio::FStr<5>, max_form_words> words{};
    int32_t count = 0;
    murv::getword(rest_low(line), words, count);
    if (count <= 0 || murv::string_error.failed)
      return error("You are using an incorrect format for reading data...", line);
    static constexpr std::array<std::string_view, 9> keys = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
    ins_.Column_Pos.fill(0);
    for (int32_t w = 1; w <= count; ++w) {
      const std::string_view two = words[std::size_t(w - 1)].view().substr(0, 2);
      const auto it = std::find(keys.begin(), keys.end(), two);
      if (it == keys.end()) return error("In the format instructions", line);
      ins_.Column_Pos[std::size_t(it - keys.begin())] = w;
    }
    ins_.given.form = true;
  }

  void file(const Line& line) {
    const auto [k, name] = file_words_of(line.raw);
    if (k == "bin ") {
      if (!name.empty()) {
        const std::size_t slash = name.find_last_of('/');
        const bool dotted = name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
        ins_.Bin_File = dotted ? name : name + ".bin";
      }
      ins_.given.bin = true;
    } else if (k == "fou ") {
      ins_.Files_Mode |= files_reflections;
      ins_.Hkl_File = name;
      if (!name.empty() && !open_input(s_.hkl, name, "Opening the HKL - F's Data File: ", line)) return;
    } else if (k == "atom") {
      if (ins_.atoms_from_lines > 0) return error("Atom command incompatible with atoms file", line);
      ins_.Files_Mode |= files_atoms;
      ins_.Atm_File = name;
      if (!name.empty() && !open_input(s_.atm, name, "Opening the ATM Data File: ", line)) return;
    } else {
      error("In File command...", line);
    }
  }

  // A file that does not open says why after the message, as the failed open gave it: "(No
  // such file or directory)", "(rutile.fou is a folder)".
  bool open_input(InputUnit& unit, const std::string& name, std::string_view message, const Line& line) {
    unit.close();
    if (!unit.reader.open(name)) {
      const std::string& why = unit.reader.failure();
      error(std::string(message) + name + " (" + (why.starts_with("is ") ? name + " " : "") + why + ")", line);
      return false;
    }
    unit.name = name;
    unit.open = true;
    return true;
  }

  void scan(const Line& line) {
    const std::string rest = rest_low(line);
    const Numbers n = sane_of(rest, "the number of peaks", any_value, line);
    if (s_.err != 0) return;
    if (n.n != 1) return error("You need indicate the number of peaks to found...", line);
    const std::string why = murv::number_fault("the number of peaks", whole_part(split_word(rest).word), max_peaks);
    if (!why.empty()) return fail(s_, s_.control.name + ", line " + std::to_string(line.number) + ": " + why);
    ins_.Npeaks = n.iv[0];
    ins_.given.scan = true;
  }

  void list(const Line& line) {
    const Split sub = split_word(rest_low(line));
    const std::string k = key4(sub.word);
    if (k == "atom") {
      ins_.List_Mode |= list_atoms;
    } else if (k == "dist") {
      const Numbers n = sane_of(sub.rest, "a distance", any_value, line);
      if (s_.err != 0) return;
      if (n.n == 1) return error("In List Dist values", line);
      if (n.n >= 2) ins_.Dmin = std::min(n.v[0], n.v[1]), ins_.Dmax = std::max(n.v[0], n.v[1]);
      if (n.n >= 3) ins_.Dangl = n.v[2];
      ins_.List_Mode |= list_distances;
    } else {
      error("In List command...", line);
    }
  }

  Orvast_State& s_;
  Fourier_Instructions& ins_;
  std::size_t next_ = 0;  // the next of the control file's lines
};

}  // namespace

void read_control_lines(ControlUnit& unit) {
  unit.lines.clear();
  unit.named_files.clear();
  bool ended = false;  // the end instruction was read: the lines after it name nothing
  for (std::string rec; unit.reader.next(rec);) {
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    Line& line = unit.lines.emplace_back(Line{std::move(rec), {}, {}, int32_t(unit.reader.line_number())});
    take_instruction(line);
    if (ended || line.raw.empty()) continue;
    if (key4(line.low) == "end ") ended = true;
    else if (std::optional<std::string> name = named_file_of(line)) unit.named_files.push_back(std::move(*name));
  }
  unit.reader = fio::LineReader();
}

void Read_Fourier_Instructions(Orvast_State& s) {
  s.err = 0;
  InstructionReader(s).run();
}

}  // namespace orvast
