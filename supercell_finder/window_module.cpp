// The finder's window and its run sequence: the job file from the command line or the file
// dialog, the plotting programs' directory file, one search, the CPU-time report and the
// wait for the user's last line.
#include "supercell_finder/window_module.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/input_file.h"
#include "runtime/loaded_files.h"
#include "runtime/state_registry.h"

namespace lomerine {

namespace it = kit::items;

namespace {
Window_Module module;
const fio::Registered_State registration{"lomerine::window", fio::State_Scope::Program, [] { module.reset(); }};

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The directory file's path and the last directory it held.
struct Directory_File {
  std::string path = "tavimore.dir";
  std::string last;  // with its separator when not blank
};

Directory_File read_directory_file() {
  Directory_File d;
  std::string env = kit::os::environment("Tavimore");
  if (env.empty()) env = kit::os::environment("TAVIMORE");
  if (env.empty()) return d;
  const char sep = kit::os::separator();
  if (!is_separator(env.back())) env += sep;
  d.path = env + "tavimore.dir";
  fio::InputFile in(d.path);
  std::string first;
  if (in && std::getline(in, first)) {
    if (!first.empty() && first.back() == '\r') first.pop_back();
    d.last = fio::trim(fio::adjustl(first));
    if (!d.last.empty() && !is_separator(d.last.back())) d.last += sep;
  }
  return d;
}

void cpu_report(Finder_Io& io, double seconds) {
  const float s = static_cast<float>(seconds), m = s / 60.0f, h = m / 60.0f;
  mess(io, "                  Total CPU-Time");
  mess(io, fio::line("(a,f14.2)", "             CPU-seconds: ", s));
  mess(io, fio::line("(a,f14.2)", "             CPU-minutes: ", m));
  mess(io, fio::line("(a,f14.2)", "             CPU-hours  : ", h));
}

// The last wait of a run: a typed line or the window's close box both confirm it.
void wait_for_user() {
  std::string line;
  if (it::window_exists(module.main_window)) (void)it::read_line(module.main_window, line);
}

// The job's input and listing names from the first word of the command line: a name that
// ends in ".sat" or ".pic" is the file itself, any other is a job name that gets ".sat".
std::pair<std::string, std::string> job_files(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t cut = name.find_last_of("\\/");
  if (dot != std::string::npos && (cut == std::string::npos || dot > cut)) {
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".sat" || ext == ".pic") return {name, name.substr(0, dot) + ".sup"};
  }
  return {name + ".sat", name + ".sup"};
}

// While the run lasts, its job is the program's loaded file, named to the write gate, whose
// refusals are said in the window: no listing, page or picture replaces the job.
class JobGate {
 public:
  JobGate(const std::string& input, Finder_Io& io) {
    fio::loaded_files::set_source([input] { return std::vector<std::string>{input}; });
    fio::loaded_files::set_refusal_shown([&io](const fio::Status& st) { mess(io, " => " + st.message); });
  }
  ~JobGate() {
    fio::loaded_files::set_refusal_shown(nullptr);
    fio::loaded_files::set_source(nullptr);
  }
  JobGate(const JobGate&) = delete;
  JobGate& operator=(const JobGate&) = delete;
};

// A listing that could not be written: the file, then the system's reason, in the window.
void listing_not_written(Finder_Io& io, const std::string& output, const fio::Status& why) {
  mess(io, " => Warning! ... The file " + output + " cannot be written!");
  mess(io, " => " + why.message);
}

}  // namespace

Window_Module& window_module() { return module; }

void open_finder_window() {
  const int32_t courier = it::make_font("courier", 9);
  module.main_window = it::open_text_window("Lomerine", 0.05, 0.05, 0.7, 0.8, it::text_window_style, courier);
}

Finder_Io window_io(std::ostream* listing) {
  Finder_Io io;
  // Once the user has closed the window, lines go to the listing only, and a question asked
  // in the window ends the run: nobody is left to answer it.
  io.window = [](const std::string& line) {
    if (it::window_exists(module.main_window)) it::append_line(module.main_window, line);
  };
  io.read_line = [] {
    std::string line;
    if (!it::window_exists(module.main_window) || !it::read_line(module.main_window, line))
      throw Finder_Stop{"the window was closed", true, 1};
    return line;
  };
  io.listing = listing;
  return io;
}

