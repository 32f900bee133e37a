// The series of the sequential mode, shared by the console and the windowed front ends: one
// control file refined over a numbered series of data files (Seq_Stem + number + extension,
// Seq_First to Seq_Last), each run starting from what the previous one wrote back. The front
// end gives the options (prompts, a dialog or its command line), runs each job and says where
// the series' reports go; the series finds the numbering, walks the numbers and keeps the
// outputs asked for (Seq_Keep) under each data file's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/status.h"

namespace kv {

// The keep flags of Seq_Keep in their order: profile, reflections, microstructure (MIC, STR,
// SIZ), distances, CALC.
enum SeriesKeep : int32_t { Keep_Prf = 1, Keep_Hkl = 2, Keep_Mic = 3, Keep_Dis = 4, Keep_Calc = 5 };

// What a front end does for the series.
class SeriesFront {
 public:
  virtual ~SeriesFront() = default;
  // Runs the series' job on data file number n (whose file may be missing: the front end
  // looks, as it names the file in its messages).
  virtual void run(int32_t n) = 0;
  // A problem the series goes on after: a kept output that could not be copied, or a
  // listing that could not be removed.
  virtual void report(const std::string& line) = 0;
};

// The line that follows the command-line error of a series when one of its words held a
// blank: the series' words are split at blanks, so no job or data code can hold one.
inline constexpr std::string_view Series_Blank_Reason =
    "  ==> The words of a series are split at blanks: a job or data code cannot hold a blank";

// The number with no leading blanks, or padded with zeros to width.
std::string series_number(int32_t n, int32_t width = 0);

// The start of the progress line a series writes from column 6 after each run: " ## Korvalin
// processing " and the data file's name, padded so that the ": Chi2 = " that follows stands
// at column 60, or right after a name too long for that: the name is never cut.
std::string series_progress_text(std::string_view name);

// The numbering of the series from the lower of Seq_First and Seq_Last: plain, or zero-padded
// to the widest width from 8 down whose file Seq_Stem + number + ext exists. Sets Seq_Width
// (0 for plain numbers); false when no file of either form is there. tried, when given, gets
// the last name tried (without the extension).
bool find_series_numbering(std::string_view ext, std::string* tried = nullptr);

// Before the series' log is made: the refusal (fio::check_run_files) when the log is the
// control file or one of the data files the series will read, by identity, with the numbering
// the series finds (a code x1 with the data files x1.log ...); ok otherwise.
fio::Status refuse_log_over_series(const std::string& log, std::string_view ext);

// Seq_Step (+1, or -1 when Seq_Last < Seq_First) and the count of numbers of the series.
int32_t series_step_and_count();

// Runs the front end's job on every number of the series, in order (Seq_Step set).
void run_series(SeriesFront& front);

// The name of data file number n of the series (without the extension), Seq_Width applied.
std::string series_file_name(int32_t n);

// After the run of the job `code` on data file `name`: the listing and the summary removed,
// the outputs that Seq_Keep asks for copied, each written whole, under the data file's name,
// beside it (phases by their decimal numbers: phase 10 keeps job10.hkl as data1_10.hkl); a
// copy that would replace the control file or the data file of the run is refused as a copy
// that failed.
void keep_series_outputs(const std::string& code, const std::string& name, SeriesFront& front);

}  // namespace kv
