/*
 * Turns the text lines of a crystal structure file into phase 1 of a fresh job in the shared
 * refinement state reached through kv::. The imports check for lines, call prepare_job, then store
 * title, cell, space group and atoms in that order, because the atom steps need the finished cell
 * metrics and, for CIF, the group's multiplicity. Around them, the menu commands build a file name
 * from the job code and the pickers set that code from a file dialog first. Errors travel back as
 * message strings and are shown in one place, with an empty string meaning success.
 */
#include "editor/kedlo_imports.h"

#include <array>
#include <filesystem>
#include <span>

#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_structure_files.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/line_reader.h"

namespace kedlo {

namespace res = kit::res;

namespace {

// 8 times pi squared, the factor from a mean-square displacement U to an isotropic B.
constexpr float Eight_Pi2 = 78.956825f;
const char* const Not_Found = "The required input file wasn't found";
const char* const No_Lines = "No lines could be read";
const char* const Picker_Title = "Korvalin Editor Files";

// The lines of a file cut to width characters; empty when it cannot be read, failure then
// the reason of the failed open.
std::vector<std::string> file_lines(const std::string& file, std::size_t width, std::string& failure) {
  std::vector<std::string> lines;
  fio::LineReader in;
  std::string rec;
  // A file that cannot be opened and a file without lines both give an empty list, which the
  // imports answer with No_Lines. Only failure tells the two apart, so it is written on a failed
  // open alone.
  if (!in.open(file)) {
    failure = in.failure();
    return lines;
  }
  while (in.next(rec)) lines.push_back(rec.substr(0, std::min(rec.size(), width)));
  return lines;
}

// The box of an import's error; a file that could not be opened adds the reason.
void show_import_error(const std::string& error, const std::string& failure) {
  if (error.empty()) return;
  // The comparison is by text, so the reason is added to the No_Lines message only. An atom or
  // cell error is shown as it stands.
  murv::Show_Error_Box(error == No_Lines && !failure.empty() ? error + " (" + failure + ")" : error);
}

// A fresh one-pattern, one-phase job for the imported structure.
void prepare_job() {
  // The arrays are allocated by the first import that finds them missing, after the dimension file
  // has been read. Later imports reuse them, and everything below writes into them.
  if (!kv::arrays().Refinement_Arrays_Allocated) {
    kv::Read_Dimension_File();
    kv::Allocate_Refinement_Arrays();
  }
  // The defaults go in first, so that the one-pattern, one-phase values set after them have the
  // last word.
  Set_Editor_Defaults();
  kv::dims().npatt = 1;
  kv::runc().Nph = 1;
  kv::php(1, 1).Contrib = 1;
  kv::runc().Old_Format_Flag = true;
  kv::codes().Aut = true;
  kv::runc().Pcr = 1;
  kv::front().File_Code(1) = "";
  mark_edited();
}

// Stores the cell in three places that must agree: the phase parameters, the pattern's own copy,
// and the metrics in Phase_Cell. The beta conversion and the site multiplicity read Phase_Cell, so
// this has to run before atoms are handled. The loop relies on the six cell parameters having
// consecutive indices from PS_Cell_A, lengths first and then angles.
void set_cell(const std::array<float, 6>& cell) {
  for (int32_t k = 0; k < 6; ++k) {
    kv::params().Phase_Values(1, kv::PS_Cell_A + k, 1) = cell[k];
    kv::php(1, 1).Cell_Patt(k + 1) = cell[k];  // the cell the writer's constraints work on
  }
  murv::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, kv::ph(1).Phase_Cell);
}

// The symbol shown for the phase is taken from the group itself, not from the text of the file, so
// a group built from operators gets one too.
void set_group_symbol(const murv::Space_Group& g) {
  kv::ph(1).Spg_Symbol = g.hm_symbol.view();
  kv::ph(1).Phase_SpaceGroup = g;
}

// The group built from operator texts as generators, its Hall symbol derived.
void group_from_operators(const std::vector<std::string>& ops, murv::Space_Group& g) {
  murv::Set_SpaceGroup("", g, murv::Generator_List(ops), int32_t(ops.size()), "GEN");
  murv::get_hallsymb_from_gener(g);
}

// Room for n atoms in the model; false (with the message) when the job cannot hold them.
bool room_for(std::size_t n, std::string& error) {
  // Atoms live in two stores, the records and the table of values, and n must fit both. Callers
  // ask before writing an atom, since put_atom does no check of its own.
  if (n <= kv::model().Atoms.size() && int32_t(n) <= kv::params().Atom_Values.extent(1)) return true;
  error = "Too many atoms for the job: " + std::to_string(n);
  return false;
}

// Writes label, species and coordinates only; occupancy, thermal type and thermal values are left
// to the caller because each format derives them differently. The index i counts from 1, and the
// label is cut to six characters.
void put_atom(int32_t i, const murv::Atom_Site& a, std::string_view typ) {
  kv::Atom_Record& r = kv::atom(i);
  r.Atom_Label = a.label.view().substr(0, 6);
  r.Typ = typ;
  for (int32_t k = 0; k < 3; ++k) kv::params().Atom_Values(i, kv::AS_X + k) = a.x[k];
}

// The betas of an atom's six anisotropic values, by the kind the reader gave them.
murv::Adp6 betas(const murv::Atom_Site& a, const murv::Crystal_Cell& cell) {
  // A kind other than the two named here is taken to be betas already and passes unchanged.
  const std::string kind = fio::trim(a.u_type.view());
  if (kind == "u_ij") return murv::convert_u_betas(a.u, cell);
  if (kind == "b_ij") return murv::convert_b_betas(a.u, cell);
  return a.u;
}

void put_betas(int32_t i, const murv::Adp6& b) {
  for (int32_t k = 0; k < 6; ++k) kv::params().Atom_Values(i, kv::AS_Beta11 + k) = b[k];
}

// The CIF species: digits and signs blanked, so an ion's charge goes.
std::string cif_species(std::string_view s) {
  // At most four characters are kept, and charges are overwritten rather than removed, so the
  // length stays: "Fe3+" becomes "Fe" followed by two blanks.
  std::string t(s.substr(0, std::min<std::size_t>(4, s.size())));
  for (char& c : t)
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') c = ' ';
  return t;
}

}  // namespace

