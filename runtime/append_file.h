// A file added to at its end as the writes come (a log, a list of results), its older lines
// kept. The write gate is asked first (fio::pass_write_gate, in place: the file is written
// through every name it has), so that no log or list of a program lands on a file it has
// loaded; then the file is opened to append, created when missing.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "runtime/status.h"

namespace fio {

class AppendFile {
 public:
  // Not ok when refused or when the file cannot be opened (the message names the file and
  // gives the system's reason); the failure is kept among the run's write failures.
  Status open(const std::string& path);
  bool is_open() const { return out_.is_open(); }
  // Writes go here; a stream in a failed state when the file is not open.
  std::ostream& stream() { return out_; }
  void close() {
    if (out_.is_open()) out_.close();
  }

 private:
  std::ofstream out_;
};

}  // namespace fio
