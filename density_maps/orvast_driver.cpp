// The spine of a run: the command line, the opening of the control file and the listing, the
// fixed order of the steps, the banner and the closing block, the exports and the release of
// memory and files at the end.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "murvlib/murv_grid_export.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/text.h"

namespace orvast {

namespace {

constexpr std::string_view version_text = "(Version: Windows XP/Vista/7)   ";
constexpr std::string_view box_line =
    " !***************************************************************************!";
static_assert(version_text.size() == 32 && box_line.size() == 78);

void put_line(std::ostream& os, std::string_view text) { fio::write(os, "(a)", text); }

std::string two(int32_t v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); }

// " !****  Date: dd/mm/yyyy ... Time: hh:mm:ss  ****!" from the clock.
std::string date_line() {
  const fio::DateTime t = fio::local_date_time();
  std::string field(63, ' ');
  const std::string date = "Date: " + two(t.day) + "/" + two(t.month) + "/" + std::to_string(t.year);
  const std::string time = "Time: " + two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
  field.replace(0, std::min<std::size_t>(date.size(), 16), date.substr(0, 16));
  field.replace(49, 14, time.substr(0, 14));
  return " !****  " + field + "  ****!";
}

// The code ends at the first full stop after the last directory separator; with none, the
// whole name is the code and ".inp" is added to the control file's name.
void names_from_control_file(Orvast_State& s, Fourier_Instructions& ins, const std::string& listing) {
  std::string input = ins.Input_File.trim();
  const std::size_t slash = input.find_last_of('/');
  const std::size_t dot = input.find('.', slash == std::string::npos ? 0 : slash + 1);
  std::string stem;
  if (dot == std::string::npos) {
    s.code = input;
    stem = input + ".";
    input += ".inp";
  } else {
    s.code = input.substr(0, dot);
    stem = input.substr(0, dot + 1);
  }
  ins.Input_File = input;
  std::string out = fio::trim(listing);
  const std::size_t out_slash = out.find_last_of('/');
  if (out.empty())
    out = stem + "fout";
  else if (out.find('.', out_slash == std::string::npos ? 0 : out_slash + 1) == std::string::npos)
    out += ".fout";
  ins.Output_File = out;
  ins.Peaks_File = stem + "pks";
  ins.Bin_File = stem + "bin";
  ins.Hkl_File = stem + "fou";
}

std::string ask(Orvast_State& s, std::string_view prompt) {
  fio::write_noadvance(*s.con, "(a)", prompt);
  s.con->flush();
  std::string answer;
  if (!std::getline(*s.in, answer)) answer.clear();
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  const std::size_t first = answer.find_first_not_of(' ');
  answer = first == std::string::npos ? std::string() : answer.substr(first);
  return fio::trim(answer);
}

// The exports of a run that has a grid: the code followed by ".vts" and ".pdb".
void write_exports(Orvast_State& s) {
  const Rho_Grid& g = s.grid;
  if (s.code.blank() || !g.Rho.allocated() || g.Rho.size() == 0) return;
  const std::string stem = s.code.trim();
  if (fio::Status st = murv::Write_Grid_VTS(g.Rho, s.ins.Cell, g.Xmin, g.Xmax, g.Ymin, g.Ymax, g.Zmin, g.Zmax, stem);
      !st.ok()) {
    fail(s, st.message);
  }
  if (fio::Status st = murv::Write_Atoms_PDB(s.ins.Cell, s.ins.SpG, s.ins.Atoms, stem); !st.ok()) fail(s, st.message);
}

// The run's inputs: the control file and the files its lines name to be read.
std::vector<std::string> run_inputs(const Orvast_State& s) {
  std::vector<std::string> inputs{s.control.name};
  inputs.insert(inputs.end(), s.control.named_files.begin(), s.control.named_files.end());
  return inputs;
}

// Once the instructions are read: an output that is one of the run's inputs (a peaks file
// named rutile.fou, the map named rutile.pks) or another of its outputs would replace it. The run stops, and its listing is dropped so that nothing at all is written.
void refuse_replaced_inputs(Orvast_State& s) {
  const Fourier_Instructions& ins = s.ins;
  std::vector<std::string> outputs{ins.Output_File.trim()};
  if (ins.given.scan) outputs.push_back(ins.Peaks_File.trim());
  if (ins.given.bin) outputs.push_back(ins.Bin_File.trim());
  if (!s.code.blank()) {
    outputs.push_back(s.code.trim() + ".vts");
    outputs.push_back(s.code.trim() + ".pdb");
  }
  const fio::Status st = fio::check_run_files(run_inputs(s), outputs);
  if (st.ok()) return;
  s.listing.discard();
  s.listing_open = false;
  fail(s, st.message);
}

void run_steps(Orvast_State& s) {
  auto stopped = [&s] { return s.err != 0; };
  Open_Fourier_Files(s);
  if (stopped()) return;
  Read_Fourier_Instructions(s);
  if (stopped()) return;
  refuse_replaced_inputs(s);
  if (stopped()) return;
  Check_Fourier_Input(s);
  if (stopped()) return;
  if (s.ins.given.bin) {
    Check_Fourier_Bin_Names(s);
    if (stopped()) return;
  }
  if (s.ins.Mem_Density)
    Read_MEM_Density(s);
  else
    Fourier_FFT_Map(s);
  if (stopped()) return;
  if (s.ins.given.scan) {
    Write_Fourier_Peaks(s);
    if (stopped()) return;
  }
  Write_Fourier_Listing(s, &s.listing.stream());
  if (stopped()) return;
  if (s.ins.given.bin) Write_Fourier_Bin(s);
}

}  // namespace

