// Every console program that names its outputs from its arguments or its job, run on its
// shipped example with an output named as one of the run's inputs, and with a fault that
// stops the run early: the control file names a reflection file that is not there, a line of
// the control file is wrong before it names its files, the job is read from the folder above
// or through a link to its folder. Each run is refused before anything is written: status 1,
// the program's refusal naming both files, the input as it was and no file made or changed
// in the job's folder (a failed run once wrote its listing over the control file it read).
// kv2k's log of a run that stops before its control file names its files replaces no file
// that could be one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/open_files_limit.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_whole(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The first occurrence of from in the file replaced by to (a failure when there is none).
void replace_in(const fs::path& p, const std::string& from, const std::string& to) {
  std::string text = read_whole(p);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " is not in " << p;
  write_whole(p, text.replace(at, from.size(), to));
}

// What the folder holds, every file and link under it by its path there, with its content.
std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> held;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) held[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) held[name] = read_whole(it->path());
  }
  return held;
}

struct OverInput {
  const char* name;
  const char* program;
  const char* example;  // its folder in examples/, copied into the job's folder
  const char* job;      // the job's folder in the run's folder ("" for the run's folder)
  std::vector<std::string> args;
  std::function<void(const fs::path&)> setup;  // on the run's folder, after the copy
  std::string refusal;
  std::string kept;  // the input named as an output, from the run's folder
};

