/*
 * Turns a table of named damages into runs of a real program and holds each outcome to the table's
 * rules. The small functions at the top either change a text or return closures that a case
 * stores; run_damage_table calls them at fixed moments: the damage while the inputs are written,
 * the surroundings after that, the further check once the run has ended. run_damage_table and
 * run_in_deep_folder both start the program through run_limited, which kills it past the time
 * limit. The good job has to run before the damaged ones, because its outputs are kept for
 * comparison with the cases that close descriptors.
 */
#include "murvlib/tests/damage_support.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include "murvlib/tests/fixture_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace murv_test {

namespace {

// An output without its lines of CPU time, which differ from one run of the same job to the
// next on a busy machine.
std::string without_cpu_times(const std::string& text) {
  std::string kept;
  std::size_t from = 0;
  while (from < text.size()) {
    // The end lies one past the newline, so a kept line keeps its own newline and a last line
    // without one is still handled: "a\nb" is taken as "a\n" and then "b".
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(from, end - from);
    if (line.find("CPU-") == std::string::npos) kept += line;
    from = end;
  }
  return kept;
}

}  // namespace

std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    // The failure is not fatal: the text goes back unchanged and the run still takes place, with
    // the test already marked as failed.
    ADD_FAILURE() << "the input holds no \"" << from << "\" to damage";
    return text;
  }
  return text.substr(0, at) + to + text.substr(at + from.size());
}

std::function<std::string(const std::string&)> replacing(const std::string& from, const std::string& to) {
  // Both strings are captured by copy, since the closure is stored in a case and called long after
  // the arguments are gone.
  return [=](const std::string& t) { return replaced(t, from, to); };
}

std::string cut_short(const std::string& text) { return text.substr(0, text.size() / 2); }

std::string emptied(const std::string&) { return {}; }

std::string unchanged(const std::string& text) { return text; }

std::string with_byte_order_mark(const std::string& text) { return "\xEF\xBB\xBF" + text; }

std::function<void(const ScratchDir&)> folder_in_place_of(const std::string& name) {
  return [name](const ScratchDir& d) {
    // The input has already been written when the surroundings are set, and neither a folder nor a
    // link can be created under a name still in use, so the file goes first.
    std::filesystem::remove(d.path(name));
    std::filesystem::create_directory(d.path(name));
  };
}

std::function<void(const ScratchDir&)> device_in_place_of(const std::string& name, const std::string& device) {
  return [name, device](const ScratchDir& d) {
    std::filesystem::remove(d.path(name));
    std::filesystem::create_symlink(device, d.path(name));
  };
}

std::function<void(const ScratchDir&)> link_loop_in_place_of(const std::string& name) {
  return [name](const ScratchDir& d) {
    std::filesystem::remove(d.path(name));
    // The target is the bare name, which the system resolves from the folder holding the link, so
    // the link leads back to itself.
    std::filesystem::create_symlink(name, d.path(name));
  };
}

std::function<void(const ScratchDir&)> older_file(const std::string& name, const std::string& text) {
  return [name, text](const ScratchDir& d) { d.file(name, text); };
}

std::function<std::string(const ScratchDir&)> still_holds(const std::string& name, const std::string& text) {
  return [name, text](const ScratchDir& d) -> std::string {
    // Absence is told apart from a changed text, so the message says which of the two happened.
    if (!d.has(name)) return name + " is gone";
    return d.read(name) == text ? "" : name + " is not the older file it was";
  };
}

std::function<void(const ScratchDir&)> hard_link_to(const std::string& name, const std::string& target) {
  return [name, target](const ScratchDir& d) { std::filesystem::create_hard_link(d.path(target), d.path(name)); };
}

std::function<void(const ScratchDir&)> symbolic_link_to(const std::string& name, const std::string& target) {
  return [name, target](const ScratchDir& d) { std::filesystem::create_symlink(target, d.path(name)); };
}

std::function<std::string(const ScratchDir&)> input_kept_nothing_written(const std::string& input,
                                                                          const std::string& text,
                                                                          const std::vector<std::string>& outputs) {
  return [input, text, outputs](const ScratchDir& d) -> std::string {
    // The input is checked before the outputs: when it was replaced, that fault is the one
    // returned.
    if (const std::string fault = still_holds(input, text)(d); !fault.empty()) return fault;
    for (const std::string& out : outputs)
      if (d.has(out)) return out + " was written";
    return "";
  };
}

