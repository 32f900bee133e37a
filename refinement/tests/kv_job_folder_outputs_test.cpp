// A job in another folder runs in the folder kv2k was started in: kv2k started in the folder
// above the job ("kv2k sub.d/pbso4", the job's whole path, a data file typed with the job's
// folder or without, a sequential series) with the control files of data/job_outputs/cases.tsv,
// which turn on each output a run can write (every value of Rpa, Prf, Hkl, Fou, Ppl, Ipr, Sym,
// Mat, Ana, Sho, Ls1 and Ioc that writes a file, on one pattern, on two, in a series), reads
// the data files the control file names from the folder it was started in, writes every output
// named after the job beside the job, every output named after a data file beside that file,
// and a file of a fixed name (edma.input) in the folder it was started in; a user's file of the
// name of every output of the job in the folder the command was typed in keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/format.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

struct Case {
  std::string name, job;  // job: "one", "two" or "series"
  std::string run_flags;  // Mat Pcr NLI Rpa Sym Sho
  std::vector<std::string> pattern_flags;  // Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana, one per pattern
  std::set<std::string> outputs;
};

std::vector<std::string> words(const std::string& text, char sep = ' ') {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s, sep);)
    if (!s.empty()) w.push_back(s);
  return w;
}

std::vector<Case> cases() {
  std::vector<Case> v;
  std::istringstream in(kv_test::read_text(murv_test::data_path("job_outputs/cases.tsv")));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> col = words(line, '\t');
    if (col.size() != 5) {
      ADD_FAILURE() << "not five columns: " << line;
      continue;
    }
    const std::vector<std::string> outs = words(col[4]);
    v.push_back({col[0], col[1], col[2], words(col[3], ','), {outs.begin(), outs.end()}});
  }
  return v;
}

// The values as a control-file line of four columns each.
std::string flag_line(const std::string& values) {
  std::string line;
  for (const std::string& w : words(values)) line += fio::line("(i4)", std::stoi(w));
  return line;
}

// The case's control file: the job's, with its flag lines replaced.
std::string control_file(const Case& c) {
  const std::string source = c.job == "two" ? murv_test::data_path("job_outputs/pbso4_two.pcr")
                                            : std::string(KV_SOURCE_DIR) + "/examples/pbso4/pbso4.pcr";
  std::istringstream in(kv_test::read_text(source));
  std::string out;
  int32_t run_line = 0, pattern_line = 0;
  for (std::string line; std::getline(in, line);) {
    if (run_line == 1) line = flag_line(c.run_flags);
    if (pattern_line >= 1 && pattern_line <= int32_t(c.pattern_flags.size()))
      line = flag_line(c.pattern_flags[std::size_t(pattern_line - 1)]) + "  !-> Patt#: " + std::to_string(pattern_line);
    run_line = line.starts_with("!Mat Pcr NLI Rpa Sym Sho") ? 1 : 0;
    pattern_line = line.starts_with("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana") ? 1 : pattern_line ? pattern_line +
        1 : 0;
    out += line + "\n";
  }
  return out;
}

// What a folder holds: each file's name and bytes ("/" for a folder).
std::map<std::string, std::string> contents(const fs::path& d) {
  std::map<std::string, std::string> m;
  for (const fs::directory_entry& e : fs::directory_iterator(d))
    m[e.path().filename().string()] = e.is_directory() ? "/" : kv_test::read_text(e.path());
  return m;
}

std::string names(const std::set<std::string>& s) {
  std::string t;
  for (const std::string& n : s) t += " " + n;
  return t;
}

// How the job is named on the command line.
struct Form {
  const char* what;
  bool whole_path;  // the job by its whole path, else from the folder typed in
  enum { Named, Typed_With_Job, Typed_Here } data;  // the data file as the control file names it, or given
};

std::vector<std::string> command(const Case& c, const Form& f, const fs::path& typed) {
  const std::string job = (f.whole_path ? typed.string() + "/" : std::string()) + "sub.d/pbso4";
  const std::string data = f.data == Form::Typed_With_Job ? "sub.d/" : "";
  if (c.job == "series") return {KV2K_PATH, "seq", job, data + "scan", "1", "2", "yyyyy", "n"};
  if (f.data == Form::Named) return {KV2K_PATH, job};
  return {KV2K_PATH, job, data + "pbso4n.dat"};
}

// Where an output of the case's list is written: named after a data file (its name up to the
// first "_" or "." is one of the data files'), after the job (it begins with the job's code),
// or a fixed name.
enum class Named_After { Data, Job, Fixed };
Named_After named_after(const std::string& out, const std::vector<std::string>& data) {
  for (const std::string& d : data) {
    const std::string stem = d.substr(0, d.find('.'));
    if (out.starts_with(stem) && out.find_first_of("_.", stem.size()) == stem.size()) return Named_After::Data;
  }
  return out.starts_with("pbso4") ? Named_After::Job : Named_After::Fixed;
}

