// Operating-system services of the programs: the system's kind and separator, environment,
// directories and files, and the command call that starts another program. The windowed
// programs reach them as kit::os (kit/core/os.h).
// Commands are split into an argument vector and started without a shell, so a file name
// in a command line cannot run anything else; the runtime's process recorder turns every
// start into a recorded command line in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fio {

// The path names a regular file (a directory, or nothing, gives false).
bool file_exists(const std::string& path);

}  // namespace fio

namespace fio::os {

enum class SystemKind : int32_t { Windows = 1, Linux = 2, Mac = 3 };
SystemKind system_kind();
char separator();

std::string environment(const std::string& name);   // "" when unset
std::string current_directory();
bool change_directory(const std::string& path);
bool directory_exists(const std::string& path);
bool make_directory(const std::string& path);
using fio::file_exists;
int64_t file_size(const std::string& path);          // -1 when absent
// Names (not paths) of the files in `dir` that match `pattern` (* and ? wildcards), sorted.
std::vector<std::string> list_files(const std::string& dir, const std::string& pattern);
bool delete_file(const std::string& path);

// Size and last-modification time of a file, the time in local time (the zone and summer
// time of the machine), as the programs compare them field by field.
struct FileInfo {
  bool exists = false;
  int64_t size = -1;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
FileInfo file_info(const std::string& path);

// The programs' file-dialog filter "Description|*.a;*.b|Other|*.c|" as pairs of a
// description and its patterns; a text without "|" is one pattern list.
struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};
std::vector<FilterEntry> parse_file_filter(const std::string& filter);
// The same filter in the chooser's own form: "Description (*.a *.b);;Other (*.c)".
std::string chooser_filter(const std::string& filter);
// A starting name such as "dir/*.pcr" split into the directory, the name or pattern: ("dir",
// "*.pcr"); a name without a directory gives ("", name).
std::pair<std::string, std::string> split_start_name(const std::string& name);
bool copy_file(const std::string& from, const std::string& to);

// The command call. Error codes as the programs test them.
inline constexpr int32_t command_ok = 0;
inline constexpr int32_t command_start_failed = 13;

struct CommandFlags {
  bool wait = false;         // return when the program has ended
  bool hidden = false;       // no console window (Windows); ignored elsewhere
  bool in_terminal = false;  // start it behind the terminal prefix
  std::string directory;     // where it runs; empty: the current directory
  bool empty_input = false;  // its standard input is empty, so it can never wait on it
  // With in_terminal: the screen an xterm's window is placed on, in the middle and wholly
  // on it (terminal_geometry); 0 leaves the place to the window manager.
  int32_t screen_width = 0, screen_height = 0;
};

// Splits a command line into words at blanks; double quotes group a word with blanks.
std::vector<std::string> split_command(const std::string& line);
// The terminal prefix of commands that need a console: "xterm -e" when xterm is there.
std::vector<std::string> terminal_prefix();

// Starts the command; while waiting, `pump` keeps the windows repainted. Returns
// command_ok or command_start_failed; `exit_code` receives the program's status.
int32_t run_command(const std::string& line, const CommandFlags& flags, int32_t* exit_code = nullptr,
                    const std::function<void()>& pump = {});
// The same from an argument vector (an argument with blanks stays one argument).
int32_t run_command(std::vector<std::string> argv, const CommandFlags& flags, int32_t* exit_code = nullptr,
                    const std::function<void()>& pump = {});

// Opens a document (help page, PDF) with the desktop's viewer.
int32_t open_document(const std::string& path);

}  // namespace fio::os
