// Structure files: the module's error state, a text file held in memory as lines, and the
// item readers of the CFL keyword format (cell, space group, atoms with their anisotropic
// lines, wavelength, sin(theta)/lambda range, setting transformation). Each reader takes
// the caller's lines and a range of line numbers and reads one item from it; callers test
// err_strfile after each call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_geometry.h"          // Point_List
#include "murvlib/murv_string_utilities.h"  // Const_Text_List
#include "runtime/runtime.h"

namespace murv {

// ==== Module state ==========================================================================

struct Structure_Files_State {
  fio::ModuleError err_strfile;
  // Remarks of the last read that did not stop it (a file whose symmetry items disagree, a
  // first pattern line taken as data), cleared with the error state.
  std::vector<std::string> warnings;
  // The file being read, named in the readers' messages (blank when the caller gave lines).
  std::string source;
  // Site symmetry of the CIF and SHELX readers: an image of an atom within site_tolerance
  // (angstrom) of the atom counts as the atom itself; with move_to_site the coordinates are
  // moved onto the special position (the mean of those images), else kept as written.
  float site_tolerance = 0.01f;
  bool move_to_site = false;
  void reset() {
    err_strfile.clear();
    warnings.clear();
    source.clear();
    site_tolerance = 0.01f;
    move_to_site = false;
  }
};
inline Structure_Files_State structure_files_state;
inline const fio::Registered_State structure_files_state_registration{"structure_files_state", fio::State_Scope::Library, [] { structure_files_state.reset(); }};
inline fio::ModuleError& err_strfile = structure_files_state.err_strfile;

// Flag false, message blank, warnings cleared.
void Init_Err_StrFile();
// Sets the error " => " + what + ", line N" (+ " of " + the file being read, when known).
void strfile_refuse(std::string_view what, int32_t line);

struct Space_Group;
// The multiplicity of the site x in the group: the number of operators (centrings included)
// over the number that map x within site_tolerance (angstrom, in the cell's metric) of itself,
// the site test applied to the atom and its own images only. With move_to_site, x is moved
// onto the mean of those images. A cell not yet set (no volume) gives the exact site test.
int32_t site_multiplicity(Vec3f& x, const Space_Group& group, const Crystal_Cell& cell);

// ==== A text file in memory ===================================================================

// The lines of one file, each cut or blank-padded to 256 characters; line(1 .. nlines).
struct File_Lines {
  int32_t nlines = 0;
  fio::Array<fio::FStr<256>, 1> line;
};

// Releases flines and fills it with the lines of the file. A missing or empty file sets the
// error ("The file " + name + " contains nothing") and leaves flines empty. The error state
// is not cleared on entry.
void Load_File_Lines(std::string_view filename, File_Lines& flines);

// ==== CFL item readers =========================================================================

// One "CELL a b c alpha beta gamma" line (no standard deviations); line is cut in place.
void Cfl_Get_Cell_Values(fio::CharSpan line, std::array<float, 6>& cell);
// The first line of lines(n_ini..n_end) holding "cell": exactly six numbers.
void Cfl_Get_Cell_Array(Const_Text_List lines, int32_t n_ini, int32_t n_end, std::array<float, 6>& cell);
// As Cfl_Get_Cell_Array, the numbers with optional standard deviations; the cell is built in
// the Cartesian frame `frame` ("A" when empty) and carries the deviations read.
void Cfl_Get_Cell(Const_Text_List lines, int32_t n_ini, int32_t n_end, Crystal_Cell& cell,
                  std::string_view frame = "");
// WAVE lambda1 [lambda2 [ratio]] (angstrom); defaults 1.54056, 1.54056, 0. Never fails.
void Cfl_Get_Wavelength(Const_Text_List lines, int32_t n_ini, int32_t n_end, float& lambda1, float& lambda2,
                        float& ratio);
// RNGSL [min] max (1/angstrom); 0 to 1 without the keyword. Never fails.
void Cfl_Get_Stl_Range(Const_Text_List lines, int32_t n_ini, int32_t n_end, float& stl_min, float& stl_max);
// The text after SPGR (SUBG when sub is true), or after SPACEG when that is blank.
void Cfl_Get_Space_Group(Const_Text_List lines, int32_t n_ini, int32_t n_end, std::string& symbol,
                         bool sub = false);
// TRANS: a 3x3 matrix row by row and an origin shift, exactly twelve numbers.
void Cfl_Get_Transform(Const_Text_List lines, int32_t n_ini, int32_t n_end, fio::Mat3f& matrix, Vec3f& origin);
// One ATOM line (cut in place: pass a scratch copy): label, symbol, x y z [biso [occ [moment
// [charge]]]], numbers with optional deviations, "#" and a free text. A charge of zero is
// taken from the symbol (O-2, Fe3+, Na+1).
void Cfl_Get_Atom_Line(fio::CharSpan line, Atom_Site& atom);
// One anisotropic line (U_IJ, B_IJ or BETA and six values) into the atom; kind is "u_ij",
// "b_ij" or "beta".
void Cfl_Get_Aniso_Line(fio::CharSpan line, Atom_Site& atom, std::string_view kind);
// Every ATOM line of the range (keyword in column 1), each with the anisotropic line that
// follows it, into a list allocated with room for them. An ATOM line beyond the list's room
// is an error ("Too many atoms ...") and is not stored.
void Cfl_Get_Atoms_Aniso(Const_Text_List lines, int32_t n_ini, int32_t n_end, Atom_Site_List& list);
// The same walk into a point list (label, tag 0, coordinates).
void Cfl_Get_Atom_Points(Const_Text_List lines, int32_t n_ini, int32_t n_end, Point_List& points);

// ==== CFL structure and job description =======================================================

struct Space_Group;

struct Value_Range {
  float low = 0, high = 0;
};

// The job a CFL file describes: title, phases, patterns with their radiation, wavelengths and
// ranges in every scattering variable, and the CMDL command lines. Arrays 1-based.
struct Job_Info {
  fio::FStr<120> title;
  int32_t n_phases = 0;
  int32_t n_patterns = 0;
  int32_t n_commands = 0;
  fio::Array<fio::FStr<16>, 1> pattern_kind;  // XRAY_2THE, NEUT_2THE, XRAY_SXTA, NEUT_SXTA, NEUT_TOF, XRAY_ENER
  fio::Array<fio::FStr<128>, 1> phase_name;
  fio::Array<fio::FStr<128>, 1> command;
  fio::Array<Value_Range, 1> stl_range;       // sin(theta)/lambda (1/angstrom)
  fio::Array<Value_Range, 1> q_range;         // 4 pi sin(theta)/lambda
  fio::Array<Value_Range, 1> d_range;         // angstrom
  fio::Array<Value_Range, 1> twotheta_range;  // degrees
  fio::Array<Value_Range, 1> energy_range;    // as read
  fio::Array<Value_Range, 1> tof_range;       // flight time
  fio::Array<Value_Range, 1> wavelengths;     // low: lambda1, high: lambda2
  fio::Array<float, 1> ratio;
  fio::Array<float, 1> dtt1;
  fio::Array<float, 1> dtt2;
};

// Empties a job description.
void Reset_Job_Info(Job_Info& job);
// The job description of lines n_ini..n_end (TITLE, NPATT, PATT_n, PHASE_n, CMDL).
void Cfl_Get_Job_Info(Const_Text_List lines, int32_t n_ini, int32_t n_end, Job_Info& job);
// Cell, space group and atoms of phase iphase (1 when 0) of a CFL file: every atom's
// multiplicity set, a zero occupancy replaced by the site's share of the general position and
// anisotropic values turned into betas; with job, the job description of the phase's lines.
void Cfl_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame = "", int32_t iphase = 0,
                       Job_Info* job = nullptr);

