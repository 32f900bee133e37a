// Script parser and the kit log.
#include "kit/core/script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "kit/core/dialog_model.h"

namespace kit {

namespace {

// Since this never returns, callers use their values afterwards without a further check;
// usage_error must not return either.
[[noreturn]] void script_fault(int32_t line, const std::string& what) {
  usage_error("script line " + std::to_string(line) + ": " + what);
}

// parse_script refuses a verb absent from this list, so a new action has to be entered here before
// a script can use it.
constexpr const char* verbs[] = {"type", "click", "check", "select", "spin", "cell", "tab", "tree", "menu", "hover",
                                 "toolbar", "press", "move", "release", "wheel", "close", "answer", "wait", "mark",
                                 "shot", "raise", "windows", "screen", "key", "keys", "entry", "middle", "frame-close",
                                 "paste"};

bool known_verb(const std::string& v) {
  for (const char* w : verbs)
    if (v == w) return true;
  return false;
}

// The whole word must be a decimal number in range: "12x", "+3", " 5", an empty word and a value
// too large for 32 bits all stop the script.
int32_t parse_int(const std::string& s, int32_t line) {
  int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) script_fault(line, "'" + s + "' is not a number");
  return v;
}

}  // namespace

// Positions count from 0 but the message counts from 1: a missing args[0] is reported as argument
// 1.
int32_t ScriptStep::int_arg(std::size_t i) const {
  if (!has(i)) script_fault(line, verb + " needs argument " + std::to_string(i + 1));
  return parse_int(args[i], line);
}

std::string ScriptStep::text_arg(std::size_t i) const {
  if (!has(i)) script_fault(line, verb + " needs argument " + std::to_string(i + 1));
  return args[i];
}

// Splits at the first comma, so "12,5" gives {12, 5}. Both halves go through parse_int, so a blank
// after the comma or a third number stops the script.
std::pair<int32_t, int32_t> ScriptStep::pair_arg(std::size_t i) const {
  std::string s = text_arg(i);
  auto comma = s.find(',');
  if (comma == std::string::npos) script_fault(line, "'" + s + "' is not a pair a,b");
  return {parse_int(s.substr(0, comma), line), parse_int(s.substr(comma + 1), line)};
}

Script parse_script(std::string_view text) {
  Script out;
  int32_t line_no = 0;
  std::size_t pos = 0;
  // `<=` with pos = end + 1 ends the loop after a last line without a newline; a text that ends in
  // a newline only gains one empty line, which adds no step.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    ScriptStep step;
    step.line = line_no;
    std::size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        // Reached only where a word would begin, so the '#' in a#b stays part of the word.
        break;
      } else if (c == '"') {
        std::string word;
        ++i;
        while (i < line.size() && line[i] != '"') {
          if (line[i] == '\\' && i + 1 < line.size()) ++i;
          word += line[i++];
        }
        if (i >= line.size()) script_fault(line_no, "unterminated text");
        ++i;
        // Quoted text is always an argument, even when empty, and is never taken as the verb.
        step.args.push_back(word);
      } else {
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        if (step.verb.empty()) step.verb = word;
        else step.args.push_back(word);
      }
    }
    // Blank and comment lines give no step but were counted, so the line numbers in messages match
    // the script.
    if (step.verb.empty()) {
      if (!step.args.empty()) script_fault(line_no, "a line starts with a verb");
      continue;
    }
    if (!known_verb(step.verb)) script_fault(line_no, "unknown action '" + step.verb + "'");
    out.steps.push_back(std::move(step));
  }
  return out;
}

namespace {

// The log's file, opened to append: the runs of a chain (a program and those it starts) add
// to one log, each line with one write.
int open_log_file(const std::string& path) {
  // O_APPEND puts each write at the file's current end, so programs sharing the log do not
  // overwrite one another; O_CLOEXEC keeps the descriptor from the programs this one starts.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

}  // namespace

KitLog::~KitLog() {
  if (mirror_fd_ >= 0) ::close(mirror_fd_);
}

// An empty path stops the mirroring. The path is kept even when opening fails, because add needs
// it to try again. Lines added earlier are not copied to the new file.
void KitLog::mirror_to(const std::string& path) {
  if (mirror_fd_ >= 0) ::close(mirror_fd_);
  mirror_ = path;
  mirror_fd_ = path.empty() ? -1 : open_log_file(path);
}

void KitLog::add(const std::string& kind, const std::string& text) {
  // Kept in memory first, so lines() and of() have the entry whatever happens to the file.
  lines_.push_back(kind + " " + text);
  if (mirror_.empty()) return;
  // A file that could not be opened when the log began is tried again at each line.
  if (mirror_fd_ < 0) mirror_fd_ = open_log_file(mirror_);
  if (mirror_fd_ < 0) return;
  const std::string line = lines_.back() + '\n';
  // A write may take only part of the line, so the rest is sent from `done` on. An interrupted
  // write is repeated; any other failure gives up the rest of this line without stopping the
  // program.
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(mirror_fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The blank after the kind is checked too, so "box" does not match a line of kind "boxes". For
// "file", the line "file Open | *.pcr | 1" gives "Open | *.pcr | 1".
std::vector<std::string> KitLog::of(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.size() > kind.size() && l.compare(0, kind.size(), kind) == 0 && l[kind.size()] == ' ')
      out.push_back(l.substr(kind.size() + 1));
  return out;
}

}  // namespace kit
