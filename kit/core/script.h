// Test scripts for windowed programs: one user action per line, played by the backend
// whenever the program waits for a message, and the log of what the program showed and
// received. A script that runs out while the program waits, or a box or file dialog
// that finds no `answer` step, fails at once: a scripted test can never hang.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct ScriptStep {
  std::string verb;               // type paste click check select spin cell tab tree menu toolbar hover key keys
                                  // entry middle press move release wheel close frame-close answer wait mark;
                                  // mouse and wheel, menu and toolbar steps may end with "window N"
  std::vector<std::string> args;  // words and quoted texts, in order
  int32_t line = 0;

  int32_t int_arg(std::size_t i) const;   // a programming error in the script when absent
  std::string text_arg(std::size_t i) const;
  bool has(std::size_t i) const { return i < args.size(); }
  // "r,c" or "x,y" argument.
  std::pair<int32_t, int32_t> pair_arg(std::size_t i) const;
};

struct Script {
  std::vector<ScriptStep> steps;
  std::size_t next = 0;
  bool done() const { return next >= steps.size(); }
};

// Parses a script; a malformed line stops with "script line N: ...".
Script parse_script(std::string_view text);

// What the program did, in order: one line an entry ("message field 1023->1003",
// "box Information Message | text", "file Open | *.pcr | 1", "command kedlo x.pcr").
class KitLog {
 public:
  KitLog() = default;
  KitLog(const KitLog&) = delete;
  KitLog& operator=(const KitLog&) = delete;
  ~KitLog();

  void add(const std::string& kind, const std::string& text);
  // Every line added from now on is also appended to the file at `path` as it comes, so a
  // run of the executable leaves what it showed for a test to read, even when it aborts. The
  // file is opened here and kept open, so that what a program shows while it holds every
  // descriptor it may have (a write that fails for want of one) still reaches the log.
  void mirror_to(const std::string& path);
  const std::vector<std::string>& lines() const { return lines_; }
  // Only the lines that begin with `kind` and a blank, without that prefix.
  std::vector<std::string> of(const std::string& kind) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  std::string mirror_;
  int mirror_fd_ = -1;  // the open file of mirror_, or -1
};

}  // namespace kit