void Orvast_State::reset() {
  Orvast_State& s = *this;
  s.err = 0;
  s.code = "";
  s.cpu_start = s.cpu_end = 0.0f;
  s.ins = Fourier_Instructions{};
  s.refl = ReflectionSet{};
  s.grid = Rho_Grid{};
  s.Peaks.deallocate();
  s.peaks_found = 0;
  s.Display_Title = "";
  s.control.close(), s.hkl.close(), s.atm.close();
  s.listing.discard();
  s.listing_open = false;
}

std::ostream& message_unit(Orvast_State& s) {
  return s.listing_open ? s.listing.stream() : *s.con;
}

// The units an error goes to: the message unit and, once the listing holds the messages, the
// console as well, so that a user who runs the program sees why it stopped.
template <class Write>
void to_error_units(Orvast_State& s, Write&& write) {
  write(message_unit(s));
  if (s.listing_open && s.con) write(*s.con);
}

void fail(Orvast_State& s, std::string_view text) {
  to_error_units(s, [&](std::ostream& os) { murv::Print_Error_Message(text, &os); });
  s.err = -1;
}

// The refusal of a file given by name; its control bytes are shown visibly, so that a
// terminal does not act on them.
void fail_missing(Orvast_State& s, std::string_view text, const std::string& file) {
  fail(s, fio::visible_name(text));
  if (text.find(file) == std::string_view::npos)
    to_error_units(s, [&](std::ostream& os) { murv::Print_Info_Message("File: " + fio::visible_name(file), &os); });
}

void fail_at_line(Orvast_State& s, std::string_view text, const std::string& file, int32_t line) {
  fail_missing(s, text, file);
  to_error_units(s, [&](std::ostream& os) { fio::write(os, "(a)", murv::check_input_line(line)); });
}

void error_info(Orvast_State& s, std::string_view text) {
  to_error_units(s, [&](std::ostream& os) { murv::Print_Info_Message(text, &os); });
}

void error_at_line(Orvast_State& s, int32_t line) {
  to_error_units(s, [&](std::ostream& os) { fio::write(os, "(a)", murv::check_input_line(line)); });
}

void notice(Orvast_State& s, std::string_view text) { murv::Print_Info_Message(text, &message_unit(s)); }

bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec);
}

Numbers numbers_of(std::string_view text) {
  Numbers r;
  murv::GETNUM(text, r.v, r.iv, r.n);
  return r;
}

