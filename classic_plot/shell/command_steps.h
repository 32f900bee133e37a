// The steps that many command cases share: the log echo, redraw, menu refresh, the mark
// reset, the no-file warning, the open-file dialog, the load guards, reading in 2theta and
// the window repaint with the background colour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"

namespace tvm::cmd {

inline Tavimore_params& store() { return tavimore_params(); }

inline constexpr const char* message_title = "Tavimore message: ";

// The line to the log when the log is on.
void log(std::string_view text);
// A refusal shown in a box: the box, then " => " + the log text and " " in the log.
void refuse(const std::string& text, const std::string& title = message_title, int32_t style = 0,
            const std::string& log_text = "");
void redraw();
void menu_refresh();
// sup, peak_search and background_search cleared, then the menu refresh.
void mark_reset();
void no_file_warning();
// The file dialog on one field of scroll_name: the filter pair, the title, data_directory and
// "must exist". Cancelled: false. Otherwise fichier_reduit and data_directory from the
// choice, and current_file_name and scroll_name%selected the full name.
bool open_file_dialog(const std::string& title, const std::string& description, const std::string& pattern,
                      fio::PathText& field);
// The load guards of the pattern and raw-data loads; false when refused or cancelled.
// `filter` receives the format's filter pair.
bool load_guards(bool raw, std::string& filter);
// Runs `read` in 2theta: a plot in another X space converted to 2theta first and back after
// a successful read; a Y scale that is not linear prepared before.
void read_in_2theta(const std::function<void()>& read);
// The main window repainted with the background colour.
void window_repaint();
// The name of an X space 1-5 for the conversions ("" for others).
std::string x_space_name(int32_t x_space);
// The patterns on screen: k from 1 to Npat + sup with trace_pattern(k) set.
std::vector<int32_t> patterns_on_screen();
// The question whether one setting applies to every pattern on screen (more than one
// drawn); false when it was cancelled. same_for_all starts false.
bool same_for_all_question(const std::string& what);
// A number written without leading blanks.
std::string number(int32_t n);
std::string number(float x);

}  // namespace tvm::cmd

namespace tvm::cmd {
// A filter text "description|pattern" as its two parts.
std::pair<std::string, std::string> filter_pair(const std::string& filter);
// The description of entry i of a table of file kinds ("" outside it).
std::string kind_type(const Vec<File_kind>& kinds, int32_t i);
}  // namespace tvm::cmd
