// The program's own plot files: the plot graph file (.pgf, with its profile template .TPL
// and last.pgf kept when the program ends), which stores every point by value, and the
// plot file (.tvm), which stores the plot settings and the list of data files to reload;
// and the current style of a pattern that both writers and the curve drawing use.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// The current style (current_color, current_type, current_size, current_style,
// current_pen_width) and current_file of pattern i, from the style array its kind of plot
// uses; may change data_directory to the pattern's own folder.
void get_plot_features(int32_t i);

// Mode "last": tavimore_path_name/last.pgf, no dialog and no message; a mode beginning
// "save": a plot graph file chosen by the user; "PRF_template": a profile template chosen
// by the user, with style blocks only.
void save_as_pgf(const std::string& mode);
// The plot graph file as save_as_pgf writes it, whole (template: style blocks only).
std::string pgf_text(bool template_mode);

// Kind "TPL": the template scroll_name%TPL into PRF_pattern; any other kind: the plot graph
// file current_file_name. Result in Lecture_ok.
void lecture_fichier_pgf(const std::string& kind);
// The guard of the plot graph file reader: pattern 0 is no pattern (a message and Lecture_ok
// false), any other sets Lecture_ok.
void check_pat_number(int32_t number);

// The plot file chosen by the user; refused outside the measured X space (or a
// microstructure plot).
void save_as_tvm();
// The plot file as save_as_tvm writes it, whole.
std::string tvm_text();
// The plot file current_file_name: settings and the list of data files (not their points).
// Result in Lecture_ok; the step that failed is named in message_line.
void lecture_fichier_tvm();

// After a frame line of a plot file: the frame width kept within 0.2-0.8 of the window and
// centred, each frame and tic line within 0-9 or back to its default.
void check_frame_features();

}  // namespace tvm