const std::vector<OverInput>& cases() {
  const auto copy = [](const std::string& from, const std::string& to) {
    return [from, to](const fs::path& d) { fs::copy_file(d / from, d / to); };
  };
  // The job pbso4 made one of the two patterns of the repository's two-pattern control file
  // (the example's data files pbso4n.dat and pbso4x.dat) with the data file of pattern p
  // named name, then more.
  const auto name_data = [](int p, const std::string& name, std::function<void(const fs::path&)> more) {
    return [p, name, more](const fs::path& d) {
      const fs::path two = fs::path(KV_SOURCE_DIR) / "refinement" / "tests" / "data" / "job_outputs" / "pbso4_two.pcr";
      if (p == 2) fs::copy_file(two, d / "pbso4.pcr", fs::copy_options::overwrite_existing);
      const std::string was = p == 2 ? "\npbso4x.dat\n" : "\npbso4n.dat\n";
      replace_in(d / "pbso4.pcr", was, "\n" + name + "\n");
      more(d);
    };
  };
  static const std::vector<OverInput> table = {
      {"orvast: the listing named as the control file, the reflection file missing", "orvast", "rutile", "",
       {"rutile", "rutile.inp"}, [](const fs::path& d) { fs::remove(d / "rutile.fou"); },
       "Cannot open file 'rutile.inp': it would replace the input file 'rutile.inp' of this run", "rutile.inp"},
      // The control file names rutile.fou, read from the folder the run started in, where none
      // stands.
      {"orvast: the same from the folder above", "orvast", "rutile", "sub", {"sub/rutile", "sub/rutile.inp"}, {},
       "Cannot open file 'sub/rutile.inp': it would replace the input file 'sub/rutile.inp' of this run",
       "sub/rutile.inp"},
      {"orvast: the same through a link to the job's folder", "orvast", "rutile", "sub",
       {"link/rutile", "sub/rutile.inp"}, [](const fs::path& d) { fs::create_directory_symlink("sub", d / "link"); },
       "Cannot open file 'sub/rutile.inp': it would replace the input file 'link/rutile.inp' of this run",
       "sub/rutile.inp"},
      {"orvast: the listing named as the reflection file, a wrong line before the control file names it", "orvast",
       "rutile", "", {"rutile", "rutile.fou"},
       [](const fs::path& d) { replace_in(d / "rutile.inp", "cell  4.5937 4.5937 2.9587 90 90 90", "cell 1 2"); },
       "Cannot open file 'rutile.fou': it would replace the input file 'rutile.fou' of this run", "rutile.fou"},
      {"kv2k: the listing named as the data file, a wrong line in the control file", "kv2k", "pbso4", "",
       {"pbso4", "pbso4.out"},
       [copy](const fs::path& d) {
         copy("pbso4n.dat", "pbso4.out")(d);
         replace_in(d / "pbso4.pcr", "   1   0   1   0   0   0   0", "   1   0   x   0   0   0   0");
       },
       "Cannot open file 'pbso4.out': it would replace the input file 'pbso4.out' of this run", "pbso4.out"},
      {"kv2k: the summary named as the data file, from the folder above", "kv2k", "pbso4", "sub",
       {"sub/pbso4", "sub/pbso4.sum"}, copy("sub/pbso4n.dat", "sub/pbso4.sum"),
       "Cannot open file 'sub/pbso4.sum': it would replace the input file 'sub/pbso4.sum' of this run",
       "sub/pbso4.sum"},
      {"kv2k: the log named as the data file", "kv2k", "pbso4", "", {"pbso4", "run.log", "run"},
       copy("pbso4n.dat", "run.log"),
       "Cannot open file 'run.log': it would replace the input file 'run.log' of this run", "run.log"},
      // The control file names its own data file, pbso4n.dat, and sets the typed one aside: the
      // typed file is an input all the same, and the profile pbso4.prf would replace it.
      {"kv2k: the profile named as the typed data file that the control file sets aside", "kv2k", "pbso4", "",
       {"pbso4", "pbso4.prf"}, copy("pbso4n.dat", "pbso4.prf"),
       "Cannot open file 'pbso4.prf': it would replace the input file 'pbso4.prf' of this run", "pbso4.prf"},
      // The log is opened before the control file is read: it is never put over the data file
      // the control file then names, nor are the listings made.
      {"kv2k: the log named as the data file the control file names", "kv2k", "pbso4", "",
       {"pbso4", "pbso4n.dat", "pbso4n"}, name_data(1, "pbso4n.log", copy("pbso4n.dat", "pbso4n.log")),
       "Cannot open file 'pbso4n.log': it would replace the input file 'pbso4n.log' of this run", "pbso4n.log"},
      {"kv2k: the same, the control file wrong after its data lines", "kv2k", "pbso4", "",
       {"pbso4", "pbso4n.dat", "pbso4n"},
       name_data(1, "pbso4n.log",
                 [copy](const fs::path& d) {
                   copy("pbso4n.dat", "pbso4n.log")(d);
                   replace_in(d / "pbso4.pcr", " 20  0.10  1.00", " 2x  0.10  1.00");
                 }),
       "Cannot open file 'pbso4n.log': it would replace the input file 'pbso4n.log' of this run", "pbso4n.log"},
      // The log typed through a link to the run's folder is the file of the second pattern.
      {"kv2k: the log named as the data file of pattern 2, through a link to its folder", "kv2k", "pbso4", "",
       {"pbso4", "pbso4n.dat", "link/pbso4x"},
       name_data(2, "pbso4x.log",
                 [copy](const fs::path& d) {
                   copy("pbso4x.dat", "pbso4x.log")(d);
                   fs::create_directory_symlink(".", d / "link");
                 }),
       "Cannot open file 'link/pbso4x.log': it would replace the input file 'pbso4x.log' of this run",
       "pbso4x.log"},
      // The control file of the job dout names the job's listing as its data file.
      {"kv2k: the listing named as the data file the control file names", "kv2k", "pbso4", "", {"dout"},
       [copy](const fs::path& d) {
         copy("pbso4.pcr", "dout.pcr")(d);
         replace_in(d / "dout.pcr", "\npbso4n.dat\n", "\ndout.out\n");
         copy("pbso4n.dat", "dout.out")(d);
       },
       "Cannot open file 'dout.out': it would replace the input file 'dout.out' of this run", "dout.out"},
      // The series of the code x1 over the data files x1.log ... logs its runs in x1.log.
      {"kv2k: a series' log named as its data file", "kv2k", "pbso4", "", {"seq", "x1", "x.log", "1", "1"},
       [copy](const fs::path& d) {
         copy("pbso4.pcr", "x1.pcr")(d);
         copy("pbso4n.dat", "x1.log")(d);
       },
       "Cannot open file 'x1.log': it would replace the input file 'x1.log' of this run", "x1.log"},
      {"pilvore: the reflections named as an output, the reflection file cut short", "pilvore", "p21c", "", {"p21c"},
       [](const fs::path& d) {
         replace_in(d / "p21c.red", "INPFIL p21c.hkl", "INPFIL p21c.int");
         const std::string hkl = read_whole(d / "p21c.hkl");
         write_whole(d / "p21c.int", hkl.substr(0, hkl.size() / 2));
       },
       "Cannot open file 'p21c.int': it would replace the input file 'p21c.int' of this run", "p21c.int"},
      {"hoskarin: the job named as its result file, the job cut short", "hoskarin", "hoskarin", "", {"mono.kup"},
       [](const fs::path& d) { write_whole(d / "mono.kup", read_whole(d / "mono.cfl").substr(0, 40)); },
       "Cannot open file 'mono.kup': it would replace the input file 'mono.kup' of this run", "mono.kup"},
      {"hadrixon: the input named as the output, the input cut short", "hadrixon", "water", "", {"water.tpcr"},
       [](const fs::path& d) { write_whole(d / "water.tpcr", read_whole(d / "water.cfl").substr(0, 40)); },
       "Cannot open file 'water.tpcr': it would replace the input file 'water.tpcr' of this run", "water.tpcr"},
      {"vandrosk: the job named as its basis file, a wrong line", "vandrosk", "mnf2", "", {"mnf2.kv"},
       [](const fs::path& d) { write_whole(d / "mnf2.kv", read_whole(d / "mnf2.cfl") + "KVEC x y z\n"); },
       "Cannot open file 'mnf2.kv': it would replace the input file 'mnf2.kv' of this run", "mnf2.kv"},
  };
  return table;
}

