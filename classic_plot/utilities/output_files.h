// The program's outputs set against the files it has loaded and the files the action reads:
// no export, picture, list or plot file is ever written over one of them.
#pragma once

#include <string>
#include <vector>

#include "runtime/status.h"

namespace tvm {

// The data files of the patterns loaded in slots 1..Npat, as the store names them.
std::vector<std::string> loaded_files();
// An output set against the loaded files and the files the action itself reads (inputs),
// before anything is written (fio::check_run_files): ok, or the refusal "Cannot open file
// 'X': it would replace the input file 'Y' of this run, which is left as it was". Only an
// input that the output's name reaches is replaced (the same name, another spelling of it, a
// symbolic link to it): a hard link is another name, and the new file written there leaves
// the input as it was. A file this run has written itself (and loaded since, as the resolution
// curve and the fits' curves are) is its own output, and is written anew. in_place: the output
// is written into the file that stands (truncated or appended to), through every name it has,
// so a hard link of an input is refused too.
fio::Status check_output_file(const std::string& output, const std::vector<std::string>& inputs = {},
                              bool in_place = false);
// check_output_file with a refusal shown in the program's message box (and the log file):
// true when the output is refused.
bool output_refused(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);

}  // namespace tvm
