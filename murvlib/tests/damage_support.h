// Runs of a console program's own executable on damaged copies of its input files: each run
// has a time limit (a run past it is killed and counts as a hang), and its outcome is held to
// the rule every console program keeps: a refusal ends with status 1 and names the damaged
// file, and a normal end writes no value that is not a finite number into its outputs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace murv_test {

class ScratchDir;

// The first occurrence of `from` in text replaced by `to` (a test failure when there is none,
// so a table entry cannot go stale without notice).
std::string replaced(const std::string& text, const std::string& from, const std::string& to);
// The damage that replaces the first occurrence of `from` by `to`.
std::function<std::string(const std::string&)> replacing(const std::string& from, const std::string& to);
// The text cut after half its bytes, in the middle of a line when it falls there.
std::string cut_short(const std::string& text);
// The empty file.
std::string emptied(const std::string& text);
// The text as it is (for a case whose damage stands around the file), and the text after the
// UTF-8 byte-order mark an editor may put before the first line.
std::string unchanged(const std::string& text);
std::string with_byte_order_mark(const std::string& text);

// Surroundings that put in place of the input file a folder, a link to a device (the null
// device by default, which is never read), or a link to itself (a loop the system refuses to
// follow: "Too many levels of symbolic links").
std::function<void(const ScratchDir&)> folder_in_place_of(const std::string& name);
std::function<void(const ScratchDir&)> device_in_place_of(
    const std::string& name, const std::string& device = "/dev/null");
std::function<void(const ScratchDir&)> link_loop_in_place_of(const std::string& name);
// An older file of that name with the text, as an earlier run leaves it; and the check that the
// file still holds that text after the run.
std::function<void(const ScratchDir&)> older_file(const std::string& name, const std::string& text);
std::function<std::string(const ScratchDir&)> still_holds(const std::string& name, const std::string& text);

// Surroundings that add another name for a file of the job: a hard link or a symbolic link.
std::function<void(const ScratchDir&)> hard_link_to(const std::string& name, const std::string& target);
std::function<void(const ScratchDir&)> symbolic_link_to(const std::string& name, const std::string& target);
// The check after a run refused because an output would replace one of its inputs: the input
// still holds its text, and none of the outputs named was written.
std::function<std::string(const ScratchDir&)> input_kept_nothing_written(const std::string& input,
                                                                          const std::string& text,
                                                                          const std::vector<std::string>& outputs);

// Whether a text holds a number that is not finite as the suite's writers show one: a word
// "NaN" or "Inf"/"Infinity" (any case, with or without a sign).
bool holds_non_finite(const std::string& text);

// The undefined-behaviour checker of the sanitizer build tests the object of a virtual call
// through a pipe of its own, which a limit on open files refuses: there it would stop every
// program at its first virtual call after the limit is reached. Cases under such a limit
// ("ulimit -n" in before) run where the programs are built without it, and are passed over
// in the sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool descriptor_limits_run = false;
#else
inline constexpr bool descriptor_limits_run = true;
#endif

struct DamageCase {
  std::string name;
  std::string file;  // the input file damaged
  std::function<std::string(const std::string&)> damage;
  // What the console must show: the refusal (its exit status 1). Empty: the run may refuse
  // (status 1, naming the file) or end normally (status 0, finite outputs).
  std::string refusal;
  // The surroundings of the run, set after the inputs are written (a folder where an output
  // goes, the job under another name), and the arguments of this run when not empty.
  std::function<void(const ScratchDir&)> surroundings = {};
  std::vector<std::string> args = {};
  bool ends_normally = false;  // the run must end with status 0 (the damage is one a job may hold)
  // A text that the console or an output must hold however the run ends (the title of a job
  // read as written).
  std::string shown = {};
  // Standard descriptors closed at the program's start, as the shell writes it ("1>&- 2>&-"):
  // a normal end must leave the outputs of the good job byte for byte (no console text in them).
  const char* closing = nullptr;
  // A text the console must not hold (a false first message before the true cause).
  std::string absent = {};
  // Shell commands run before the program in its shell ("ulimit -n 6").
  const char* before = nullptr;
  // A further check after the run: a fault, or empty.
  std::function<std::string(const ScratchDir&)> more = {};
};

struct DamageTable {
  std::string program;                        // the executable
  std::vector<std::string> args;              // its arguments
  std::map<std::string, std::string> inputs;  // the input files of the good job, by name
  std::vector<std::string> outputs;           // the files a normal end writes
  std::string console_input;                  // typed in advance (the final Enter and the like)
  double seconds = 60.0;                      // the time limit of a run
};

// Runs the program once per case, each in a scratch folder of its own holding the inputs with
// the case's file damaged, and checks the rule; the good job itself must end normally first.
void run_damage_table(const DamageTable& table, const std::vector<DamageCase>& cases);

// Runs the good job of the table once in a folder whose path is 300 characters or more, the
// inputs there under their names and the run working there, with `args`; "{folder}" stands for
// that folder in the arguments and the inputs (a job, or a file a job names, by its full
// path). The run must end normally, write its outputs there, and nothing outside that folder.
void run_in_deep_folder(const DamageTable& table, const std::vector<std::string>& args);

}  // namespace murv_test