// ==== Molecules in CFL files ====================================================================

struct Mol_Crystal;

// Every MOLE/MOLEX block of the lines into the molecules of a crystal whose cell is set; an
// XYZ_FRAME line after a block (three fractional points) places and orients that molecule.
// A file without molecule lines leaves the crystal's molecules alone. A block that cannot be
// read ends the reading with the molecule reader's message in err_strfile; the molecules read
// before it stay.
void Cfl_Get_Molecules(Const_Text_List lines, int32_t nlines, Mol_Crystal& crystal);

// ==== Control-file phase reader ================================================================

// Cell, space group and atoms of phase iphase (1 when 0) of a refinement control file held as
// lines, found by the comment lines and tags the control-file writer puts around them. The
// error state is not cleared on entry. An anisotropic atom takes its betas from the second
// line after its atom line. A phase with fewer atom lines than its atom count is an error
// naming the phase.
void Pcr_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame = "", int32_t iphase = 0);

}  // namespace murv

// ==== CIF item readers =========================================================================

#include <vector>

namespace murv {

// Each reader seeks one item in lines(n_ini..n_end) and never sets err_strfile: a missing or
// unreadable item leaves the default. n_ini is moved to the line of the item found. Space-group
// and operator items are sought under the "_symmetry_" names first, then under the current
// core-dictionary names (_space_group_name_H-M_alt, _space_group_name_Hall,
// _space_group_symop_operation_xyz).

// The six cell items, each sought from the caller's n_ini and counted only when exactly one
// value(esd) follows it; defaults 1, 1, 1, 90, 90, 90 with deviations 0. n_ini ends on the
// line of _cell_angle_gamma when that was read.
void Cif_Get_Cell(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::array<float, 6>& cell,
                  std::array<float, 6>* cell_std = nullptr);
// _chemical_name_common, else _chemical_name_systematic; blank by default.
void Cif_Get_Chem_Name(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& name);
// _chemical_formula_sum, quoted: species symbols and counts (C6 gives C and 6, Cu gives Cu and 1).
void Cif_Get_Formula(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nspecies,
                     std::vector<std::string>& symbols, std::vector<float>* counts = nullptr);
// The quoted Hall symbol; blank by default and for ? or #.
void Cif_Get_Hall(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& symbol);
// The quoted Hermann-Mauguin symbol with its origin or axes suffix normalised ('F d -3 m Z1'
// gives F d -3 m :1, 'R -3 m R' gives R -3 m :R); blank by default and for ? or #.
void Cif_Get_HM(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& symbol);
// _diffrn_radiation_wavelength as one plain number; 0.71073 by default.
void Cif_Get_Wavelength(Const_Text_List lines, int32_t& n_ini, int32_t n_end, float& wavelength);
// The quoted operators after the operator item, up to a blank line (n_ini then set to the line
// after it), a loop_ or data_ line, or an item line after the first operator row.
void Cif_Get_Symm_Ops(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nops,
                      std::vector<std::string>& ops);
// _publ_section_title, also as a text field; blank by default.
void Cif_Get_Title(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& title);
// The integer part of _cell_formula_units_Z; 0 by default.
void Cif_Get_Z(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& z);

// ==== CIF structure reader =====================================================================
// The file is read by the CIF 1.1 grammar (values on the item's line or on later ones, ";"
// text fields, quotes that end before white space, tabs), so loops are read by their item
// names whatever the layout of their rows.
// The atom-site loop (the loop holding _atom_site_fract_x) of the first block of the range that
// has one, into atoms (emptied first): labels (the record keeps 10 characters), symbols,
// coordinates, occupancies ("?" gives 1) and U values (B / 8 pi^2 where U is absent) with
// their deviations; anisotropic records (U_ij or B_ij) are matched to atoms by the full label
// through a hash. No loop with x, y and z: " Error reading atoms"; a value that is not a
// number, an empty or ragged loop, a negative occupancy or a CIF syntax fault is refused with
// its line (strfile_refuse).
void Cif_Get_Atoms(Const_Text_List lines, int32_t& n_ini, int32_t n_end, Atom_Site_List& atoms);
// Cell, space group and atoms of data block `block` (1 .. 20; data_global is not a first
// block). The cell needs its three lengths (angles not given are 90); a missing, unreadable or
// impossible value is refused. The group comes from the block's most explicit item: its
// operator list (quoted or not), else its Hall symbol, else its Hermann-Mauguin symbol (any
// spelling of the origin or axes suffix; one without an origin takes origin choice 1; the glide
// e), else the table number; the other items given are built as well, and each that does not
// build or gives another group leaves a warning in structure_files_state.warnings. Every atom
// gets its multiplicity from its site within site_tolerance, and its occupancy as a share of
// the general position; U values become B or betas.
void Cif_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame = "", int32_t block = 1);
}  // namespace murv