// Only whole words count, a word being an unbroken run of letters. "-Inf" and "1.0NaN" are hits
// because a sign or a digit ends the word before them, while "info" is read as one longer word and
// passes.
bool holds_non_finite(const std::string& text) {
  // The cast to unsigned char is needed because isalpha is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  auto letter = [&](std::size_t i) { return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); };
  for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
    if (i > 0 && letter(i - 1)) continue;
    std::string w;
    for (std::size_t k = i; k < text.size() && letter(k); ++k) w += char(
        std::tolower(static_cast<unsigned char>(text[k])));
    if (w == "nan" || w == "inf" || w == "infinity") return true;
  }
  return false;
}

namespace {

struct RunOutcome {
  bool hung = false;
  int32_t exit_code = -1;
  int32_t signal = 0;
  std::string console;
};

// The run works in `work` (the scratch folder itself when empty); its console and typed input
// stand in the scratch folder.
RunOutcome run_limited(const DamageTable& t, const DamageCase* c, const ScratchDir& dir,
                       const std::filesystem::path& work = {}) {
  fio::ProcessOptions o;
  // The start does not wait for the end, so that the polling loop below can apply the time limit.
  o.wait = false;
  o.working_directory = work.empty() ? dir.dir().string() : work.string();
  o.stdout_path = dir.path("console.txt");
  o.stderr_to_stdout = true;
  if (t.console_input.empty()) o.empty_stdin = true;
  else o.stdin_path = dir.file("typed.txt", t.console_input);
  std::vector<std::string> argv{t.program};
  if (c && (c->closing || c->before)) {
    const std::string script = c->before ? std::string(c->before) + "; " : std::string();
    // With before "ulimit -n 6" and closing "1>&-" the script reads: ulimit -n 6; exec "$@" 1>&-.
    // The word "sh" fills $0, so the program and its arguments become "$@" without further
    // quoting. The exec replaces the shell, so the process polled and killed below is the program
    // itself, and its status and signal are its own.
    argv = {"/bin/sh", "-c", script + "exec \"$@\" " + (c->closing ? c->closing : ""), "sh", t.program};
  }
  const std::vector<std::string>& args = c && !c->args.empty() ? c->args : t.args;
  argv.insert(argv.end(), args.begin(), args.end());
  const fio::ProcessResult started = fio::start_process(argv, o);
  RunOutcome r;
  // A run that never started keeps the exit code -1, which matches neither of the statuses a
  // caller accepts.
  if (!started.status.ok()) {
    ADD_FAILURE() << started.status.message;
    return r;
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(t.seconds);
  fio::ProcessResult p = fio::poll_process(started.pid);
  while (!p.finished && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    p = fio::poll_process(started.pid);
  }
  if (!p.finished) {
    r.hung = true;
    ::kill(started.pid, SIGKILL);
    // Waiting after the kill collects the ended child. The signal may then be that of the kill, so
    // callers test hung before signal.
    p = fio::wait_process(started.pid);
  }
  r.exit_code = p.exit_code;
  r.signal = p.signal;
  r.console = dir.read("console.txt");
  return r;
}

}  // namespace

void run_damage_table(const DamageTable& t, const std::vector<DamageCase>& cases) {
  std::map<std::string, std::string> good_outputs;
  // A null case is the good job. A failed ASSERT leaves only this lambda, so the cases that follow
  // still run.
  const auto run_case = [&](const DamageCase* c) {
    ScratchDir dir("damage");
    for (const auto& [name, text] : t.inputs) dir.file(name, c && name == c->file ? c->damage(text) : text);
    if (c && c->surroundings) c->surroundings(dir);
    const RunOutcome r = run_limited(t, c, dir);
    const std::string shown = "console:\n" + r.console;
    ASSERT_FALSE(r.hung) << "still running after " << t.seconds << " s\n" << shown;
    ASSERT_EQ(r.signal, 0) << shown;
    // The rule is chosen in this order: a run that must succeed needs status 0; a case with a
    // refusal text needs status 1 and that text; a remaining case may end with 0, or with 1 if the
    // console names the file.
    if (c == nullptr || c->ends_normally) {
      ASSERT_EQ(r.exit_code, 0) << (c ? "a job that must run" : "the good job") << "\n" << shown;
    } else if (!c->refusal.empty()) {
      EXPECT_EQ(r.exit_code, 1) << shown;
      EXPECT_NE(r.console.find(c->refusal), std::string::npos) << "no \"" << c->refusal << "\"\n" << shown;
    } else if (r.exit_code != 0) {
      EXPECT_EQ(r.exit_code, 1) << shown;
      EXPECT_NE(r.console.find(c->file), std::string::npos) << "the refusal names no " << c->file << "\n" << shown;
    }
    // The console's lines say why; no line after them repeats it on standard error.
    if (r.exit_code != 0) {
      EXPECT_EQ(r.console.find(": the run failed (exit status"), std::string::npos) << shown;
    }
    if (c && !c->absent.empty()) {
      EXPECT_EQ(r.console.find(c->absent), std::string::npos) << "\"" << c->absent << "\" shown\n" << shown;
    }
    if (c && c->more) {
      EXPECT_EQ(c->more(dir), "") << shown;
    }
    if (c && !c->shown.empty()) {
      std::string all = r.console;
      // An output that was not written adds nothing to the search, so the text can still be found
      // in the console of a refused run.
      for (const std::string& out : t.outputs) all += dir.has(out) ? dir.read(out) : std::string();
      EXPECT_NE(all.find(c->shown), std::string::npos) << "no \"" << c->shown << "\" in the console or outputs\n" <<
          shown;
    }
    // Outputs are examined after a normal end only, as a refused run need not have written them.
    if (r.exit_code == 0) {
      for (const std::string& out : t.outputs) {
        EXPECT_FALSE(holds_non_finite(dir.read(out))) << out << " holds a value that is not finite\n" << shown;
        if (c == nullptr) {
          good_outputs[out] = dir.read(out);
        } else if (c->closing) {
          // A file opened while a standard descriptor is closed can receive that descriptor's
          // number, and console text would then land in it. Comparing with the good job's output
          // reveals this.
          EXPECT_EQ(without_cpu_times(dir.read(out)), without_cpu_times(good_outputs[out]))
              << out << " is not the good job's (but for its CPU times)\n" << shown;
        }
      }
    }
  };
  {
    SCOPED_TRACE("the good job");
    run_case(nullptr);
  }
  for (const DamageCase& c : cases) {
    // The null test comes first because a string_view cannot be built from a null pointer.
    if (!descriptor_limits_run && c.before && std::string_view(c.before).find("ulimit -n") != std::string_view::npos)
      continue;
    SCOPED_TRACE(c.name + " in " + c.file);
    run_case(&c);
  }
}

void run_in_deep_folder(const DamageTable& t, const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  ScratchDir top("deep");
  const fs::path deep = deep_folder(top);
  ASSERT_GE(deep.string().size(), 300u);
  const auto placed = [&](std::string s) {
    // Each "{folder}", eight characters long, gives way to the full path, in the inputs as well as
    // in the arguments.
    for (std::size_t at = s.find("{folder}"); at != std::string::npos; at = s.find("{folder}", at))
      s.replace(at, 8, deep.string());
    return s;
  };
  for (const auto& [name, text] : t.inputs) std::ofstream(deep / name, std::ios::binary) << placed(text);
  // The copy keeps the program, console input and time limit; its arguments are replaced entirely
  // by those passed in, even when these are empty.
  DamageTable in_deep = t;
  in_deep.args.clear();
  for (const std::string& a : args) in_deep.args.push_back(placed(a));
  const RunOutcome r = run_limited(in_deep, nullptr, top, deep);
  const std::string shown = "in " + deep.string() + "\nconsole:\n" + r.console;
  ASSERT_TRUE(!r.hung && r.signal == 0 && r.exit_code == 0) << "the good job did not end normally\n" << shown;
  for (const std::string& out : t.outputs) EXPECT_TRUE(fs::exists(deep / out)) << "no " << out << "\n" << shown;
  // The run works in the deep folder while its console and typed input stand in the top one, so
  // these two names are exempt from the search.
  for (const fs::path& p : written_outside(top, deep, {"console.txt", "typed.txt"}))
    ADD_FAILURE() << p << " was written outside the job folder\n" << shown;
}

}  // namespace murv_test
