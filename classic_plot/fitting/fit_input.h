// What the two fitting roads share to read a fitting input file: its records without the
// "!" comment lines, free-format values counted so that a short record is refused, the
// refinement program's data codes, the ".new" test and the data-file question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace tvm {

// The records of an input file: the next line that is not a "!" comment, left-adjusted;
// false at the end of the file.
class Fit_input_reader {
 public:
  bool open(const std::string& path) { return in_.open(path); }
  const std::string& failure() const { return in_.failure(); }  // why open() failed
  bool next(std::string& rec) {
    while (in_.next(rec)) {
      const auto first = rec.find_first_not_of(' ');
      rec = first == std::string::npos ? std::string() : rec.substr(first);
      if (rec.empty() || rec[0] != '!') return true;
    }
    return false;
  }
  // The next record read in free format into the targets; false when it is missing or any
  // value does not read.
  template <class... T>
  bool values(T&... targets) {
    std::string rec;
    if (!next(rec)) return false;
    // A record with too few values would leave the last targets unchanged: count them.
    const fio::Status st = fio::read_list(rec, targets...);
    return st.ok() && complete(rec, sizeof...(T));
  }
  std::size_t line() const { return in_.line_number(); }

 private:
  // Whether the record holds at least n values (blank- or comma-separated).
  static bool complete(const std::string& rec, std::size_t n) {
    std::size_t count = 0, i = 0;
    while (i < rec.size() && count < n) {
      while (i < rec.size() && (rec[i] == ' ' || rec[i] == ',' || rec[i] == '\t')) ++i;
      if (i >= rec.size()) break;
      ++count;
      while (i < rec.size() && rec[i] != ' ' && rec[i] != ',' && rec[i] != '\t') ++i;
    }
    return count >= n;
  }
  fio::LineReader in_;
};

// Program data-format number of a refinement-program data code, 0 when refused.
int32_t program_format_of(int32_t inst);
// Whether the four characters from the first "." of the name are ".new" in any letter case.
bool is_new_file(const std::string& name);
// Asks for the data file of a job in the format's filter; fills the data names, the fitted
// file's name and format, and click_on_ok. false when cancelled.
bool choose_data_file(int32_t format);

}  // namespace tvm
