// The settings file tavimore.set: its reader, its writer and the loading of another one.
#pragma once

#include <cstdint>

#include <string>

#include "classic_plot/records/tvm_records.h"
#include "runtime/line_reader.h"

namespace tvm {

// Reads the whole settings file named by tavimore_file_setup; every failure ends in the
// defaults. With show_messages 0 no box is shown.
void read_tavimore_set(int32_t show_messages);
// The second half: the text items and programs, then the directory file tavimore.dir.
void read_tavimore_set_suite(fio::LineReader* unit, int32_t show_messages);
// One colour line ("label: colour"); ok 0 when the line failed.
void read_color(fio::LineReader& unit, int32_t& color, int32_t& ok);
// Asks, backs the old file up as tavimore.bak and writes the settings.
void save_tavimore_setup();
// A style line as the settings and plot files write it: slot, colour text, marker, size,
// style and pen width.
std::string style_line(int32_t n, const Pattern_features& f);
// Lets the user choose another settings file and resets the program with it.
void load_setting_file();

}  // namespace tvm