std::string program_path(const std::string& program) {
  static const std::map<std::string, std::string> paths = {
      {"kv2k", KV2K_PATH},         {"orvast", ORVAST_PATH},     {"pilvore", PILVORE_PATH},
      {"hoskarin", HOSKARIN_PATH}, {"hadrixon", HADRIXON_PATH}, {"vandrosk", VANDROSK_PATH},
  };
  return paths.at(program);
}

TEST(OutputsOverInputs, EachRunIsRefusedBeforeAnythingIsWritten) {
  for (const OverInput& c : cases()) {
    SCOPED_TRACE(c.name);
    const murv_test::ScratchDir scratch("over_input");
    const fs::path run = scratch.dir() / "run";
    fs::create_directories(run / c.job);
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "examples" / c.example))
      fs::copy_file(e.path(), run / c.job / e.path().filename());
    if (c.setup) c.setup(run);
    const std::string input = read_whole(run / c.kept);
    ASSERT_FALSE(input.empty());
    const std::map<std::string, std::string> before = contents(run);
    std::vector<std::string> argv{program_path(c.program)};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    fio::ProcessOptions o;
    o.working_directory = run.string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    o.stdin_path = scratch.file("enter.txt", "\n\n");  // the Enter some programs wait for at their end
    const fio::ProcessResult ran = fio::start_process(argv, o);
    const std::string console = scratch.read("console.txt");
    EXPECT_TRUE(ran.finished && ran.signal == 0 && ran.exit_code == 1)
        << "status " << ran.exit_code << ", signal " << ran.signal << ":\n" << console;
    EXPECT_NE(console.find(c.refusal), std::string::npos) << console;
    EXPECT_EQ(read_whole(run / c.kept), input) << c.kept << " was replaced";
    const std::map<std::string, std::string> after = contents(run);
    for (const auto& [name, text] : after) {
      const auto was = before.find(name);
      EXPECT_TRUE(was != before.end() && was->second == text) << name << " was written by the refused run";
    }
    EXPECT_EQ(after.size(), before.size()) << console;
  }
}

// A series of kv2k keeps the profile of each data file under the data file's name: over data
// files named d1.prf and d2.prf that copy would replace each data file once its run is done.
// It is refused as a copy that cannot be made, and the series goes on.
TEST(OutputsOverInputs, ASeriesKeepsNoOutputOverItsDataFiles) {
  const murv_test::ScratchDir scratch("series_over_input");
  const fs::path run = scratch.dir() / "run";
  fs::create_directories(run);
  const fs::path example = fs::path(KV_SOURCE_DIR) / "examples" / "pbso4";
  fs::copy_file(example / "pbso4.pcr", run / "pbso4.pcr");
  const std::string data = read_whole(example / "pbso4n.dat");
  for (const char* name : {"d1.prf", "d2.prf"}) write_whole(run / name, data);
  fio::ProcessOptions o;
  o.working_directory = run.string();
  o.stdout_path = scratch.path("console.txt");
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  const fio::ProcessResult ran =
      fio::start_process({KV2K_PATH, "seq", "pbso4", "d.prf", "1", "2", "y", "n", "n", "n", "n", "n"}, o);
  const std::string console = scratch.read("console.txt");
  EXPECT_TRUE(ran.ok()) << "status " << ran.exit_code << ", signal " << ran.signal << ":\n" << console;
  for (const char* name : {"d1.prf", "d2.prf"}) {
    EXPECT_EQ(read_whole(run / name), data) << name << " was replaced";
    const std::string refused = " => The file pbso4.prf could not be copied to " + std::string(name) +
                                ": it would replace the input file '" + name + "' of this run, which is left as it was";
    EXPECT_NE(console.find(refused), std::string::npos) << console;
  }
}

