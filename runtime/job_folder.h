// The names of a job typed with a path ("sub/pbso4"): the length of its folder part and the dot
// of the file's own name, which every program uses, and the rule of a program that works in
// its job's folder (wkv2k): it enters the job's folder and stays there, names the job and the
// names typed with it from there, and writes an output named after a data file there under
// that file's own name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fio {

// The length of the folder part of a job's path, up to and with its last separator ("/", and
// "\" too on Windows): 0 when the path names no folder.
std::size_t job_folder_length(std::string_view job_path, bool windows);

// The place in path of the last "." of the file's own name (the part after job_folder_length;
// with `last` false its first "."), npos when that name has none: a folder's name may hold
// dots, and they end no file's name.
std::size_t name_dot(std::string_view path, bool windows, bool last = true);

// A name typed in the start folder `typed_folder` (the folder the command was typed in, its
// separator at its end or not), as the run names it from the job's folder `job_folder` (as
// typed, with its separator at the end): unchanged when job_folder is empty or the name is a
// full path (on Windows a drive starts one too); the path from the job's folder when the name
// lies there or below it ("sub/d.dat" with the job's folder "sub/" is "d.dat"); the name itself
// when it stands only in the job's folder, as the job's own file ("d.dat" with "sub/d.dat" and
// no "d.dat" in the start folder; also with `implied_extension` added, for a name that is
// given without the extension its reader adds); otherwise its full path from the start folder.
// No other spelling is undone: "a/../b" may not be "b" where "a" is a link.
std::string name_from_job_folder(std::string_view name, std::string_view job_folder, std::string_view typed_folder,
                                 bool windows, std::string_view implied_extension = {});

// The name under which a run writes an output that is named after `name` (the job's code, a
// data file's name, a series' file): the file's own name, without any folder, so that the
// output lands in the job's folder, where the run works, whatever folder `name` points into.
std::string output_in_job_folder(std::string_view name, bool windows);

class JobFolder {
 public:
  // Enters the folder of the job's path (up to its last separator) for good: the program works
  // there from now on. Gives the job's name from there. The path is typed in the folder `typed`
  // (its separator at its end or not; blank: the current folder), where the names of from_job
  // are typed too. A path without a folder, or with one that cannot be entered, is given back
  // as it is, and the program stays where it is; so is any path once a folder is entered.
  std::string enter(const std::string& job, const std::string& typed);
  // A name typed where the job's path was, as named from the job's folder
  // (name_from_job_folder): unchanged before a folder was entered.
  std::string from_job(const std::string& name) const;
  // The job's folder entered, as a full path with its separator at the end; blank before.
  std::string path() const;
  bool entered() const { return !folder_.empty(); }

 private:
  std::string typed_;   // the folder the job's path was typed in, with its separator at the end
  std::string folder_;  // the job's folder as typed, with its separator at the end
};

}  // namespace fio