// ==== SHELX item readers =======================================================================

namespace murv {

// Each reader seeks its instruction in lines(n_ini..n_end), moves n_ini to the line found and
// never sets err_strfile; a missing instruction leaves the default.

// CELL lambda a b c alpha beta gamma (exactly seven numbers), then ZERR Z and the six
// deviations (exactly seven); everything 0 by default.
void Shx_Get_Cell(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::array<float, 6>& cell,
                  std::array<float, 6>* cell_std = nullptr, float* wavelength = nullptr, int32_t* z = nullptr);
// The words of the first SFAC line, then the UNIT numbers of the same positions (0 beyond the
// last one given; contents has room for every species and every number).
void Shx_Get_Contents(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nspecies,
                      std::vector<std::string>& species, std::vector<float>* contents = nullptr);
// FVAR: the count and the values (0 beyond the last given); count 1 and every value 1 without it.
void Shx_Get_Free_Vars(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nfvar, std::span<float> fvar);
// LATT with exactly one number; 1 by default.
void Shx_Get_Lattice(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& latt);
// Every SYMM text in file order; n_ini ends after the last one, or at 1 when there is none.
void Shx_Get_Symm_Ops(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nops,
                      std::vector<std::string>& ops);
// The text after TITL.
void Shx_Get_Title(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& title);

// ==== SHELX structure reader ===================================================================

// The atom lines of lines(n_ini..n_end) (up to END or HKLF) into atoms: label sfac x y z
// [sof [U | U11 U22 U33 U23 U13 U12]], read as SHELXL reads them: text after "!" dropped,
// lines ending in "=" joined with the next, instruction lines and Q-peaks passed over.
// Coordinates, occupancies and U values coded 10 m + p are resolved against the free
// variables (m 1 fixed, m above 1 free variable m), riding U values (-0.5 .. -5 times the U of
// the last non-hydrogen atom) too. A species number outside the SFAC list, a number that does
// not read, a free variable not given, a negative occupancy or an atom line of the wrong
// length is refused with its line.
void Shx_Get_Atoms(Const_Text_List lines, int32_t n_ini, int32_t n_end, int32_t nfvar, std::span<const float> fvar,
                   std::span<const std::string> species, const Crystal_Cell& cell, Atom_Site_List& atoms);
// Cell, space group (SYMM operators, the inversion of a positive LATT and its centring) and
// atoms of a SHELX .ins or .res file, the instructions read with their comments stripped and
// continuations joined (all SFAC and FVAR lines); multiplicities set within site_tolerance, U
// values turned into B and betas. A file without a sound CELL, with a LATT code outside
// -7..7, a group that does not build or no atom is an error.
void Shx_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame = "");

}  // namespace murv