std::string import_cif_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return No_Lines;
  prepare_job();
  const murv::Const_Text_List text(lines);
  const int32_t n = int32_t(lines.size());
  // This line position is set back to 1 before each reader below, so each one searches the whole
  // file whatever the order of its items.
  int32_t at = 1;
  std::string title;
  murv::Cif_Get_Title(text, at, n, title);
  title = title.substr(0, std::min<std::size_t>(150, title.size()));
  kv::ph(1).Phase_Name = title;
  kv::runc().Pcr_Title = "COMM " + title;

  std::array<float, 6> cell{};
  // The reader is handed the job's present cell as its starting values, not zeros.
  for (int32_t k = 0; k < 6; ++k) cell[k] = kv::params().Phase_Values(1, kv::PS_Cell_A + k, 1);
  at = 1;
  murv::Cif_Get_Cell(text, at, n, cell);
  set_cell(cell);

  murv::Space_Group g;
  std::string symbol;
  at = 1;
  murv::Cif_Get_HM(text, at, n, symbol);
  // The group is looked for in three forms: the Hermann-Mauguin symbol, then the Hall symbol, then
  // the listed symmetry operators. A later form is tried only when the earlier ones are blank.
  if (fio::trim(symbol).empty()) {
    at = 1;
    murv::Cif_Get_Hall(text, at, n, symbol);
  }
  if (fio::trim(symbol).empty()) {
    std::vector<std::string> ops;
    int32_t nops = 0;
    at = 1;
    murv::Cif_Get_Symm_Ops(text, at, n, nops, ops);
    // Keeps no more operators than the reader counted. The lower bound of 0 matters because a
    // negative count turned into std::size_t would become a huge number.
    ops.resize(std::min<std::size_t>(ops.size(), std::size_t(std::max(nops, 0))));
    group_from_operators(ops, g);
  } else {
    murv::Set_SpaceGroup(fio::trim(symbol), g);
  }
  set_group_symbol(g);

  murv::Atom_Site_List atoms;
  at = 1;
  murv::Cif_Get_Atoms(text, at, n, atoms);
  std::string error;
  // When the atoms do not fit, the import stops here with title, cell and group already stored in
  // the new job.
  if (!room_for(std::size_t(std::max(atoms.natoms, 0)), error)) return error;
  kv::ph(1).Nat = atoms.natoms;
  // At least 1, because it divides the occupancies below.
  const int32_t general = std::max(g.multiplicity, 1);
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const murv::Atom_Site& a = atoms.atom(i);
    put_atom(i, a, cif_species(a.scatt_symbol.view()));
    // Within the library's tolerance, as its CIF reader counts sites (coordinates kept).
    murv::Vec3f x = a.x;
    const int32_t mult = murv::site_multiplicity(x, g, kv::ph(1).Phase_Cell);
    // The stored occupancy is the chemical one scaled by the site's share of the general position.
    // A fully occupied site of multiplicity 4 in a group of multiplicity 8 gets 4 * 1 / 8 = 0.5.
    kv::params().Atom_Values(i, kv::AS_Occ) = float(mult) * a.occ / float(general);
    if (fio::trim(a.thermal_type.view()) == "aniso") {
      // N_t 2 marks an atom described by its six betas, with the isotropic value set to zero; N_t
      // 0 marks one described by Biso alone.
      kv::atom(i).N_t = 2;
      kv::params().Atom_Values(i, kv::AS_Biso) = 0.0f;
      put_betas(i, betas(a, kv::ph(1).Phase_Cell));
    } else {
      kv::atom(i).N_t = 0;
      kv::params().Atom_Values(i, kv::AS_Biso) = a.biso;
    }
  }
  return "";
}

