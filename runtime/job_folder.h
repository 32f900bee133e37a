// A console program given a job in another folder ("orvast sub/rutile") runs it there: it
// enters the job's folder, where it finds the files the job names and writes its outputs,
// names the job and the files of its command line from there, and goes back to the folder it
// started in once the run is over, so that a test can run a program again and again in one
// process.
#pragma once

#include <string>

namespace fio {

class JobFolder {
 public:
  JobFolder() = default;
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;
  // Back in the start folder. Made before the run's files and gone after them, the record
  // closes or drops every file of the run in the job's folder, whatever ends the run.
  ~JobFolder();

  // Enters the folder of the job's path (up to its last "/") and gives the job's name from
  // there. A path without a folder, or with one that cannot be entered, is given back as it
  // is, and the run stays where it is (its open then names the file it cannot find).
  std::string enter(const std::string& job);
  // A name typed in the start folder, as named from the job's folder: unchanged before a
  // folder was entered, and when it is a full path; without the job's folder when it lies
  // there or below it ("sub/out" with the job "sub/rutile" is "out"), else by its full path.
  std::string from_job(const std::string& name) const;
  bool entered() const { return !start_.empty(); }

 private:
  std::string start_;   // the start folder, with its separator at the end
  std::string folder_;  // the job's folder as typed, with its separator at the end
};

}  // namespace fio