bool sane_numbers(Orvast_State& s, const Numbers& n, std::string_view what, float bound, const std::string& file,
                  int32_t line) {
  for (int32_t i = 0; i < std::min<int32_t>(n.n, int32_t(Numbers::capacity)); ++i)
    if (const std::string why = murv::number_fault(what, n.v[std::size_t(i)], bound); !why.empty()) {
      fail(s, file + ", line " + std::to_string(line) + ": " + why);
      return false;
    }
  return true;
}

bool sane_coordinates(Orvast_State& s, const Numbers& n, const std::string& file, int32_t line) {
  static constexpr std::array<std::string_view, 3> names{"the x of the atom", "the y of the atom", "the z of the atom"};
  for (int32_t i = 0; i < std::min<int32_t>(n.n, 3); ++i)
    if (const std::string why = murv::number_fault(names[std::size_t(i)], n.v[std::size_t(i)], max_fraction);
        !why.empty()) {
      fail(s, file + ", line " + std::to_string(line) + ": " + why);
      return false;
    }
  return true;
}

Numbers sane_numbers_of(Orvast_State& s, std::string_view text, std::string_view what, float bound,
                        const std::string& file, int32_t line) {
  std::istringstream words{std::string(text)};
  for (std::string w; words >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0' && !std::isfinite(v)) {
      fail(s, file + ", line " + std::to_string(line) + ": " + murv::number_fault(what, v, bound));
      return Numbers{};
    }
  }
  const Numbers n = numbers_of(text);
  if (!sane_numbers(s, n, what, bound, file, line)) return Numbers{};
  return n;
}

void Init_Fourier_Variables(Orvast_State& s) {
  s.reset();
  s.version = version_text;
  murv::Alloc_Atom_List(max_atoms, s.ins.Atoms);
  s.ins.Atoms.natoms = 0;
  s.refl.list.reserve(std::size_t(max_reflections));
}

// A name left blank (an answer at a prompt, or the first argument) ends the run before any
// step, with no message.
void Read_Fourier_Command_Line(Orvast_State& s, std::span<const std::string> args) {
  s.err = 0;
  std::string input, listing;
  if (args.empty()) {
    Write_Fourier_Banner(s, s.con);
    input = ask(s, " Input Data File (.inp): ");
    if (input.empty()) {
      s.err = -1;
      return;
    }
    listing = ask(s, " Output Data File (.out): ");
    if (listing.empty()) {
      s.err = -1;
      return;
    }
  } else if (args.size() > 2) {
    murv::Print_Error_Message("Wrong arguments in command line", s.con);
    s.err = -1;
    return;
  } else {
    input = fio::trim(args[0]);
    input.erase(0, std::min(input.size(), input.find_first_not_of(' ')));
    if (args.size() == 2) listing = fio::trim(args[1]), listing.erase(0, std::min(listing.size(), listing.find_first_not_of(' ')));
  }
  if (input.empty()) {
    s.err = -1;
    return;
  }
  s.ins.Input_File = input;
  names_from_control_file(s, s.ins, listing);
}

void Load_Control_Lines(ControlUnit& unit, std::istream& in, const std::string& name) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  unit.read_failed = in.bad();
  unit.reader = fio::LineReader(std::move(lines), name);
  read_control_lines(unit);
}

