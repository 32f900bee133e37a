// The series of the sequential mode: its numbering, its walk and the outputs it keeps.
#include "refinement/run/kv_series.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "refinement/state/kv_model.h"  // Nph
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/os.h"

namespace kv {

namespace {

constexpr int32_t Max_Width = 8;  // digit positions tried for zero-padded numbers

// Copies source to target when the source is there, replacing the target whole; a failure
// is reported with both names and the system's reason. A target that is one of the files of
// the run (its data file d1.prf, kept as the profile of d1) is not replaced: the copy fails so.
void keep_copy(const std::string& source, const std::string& target, SeriesFront& front) {
  if (!fio::file_exists(source)) return;
  std::string content;
  fio::Status st = fio::check_run_files(job_named_inputs(), {target});
  if (st.ok()) st = fio::read_file(source, content);
  if (st.ok()) st = fio::write_file_atomic(target, content, true);
  if (st.ok()) return;
  front.report(" => The file " + source + " could not be copied to " + target + ": " + fio::failure_reason(st));
}

void remove_output(const std::string& name, SeriesFront& front) {
  std::error_code ec;
  if (std::filesystem::remove(name, ec) || !ec) return;
  front.report(" => The file " + name + " could not be removed: " + ec.message());
}

}  // namespace

std::string series_number(int32_t n, int32_t width) {
  std::string s = std::to_string(n);
  if (int32_t(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), '0');
  return s;
}

std::string series_progress_text(std::string_view name) {
  std::string text = " ## Korvalin processing " + std::string(name);
  if (text.size() < 54) text.resize(54, ' ');
  return text;
}

bool find_series_numbering(std::string_view ext, std::string* tried) {
  Front_State& f = front();
  const std::string stem = f.Seq_Stem.trim(), e(ext);
  const int32_t lower = std::min(f.Seq_First, f.Seq_Last);
  std::string name = stem + series_number(lower);
  f.Seq_Width = 0;
  bool found = fio::file_exists(name + e);
  for (int32_t width = Max_Width, digits = int32_t(series_number(lower).size()); !found && width > digits; --width) {
    name = stem + series_number(lower, width);
    if (fio::file_exists(name + e)) {
      f.Seq_Width = width;
      found = true;
    }
  }
  if (tried) *tried = name;
  return found;
}

fio::Status refuse_log_over_series(const std::string& log, std::string_view ext) {
  const Front_State& f = front();
  // A log that does not stand is made new and replaces nothing.
  if (!fio::file_exists(log)) return {};
  std::vector<std::string> inputs{f.File_Code(0).trim() + ".pcr"};
  if (find_series_numbering(ext)) {
    const int32_t step = f.Seq_Last < f.Seq_First ? -1 : 1;
    for (int32_t n = f.Seq_First;; n += step) {
      const std::string data = series_file_name(n) + std::string(ext);
      if (fio::file_exists(data)) inputs.push_back(data);
      if (n == f.Seq_Last) break;
    }
  }
  return fio::check_run_files(inputs, {log});
}

int32_t series_step_and_count() {
  Front_State& f = front();
  f.Seq_Step = f.Seq_Last < f.Seq_First ? -1 : 1;
  return (f.Seq_Last - f.Seq_First + f.Seq_Step) / f.Seq_Step;
}

void run_series(SeriesFront& series_front) {
  const Front_State& f = front();
  const int32_t count = (f.Seq_Last - f.Seq_First + f.Seq_Step) / f.Seq_Step;
  for (int32_t k = 0; k < count; ++k) series_front.run(f.Seq_First + k * f.Seq_Step);
}

std::string series_file_name(int32_t n) {
  const Front_State& f = front();
  return f.Seq_Stem.trim() + series_number(n, f.Seq_Width);
}

void keep_series_outputs(const std::string& code, const std::string& name, SeriesFront& series_front) {
  const Front_State& f = front();
  remove_output(code + ".out", series_front);
  remove_output(code + ".sum", series_front);
  if (f.Seq_Keep(Keep_Prf)) keep_copy(code + ".prf", name + ".prf", series_front);
  for (int32_t i = 1; i <= runc().Nph; ++i) {
    const std::string p = std::to_string(i);
    if (f.Seq_Keep(Keep_Hkl)) keep_copy(code + p + ".hkl", name + "_" + p + ".hkl", series_front);
    if (f.Seq_Keep(Keep_Mic)) {
      keep_copy(code + p + ".mic", name + "_" + p + ".mic", series_front);
      keep_copy(code + "_strain_" + p + ".str", name + "_strain_" + p + ".str", series_front);
      keep_copy(code + "_size_" + p + ".siz", name + "_size_" + p + ".siz", series_front);
    }
    if (f.Seq_Keep(Keep_Dis)) keep_copy(code + "_" + p + ".dis", name + "_" + p + ".dis", series_front);
  }
}

}  // namespace kv
