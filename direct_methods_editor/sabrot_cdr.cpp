// The job file (.cdr) of the outside direct-methods program: the writer, which puts every
// control parameter that differs from its default on one control line, and the reader,
// which finds the sections by keyword, rebuilds the space group from the operator lines and
// the lattice number, and parses the control line item by item.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "direct_methods_editor/sabrot_job.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/loaded_files.h"
#include "runtime/numeric.h"

namespace sabrot {

// ==== writer ================================================================================

namespace {

// Whether the job file carries the parameter: its value differs from its default.
bool differs(const Direct_Methods_Job& job, Control c) {
  const Control_Value& p = job.control[c];
  // ILAST is judged against a default worked out from the job, not the stored idefault, and a zero
  // or negative value counts as unset and is left out of the file.
  if (c == ILAST) return p.ivalue > 0 && p.ivalue != Effective_Ilast_Default(job);
  switch (control_rows[c].kind) {
    case Param_Kind::Integer: return p.ivalue != p.idefault;
    case Param_Kind::Seed: return p.value != p.deflt;
    // A real number must move by more than 0.001 to count as changed: 0.3005 against a default of
    // 0.3 is not written, so reading the file back leaves the default in place.
    case Param_Kind::Real: return std::fabs(p.value - p.deflt) > 0.001f;
  }
  return false;
}

// The value in its field, stripped of blanks. The field is a minimum: a value too wide for
// it is written with the digits it needs instead of asterisks the reader would refuse.
std::string control_value_text(const Direct_Methods_Job& job, Control c) {
  const Control_Row& row = control_rows[c];
  std::string text;
  if (row.kind == Param_Kind::Real) {
    // With three decimals the eight-character field holds up to 9999.999. 12345.678 needs nine
    // characters, so the format yields asterisks and the 40-wide field is used instead.
    text = fio::line("(f8." + std::to_string(row.decimals) + ")", job.rval(c));
    if (text.find('*') != std::string::npos)
      text = fio::line("(f40." + std::to_string(row.decimals) + ")", job.rval(c));
  } else {
    // A seed is held as a real but written as a whole number, rounded to the nearest, because the
    // reader takes it back from the whole part of the parsed value.
    const int64_t whole = row.kind == Param_Kind::Seed ? static_cast<int64_t>(std::llround(job.rval(c)))
                                                       : static_cast<int64_t>(job.ival(c));
    text = std::to_string(whole);
  }
  std::string out;
  // Blanks from the fixed-width field have to go, since the value follows the equals sign directly
  // on the control line.
  for (char ch : text)
    if (ch != ' ') out += ch;
  return out;
}

// The operator lines: the typed text as it stands, or the reduced operators of the group.
std::vector<std::string> symmetry_lines(const Direct_Methods_Job& job) {
  std::vector<std::string> lines;
  std::string text = job.symmetry_text.trim();
  if (!text.empty()) {
    // One closing line break is dropped first; otherwise the loop below would add an empty
    // operator line after the last one.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    std::size_t start = 0;
    // Cuts the text at each CR LF pair. The last piece has no pair after it, so it is added before
    // the loop ends: "X,Y,Z", a break and "-X,-Y,-Z" give two lines.
    for (;;) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }
  for (int32_t i = 0; i < job.space_group.reduced_op_count && i < 192; ++i) {
    std::string op = murv::u_case(job.space_group.op_symbols[static_cast<std::size_t>(i)].trimmed());
    op.resize(std::max<std::size_t>(op.size(), 40), ' ');  // left-aligned in 40 characters
    lines.push_back(std::move(op));
  }
  return lines;
}

}  // namespace

// Each item is added as a blank, key, equals sign, value and comma, and the last comma then
// becomes the closing slash: items A=1 and B=2 give "&CONTROL A=1, B=2/". With nothing to write
// the line is the bare word "&CONTROL", which the reader accepts as having no items.
std::string Control_Line(const Direct_Methods_Job& job) {
  std::string line = "&CONTROL";
  for (int32_t i = 0; i < control_count; ++i) {
    const Control c = static_cast<Control>(i);
    if (!differs(job, c)) continue;
    line += " ";
    line += control_rows[c].key;
    line += "=";
    line += control_value_text(job, c);
    line += ",";
  }
  if (line.back() == ',') line.back() = '/';
  return line;
}

std::string Cdr_File_Text(const Direct_Methods_Job& job) {
  std::ostringstream out;
  out << job.title.trim() << '\n' << "CELL\n";
  fio::write(out, "(3f10.4,3f10.2)", job.cell[0], job.cell[1], job.cell[2], job.cell[3], job.cell[4], job.cell[5]);
  out << "LATTICE\n";
  fio::write(out, "(i2)", job.lattice_number);
  out << "SYMMETRY\n";
  // The operators carry no count, so the section word after them marks their end. The reader
  // refuses a symmetry section that no cell, lattice, content or control heading follows.
  for (const std::string& l : symmetry_lines(job)) out << l << '\n';
  out << "CONTENT\n";
  for (int32_t i = 0; i < job.content_count && i < max_content; ++i) {
    const Content_Entry& e = job.content[static_cast<std::size_t>(i)];
    fio::write(out, "(i3,i7)", e.atomic_number, e.atom_count);
  }
  out << fio::trim(Control_Line(job)) << '\n';
  // The known atoms and phases go out only when KARLE is 1, the same condition under which the
  // reader looks for them.
  if (job.ival(KARLE) == 1) {
    if (job.model_count > 0) {
      out << "MODEL\n";
      fio::write(out, "(i4)", job.model_count);
      for (int32_t i = 0; i < job.model_count && i < max_model_atoms; ++i) {
        const Model_Atom& a = job.model_atoms[static_cast<std::size_t>(i)];
        fio::write(out, "(i5,4f15.4)", a.atom_type, a.x, a.y, a.z, a.multiplicity);
      }
    }
    if (job.fixed_count > 0) {
      out << "FIXED\n";
      fio::write(out, "(i4)", job.fixed_count);
      for (int32_t i = 0; i < job.fixed_count && i < max_fixed_phases; ++i) {
        const Fixed_Phase& f = job.fixed_phases[static_cast<std::size_t>(i)];
        fio::write(out, "(3i5,f12.3,f10.2)", f.h, f.k, f.l, f.f_value, f.phase);
      }
    }
  }
  return out.str();
}

void Write_Cdr_File(std::optional<std::string_view> name) {
  const Direct_Methods_Job& job = dm_job();
  // The extension is appended in every case, so a caller passes the name without it. Without a
  // name the job code is used.
  const std::string file = fio::trim(name ? *name : job.job_code.view()) + ".cdr";
  const fio::DocumentSave save(file);  // the job's own file, loaded, is written by its save
  const fio::Status status = fio::write_file_atomic(file, Cdr_File_Text(job));
  // A failed write is reported only in this box; the function returns nothing that tells the
  // caller.
  if (!status.ok()) murv::Show_Error_Box("Problems writing the job file " + file + ": " + status.message);
}

// ==== reader ================================================================================

Numbers numbers_of(std::string_view text) {
  Numbers n;
  murv::GETNUM(text, n.value, n.whole, n.count);
  // When GETNUM fails with a message starting "Dimension", the count is raised by one, so a caller
  // that asks for exactly the reported number of values refuses the text.
  if (murv::string_error.failed && murv::string_error.text().starts_with("Dimension")) ++n.count;
  return n;
}

namespace {

// Thrown inside the reader with the message the user sees.
struct Read_Problem {
  // Caught in Read_Cdr_File, which shows the message and marks the job as failed. Whatever was
  // stored in the job before the throw stays there.
  std::string message;
};

[[noreturn]] void problem(std::string message) { throw Read_Problem{std::move(message)}; }

// The file's lines, each padded with blanks to at least 80 characters; a longer line is kept
// whole, so a long control line the writer made reads back whole.
class Line_Table {
 public:
  // The padding also puts a blank after a bare "&CONTROL", which read_control_line needs to find
  // the end of that word.
  explicit Line_Table(std::vector<std::string> lines) : lines_(std::move(lines)) {
    for (std::string& l : lines_)
      if (l.size() < 80) l.resize(80, ' ');
  }
  int32_t size() const { return static_cast<int32_t>(lines_.size()); }
  // Line i (from 1); past the end an empty line, which holds no numbers.
  std::string_view operator()(int32_t i) const {
    // The function returns a view, so the blank line must outlive the call; hence the static.
    // Views of real lines stay valid as long as the table does.
    static const std::string past_end(80, ' ');
    return i >= 1 && i <= size() ? std::string_view(lines_[static_cast<std::size_t>(i - 1)]) : past_end;
  }
  // The first four characters after leading blanks, upper-cased.
  std::string section(int32_t i) const { return murv::u_case(fio::adjustl((*this)(i)).substr(0, 4)); }
  // The first line from..to whose section word is one of the words; 0 for none.
  int32_t find(int32_t from, int32_t to, std::initializer_list<std::string_view> words) const {
    // Both ends of the range are included. Lines count from 1, so 0 cannot be mistaken for a hit.
    for (int32_t i = from; i <= to; ++i) {
      const std::string s = section(i);
      for (std::string_view w : words)
        if (s == w) return i;
    }
    return 0;
  }

