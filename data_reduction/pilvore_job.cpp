// The data-reduction job: the ".red" job file (title, reflection file, output code, then
// keyword lines in any order, a twin-law block among them) and the console dialogue that
// replaces it in interactive mode.
#include <span>
#include <string>

#include "data_reduction/pilvore.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace pilvore {

namespace {

constexpr std::size_t name_column = 7;  // names of lines 2 and 3 start here (columns 1-6: a tag)
constexpr std::size_t keyword_width = 5;

// The data kinds a reflection file can have, for the message that refuses another one.
constexpr std::string_view data_kinds_text =
    "0 SHELX-like hkl file (3I4,2F8.2), 1 free format h k l I sigma, 2 COLL5 two lines a reflection, 3 this "
    "program's intensity file, 4 COLL5 integer indices, 5 COLL5 real indices, 6 COLL5 6T2, 7 time-of-flight Laue, "
    "8 flipping ratios, 9 COLL5 wide";

bool known_data_kind(int32_t kind) { return kind >= data_kind::shelx && kind <= data_kind::coll5_wide; }

// The record from column 7 on, leading and trailing blanks removed: a file name or a code,
// kept whole however deep its folder.
std::string name_field(std::string_view rec) {
  if (rec.size() < name_column) return {};
  return fio::trim(fio::adjustl(rec.substr(name_column - 1)));
}

class JobFileReader {
 public:
  JobFileReader(Run& run, fio::LineReader& file) : run_(run), job_(run.job), file_(file) {}

  void read() {
    std::string rec;
    if (file_.next(rec)) job_.input_file = name_field(rec);
    line_ = 2;
    if (job_.input_file.empty()) fault(" => Line 2 of the job file names no reflection file (its name stands from column 7 on)");
    printable(job_.input_file, "the reflection file");
    if (file_.next(rec)) job_.output_code = name_field(rec);
    line_ = 3;
    if (job_.output_code.empty()) fault(" => Line 3 of the job file gives no output code (it stands from column 7 on)");
    printable(job_.output_code, "the output code");
    fio::write(run_.con, "(2a)", " => Name of the input file: ", job_.input_file);
    fio::write(run_.con, "(2a)", " => Code of the output file: ", job_.output_code);
    while (file_.next(rec)) keyword_line(rec);
    // The wavelength of the job, wherever its WAVE line stands, is the twin law's.
    if (job_.twin && run_.twin.ub_given && job_.wavelength_given) run_.twin.wavelength = job_.wavelength;
  }

 private:
  Run& run_;
  Data_Reduction_Job& job_;
  fio::LineReader& file_;
  int32_t line_ = 0;

  [[noreturn]] void fault(const std::string& message) {
    stop_run(run_, {message, " => in the file: " + run_.job_file, murv::check_input_line(line_)});
  }
  // A name that would show binary bytes in every message naming it is refused.
  void printable(const std::string& name, std::string_view what) {
    if (!murv::printable_name(name))
      refuse(std::string(what) + " is not a file name (the line holds characters that cannot be shown)");
  }
  [[noreturn]] void refuse(const std::string& why) {
    stop_run(run_, {murv::file_line_refusal(run_.job_file, line_, why)});
  }
  // Every value finite, else the run stops at this line: any finite value of a job line is
  // taken (components of k and of the index transformation, cell lengths and angles, and the
  // single values of the keyword lines).
  void sane(std::span<const float> values, std::string_view what) {
    stop_unless_sane(run_, run_.job_file, line_, values, what);
  }
  void unreadable(std::string_view keyword) {
    fault(" => Error reading the value of the keyword " + std::string(keyword) + " in the job file");
  }

  // The values of the keyword: the rest of the line after its letters.
  static std::string_view values(std::string_view rec, bool skip_letters) {
    std::size_t p = std::min(rec.size(), keyword_width);
    if (skip_letters)
      while (p < rec.size() && ((rec[p] >= 'A' && rec[p] <= 'Z') || (rec[p] >= 'a' && rec[p] <= 'z'))) ++p;
    return rec.substr(p);
  }

  void keyword_line(const std::string& rec) {
    line_ = int32_t(file_.line_number());
    if (!rec.empty() && rec[0] == '!') return;
    const std::string key = murv::u_case(fio::cut_pad(rec, keyword_width));
    const std::string_view v = values(rec, key == "TRANS");
    if (key == "KVEC ") vector_line(v);
    else if (key == "TRANS") transformation_line(v);
    else if (key == "SCALE") real_line(v, key, job_.scale, &job_.scale_given);
    else if (key == "STATI") job_.statistics = true;
    else if (key == "SPGR ") symbol_line(v);
    else if (key == "EPSIL") real_line(v, key, job_.epsilon, &job_.epsilon_given);
    else if (key == "NFRDL") job_.friedel = false;
    else if (key == "CELL ") cell_line(v);
    else if (key == "WAVE ") real_line(v, key, job_.wavelength, &job_.wavelength_given);
    else if (key == "HKL_T") kind_line(v);
    else if (key == "WARN ") real_line(v, key, job_.dubious_threshold, nullptr);
    else if (key == "POWDE") job_.powder = true;
    else if (key == "TWIN ") twin_block();
    else if (key == "DOMAI") job_.domain = true;
  }

