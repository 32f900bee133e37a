// Structure imports into a new job: a CIF file, a SHELX instruction or result file, or a CFL
// (keyword) file becomes a one-pattern, one-phase job with the editor's defaults, holding the
// file's title, cell, space group and atoms in phase 1.
#pragma once

#include <string>
#include <vector>

namespace murv {
struct Space_Group;
}

namespace kedlo {

// The imports of lines already read. Each replaces the whole model; the result is empty on
// success, else the message of what stopped it (the model is then as the message says: a CFL
// file without a six-number cell leaves the blank one-phase job).
std::string import_cif_lines(const std::vector<std::string>& lines);
std::string import_shelx_lines(const std::vector<std::string>& lines);
std::string import_cfl_lines(const std::vector<std::string>& lines);

// The operators of a SHELX file as the import builds its group from them: the SYMM texts,
// "-X,-Y,-Z" for a positive LATT, then the centring translations of |LATT|; and that group
// (generators, Hall symbol derived).
std::vector<std::string> shelx_operators(const std::vector<std::string>& lines);
void shelx_group(const std::vector<std::string>& ops, murv::Space_Group& g);

// The file imports: job code + ".cif", job code + ".ins" (else ".res"), or the named CFL file.
// A missing CIF or SHELX file shows "The required input file wasn't found" and blanks the job
// code; an empty file shows "No lines could be read"; the model is then unchanged.
void Import_CIF_File();
void Import_Shelx_File();
void Import_CFL_File(const std::string& file);

// Ask for a file, set Last_Directory and the job code, import, update the status bar. True
// when a file was chosen.
bool Pick_CIF_File();
bool Pick_Shelx_File();
bool Pick_ASCII_Structure_File();

// Puts the CIF and SHELX pickers into the main window's table (Tools "CIF -> PCR", "INS -> PCR").
void bind_import_commands();

}  // namespace kedlo
