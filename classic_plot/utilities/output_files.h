// The program's outputs set against the files it has loaded and the files the action reads:
// no export, picture, list, plot file or printed page is ever written over one of them.
#pragma once

#include <string>
#include <vector>

#include "runtime/status.h"

namespace tvm {

// The data files of the patterns loaded in slots 1..Npat, as the store names them.
std::vector<std::string> loaded_files();
// The kinds of the program's own outputs that it loads and writes anew (fio::OwnOutputKind): the
// curves and listings of a fit, and the resolution curves, each calculated, written, shown as a
// pattern and calculated again.
inline constexpr char fit_curve_kind[] = "fit curve";
inline constexpr char resolution_curve_kind[] = "resolution curve";
// An output set against the loaded files and the files the action itself reads (inputs),
// before anything is written: ok, or the refusal "Cannot open file 'X': it would replace the
// input file 'Y' of this run, which is left as it was" (fio::check_write_over, the runtime's
// write gate). A new file renamed into place replaces only an input that the output's name
// reaches (the same name in the same folder, however spelled or reached, a symbolic link to
// it: fio::check_renamed_outputs): a hard link is another name, and the new file written there
// leaves the input as it was. in_place: the output is written into the file that stands
// (truncated or appended to), through every name it has, so a hard link of an input is
// refused too (fio::check_run_files). A file this run wrote itself and loaded since (the
// resolution curve, the fits' curves) is its own output and is written anew by a write of the
// kind that made it (fit_curve_kind, resolution_curve_kind), but only while the file the run
// wrote stands there unchanged (fio::run_wrote): any other write over it (a page, a plot file,
// a picture, a list), a name that passed once with nothing written, or a file put there since
// and loaded, is refused like any loaded file.
fio::Status check_output_file(const std::string& output, const std::vector<std::string>& inputs = {},
                              bool in_place = false);
// What a save that failed adds to its message: "The file NAME could not be saved: REASON", the
// system's reason from the failure's status.
std::string save_failure(const std::string& file, const fio::Status& failure);
// A refusal shown in the program's message box (and the log file).
void show_refusal(const fio::Status& refusal);
// check_output_file with a refusal shown (show_refusal): true when the output is refused.
bool output_refused(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);
// The loaded patterns made the files of the runtime's write gate, its refusals shown in the
// message box: every other write of the program (the kit's printed page and bitmaps, a copy,
// a log) is refused over a loaded pattern as the program's own writers refuse it.
void gate_writes_by_the_loaded_patterns();

}  // namespace tvm
