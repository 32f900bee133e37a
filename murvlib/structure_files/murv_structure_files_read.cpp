// Reading a structure file by format: the file loaded once as lines, then the CIF, control-file,
// SHELX or CFL reader that the caller's mode word names.
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_molecules.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/line_reader.h"

namespace murv {

namespace {

enum class Format { cfl, cif, pcr, shx };

Format format_of(std::string_view mode) {
  const std::string word = l_case(mode.substr(0, std::min<std::size_t>(3, mode.size())));
  if (word == "cif") return Format::cif;
  if (word == "pcr") return Format::pcr;
  if (word == "shx") return Format::shx;
  return Format::cfl;
}

// The file's lines (cut to 132 characters), read in one pass (a FIFO gives its lines once),
// also into flines when given; false with the error set when the file holds nothing or
// stands but cannot be read (a folder, a device, the system's reason).
bool load_lines(std::string_view filename, std::vector<fio::FStr<132>>& lines, File_Lines* flines) {
  const std::string name = fio::trim(filename);
  lines.clear();
  init_err_string();  // as the line loader it replaces did
  fio::LineReader in;
  if (!name.empty() && in.open(name))
    for (std::string rec; in.next(rec);) lines.emplace_back() = rec;
  if (lines.empty()) {
    // The reason of the failed open itself; a file that opened and holds nothing has none.
    const std::string cause = in.failure_cause();
    err_strfile.set(cause.empty() ? "The file " + name + " contains nothing" : cause);
    return false;
  }
  const int32_t n = static_cast<int32_t>(lines.size());
  if (flines) {
    flines->nlines = n;
    flines->line.allocate_extents({n});
    for (int32_t i = 1; i <= n; ++i) flines->line(i) = lines[static_cast<std::size_t>(i - 1)].view();
  }
  return true;
}

// Names the file in the readers' messages for the length of one read.
struct Source_Name {
  explicit Source_Name(std::string_view name) { structure_files_state.source = fio::trim(name); }
  ~Source_Name() { structure_files_state.source.clear(); }
};

void read_format(Format f, const std::vector<fio::FStr<132>>& lines, Crystal_Cell& cell, Space_Group& group,
                 Atom_Site_List& atoms, std::string_view frame, int32_t iphase, Job_Info* job) {
  const Const_Text_List l(lines);
  const int32_t n = static_cast<int32_t>(lines.size());
  switch (f) {
    case Format::cif: Cif_Get_Structure(l, n, cell, group, atoms, frame, iphase > 0 ? iphase : 1); break;
    case Format::pcr: Pcr_Get_Structure(l, n, cell, group, atoms, frame, iphase); break;
    case Format::shx: Shx_Get_Structure(l, n, cell, group, atoms, frame); break;
    case Format::cfl: Cfl_Get_Structure(l, n, cell, group, atoms, frame, iphase, job); break;
  }
}

}  // namespace

void Read_Structure_File(std::string_view filename, Crystal_Cell& cell, Space_Group& space_group,
                         Atom_Site_List& atoms, std::string_view mode, int32_t iphase, Job_Info* job,
                         File_Lines* flines, std::string_view frame) {
  if (flines) *flines = File_Lines{};
  if (job) Reset_Job_Info(*job);
  Free_Atom_List(atoms);
  atoms = Atom_Site_List{};
  Init_Err_StrFile();
  std::vector<fio::FStr<132>> lines;
  if (!load_lines(filename, lines, flines)) return;
  const Source_Name named(filename);
  read_format(format_of(mode), lines, cell, space_group, atoms, frame, iphase, job);
}

void Read_Structure_File_Mol(std::string_view filename, Mol_Crystal& crystal, std::string_view mode, int32_t iphase,
                             Job_Info* job, File_Lines* flines, std::string_view frame) {
  Atom_Site_List scratch;
  if (flines) *flines = File_Lines{};
  if (job) Reset_Job_Info(*job);
  crystal = Mol_Crystal{};
  Init_Err_StrFile();
  std::vector<fio::FStr<132>> lines;
  if (!load_lines(filename, lines, flines)) return;
  const Format f = format_of(mode);
  const Source_Name named(filename);
  read_format(f, lines, crystal.cell, crystal.space_group, scratch, frame, iphase, job);
  if (f == Format::cfl && !err_strfile.failed)
    Cfl_Get_Molecules(Const_Text_List(lines), static_cast<int32_t>(lines.size()), crystal);
  if (err_strfile.failed) return;
  crystal.free_atom_count = scratch.natoms;
  if (scratch.natoms > 0) {
    crystal.free_atoms.allocate_extents({scratch.natoms});
    for (int32_t i = 1; i <= scratch.natoms; ++i) crystal.free_atoms(i) = scratch.atom(i);
  }
  const auto& len = crystal.cell.cell_len;
  if (len[0] > 0 && len[1] > 0 && len[2] > 0)
    for (int32_t m = 1; m <= crystal.molecule_count; ++m) crystal.molecules(m).in_crystal = true;
}

}  // namespace murv