TEST(JobInAnotherFolder, OutputsLandWhereTheirNamesPoint) {
  const fs::path example = fs::path(KV_SOURCE_DIR) / "examples/pbso4";
  const Form forms[] = {{"the job's path", false, Form::Named},
                        {"the data file typed with the job's folder", false, Form::Typed_With_Job},
                        {"the job's whole path", true, Form::Named},
                        {"the data file typed without a folder", false, Form::Typed_Here}};
  std::size_t turn = 0;
  for (const Case& c : cases()) {
    // Each case by the job's path and by one other form, in turn. A job of one pattern or two
    // reads the files its control file names, from the folder typed in, whatever data file
    // the command line gives (so typed with the job's folder it would be sought there in
    // vain), and a series is named by its data code.
    std::vector<const Form*> other;
    for (const Form& f : forms)
      if (&f != &forms[0] && !(c.job == "two" && f.data != Form::Named) &&
          !(c.job == "one" && f.data == Form::Typed_With_Job) &&
          !(c.job == "series" && f.data == Form::Typed_Here))
        other.push_back(&f);
    for (const Form* form : {&forms[0], other[turn++ % other.size()]}) {
      const Form& f = *form;
      SCOPED_TRACE(c.name + ", " + f.what);
      kv_test::Temp_Dir top;
      const fs::path typed = fs::path(top.dir()) / "start", job = typed / "sub.d";
      fs::create_directories(job);
      kv_test::write_text(job / "pbso4.pcr", control_file(c));
      // The data files: beside the job when typed with its folder, else in the folder typed in.
      const fs::path data_folder = f.data == Form::Typed_With_Job ? job : typed;
      const std::vector<std::string> data = c.job == "series" ? std::vector<std::string>{"scan1.dat", "scan2.dat"}
                                            : c.job == "two"  ? std::vector<std::string>{"pbso4n.dat", "pbso4x.dat"}
                                                              : std::vector<std::string>{"pbso4n.dat"};
      std::map<fs::path, std::set<std::string>> expected{{job, {"pbso4.pcr"}}, {typed, {}}};
      for (std::size_t i = 0; i < data.size(); ++i) {
        fs::copy_file(example / (c.job == "two" && i == 1 ? "pbso4x.dat" : "pbso4n.dat"), data_folder / data[i]);
        expected[data_folder].insert(data[i]);
      }
      // A user's file of the name of every output of the job in the folder typed in.
      for (const std::string& out : c.outputs)
        if (named_after(out, data) == Named_After::Job) {
          kv_test::write_text(typed / out, "a user's " + out + "\n");
          expected[typed].insert(out);
        }
      const std::map<std::string, std::string> before = contents(typed);
      for (const std::string& out : c.outputs) {
        const Named_After a = named_after(out, data);
        expected[a == Named_After::Job ? job : a == Named_After::Data ? data_folder : typed].insert(out);
      }
      expected[typed].insert("sub.d");

      fio::ProcessOptions o;
      o.working_directory = typed.string();
      o.stdout_path = (fs::path(top.dir()) / "run.log").string();
      o.stderr_to_stdout = true;
      const fio::ProcessResult run = fio::start_process(command(c, f, typed), o);
      const std::string log = kv_test::read_text(fs::path(top.dir()) / "run.log");
      ASSERT_TRUE(run.finished && run.exit_code == 0) << log;

      for (const auto& [name, bytes] : contents(typed))
        if (before.count(name) && named_after(name, data) == Named_After::Job && before.at(name) != bytes)
          ADD_FAILURE() << "the user's " << name << " was replaced";
      for (const auto& [folder, want] : expected) {
        std::set<std::string> found;
        for (const auto& [name, bytes] : contents(folder)) found.insert(name);
        EXPECT_EQ(found, want) << folder.filename() << " holds" << names(found) << "; not" << names(want);
      }
    }
  }
}

// A code typed at the prompt is run as typed too, and so is another problem of the session:
// "sub.d/pbso4" writes its outputs beside the job and reads the data file its control file
// names from the folder the program was started in, and the next job, "pbso4", is the one of
// that folder. A log named on the command line is written where its name points.
TEST(JobInAnotherFolder, PromptedJobsAndTheLogRunWhereTheProgramStarted) {
  const fs::path example = fs::path(KV_SOURCE_DIR) / "examples/pbso4";
  const struct Run {
    const char* what;
    std::vector<std::string> args;
    const char* answers;
    std::vector<std::string> written;  // beside the folder typed in, "sub.d/" for the job's
  } runs[] = {
      {"two jobs typed at the prompt", {KV2K_PATH}, "sub.d/pbso4\na\npbso4\n\n",
       {"sub.d/pbso4.out", "sub.d/pbso4.sum", "sub.d/pbso4.prf", "pbso4.out", "pbso4.sum", "pbso4.prf"}},
      {"a log named on the command line", {KV2K_PATH, "sub.d/pbso4", "pbso4n.dat", "sub.d/run"}, "",
       {"sub.d/pbso4.out", "sub.d/pbso4.sum", "sub.d/pbso4.prf", "sub.d/run.log"}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    kv_test::Temp_Dir top;
    const fs::path typed = fs::path(top.dir()) / "start";
    fs::create_directories(typed / "sub.d");
    fs::copy_file(example / "pbso4.pcr", typed / "sub.d/pbso4.pcr");
    fs::copy_file(example / "pbso4.pcr", typed / "pbso4.pcr");
    fs::copy_file(example / "pbso4n.dat", typed / "pbso4n.dat");
    kv_test::write_text(fs::path(top.dir()) / "answers.txt", r.answers);
    fio::ProcessOptions o;
    o.working_directory = typed.string();
    o.stdin_path = (fs::path(top.dir()) / "answers.txt").string();
    o.stdout_path = (fs::path(top.dir()) / "run.log").string();
    o.stderr_to_stdout = true;
    const fio::ProcessResult run = fio::start_process(r.args, o);
    const std::string log = kv_test::read_text(fs::path(top.dir()) / "run.log");
    ASSERT_TRUE(run.finished && run.exit_code == 0) << log;
    for (const std::string& name : r.written) EXPECT_TRUE(fs::is_regular_file(typed / name)) << name << "\n" << log;
    EXPECT_FALSE(fs::exists(typed / "sub.d/pbso4n.dat"));
  }
}

#endif

}  // namespace