void Open_Fourier_Files(Orvast_State& s) {
  s.err = 0;
  const std::string input = s.ins.Input_File.trim();
  // Only a name under which nothing stands is missing: a loop of symbolic links or a folder on
  // the way that cannot be searched is a file that cannot be opened, with the system's reason.
  if (!file_exists(input) && fio::unreadable_cause(input).empty()) {
    fail_missing(s, "Input Control File does not exist", input);
    return;
  }
  if (!s.control.reader.open(input)) {
    fail_missing(s, "Opening the Input Control File: " + input, input);
    if (const std::string cause = s.control.reader.failure_cause(); !cause.empty()) error_info(s, cause);
    return;
  }
  // A regular file is read again as a stream, which tells a failed read from the end of the
  // file; a FIFO's lines came once and are the reader's.
  std::error_code ec;
  if (!std::filesystem::is_fifo(input, ec)) {
    errno = 0;
    std::ifstream control(input, std::ios::binary);
    if (!control) {
      const int err = errno != 0 ? errno : EIO;
      fail_missing(s, "Opening the Input Control File: " + input, input);
      error_info(s, input + " cannot be opened: " + std::strerror(err));
      return;
    }
    Load_Control_Lines(s.control, control, input);
  } else {
    read_control_lines(s.control);
  }
  s.control.name = input;
  s.control.open = true;
  const std::string output = s.ins.Output_File.trim();
  // A listing that is one of the run's inputs (the control file, a file its lines name) is
  // refused before it is made, however the run goes on: a run that fails would replace the
  // input with its listing.
  if (const fio::Status st = fio::check_run_files(run_inputs(s), {output}); !st.ok()) return fail(s, st.message);
  if (const fio::Status st = s.listing.open(output); !st.ok()) {
    fail(s, "Opening the Output File");
    const std::string reason = fio::failure_reason(st);
    error_info(s, "File: " + output + ": " + reason);
    return;
  }
  s.listing_open = true;
  Write_Fourier_Banner(s, &s.listing.stream());
}

void Write_Fourier_Banner(const Orvast_State& s, std::ostream* dest) {
  std::ostream& os = dest ? *dest : std::cout;
  const std::string line = date_line();
  put_line(os, box_line);
  put_line(os, " !****  FOURIER MAPS CALCULATION PROGRAM " + s.version.str() + "****!");
  put_line(os, " !****" + std::string(51, ' ') + "Release:  " + s.release.str() + " ****!");
  put_line(os, line);
  put_line(os, box_line);
  put_line(os, " ");
}

void End_Fourier_Program(const Orvast_State& s, std::ostream* dest) {
  std::ostream& os = dest ? *dest : std::cout;
  if (s.err != 0) Write_Fourier_Banner(s, &os);
  put_line(os, " ");
  fio::write(os, "(a,f8.2,a)", "       Cpu Time: ", s.cpu_end - s.cpu_start, " secs");
  put_line(os, " ");
  put_line(os, s.err != 0 ? "       Orvast Program finished in Error" : "       Orvast Program finished OK");
  put_line(os, " ");
  const std::string line = date_line();
  put_line(os, box_line);
  put_line(os, " !****  " + std::string(s.Display_Title.view().substr(0, 63)) + "  ****!");
  put_line(os, line);
  put_line(os, " !****" + std::string(67, ' ') + "****!");
  put_line(os, box_line);
}

void Free_Fourier_Arrays(Orvast_State& s) {
  s.grid.Rho.deallocate();
  s.Peaks.deallocate();
}

void Close_Fourier_Units(Orvast_State& s) {
  s.control.close();
  s.hkl.close();
  s.atm.close();
  if (!s.listing_open) return;
  s.listing_open = false;
  if (fio::Status st = s.listing.commit(); !st.ok()) {
    murv::Print_Error_Message(st.message, s.con);
    s.err = -1;
  }
}

int32_t Fourier_Console_Main(std::span<const std::string> args, std::ostream& con, std::istream& in) {
  // The run's record, made here and handed to every step; it is large (a space group, the
  // atom list, the grid), so it lives on the heap.
  const auto record = std::make_unique<Orvast_State>();
  Orvast_State& s = *record;
  murv::reset_all();
  Init_Fourier_Variables(s);
  s.con = &con;
  s.in = &in;
  Read_Fourier_Command_Line(s, args);
  s.cpu_start = float(fio::processor_seconds());
  if (s.err == 0) run_steps(s);
  const int32_t step_err = s.err;
  write_exports(s);
  if (step_err != 0) s.err = step_err;
  Free_Fourier_Arrays(s);
  s.cpu_end = float(fio::processor_seconds());
  End_Fourier_Program(s, s.listing_open ? &s.listing.stream() : s.con);
  Close_Fourier_Units(s);
  return s.err == 0 ? 0 : 1;
}

}  // namespace orvast
