// The rule of a job in another folder, one for every program that runs one ("kv2k sub/pbso4",
// "orvast sub/rutile", a series of kv2k or wkv2k): the run enters the job's folder, where it
// finds the files the job names and writes every output, names the job and the files of its
// command line from there, and goes back to the folder it started in once the run is over, so
// that a test can run a program again and again in one process; a windowed program whose
// working folder follows its job stays there instead (JobFolder::stay).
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
  JobFolder() = default;
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;
  // Back in the start folder. Made before the run's files and gone after them, the record
  // closes or drops every file of the run in the job's folder, whatever ends the run.
  ~JobFolder();

  // Enters the folder of the job's path (up to its last separator) and gives the job's name
  // from there. The path is typed in the folder `typed` (its separator at its end or not;
  // blank: the current folder), where the names of from_job are typed too. A path without a
  // folder, or with one that cannot be entered, is given back as it is, and the run stays where
  // it is (its open then names the file it cannot find); so is any path once a folder is
  // entered, until leave().
  std::string enter(const std::string& job, const std::string& typed = {});
  // A name typed where the job's path was, as named from the job's folder
  // (name_from_job_folder, `implied_extension` as there): unchanged before a folder was
  // entered.
  std::string from_job(const std::string& name, std::string_view implied_extension = {}) const;
  // The job's folder entered, as a full path with its separator at the end; blank before.
  std::string path() const;
  bool entered() const { return !start_.empty(); }
  // Back in the start folder now (nothing when none was entered): the next job enters its own.
  void leave();
  // The job's folder is the program's working folder from now on: nothing goes back.
  void stay();

 private:
  std::string start_;   // the start folder, with its separator at the end
  std::string typed_;   // the folder the job's path was typed in, with its separator at the end
  std::string folder_;  // the job's folder as typed, with its separator at the end
};

}  // namespace fio