// kv2k's log is opened before the control file is read. A run that stops before the control
// file names its files (a wrong line before its data-file lines; no descriptor left to open the
// control file, or the listing) does not know its inputs: its log is put in place only where no
// file stood or over the log of an earlier run of the job, and otherwise the file of its name
// is left as it was and the log's text, the reason of the stop with it, goes to the console.
struct EarlyStop {
  const char* name;
  const char* data_line;          // the control file's data-file line
  std::vector<std::string> args;  // kv2k's
  const char* log;                // the log's file
  const char* stands;             // under the log's name before the run: "data", "log" or ""
  std::string limit;              // a shell line run before kv2k, "" for none
  std::string reason;
};

std::vector<EarlyStop> early_stops() {
  const std::vector<std::string> job{"pbso4", "pbso4n", "pbso4n"};
  const std::string wrong_line = "FindFMT: invalid character in a numeric field !";
  std::vector<EarlyStop> table = {
      {"a wrong line, the log named as the data file", "pbso4n.log", job, "pbso4n.log", "data", "", wrong_line},
      {"the same with a data file typed that does not stand", "pbso4.log", {"pbso4", "x", "pbso4"}, "pbso4.log",
       "data", "", wrong_line},
      {"a wrong line over the log of an earlier run", "pbso4n.dat", job, "pbso4n.log", "log", "", wrong_line},
      {"a wrong line, no file under the log's name", "pbso4n.dat", job, "pbso4n.log", "", "", wrong_line},
  };
#if !defined(__SANITIZE_ADDRESS__)
  // One descriptor beside those held: the log's takes it, and the control file does not open;
  // three: the listing does not open.
  table.push_back({"no descriptor left for the control file", "pbso4n.log", job, "pbso4n.log", "data",
                   murv_test::open_files_beyond_held(1),
                   "Error opening file: pbso4.pcr Unit: 1 (pbso4.pcr cannot be opened: Too many open files)"});
  table.push_back({"no descriptor left for the listing", "pbso4n.log", job, "pbso4n.log", "data",
                   murv_test::open_files_beyond_held(3),
                   "Error opening file: pbso4.out Unit: 7 (pbso4.out cannot be opened: Too many open files)"});
#endif
  return table;
}

TEST(OutputsOverInputs, ALogOfARunStoppedBeforeItsFilesAreNamedReplacesNoInput) {
  const fs::path example = fs::path(KV_SOURCE_DIR) / "examples" / "pbso4";
  for (const EarlyStop& c : early_stops()) {
    SCOPED_TRACE(c.name);
    const murv_test::ScratchDir scratch("early_stop");
    const fs::path run = scratch.dir() / "run";
    fs::create_directories(run);
    fs::copy_file(example / "pbso4.pcr", run / "pbso4.pcr");
    const std::string data = read_whole(example / "pbso4n.dat");
    write_whole(run / "pbso4n.dat", data);
    fio::ProcessOptions o;
    o.working_directory = run.string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    o.empty_stdin = true;
    std::vector<std::string> argv{KV2K_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The earlier run's log, written by a run of the job that went well.
    if (std::string(c.stands) == "log") {
      ASSERT_TRUE(fio::start_process(argv, o).ok()) << scratch.read("console.txt");
    }
    if (std::string(c.stands) == "data") write_whole(run / c.log, data);
    replace_in(run / "pbso4.pcr", "\npbso4n.dat\n", std::string("\n") + c.data_line + "\n");
    if (c.limit.empty()) replace_in(run / "pbso4.pcr", "   1   0   1   0   0   0   0", "   1   0   x   0   0   0   0");
    const std::string before = read_whole(run / c.log);
    if (!c.limit.empty()) argv.insert(argv.begin(), {"/bin/bash", "-c", c.limit + "; exec \"$@\"", "bash"});
    const fio::ProcessResult ran = fio::start_process(argv, o);
    const std::string console = scratch.read("console.txt");
    EXPECT_TRUE(ran.finished && ran.signal == 0 && ran.exit_code == 1)
        << "status " << ran.exit_code << ", signal " << ran.signal << ":\n" << console;
    const std::string log = read_whole(run / c.log);
    if (std::string(c.stands) == "data") {
      EXPECT_EQ(log, data) << c.log << " was replaced";
      EXPECT_NE(console.find(c.reason), std::string::npos) << console;
    } else {
      EXPECT_NE(log, before);
      EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
  }
}

}  // namespace
