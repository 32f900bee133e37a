// The calculator's job files: a CFL structure file with the job keywords (or a CIF file, which
// gives the structure only), the job writer and the strontium titanate template.
#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_structure_files.h"
#include "pattern_calculator/selvora.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/loaded_files.h"

namespace selvora {

namespace {

// Drops leading blanks only; tabs stay. A line of nothing but blanks gives an empty string.
std::string left_adjusted(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

// Columns from..to (1-based) of a line, as far as it reaches.
std::string columns(std::string_view line, std::size_t from, std::size_t to = std::string_view::npos) {
  // The test comes first because substr throws when its start lies beyond the end of the string. A
  // short line therefore reads as empty columns.
  if (line.size() < from) return {};
  return std::string(line.substr(from - 1, to == std::string_view::npos ? to : to - from + 1));
}

// The job keywords of a CFL file's lines, up to the first atom line; the numbers of a line
// that cannot be read give the keyword's defaults.
void read_job_keywords(Selvora_State& st, const murv::File_Lines& lines) {
  // Each line is matched on an upper-case, left-adjusted copy, so keywords may be written in
  // either case. A keyword counts only when columns 1 to 7 hold nothing else: after a short one
  // such as UVWX the numbers must start in column 8 or later. Lines that match no keyword, such as
  // the cell and the space group, are passed over here.
  Powder_Job& j = st.job;
  for (int32_t i = 1; i <= lines.nlines; ++i) {
    const std::string_view stored = lines.line(i).view();
    const std::string line = murv::u_case(left_adjusted(stored));
    if (line.compare(0, 4, "ATOM") == 0) break;
    const std::string key(fio::trim_view(columns(line, 1, 7)));
    // Keywords of up to six letters take their values from column 7, those of seven letters from
    // column 8. Nothing beyond column 80 is read.
    const std::string from7 = columns(line, 7, 80), from8 = columns(line, 8, 80);
    if (key == "TITLE") {
      // Taken from the stored line, not the upper-case copy, so that the title keeps its letter
      // case.
      j.Title = left_adjusted(columns(stored, 6));
    } else if (key == "JOBTYPE") {
      const std::string t = left_adjusted(columns(stored, 8));
      // Only the first letter decides: N or n means neutrons; any other text, or none, means
      // X-rays.
      j.Jobtype = (!t.empty() && (t[0] == 'N' || t[0] == 'n')) ? jobtype::neutrons : jobtype::xrays;
    } else if (key == "LAMBDA") {
      if (!fio::read_list(from7, j.Lambda).ok()) j.Lambda = 1.56f;
    } else if (key == "UVWX") {
      // One unreadable number resets all four terms, so the widths never mix typed values with
      // defaults.
      if (!fio::read_list(from7, j.U, j.V, j.W, j.X).ok()) {
        j.U = 0.02f, j.V = -0.02f, j.W = 0.12f, j.X = 0.0015f;
      }
    } else if (key == "PATTERN") {
      if (!fio::read_list(from8, j.Thmin, j.Step, j.Thmax).ok()) j.Thmin = 1.0f, j.Step = 0.05f, j.Thmax = 140.0f;
    } else if (key == "BACKGD") {
      if (!fio::read_list(from7, st.Backgd).ok()) st.Backgd = 20.0f;
    } else if (key == "SIZE_LG") {
      if (!fio::read_list(from8, j.Ls, j.Gs).ok()) j.Ls = 4900.0f, j.Gs = 4900.0f;
    } else if (key == "REFLIST") {
      st.List_Reflections = true;
    } else if (key == "SUPCEL") {
      // Read into locals first: a line lacking one of its four items leaves the supercell settings
      // untouched. The flag comes from the upper-case copy, so y and Y both count.
      std::array<int32_t, 3> n{};
      char yes = ' ';
      if (fio::read_list(from7, n[0], n[1], n[2], yes).ok()) {
        st.Supercell_N = n;
        st.Supercell_On = true;
        st.List_Atoms = yes == 'Y';
      }
    } else if (key == "RANDOMB") {
      if (!fio::read_list(from8, st.RandomB).ok()) st.RandomB = 0.5f;
    } else if (key == "POWFILE") {
      // The file name also keeps its letter case. With nothing after the keyword the name is built
      // from Job_Code as it stands at this moment; Read_Job_File does not set it.
      st.Output_Data_File = left_adjusted(columns(stored, 8));
      if (st.Output_Data_File.trimmed().empty())
        st.Output_Data_File = std::string(st.Job_Code.trimmed()) + "_selvora.dat";
    }
  }
}

enum class File_Kind { unknown, cif, cfl };

// The kind of the job file by its extension; a name without one takes the .cif file, else the
// .cfl file, that exists (and the extension is appended).
File_Kind job_file_kind(Selvora_State& st) {
  const std::string name(st.Job_File_Name.trimmed());
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // At most three characters after the last dot are compared, in lower case, so .CIF and .cif
    // are the same kind.
    const std::string ext = murv::l_case(name.substr(dot + 1, 3));
    return ext == "cif" ? File_Kind::cif : ext == "cfl" ? File_Kind::cfl : File_Kind::unknown;
  }
  std::error_code ec;
  // The order gives the preference: with both quartz.cif and quartz.cfl present, the name quartz
  // opens the CIF file. The error_code form of exists reports trouble as false instead of
  // throwing.
  for (auto [ext, kind] : {std::pair{".cif", File_Kind::cif}, std::pair{".cfl", File_Kind::cfl}})
    if (!name.empty() && std::filesystem::exists(name + ext, ec)) {
      // The full name is stored back because Read_Job_File opens whatever Job_File_Name holds
      // next.
      st.Job_File_Name = name + ext;
      return kind;
    }
  return File_Kind::unknown;
}

// Returns void, so a void caller can report and leave in one statement, as in return fail(...).
void fail(Selvora_State& st, std::string_view message) {
  murv::Show_Error_Box(message);
  st.Command_State = command_state::failed;
}

// The path after its last separator.
std::string file_part(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

void Read_Job_File(Selvora_State& st) {
  st.Command_State = command_state::ok;
  // Has to precede the read, since it may complete Job_File_Name with the extension.
  const File_Kind kind = job_file_kind(st);
  if (kind == File_Kind::unknown) return fail(st, "Extention file unknown!");
  // Read into fresh records, so that a file the library refuses leaves the job as it was.
  murv::Crystal_Cell cell;
  murv::Space_Group group;
  murv::Atom_Site_List atoms;
  murv::File_Lines lines;
  // The raw lines are asked for only with a CFL file, the one kind that carries job keywords.
  murv::Read_Structure_File(st.Job_File_Name.trimmed(), cell, group, atoms, kind == File_Kind::cif ? "CIF" : "CFL", 0,
                            nullptr, kind == File_Kind::cfl ? &lines : nullptr);
  if (murv::err_strfile.failed) return fail(st, murv::err_strfile.text());
  std::error_code ec;
  st.Loaded_Job_Path = std::filesystem::absolute(std::string(st.Job_File_Name.trimmed()), ec).string();
  // From here on nothing can refuse the file; the structure is replaced as a whole.
  st.Job_Cell = cell;
  st.Job_Group = group;
  st.Job_Atoms = std::move(atoms);
  st.Cell_Lengths = cell.cell_len;
  st.Cell_Angles = cell.cell_ang;
  if (kind == File_Kind::cfl) read_job_keywords(st, lines);
  // Must follow the keywords, since Lambda and Thmax may just have changed. The defaults give
  // sind(75) / 1.56, about 0.62.
  st.Smax = smax_of(st.job);
}

void write_job_lines(const Selvora_State& st, std::ostream& os) {
  const Powder_Job& j = st.job;
  // The two blanks put the text in column 8. Starting in column 7, it would run into the keyword
  // columns and the reader would not recognise the line.
  fio::write(os, "(a)", "Title  " + std::string(j.Title.trimmed()));
  const murv::Vec3f& l = st.Job_Cell.cell_len;
  const murv::Vec3f& a = st.Job_Cell.cell_ang;
  fio::write(os, "(a,3f10.4,3f10.2)", "Cell ", l[0], l[1], l[2], a[0], a[1], a[2]);
  fio::write(os, "(a)", "Spgr " + std::string(st.Job_Group.hm_symbol.trimmed()));
  fio::write(os, "(a)", j.Jobtype != jobtype::xrays ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  fio::write(os, "(a,f12.5)", "Lambda ", j.Lambda);
  // Five decimals keep a small X such as the default 0.0015 whole.
  fio::write(os, "(a,4f15.5)", "UVWX ", j.U, j.V, j.W, j.X);
  fio::write(os, "(a,3f12.2)", "Pattern ", j.Thmin, j.Step, j.Thmax);
  fio::write(os, "(a,f12.3)", "Backgd ", st.Backgd);
  fio::write(os, "(a,2f10.2)", "Size_LG ", j.Ls, j.Gs);
  // The keyword carries no value: its presence alone switches the list on when the file is read.
  if (st.List_Reflections) fio::write(os, "(a)", "Reflist ");
  // Both lines are left out without a supercell, because reading a SupCel line switches it on.
  if (st.Supercell_On) {
    fio::write(os, "(a,3i4,a)", "SupCel ", st.Supercell_N[0], st.Supercell_N[1], st.Supercell_N[2],
               st.List_Atoms ? "    Y" : "    N");
    fio::write(os, "(a,f12.3)", "RandomB ", st.RandomB);
  }
  // Atom lines come last: read_job_keywords stops at the first one, and a keyword below it would
  // be ignored.
  for (int32_t i = 1; i <= st.Job_Atoms.natoms; ++i) {
    const murv::Atom_Site& at = st.Job_Atoms.atom(i);
    fio::write(os, "(a,a8,a4,3f14.4,2f12.4)", "Atom ", at.label, at.chem_symbol, at.x[0], at.x[1], at.x[2], at.biso,
               at.occ);
  }
}

void Write_Job_CFL(Selvora_State& st, std::optional<std::string> chosen) {
  std::string path;
  if (!st.Job_Code.trimmed().empty()) {
    st.Job_File_Name = std::string(st.Job_Code.trimmed()) + ".cfl";
    path = std::string(st.Job_File_Name.trimmed());
  } else {
    if (!chosen || chosen->empty()) return;  // the selector was cancelled
    path = *chosen;
    // Only the name goes into the job; the file itself is written to the full path.
    st.Job_File_Name = file_part(path);
    // The job is now called after the name it was saved under, as after Open.
    const std::string name(st.Job_File_Name.trimmed());
    // Cut at the last dot: quartz.v2.cfl gives the code quartz.v2. A name without a dot is taken
    // whole.
    st.Job_Code = name.substr(0, name.rfind('.'));
  }
  const fio::DocumentSave save(path);  // the job's own file, loaded, is written by its Save
  fio::AtomicFile out(path);
  // Holds the reason if the file did not open, and is overwritten by the result of the commit
  // otherwise, so the one message at the end serves both failures.
  fio::Status written = out.status();
  if (out.is_open()) {
    write_job_lines(st, out.stream());
    written = out.commit();
    if (written.ok()) return;
  }
  fail(st, "The job file " + path + " cannot be written: " + fio::failure_reason(written));
}

void Write_Template_CFL(Selvora_State& st, std::optional<std::string> chosen) {
  if (!chosen || chosen->empty()) return;  // cancelled: nothing written, nothing changed
  const std::string file = file_part(*chosen);
  const std::size_t dot = file.find('.');
  // SrTiO3_Template.cfl gives the code SrTiO3_Template and the output file
  // SrTiO3_Template_selvora.dat.
  const std::string code = dot == std::string::npos ? std::string() : file.substr(0, dot);
  const std::string output = code + "_selvora.dat";
  const fio::DocumentSave save(*chosen);  // the template is the job the program shows next
  fio::AtomicFile out(*chosen);
  if (!out.is_open())
    return fail(st, "The job file " + *chosen + " cannot be written: " + fio::failure_reason(out.status()));
  const Powder_Job& j = st.job;
  std::ostream& os = out.stream();
  fio::write(os, "(a)", "Title  Powder diffraction pattern calculation for SrTiO3");
  fio::write(os, "(a)", "Cell     3.900   3.900  3.900   90.0  90.0  90.0");
  fio::write(os, "(a)", "Spgr  P m -3 m");
  fio::write(os, "(a)", "Jobtype   neutrons");
  fio::write(os, "(a,f12.5)", "Lambda ", j.Lambda);
  fio::write(os, "(a,4f15.5)", "UVWX ", j.U, j.V, j.W, j.X);
  fio::write(os, "(a,3f12.2)", "Pattern ", j.Thmin, j.Step, j.Thmax);
  fio::write(os, "(a,f12.3)", "Backgd ", st.Backgd);
  fio::write(os, "(a,2f10.2)", "Size_LG ", j.Ls, j.Gs);
  // Names the output file in the template itself, so that reading it back sets Output_Data_File
  // through the POWFILE keyword.
  fio::write(os, "(a)", "POWfile " + output);
  fio::write(os, "(a)", "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
  fio::write(os, "(a)", "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
  // The position (1/2, 0, 0) is threefold in P m -3 m, hence the occupancy 3 beside 1 for Sr and
  // Ti, as in the formula SrTiO3.
  fio::write(os, "(a)", "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
  if (const fio::Status written = out.commit(); !written.ok())
    return fail(st, "The job file " + *chosen + " cannot be written: " + fio::failure_reason(written));
  // The job takes the new names only after the commit has succeeded; a failed write leaves them as
  // they were.
  st.Job_File_Name = file;
  st.Job_Code = code;
  st.Output_Data_File = output;
}

}  // namespace selvora