 private:
  std::vector<std::string> lines_;
};

void read_cell(const Line_Table& t, Direct_Methods_Job& job) {
  // The search stops one line short of the end because the values stand on the line after the
  // heading. Without a CELL section the job keeps the cell it has.
  const int32_t at = t.find(2, t.size() - 1, {"CELL"});
  if (at == 0) return;
  const Numbers n = numbers_of(t(at + 1));
  if (n.count != 6) problem("Problems reading cell parameters");
  for (std::size_t i = 0; i < 6; ++i) job.cell[i] = n.value[i];
}

// Has to run before read_symmetry, which turns the lattice number into further generators.
void read_lattice(const Line_Table& t, Direct_Methods_Job& job) {
  const int32_t at = t.find(2, t.size() - 1, {"LATT"});
  if (at == 0) return;
  const Numbers n = numbers_of(t(at + 1));
  if (n.count != 1) problem("Problems reading Lattice number");
  job.lattice_number = n.whole[0];
}

// The centring translations the lattice number stands for.
std::vector<std::string_view> centrings(int32_t lattice) {
  // The sign is dropped here because it concerns the inversion, which read_symmetry adds itself.
  // For -7 this gives two translations, and with the inversion three generators join the operator
  // lines.
  switch (std::abs(lattice)) {
    case 2: return {"X,Y+1/2,Z+1/2"};
    case 3: return {"X+1/2,Y,Z+1/2"};
    case 4: return {"X+1/2,Y+1/2,Z"};
    case 5: return {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"};
    case 6: return {"X+1/2,Y+1/2,Z+1/2"};
    case 7: return {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"};
    default: return {};
  }
}

// The limit covers operator lines, centring translations and the inversion together: lattice -5
// adds three translations and one inversion, which leaves room for 44 operator lines.
inline constexpr std::size_t max_generators = 48;

// Builds the space group from generators: the operator lines, the centrings and, for a negative
// lattice number, the inversion. Any failure on the way is reported with one and the same message.
void read_symmetry(const Line_Table& t, Direct_Methods_Job& job) {
  int32_t first = 0, last = 0;
  for (int32_t s = 2; s <= t.size() - 1; ++s) {
    if (t.section(s) != "SYMM") continue;
    const int32_t end = t.find(s + 2, t.size(), {"CELL", "LATT", "CONT", "&CON"});
    first = s + 1;
    last = end == 0 ? 0 : end - 1;
  }
  if (first == 0 || last == 0) problem("Problems reading Symmetry information");

  std::vector<std::string> texts;
  for (int32_t i = first; i <= last; ++i) texts.push_back(std::string(t(i).substr(0, 60)));
  for (std::string_view c : centrings(job.lattice_number)) texts.emplace_back(c);
  if (job.lattice_number < 0) texts.emplace_back("-X,-Y,-Z");
  if (texts.size() > max_generators) problem("Problems reading Symmetry information");

  murv::Space_Group group;
  murv::Set_SpaceGroup(" ", group, murv::Generator_List(texts), static_cast<int32_t>(texts.size()), "GEN");
  if (murv::symmetry_error.failed) problem("Problems reading Symmetry information");
  murv::get_hallsymb_from_gener(group);
  // A failure to find the Hall symbol does not stop the read, and clearing the error keeps it from
  // showing up in a later check.
  murv::symmetry_error.clear();
  job.space_group = group;
  job.space_group_symbol = group.hm_symbol.view();
  // With the typed text emptied, symmetry_lines writes the reduced operators of the group just
  // built.
  job.symmetry_text = "";
}

// Entries are appended at the current content_count, which is not reset here, so the job should
// arrive with it at zero. Several content sections add up to one list.
void read_contents(const Line_Table& t, Direct_Methods_Job& job) {
  for (int32_t c = 2; c <= t.size() - 1; ++c) {
    if (t.section(c) != "CONT") continue;
    for (int32_t i = c + 1; i <= std::min(c + max_content, t.size()); ++i) {
      const Numbers n = numbers_of(t(i));
      // The list has no count of its own; the first line without exactly two numbers ends it.
      if (n.count != 2) break;
      // Checked before the entry is stored, because several sections together could otherwise run
      // past the array.
      if (job.content_count == max_content) problem("Problems reading the Contents information");
      Content_Entry& e = job.content[static_cast<std::size_t>(job.content_count++)];
      e.atomic_number = n.whole[0];
      e.atom_count = n.whole[1];
    }
  }
  if (job.content_count == 0) problem("Problems reading the Contents information");

  // The element table is needed only for the symbols, so it is filled here and freed right after
  // the loop.
  murv::Fill_Element_Table();
  const auto& table = murv::scattering_tables_state.Element_Table;
  for (int32_t i = 0; i < job.content_count; ++i) {
    Content_Entry& e = job.content[static_cast<std::size_t>(i)];
    // The first row with the atomic number supplies the symbol. If no row matches, the entry's
    // symbol is left as it was.
    for (int32_t r = 1; r <= 108; ++r) {
      if (table(r).z == e.atomic_number) {
        e.element_symbol = table(r).symbol.view();
        break;
      }
    }
  }
  murv::Free_Element_Table();
  job.non_hydrogen_atoms = 0;
  for (int32_t i = 0; i < job.content_count; ++i) {
    const Content_Entry& e = job.content[static_cast<std::size_t>(i)];
    // With 20 atoms of number 6, 30 of number 1 and 4 of number 8 the sum is 24.
    if (e.atomic_number != 1) job.non_hydrogen_atoms += e.atom_count;
  }
}

// The parameter an item names, by its first characters, in the order the keys are tried;
// nullopt for an item skipped without a message. The message for a bad value is set too.
struct Key_Match {
  // Empty together with skip unset means the item is refused with the message; empty with skip set
  // means it is passed over.
  std::optional<Control> control;
  std::string message;
  bool skip = false;
};

Key_Match match_key(std::string_view item) {
  const std::string up = murv::u_case(item);
  // Four characters decide, so longer spellings match too. The three-letter keys include the
  // equals sign in their four, so a blank before it makes them unknown.
  const std::string key = up.substr(0, 4);
  static constexpr std::pair<std::string_view, Control> four[] = {
      {"IPOW", IPOW},   {"IHKL", IHKL},   {"ISK=", ISK},   {"IBO=", IBO},   {"IFFO", IFFORM},
      {"NSHE", NSHELL}, {"FACD", FACDF},  {"ELIM", ELIM},  {"DSDM", DSDM},  {"ERAT", ERATIO},
      {"CCTL", CCTLV},  {"NEGP", NEGPKS}, {"ROTL", ROTLV}, {"NSET", NSET},  {"BINI", BINIT},
      {"DSFO", DSFOU},  {"ETRU", ETRUNC}, {"GRID", GRID},  {"NITE", NITER}, {"NMAP", NMAP},
      {"RVMI", RVMIN},  {"IRVO", IRVOUT}, {"IROD", IRODM}};
  auto named = [](Control c) {
    return Key_Match{c, "Problems reading the Keyword " + std::string(control_rows[c].key) + " Control"};
  };
  for (const auto& [text, c] : four)
    if (key == text) return named(c);
  if (key == "ROCU") {
    // ROCUTL and ROCUTH differ only in their sixth character, so the four-character key cannot
    // tell them apart.
    const char sixth = up.size() >= 6 ? up[5] : ' ';
    if (sixth == 'L') return named(ROCUTL);
    if (sixth == 'H') return named(ROCUTH);
    return Key_Match{std::nullopt, "Problems reading the Keyword ROCUTL/ROCUTH Control"};
  }
  static constexpr std::pair<std::string_view, Control> more[] = {
      {"EXFA", EXFAC}, {"PEQ=", PEQ},  {"IPIC", IPICUP}, {"KARL", KARLE},  {"DSMS", DSMSK},
      {"DSFX", DSMSK}, {"IDIS", IDIST}, {"IANG", IANG},  {"ICON", ICONN}, {"IFIR", IFIRST},
      {"ILAS", ILAST}};
  for (const auto& [text, c] : more) {
    if (key != text) continue;
    // Two spellings, DSMS and DSFX, lead to this control, so its message names both.
    if (c == DSMSK) return Key_Match{c, "Problems reading the Keyword DSMSK/DSFX Control"};
    return named(c);
  }
  if (key == "SEPM") {
    const std::string six = up.substr(0, 6);
    if (six == "SEPMIN") return named(SEPMIN);
    if (six == "SEPMAX") return named(SEPMAX);
    return Key_Match{std::nullopt, "", true};
  }
  // Tested last, on two characters alone, because the equals sign and value may follow at once:
  // the four-character key of "BO=1.5" is "BO=1", which no table could list.
  if (up.compare(0, 2, "BO") == 0) return named(BO);
  return Key_Match{std::nullopt, "Keyword for Control unknown"};
}

void read_control_item(std::string_view work, std::size_t comma, Direct_Methods_Job& job) {
  const std::string_view item = work.substr(0, comma);
  const Key_Match m = match_key(item);
  if (m.skip) return;
  if (!m.control) problem(m.message);
  const std::size_t eq = work.find('=');
  // The equals sign is sought in all the remaining text, so it must lie before the comma. In
  // "NSET, GRID=2" it is at position 10 and the comma at 4; without the test NSET would be handed
  // text that belongs to GRID.
  const std::string_view value = eq != std::string_view::npos && eq < comma ? work.substr(eq + 1, comma - eq - 1)
                                                                           : std::string_view{};
  const Numbers n = numbers_of(value);
  if (n.count != 1) problem(m.message);
  const Control c = *m.control;
  switch (control_rows[c].kind) {
    case Param_Kind::Integer: job.ival(c) = n.whole[0]; break;
    case Param_Kind::Seed: job.rval(c) = static_cast<float>(n.whole[0]); break;
    case Param_Kind::Real: job.rval(c) = n.value[0]; break;
  }
}

// Drops the first word, then takes items off the front up to each comma until only blanks remain.
// An empty item, as between two commas in a row, is refused as an unknown keyword.
void read_control_line(std::string_view line, Direct_Methods_Job& job) {
  std::string work = fio::adjustl(line);
  const std::size_t blank = work.find(' ');
  if (blank == 0 || blank == std::string::npos) problem("Problems reading the Control information");
  work = fio::adjustl(std::string_view(work).substr(blank));
  for (;;) {
    if (fio::len_trim(work) == 0) return;
    std::size_t comma = work.find(',');
    if (comma == std::string::npos) {
      const std::size_t slash = work.find('/');
      if (slash == std::string::npos) problem("Keyword for Control unknown");
      // The closing slash is turned into a comma so that the last item takes the same path as the
      // others: "B=2/" becomes "B=2," and the next pass reads it.
      work[slash] = ',';
      continue;
    }
    read_control_item(work, comma, job);
    work = fio::adjustl(std::string_view(work).substr(comma + 1));
  }
}

// Every control line in the file is read in turn, so a parameter given twice keeps its last value,
// and one that is not named keeps what the job already holds.
void read_controls(const Line_Table& t, Direct_Methods_Job& job) {
  for (int32_t i = 2; i <= t.size(); ++i)
    if (t.section(i) == "&CON") read_control_line(t(i), job);
}

// The count line after a section word: exactly one number, from 0 to the room of the list.
int32_t block_count(const Line_Table& t, int32_t at, int32_t room, const char* message) {
  const Numbers n = numbers_of(t(at + 1));
  // The upper bound protects the fixed-size lists that the callers fill by index up to this count.
  // Zero is accepted and gives an empty list.
  if (n.count != 1 || n.whole[0] < 0 || n.whole[0] > room) problem(message);
  return n.whole[0];
}

void read_known_information(const Line_Table& t, Direct_Methods_Job& job) {
  if (const int32_t at = t.find(2, t.size(), {"MODE"}); at != 0) {
    job.model_count = block_count(t, at, max_model_atoms, "Problems reading MODEL Information");
    // Clears all the rows, so none from an earlier list remains beyond the new count.
    job.model_atoms.fill(Model_Atom{});
    for (int32_t i = 0; i < job.model_count; ++i) {
      const Numbers n = numbers_of(t(at + 2 + i));
      // Further numbers after the first five are ignored here, whereas a phase row must have
      // exactly five.
      if (n.count < 5) problem("Problems reading Atom Information in MODEL");
      job.model_atoms[static_cast<std::size_t>(i)] = {n.whole[0], n.value[1], n.value[2], n.value[3], n.value[4]};
    }
  }
  if (const int32_t at = t.find(2, t.size(), {"MASK", "FIXE"}); at != 0) {
    job.fixed_count = block_count(t, at, max_fixed_phases, "Problems reading MASK/FIXED Information");
    job.fixed_phases.fill(Fixed_Phase{});
    for (int32_t i = 0; i < job.fixed_count; ++i) {
      const Numbers n = numbers_of(t(at + 2 + i));
      if (n.count != 5) problem("Problems reading Phase Information in MASK");
      job.fixed_phases[static_cast<std::size_t>(i)] = {n.whole[0], n.whole[1], n.whole[2], n.value[3], n.value[4]};
    }
  }
}

// The lines of the file; refused holds why a file that stands could not be opened ("is not a
// regular file" for a FIFO or a device, "is a folder", the system's reason).
std::vector<std::string> file_lines(const std::string& path, std::string& refused) {
  std::vector<std::string> lines;
  fio::LineReader in;
  if (!in.open(path)) {
    // If the reader gives no cause, refused stays empty and the message to the user names only the
    // file.
    if (!in.failure_cause().empty()) refused = in.failure();
    return lines;
  }
  std::string rec;
  while (in.next(rec)) {
    // Files with CR LF line ends would otherwise keep the CR as part of the title and the other
    // lines.
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    lines.push_back(rec);
  }
  return lines;
}

}  // namespace

// Reads the sections in a fixed order, whatever their order in the file, and stops at the first
// problem. A failure sets read_failed; a good read does not clear it, so the flag must be reset
// beforehand.
void Read_Cdr_File() {
  Direct_Methods_Job& job = dm_job();
  const std::string file = job.job_code.trim() + ".cdr";
  try {
    std::string refused;
    const Line_Table t(file_lines(file, refused));
    // A file that opened but holds no lines is refused in the same way as one that could not be
    // opened.
    if (t.size() == 0)
      problem("Problems reading the input file " + file + (refused.empty() ? "" : " (" + refused + ")"));
    job.title = t(1);
    read_cell(t, job);
    read_lattice(t, job);
    read_symmetry(t, job);
    read_contents(t, job);
    read_controls(t, job);
    // Must come after read_controls, since KARLE may be set by the control line just read.
    if (job.ival(KARLE) == 1) read_known_information(t, job);
  } catch (const Read_Problem& p) {
    murv::Show_Error_Box(p.message);
    job.read_failed = 1;
  }
}

}  // namespace sabrot
