// Sequential refinements from the plot program: the run of the console refinement program
// over a numbered series of data files (tvm_seq_run.cpp), the joined result files it leaves,
// and their readers: the parameter file (tvm_seq_file.cpp), the reflection lists and the
// steps every sequential loader shares (tvm_seq_hkl.cpp), the distance lists
// (tvm_seq_dist.cpp) and the microstructure files (tvm_seq_mic.cpp). Every curve goes into
// the store's curve arrays; names without a folder are files of data_directory.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "classic_plot/utilities/launcher.h"
#include "classic_plot/records/tvm_records.h"
#include "runtime/input_file.h"
#include "runtime/status.h"

namespace tvm {

// ---- the run ---------------------------------------------------------------------------------

// The format that writes a text, n with exactly its digits, and a text, and the digit count:
// "(a,i1,a)" and 1 for 1-9 ... "(a,i8,a)" and 8 up to 99999999, "(a,i9,a)" and 9 otherwise.
void forma(int32_t n, std::string& format, int32_t& digits);
// The whole sequential run (command 918).
void run_kv_seq();
// The run's dialog: the four save answers ('y'/'n': PRF, HKL, MIC/SIZ/STR, DIS) and the four
// plot choices (parameters, reflections, distances, microstructure); sets click_on_ok.
void get_kvseq_arguments(char& prf, char& hkl, char& mic, char& dis, bool& plot_seq, bool& plot_dis,
                         bool& plot_hkl, bool& plot_mic);

// ---- the parameter file ------------------------------------------------------------------------

// The file dialog for one kind ("seq", "hkl", "dis" or "mic") and its reader.
void select_kvseq_file(const std::string& kind);
// Reads the parameter file named by scroll_name.KVSEQ_seq into new curves and lets the user
// choose which to draw.
void lecture_seq_file();
// The curve choice of the parameter file: `count` new curves from Npat + 1 on.
void dialog_box_select_files_seq(int32_t count);
// "Do you want to skip refined background parameters  ?": sets SEQ_skip_background.
void skip_background_box();

// ---- the shared loader steps -----------------------------------------------------------------

// Step A: one more curve; the first one on an empty plot rebuilds the store for 1000 curves
// of 1000 points, keeping the loader's file name, flag and selection. False, with a message,
// when every curve slot is taken (Npat unchanged).
bool seq_first_curve_reset(fio::PathText& file, bool& flag, int32_t& selection);
// Step B for curve c, whose points came from the data files numbered `order` (1-based, in
// the file's order): all X equal gives file order (X the data-file numbers, the file-order
// X legend); with_sigma: error bars only when some deviation reaches 1e-4.
void seq_finish_curve(int32_t c, const std::vector<int32_t>& order, bool with_sigma);

// ---- reflections ---------------------------------------------------------------------------------

// code: "?" for a file the user chose, else its second character is the phase shown.
void lecture_kvseq_hkl_list(const std::string& code);
void hkl_list_dialog_box(const std::string& code);
void read_kvseq_hkl_file();
// The previous (-1) or next (+1) reflection of a reflection or microstructure file.
void plot_following_hkl(int32_t step);

// ---- distances ---------------------------------------------------------------------------------

void lecture_seq_dist(const std::string& code);
void seq_dist_list_dialog_box(const std::string& code);
void read_seq_dis_file();
void plot_next_dist(int32_t step);

// ---- microstructure ------------------------------------------------------------------------------

void lecture_seq_mic(const std::string& code);
void mic_hkl_list_dialog_box(const std::string& code);
void read_kvseq_mic_file();


// ---- what the files share (tvm_seq_support.cpp) ----------------------------------------------------

namespace seq {

// A name without a folder as a file of data_directory: the launcher's.
using tvm::in_data_directory;
// The existing file whose name equals `name` without regard to letter case (the exact name
// first), or nothing.
std::optional<std::string> existing_case_blind(const std::string& path);
bool file_exists(const std::string& path);
// Writes the lines as the whole file (a temporary beside it renamed into place); the write's
// status ("Cannot write file '<path>': <reason>" when it failed).
fio::Status write_whole_file(const std::string& path, const std::vector<std::string>& lines);

// The reflection choice of the hkl and microstructure readers, titled for phase code
// `code`: the list of KVSEQ's reflections, a radio button a quantity (the first chosen at
// the opening), the X legend, OK and Cancel. OK stores the reflection, the legend and the
// quantity of the button chosen in KVSEQ.mode, and sets click_on_ok; Cancel clears it.
void reflection_list_dialog(const std::string& code, const std::vector<std::string>& captions,
                            const std::vector<std::string>& modes);
// The end of a reader that added a curve: without OK or with a failed reading the curve
// is given back (Npat - 1); else the plot is drawn, the menus set and the hkl buttons shown.
void finish_reflection_curve();

// Lines of 256 characters, with one line of look-back.
class Seq_lines {
 public:
  explicit Seq_lines(const std::string& path);
  bool is_open() const { return in_.is_open(); }
  const std::string& failure() const { return failure_; }  // why the file did not open
  const std::string& name() const { return name_; }
  bool next(std::string& line);  // false at the end
  void put_back(std::string line) { back_ = std::move(line); }
  int32_t number() const { return number_; }  // of the last line given

 private:
  std::string name_;
  std::string failure_;
  fio::InputFile in_;
  std::optional<std::string> back_;
  int32_t number_ = 0;
};

// The text without its leading blanks.
std::string left_adjusted(const std::string& line);
bool begins_with(const std::string& text, const std::string& start);
// The columns a..b (1-based) of a line, blank-padded.
std::string columns(const std::string& line, std::size_t a, std::size_t b);
// A fixed-column integer: a blank field reads 0; false for a field that is no integer.
bool fixed_integer(const std::string& field, int32_t& v);
bool fixed_real(const std::string& field, float& v);
// The blank-separated words of a text.
std::vector<std::string> words(const std::string& text);
// "Number of data files:" on line 2 of a joined file: the count after the first colon.
// False when the line lacks the text or the count cannot be read.
bool data_file_count(Seq_lines& in, int32_t& n);
// The three- or four-index label "(   h   k   l)" or "(   h   k   l ivk)".
std::string hkl_label(int32_t h, int32_t k, int32_t l, std::optional<int32_t> ivk = std::nullopt);
// A box "Tavimore message: " with the text.
void message(const std::string& text, const std::string& title = "Tavimore message: ");

}  // namespace seq

}  // namespace tvm