int lomerine_main(const std::string& arguments) {
  lomerine_var().reset();
  // The job's name, a folder's included, is taken whole.
  const std::string command = fio::adjustl(arguments);
  const std::string name = command.substr(0, command.find(' '));

  open_finder_window();
  std::ofstream nowhere;
  Finder_Io io = window_io(&nowhere);
  mess(io, "   " + std::string(43, '*'));
  mess(io, "   *            PROGRAM LOMERINE             *");
  mess(io, "   " + std::string(43, '*'));

  Directory_File dir = read_directory_file();
  std::string input, output;
  if (!name.empty()) {
    std::tie(input, output) = job_files(name);
  } else {
    std::string path;
    if (it::choose_open_file(path, "Select input Supercell file:", dir.last, {{"Input Supercell files", "*.sat; *.pic"}},
                             it::file_must_exist)) {
      const std::size_t cut = path.find_last_of("\\/");
      const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
      if (cut != std::string::npos) {
        dir.last = path.substr(0, cut + 1);
        kit::os::change_directory(dir.last);
      }
      input = file;
      // The listing takes the job's name: the file's own name without its extension (from its
      // last dot), as "lomerine name" names it, so that "run.1.sat" and "run.2.sat" each have
      // their own listing and a name without a dot gives "name.sup", not a hidden ".sup".
      const std::size_t dot = file.rfind('.');
      output = (dot == std::string::npos || dot == 0 ? file : file.substr(0, dot)) + ".sup";
    }
  }

  // A device (a link to /dev/zero, say) is no job file: its one line would be read without end.
  std::error_code kind_error;
  const std::filesystem::file_type kind = std::filesystem::status(input, kind_error).type();
  if (kind == std::filesystem::file_type::character || kind == std::filesystem::file_type::block) {
    mess(io, " => Warning! ... The file " + input + " is a device, not a job file!");
    wait_for_user();
    return 1;
  }
  fio::LineReader in;
  if (input.empty() || !in.open(input)) {
    // Missing, unreadable or not chosen: the one message, followed by the reason of the
    // failed open (a job named but missing, a folder, no descriptor left).
    mess(io, input.empty() ? " => Warning! ... File not found!"
                           : " => Warning! ... File not found! (" + in.failure() + ")");
    wait_for_user();  // the window stays readable until the user confirms
    return 1;
  }
  // A listing that would land on the job file (a job chosen as "job.sup", a listing name that
  // is a link to the job) is refused by the write gate before it is made, the job left as it was.
  const JobGate gate(input, io);
  if (!fio::pass_write_gate(output).ok()) {
    wait_for_user();
    return 1;
  }
  fio::AtomicFile sup(output);
  if (!sup.is_open()) {
    // The job will not be read: its descriptor is given back before the failure is shown.
    in = fio::LineReader();
    listing_not_written(io, output, sup.status());
    wait_for_user();
    return 1;
  }
  io.listing = &sup.stream();
  const double start = fio::processor_seconds();
  bool header = false;
  try {
    input_data(in, io);
    header = true;
    const int32_t kvt = lomerine_var().job.KVT;
    if (kvt == 0) {
      superlattice(io);
    } else if (kvt == 1) {
      kvec_grid_search(io);
    } else {
      mess(io, " => Invalid KV parameter!");
    }
  } catch (const Finder_Stop& stop) {
    // A search that ended early keeps its listing; a job that could not be read leaves an
    // older listing of the same name as it was. A listing that cannot be put in place fails
    // the run, and the user, who may have confirmed already, is shown why.
    const fio::Status put = header ? sup.commit() : fio::Status{};
    if (!put.ok()) listing_not_written(io, output, put);
    if (!stop.waited || !put.ok()) wait_for_user();
    return put.ok() ? stop.status : 1;
  }
  cpu_report(io, fio::processor_seconds() - start);
  if (const fio::Status put = sup.commit(); !put.ok()) {
    // Never "Results stored" for a listing that is not there: the run fails and the
    // directory file is left as it was.
    listing_not_written(io, output, put);
    wait_for_user();
    return 1;
  }
  mess(io, " ==> Results stored in the " + fio::trim(output) + " file");
  wait_for_user();
  if (kit::os::file_exists(dir.path)) (void)fio::write_file_atomic(dir.path, fio::trim(dir.last) + "\n");
  return 0;
}

}  // namespace lomerine