  void vector_line(std::string_view v) {
    Vec3f k = job_.kvec;
    if (!fio::read_list(v, k).ok()) fault(" => Error reading the propagation vector");
    sane(k, "a component of the propagation vector");
    job_.kvec = k;
    job_.kvec_given = true;
  }
  void transformation_line(std::string_view v) {
    std::array<float, 9> t{};
    if (!fio::read_list(v, t).ok()) unreadable("TRANS");
    sane(t, "an element of the transformation matrix");
    job_.trans = fio::Mat3f::from_rows({{{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}}});
    job_.trans_given = true;
  }
  void real_line(std::string_view v, std::string_view key, float& value, bool* given) {
    float x = value;
    if (!fio::read_list(v, x).ok()) unreadable(fio::trim_view(key));
    sane(std::span(&x, 1), "the value of " + std::string(fio::trim_view(key)));
    value = x;
    if (given) *given = true;
  }
  void kind_line(std::string_view v) {
    int32_t kind = job_.data_kind;
    if (!fio::read_list(v, kind).ok()) unreadable("HKL_T");
    if (!known_data_kind(kind)) fault(" => HKL_T " + std::to_string(kind) + " is no data kind: " + std::string(data_kinds_text));
    job_.data_kind = kind;
  }
  void symbol_line(std::string_view v) {
    job_.spg_symbol = fio::adjustl(v);
    job_.spg_line = line_;
  }
  void cell_line(std::string_view v) {
    std::array<float, 6> c{};
    if (!fio::read_list(v, c).ok()) unreadable("CELL");
    sane(c, "a cell parameter");
    murv::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, job_.cell);
    if (murv::crys_error.failed) fault(" => Unit cell not accepted:" + std::string(murv::crys_error.text()));
    job_.cell_given = true;
  }
  void twin_block() {
    Read_Twin_Law(run_.twin, file_, run_.con, run_.job_file);
    if (run_.twin.read_failed) stop_run(run_, {" => The twin law of the job cannot be used"});
    job_.twin = true;
  }
};

// ---- dialogue ---------------------------------------------------------------------------

[[noreturn]] void end_of_input(Run& run) {
  stop_run(run, {" => End of the console input: the dialogue cannot go on"});
}

std::string answer_line(Run& run) {
  std::string line;
  if (!run.in.next(line)) end_of_input(run);
  return line;
}

// A question answered by "y" or "Y" in the first column.
bool yes(Run& run, std::string_view question) {
  fio::write(run.con, "(a)", question);
  const std::string a = answer_line(run);
  return !a.empty() && (a[0] == 'y' || a[0] == 'Y');
}

template <class T>
void read_numbers(Run& run, std::string_view prompt, T& values, std::string_view what) {
  fio::write(run.con, "(a)", prompt);
  const fio::Status st = fio::read_list(run.in, values);
  if (st.end_of_file()) end_of_input(run);
  if (!st.ok()) stop_run(run, {" => Error reading " + std::string(what) + ": " + st.message});
}

}  // namespace

void read_job_file(Run& run, fio::LineReader& file) { JobFileReader(run, file).read(); }

void read_job_dialogue(Run& run) {
  Data_Reduction_Job& job = run.job;
  fio::write(run.con, "(a)", " => Give the name of the input file: ");
  job.input_file = fio::trim(fio::adjustl(answer_line(run)));
  if (!murv::printable_name(job.input_file))
    stop_run(run, {" => The answer is not a file name (it holds characters that cannot be shown)"});
  fio::write(run.con, "(a)", " => Give the code of the output file (xx for xx.out,xx.int): ");
  job.output_code = fio::trim(fio::adjustl(answer_line(run)));
  if (!murv::printable_name(job.output_code))
    stop_run(run, {" => The answer is not a file name (it holds characters that cannot be shown)"});
  if (yes(run, " => Is there a propagation vector?:")) {
    read_numbers(run, " => Give the propagation vector: ", job.kvec, "the propagation vector");
    job.kvec_given = true;
  }
  if (yes(run, " => Do you want to change the indexation?:")) {
    std::array<float, 9> t{};
    read_numbers(run, " => Give the transformation matrix (by rows):", t, "the transformation matrix");
    job.trans = fio::Mat3f::from_rows({{{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}}});
    job.trans_given = true;
  }
  read_numbers(run, " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): ",
               job.data_kind, "the data kind");
  if (!known_data_kind(job.data_kind))
    stop_run(run, {" => The data kind " + std::to_string(job.data_kind) + " is none of " + std::string(data_kinds_text)});
}

}  // namespace pilvore
