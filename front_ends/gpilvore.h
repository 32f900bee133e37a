// The data-reduction front end gpilvore: one pilvore job edited in dialog 102 of the main
// window, kept in the job file code.red of the working directory, handed to the console
// program pilvore, whose result files it shows in a text-editor window. Built as a library so
// the tests run it in process under a script.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/messages.h"
#include "kit/core/resources.h"

namespace gpilvore {

using Matrix = std::array<float, 9>;  // row by row

struct Data_Reduction_Gui_Job {
  // The code and the two names are kept whole; a check refuses one that pilvore's job file
  // has no room for (red_name_width).
  std::string job_code;
  std::string title;        // 80
  std::string input_file;
  std::string output_code;  // OUTFIL as read
  bool cell_given = false;
  std::array<float, 6> cell{};
  std::string space_group;  // 60
  bool wave_given = false;
  float wave = 0;
  int32_t format_code = 0;  // data kind 0..8 (another read from a file is kept)
  bool trans_given = false;
  Matrix trans{};
  bool friedel = true;
  bool scale_given = false;
  float scale = 0;
  bool powder = false;
  bool epsil_given = false;
  float epsil = 0;
  bool kvec_given = false;
  std::array<float, 3> kvec{};
  bool domains_average = false;
  bool twin_given = false;
  std::string twin_name;  // 80
  std::string twin_mac;   // 20
  int32_t twin_type = 0;
  bool twin_spg_given = false;
  std::string twin_spg;  // 40
  int32_t domain_count = 0;
  std::array<Matrix, 24> domains{};
  bool ub_given = false;
  Matrix ub{};
  bool twin_trf_given = false;
  Matrix twin_trf{};
  // Lines whose key the front end does not edit (WARN, STATISTICS, …), in file order; written
  // back after its own lines so that saving loses nothing of the job.
  std::vector<std::string> other_lines;
};

struct Front_End_State {
  std::string os_code;  // "WIND" or "UNIX"
  char dir_sep = '/';
  std::string job_file;   // the job file name, without directory
  std::string work_dir;   // shown in the status bar
  std::string suite_dir;  // KORVALIN
  int32_t status = 0;     // 0 fine, -1 stop, other: the last check failed
};

Data_Reduction_Gui_Job& job();
Front_End_State& front();

void Reset_Red_Job();
void Put_Red_Job();
void Check_Red_Job();
void Red_Domains_Grid(const kit::Message& m);

// The record read from a job file's lines; the message of the first fault (empty when none),
// values read before it stay in the record.
std::string read_red_lines(const std::vector<std::string>& lines, Data_Reduction_Gui_Job& j);
// The lines Write_Red_File writes for the record.
std::vector<std::string> red_file_lines(const Data_Reduction_Gui_Job& j);
// False, after its error box, when the file cannot be read; the record is then unchanged.
bool Read_Red_File();
// False, after its error box, when the file cannot be written; an old file stays whole.
bool Write_Red_File();

void View_Data_Reduction_File(const std::string& extension, const std::string& file_name = "");
void Data_Reduction_Gui_Command(int32_t command);
void Dispatch_Data_Reduction_Event(const kit::Message& m);
int Data_Reduction_Gui_Main(const std::vector<std::string>& args);

const kit::ResourceSet& gpilvore_resources();
// Tests: called once before the main loop with an empty message, then with each message
// after it was handled (the ending ones excepted), with dialog 102 selected.
std::function<void(const kit::Message&)>& loop_probe();

namespace ctl {
inline constexpr int32_t dialog = 102, about = 104, menu = 30001, toolbar = 30101;
inline constexpr int32_t title = 1002, code = 1004, cell = 1006, space_group = 1008, input_file = 1011, browse = 1012,
                         format = 1014, wave = 1016, friedel = 1017, trans = 1019, kvec = 1021, domains_average = 1022,
                         powder = 1024, twin = 1025, twin_name = 1027, twin_type = 1030, twin_spg = 1032,
                         twin_mac = 1034, domain_count = 1037, domain_grid = 1038, ub = 1042, twin_trf = 1043,
                         scale = 1045, version = 1047;
}  // namespace ctl

namespace cmd {
inline constexpr int32_t new_job = 40002, open = 40003, save = 40005, print = 40006, exit = 40007, run = 40008,
                         view_final = 40009, manual = 40010, about = 40011, view_out = 40012, view_red = 40013,
                         view_rej = 40014, view_int = 40015;
}  // namespace cmd

}  // namespace gpilvore