// ==== SHELX writer =============================================================================

#include "runtime/status.h"
#include "runtime/state_registry.h"

namespace murv {

// Writes (replacing it whole) a SHELX instruction file for the structure: TITL, CELL, ZERR,
// LATT with SYMM for the reduced operators, empty SFAC and UNIT, the job lines (job 0 PATT,
// 1 TREF, 2 least squares with one line per atom, fixed occupancy 10 + occ), HKLF 4, END.
// A group whose inversion centre is not at the origin cannot be written with LATT: nothing is
// written, and the error comes back in the status and err_strfile; so does a failed write.
fio::Status Shx_Put_Ins_Template(std::string_view filename, int32_t job, std::string_view title, float wavelength,
                                 int32_t z, const Crystal_Cell& cell, const Space_Group& space_group,
                                 const Atom_Site_List& atoms);

}  // namespace murv

// ==== CIF powder-profile block =================================================================

namespace murv {

// Writes (replacing it whole) the 18-line skeleton of a powder-profile block: data_profile, the
// block id (? for 0), an empty profile loop with one row of placeholders, and the four
// character-set test lines. The status reports a failed write (also in err_strfile).
fio::Status Cif_Put_Powder_Profile(std::string_view filename, int32_t block);

// Writes (replacing it whole) the blank CIF submission form of a structure report: kind 0 the
// single-crystal form, 1 the powder form, any other the lines the two share. Every value is a
// "?" placeholder; the structure's data block is data_<block code>, data_? when it is blank.
// The status reports a failed write (also in err_strfile).
fio::Status Cif_Put_Report_Template(std::string_view filename, int32_t kind, std::string_view block_code);
// The form's text, as Cif_Put_Report_Template writes it.
std::string cif_report_template_text(int32_t kind, std::string_view block_code);

}  // namespace murv

// ==== Structure-file reading by format ===========================================================

namespace murv {

// Reads the whole file (lines cut to 132 characters) and hands it to the reader the mode word
// names (first three characters, any case): "cif", "pcr", "shx", anything else CFL. The file
// name's extension plays no part. Outputs are emptied first; flines, when given, receives the
// lines; job is filled by the CFL reader only. iphase chooses the phase or data block (SHELX
// has one). Failures in err_strfile, cleared on entry; a missing or empty file:
// "The file <name> contains nothing".
void Read_Structure_File(std::string_view filename, Crystal_Cell& cell, Space_Group& space_group,
                         Atom_Site_List& atoms, std::string_view mode = "", int32_t iphase = 0, Job_Info* job = nullptr,
                         File_Lines* flines = nullptr, std::string_view frame = "");
// The same into a molecular crystal: the atoms become its free atoms, and a CFL file's molecule
// blocks its molecules (placed in the crystal when it has a cell). After a failure the crystal
// keeps what was read, without free atoms.
void Read_Structure_File_Mol(std::string_view filename, Mol_Crystal& crystal, std::string_view mode = "",
                             int32_t iphase = 0, Job_Info* job = nullptr, File_Lines* flines = nullptr,
                             std::string_view frame = "");

}  // namespace murv
