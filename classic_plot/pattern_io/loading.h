// Loading pattern files by format number: the dispatcher that opens the file on unit 1,
// claims a slot, runs the format's reader and completes the slot; the buffer-file reader,
// the comment-line skipper, the axis titles, the saved copy of the last single file and the
// reflection-list files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/line_reader.h"

namespace tvm {

// Unit 1, the one channel every data file is read on.
fio::LineReader& unit1();
// Opens unit 1 on the file (existing, read only); false when it cannot be read (unit1().failure()
// then says why).
bool open_unit1(std::string_view name);
void close_unit1();
// The message of a failed open_unit1 followed by its reason: "! ERROR OPENING THE a.xy FILE !
// (No such file or directory)".
std::string with_unit1_failure(const std::string& message);

// Loads current_file_name under Num_file_format into the next slot (or the slot the caller
// placed, for a buffer file); result in Lecture_ok.
void lecture_fichier();
// The data files of the buffer file current_file_name into the names of data_file (each
// through buffer_item_path); sets nb_pattern_to_plot and fichier_tampon.
void lecture_fichier_tampon();
// Where a buffer file's line names its file: a full path as it is; a relative name beside
// the buffer file, or from the current folder when it stands there and not beside the buffer
// file (a name standing nowhere is taken beside the buffer file, and its open then fails).
std::string buffer_item_path(std::string_view buffer, std::string_view item);
// Leaves the unit on the first line that is not blank and does not begin with "!", "#" or
// "rem" (any case); a file of comments only is reported. Result in Lecture_ok.
void lecture_lignes_commentaires(int32_t unit, std::string_view file_name);
// The axis titles from the X-space flags (nothing while change_legende is set).
void definition_legendes();
// The saved copy of the last single data file back as the only pattern.
void get_data_file_features();
// Asks for a reflection-list file (.txt) and loads it.
void open_reflections_file();
// The reflection list current_file_name into the slot after the patterns on the plot.
void read_reflections_file();

}  // namespace tvm
