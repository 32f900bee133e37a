// What the data-reduction tests share: a scratch folder for jobs and outputs, a run of the
// program with its console captured, and the columns of the intensity file and the summary.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data_reduction/pilvore.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

namespace pilvore_test {

namespace fs = std::filesystem;

using murv_test::data_path;

using murv_test::slurp;

inline std::vector<std::string> lines_of(const std::string& text) { return murv_test::lines(text); }

// A scratch folder for a job and its outputs.
class Scratch : public murv_test::ScratchDir {
 public:
  Scratch() : ScratchDir("pilvore") {}
  bool exists(const std::string& name) const { return has(name); }
};

using murv_test::Outcome;

// The program with its arguments (none: interactive) and the console input.
inline Outcome run_program(const std::vector<std::string>& args, const std::string& input = "\n") {
  return murv_test::run_in_process(pilvore::Data_Reduction_Main, args, input);
}

// A job file "job.red" in the folder: the title, the reflection file, the output code "out"
// and the keyword lines; returns the job code.
inline std::string write_job(const Scratch& dir, const std::string& reflections, const std::string& keywords,
                             const std::string& title = "TITLE test job") {
  dir.file("job.red", title + "\nINPFIL " + reflections + "\nOUTFIL " + dir.path("out") + "\n" + keywords);
  return dir.path("job");
}

// One line of the plain intensity file (3i4,2F14.4,i5,4f8.2,a).
struct IntLine {
  std::array<int, 3> h{};
  double mean = 0, sigma = 0;
  int code = 0;
  std::string tail;
};
inline IntLine int_line(const std::string& l) {
  IntLine r;
  for (int i = 0; i < 3; ++i) r.h[std::size_t(i)] = std::stoi(l.substr(std::size_t(4 * i), 4));
  r.mean = std::stod(l.substr(12, 14));
  r.sigma = std::stod(l.substr(26, 14));
  r.code = std::stoi(l.substr(40, 5));
  r.tail = l.size() > 77 ? l.substr(77) : "";
  return r;
}

// The number after the colon of a summary line of the console, by its leading words.
inline double summary_value(const std::string& console, const std::string& words) {
  const std::size_t p = console.find(words);
  if (p == std::string::npos) return -1.0;
  const std::size_t colon = console.find(':', p);
  return std::stod(console.substr(colon + 1, console.find('\n', colon) - colon - 1));
}

}  // namespace pilvore_test