// Example: LATT -7 with one SYMM line gives two operators, that line and "X+1/2,Y+1/2,Z", with no
// inversion because the sign is negative. LATT 1 adds the inversion and no centring.
std::vector<std::string> shelx_operators(const std::vector<std::string>& lines) {
  const murv::Const_Text_List text(lines);
  const int32_t n = int32_t(lines.size());
  int32_t latt = 1, nops = 0, at = 1;
  std::vector<std::string> ops;
  murv::Shx_Get_Lattice(text, at, n, latt);
  at = 1;
  murv::Shx_Get_Symm_Ops(text, at, n, nops, ops);
  // The limit of 48 applies to the operators read from the file; the inversion and centring
  // entries are added on top of it.
  ops.resize(std::min<std::size_t>(ops.size(), std::size_t(std::clamp(nops, 0, 48))));
  if (latt > 0) ops.push_back("-X,-Y,-Z");
  // The codes follow the SHELX lattice types: 2 is I, 3 is R in the obverse setting, 4 is F, and 5
  // to 7 are A, B and C. Type 1 is primitive and needs no translation.
  switch (std::abs(latt)) {
    case 2: ops.push_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3: ops.insert(ops.end(), {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"}); break;
    case 4: ops.insert(ops.end(), {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"}); break;
    case 5: ops.push_back("X,Y+1/2,Z+1/2"); break;
    case 6: ops.push_back("X+1/2,Y,Z+1/2"); break;
    case 7: ops.push_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  return ops;
}

void shelx_group(const std::vector<std::string>& ops, murv::Space_Group& g) { group_from_operators(ops, g); }

std::string import_shelx_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return No_Lines;
  prepare_job();
  const murv::Const_Text_List text(lines);
  const int32_t n = int32_t(lines.size());
  int32_t at = 1;
  std::string title;
  murv::Shx_Get_Title(text, at, n, title);
  title = fio::trim(title.substr(0, std::min<std::size_t>(150, title.size())));
  kv::ph(1).Phase_Name = title;
  kv::runc().Pcr_Title = "COMM " + title;

  std::array<float, 6> cell{}, cell_std{};
  float lambda = 0.0f;
  int32_t z = 0;
  at = 1;
  murv::Shx_Get_Cell(text, at, n, cell, &cell_std, &lambda, &z);
  set_cell(cell);
  kv::Pattern_Controls& p = kv::pat(1);
  // The file gives a single wavelength, so both entries of the pair receive it.
  p.Lambda_Pair(1) = lambda;
  p.Lambda_Pair(2) = lambda;
  p.Lambda_Weight(1) = 1.0f;
  p.Lambda_Weight(2) = 1.0f;

  const std::vector<std::string> ops = shelx_operators(lines);
  murv::Space_Group g;
  shelx_group(ops, g);
  set_group_symbol(g);

  int32_t nspecies = 0, nfvar = 0;
  std::vector<std::string> species;
  std::vector<float> contents;
  std::array<float, 10> fvar{};
  at = 1;
  murv::Shx_Get_Contents(text, at, n, nspecies, species, &contents);
  // Species and free variables are read before the atoms because the atom reader takes both as
  // input. The list is held to 15 species at most.
  species.resize(std::min<std::size_t>(species.size(), std::size_t(std::clamp(nspecies, 0, 15))));
  at = 1;
  murv::Shx_Get_Free_Vars(text, at, n, nfvar, fvar);
  murv::Atom_Site_List atoms;
  // The count of free variables is capped at 10, the size of fvar.
  murv::Shx_Get_Atoms(text, 1, n, std::min(nfvar, 10), fvar, species, kv::ph(1).Phase_Cell, atoms);
  std::string error;
  if (!room_for(std::size_t(std::max(atoms.natoms, 0)), error)) return error;
  kv::ph(1).Nat = atoms.natoms;
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    const murv::Atom_Site& a = atoms.atom(i);
    put_atom(i, a, a.chem_symbol.view());
    // The occupancy is stored as the reader gives it, without the multiplicity scaling of the CIF
    // import.
    kv::params().Atom_Values(i, kv::AS_Occ) = a.occ;
    if (fio::trim(a.thermal_type.view()) == "aniso") {
      kv::atom(i).N_t = 2;
      put_betas(i, betas(a, kv::ph(1).Phase_Cell));
    } else {
      kv::atom(i).N_t = 0;
    }
    // An equivalent U of 0.05 gives B = 0.05 * 78.956825, about 3.95. A negative result is
    // replaced by 1.0. This value is stored for anisotropic atoms as well, beside their betas.
    const float b = a.ueq * Eight_Pi2;
    kv::params().Atom_Values(i, kv::AS_Biso) = b < 0.0f ? 1.0f : b;
  }
  return "";
}

std::string import_cfl_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return No_Lines;
  prepare_job();
  const murv::Const_Text_List text(lines);
  const int32_t n = int32_t(lines.size());
  int32_t at = 1;
  // The keyword readers fill a buffer of fixed width, so it is created full of blanks and then
  // shifted left and trimmed.
  std::string title(150, ' ');
  murv::read_key_str(text, at, n, "title", fio::CharSpan(title));
  kv::runc().Pcr_Title = "COMM " + fio::trim(fio::adjustl(title));

  float v[10] = {};
  int32_t iv[10] = {};
  int32_t nv = 0;
  at = 1;
  murv::read_key_value(text, at, n, "cell", v, iv, nv);
  // Exactly six numbers are required; a cell line with only the three lengths is refused.
  if (nv != 6) return "Cannot read Cell parameters!";
  set_cell({v[0], v[1], v[2], v[3], v[4], v[5]});

  std::string spgr(40, ' ');
  at = 1;
  murv::read_key_str(text, at, n, "spgr", fio::CharSpan(spgr));
  const std::string symbol = fio::trim(fio::adjustl(spgr));
  // The stored symbol is cut to 20 characters, while the group below is built from the uncut one.
  kv::ph(1).Spg_Symbol = symbol.substr(0, std::min<std::size_t>(20, symbol.size()));
  murv::Space_Group g;
  murv::Set_SpaceGroup(symbol, g);
  kv::ph(1).Phase_SpaceGroup = g;

  int32_t nat = 0;
  std::string error;
  for (const std::string& l : lines) {
    // An atom line: the word "atom" first (any case), then label, species and numbers.
    std::string rest = fio::adjustl(l);
    if (rest.empty() || rest[0] == '!') continue;
    std::string word(8, ' ');
    // Each call takes the next word off the front of rest, so the three calls yield the keyword,
    // the label and the species, and leave only the numbers for GETNUM.
    murv::cutst(fio::CharSpan(rest), nullptr, fio::CharSpan(word));
    if (fio::upper(fio::trim(word)) != "ATOM") continue;
    std::string label(10, ' '), species(4, ' ');
    murv::cutst(fio::CharSpan(rest), nullptr, fio::CharSpan(label));
    murv::cutst(fio::CharSpan(rest), nullptr, fio::CharSpan(species));
    float x[10] = {};
    int32_t ix[10] = {};
    int32_t nx = 0;
    murv::GETNUM(rest, x, ix, nx);
    // A line without three coordinates is passed over and takes no atom number.
    if (nx < 3) continue;
    if (!room_for(std::size_t(nat + 1), error)) return error;
    ++nat;
    kv::Atom_Record& r = kv::atom(nat);
    r.Atom_Label = fio::trim(label).substr(0, std::min<std::size_t>(6, fio::trim(label).size()));
    r.Typ = fio::trim(species);
    r.N_t = 0;
    for (int32_t k = 0; k < 3; ++k) kv::params().Atom_Values(nat, kv::AS_X + k) = x[k];
    // The fourth and fifth numbers are optional and default to 1.0. "ATOM Fe1 FE 0 0 0.25 0.4"
    // gives Biso 0.4 and occupancy 1.0.
    kv::params().Atom_Values(nat, kv::AS_Biso) = nx >= 4 ? x[3] : 1.0f;
    kv::params().Atom_Values(nat, kv::AS_Occ) = nx >= 5 ? x[4] : 1.0f;
  }
  kv::ph(1).Nat = nat;
  return "";
}

void Import_CIF_File() {
  const std::string code = job_code();
  if (code.empty()) return;
  const std::string file = code + ".cif";
  if (!std::filesystem::exists(file)) {
    murv::Show_Error_Box(std::string(Not_Found) + ": " + file);
    set_job_code("");
    return;
  }
  std::string failure;
  const std::string error = import_cif_lines(file_lines(file, 132, failure));
  show_import_error(error, failure);
  // Any result but No_Lines means that prepare_job has already replaced the model, so the menu is
  // switched on even if the import stopped later.
  if (error != No_Lines) Set_File_Menu_State(true);
}

void Import_Shelx_File() {
  const std::string code = job_code();
  if (code.empty()) return;
  std::string file = code + ".ins";
  // The .ins file has precedence; .res is tried only when there is no .ins with this job code.
  if (!std::filesystem::exists(file)) file = code + ".res";
  if (!std::filesystem::exists(file)) {
    murv::Show_Error_Box(std::string(Not_Found) + ": " + code + ".ins or " + code + ".res");
    set_job_code("");
    return;
  }
  std::string failure;
  const std::string error = import_shelx_lines(file_lines(file, 80, failure));
  show_import_error(error, failure);
  if (error != No_Lines) Set_File_Menu_State(true);
}

void Import_CFL_File(const std::string& file) {
  std::string failure;
  const std::string error = import_cfl_lines(file_lines(file, 80, failure));
  show_import_error(error, failure);
  if (error.empty()) Set_File_Menu_State(true);
}

namespace {

// The file dialog of the pickers; true with the chosen name, Last_Directory and the job code
// set.
bool pick(const std::string& filter, const std::string& pattern, std::string& name) {
  if (!confirm_unsaved_job()) return false;
  EditorState& e = editor();
  const std::string sep(1, e.Path_Separator);
  name = e.Last_Directory.empty() ? pattern : e.Last_Directory + sep + pattern;
  if (e.Last_Directory.empty() && pattern.empty()) name.clear();
  res::select_file(kit::qt::file_flags::change_directory | kit::qt::file_flags::prompt_on_overwrite, filter, Picker_Title, name);
  // Leaving the dialog any other way returns before Last_Directory and the job code are touched.
  if (res::exit_button() != 1) return false;
  const auto slash = name.find_last_of(e.Path_Separator == '/' ? "/" : "/\\");
  e.Last_Directory = slash == std::string::npos ? "" : name.substr(0, slash);
  const auto dot = name.rfind('.');
  // The extension is cut only when its dot comes after the last separator. "/d/run.cif" gives the
  // job code "/d/run", while "/d.v2/run" is kept whole because its dot belongs to the directory.
  set_job_code(dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot));
  return true;
}

}  // namespace

namespace {

// The file chooser with the filter, then the import and the status bar; false when cancelled.
bool pick_and_import(const std::string& filter, const std::string& start, void (*import)(const std::string&)) {
  std::string name;
  if (!pick(filter, start, name)) return false;
  import(name);
  Update_Status_Bar();
  return true;
}

}  // namespace

bool Pick_CIF_File() {
  // The chosen name is not passed on: the import builds its file name from the job code that pick
  // has just set. The SHELX picker works the same way, while the CFL import takes the name itself.
  return pick_and_import("Crystallographic Input File|*.cif|", "*.cif", [](const std::string&) { Import_CIF_File(); });
}

bool Pick_Shelx_File() {
  return pick_and_import("SHELX Input File|*.ins;*.res|", "", [](const std::string&) { Import_Shelx_File(); });
}

bool Pick_ASCII_Structure_File() { return pick_and_import("Ascii Input File|*.*|", "*.*", Import_CFL_File); }

}  // namespace kedlo

namespace kedlo {

void bind_import_commands() {
  EditorDialogs& d = editor_dialogs();
  // The wrappers drop the bool result, since the table's entries are called for their effect only.
  d.Pick_CIF_File = [] { Pick_CIF_File(); };
  d.Pick_Shelx_File = [] { Pick_Shelx_File(); };
}

}  // namespace kedlo
