// The sequential run: one control file refined by the console refinement program over a
// numbered series of data files. The run backs the control file up, asks its dialog, finds how
// the data files are numbered, updates korvalin.dir, writes the optional batch script, starts
// the refinement program in data_directory with an empty standard input and waits for it,
// keeps the control file it left as job_final.pcr, restores the user's control file, and joins
// the per-data-file results into one file per kind for the readers. Every file of the run is
// a file of data_directory.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/utilities/launcher.h"
#include "classic_plot/sequential/seq_detail.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/directory_file.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;
using namespace seq;

namespace {

constexpr const char* run_title = "Tavimore message: Sequential Korvalin:";
constexpr int32_t widest_padding = 8;

std::string lower(std::string s) {
  it::lower_case(s);
  return s;
}

// The name up to the first "." of the file's own name (the job code of a control file).
std::string before_first_dot(const std::string& name) { return name.substr(0, name_dot(name, false)); }

// The refinement program's directory file, where that program writes it.
std::string korvalin_dir_file() { return fio::os::directory_file(); }

// What one run keeps apart from the store: the readers it starts reset the store.
struct Series {
  std::string code, ext;
  int32_t first = 0, last = 0, count = 0;
  int32_t width = 0;  // 0: plain numbers, else leading zeros to this width
  int32_t step() const { return first > last ? -1 : 1; }
  int32_t smaller() const { return std::min(first, last); }
  std::string stem(int32_t numor) const {
    std::string n = std::to_string(numor);
    if (width > 0 && static_cast<int32_t>(n.size()) < width) n.insert(0, std::size_t(width) - n.size(), '0');
    return code + n;
  }
  std::string data_file(int32_t numor) const { return stem(numor) + ext; }
  std::vector<int32_t> numors() const {
    std::vector<int32_t> out;
    for (int32_t n = first;; n += step()) {
      out.push_back(n);
      if (n == last) break;
    }
    return out;
  }
};

// The control file backed up as job_save.pcr; the restore goes back onto this file only.
struct Backup {
  std::string control;  // as named in the run (a file of data_directory)
  std::string saved;    // empty when no backup exists
};

Backup back_up(const std::string& control) {
  Backup b{control, ""};
  const std::string saved = before_first_dot(control) + "_save.pcr";
  if (kit::os::copy_file(in_data_directory(control), in_data_directory(saved))) b.saved = saved;
  return b;
}

// The job's old parameter file, in whichever letter case it was written.
void delete_parameter_file(const std::string& control) {
  const std::string lowered = lower(control);
  const std::size_t at = lowered.find(".pcr", name_start(lowered));
  const std::string seq = control.substr(0, at) + ".SEQ";
  tavimore_params().scroll_name.KVSEQ_seq = seq;
  while (const std::optional<std::string> old = existing_case_blind(in_data_directory(seq)))
    if (!it::delete_file(*old)) break;
}

// The numbering of the series found from its smaller numor; false after the two messages.
bool find_numbering(Series& s) {
  const int32_t m = s.smaller();
  std::string format;
  int32_t digits = 0;
  forma(m, format, digits);
  s.width = 0;
  if (file_exists(in_data_directory(s.data_file(m)))) return true;
  std::string candidate;
  for (int32_t w = widest_padding; w > digits; --w) {
    s.width = w;
    candidate = s.data_file(m);
    if (file_exists(in_data_directory(candidate))) return true;
  }
  s.width = 0;
  message("! Illegal format for names of data files! -> " + candidate, run_title);
  message(" Initial Datafile -> " + s.data_file(m), run_title);
  return false;
}

void count_data_files(Series& s) {
  Tavimore_params& p = tavimore_params();
  s.count = 0;
  bool lacking = false;
  for (int32_t n : s.numors()) {
    p.SEQ_dat_file = s.data_file(n);
    if (file_exists(in_data_directory(s.data_file(n)))) ++s.count;
    else lacking = true;
  }
  p.SEQ_nb_datafile = s.count;
  if (lacking) message("Some sequential data files are lacking ... continuing!", run_title);
}

// korvalin.dir: the data folder and the job code; false when it cannot be written.
bool update_directory_file(const std::string& job) {
  Tavimore_params& p = tavimore_params();
  if (!p.korvalin_getenv) return true;
  const std::string dir = korvalin_dir_file();
  if (!file_exists(dir)) return true;
  if (fio::os::write_directory_file(dir, p.data_directory.trim(), job).ok()) return true;
  p.ier = 1;
  gestion_des_erreurs(dir);
  return false;
}

struct Answers {
  char prf = 'n', hkl = 'n', mic = 'n', dis = 'n';
  bool plot_seq = true, plot_dis = false, plot_hkl = false, plot_mic = false;
};

std::string command_line(const std::string& word, const std::string& job, const Series& s, const Answers& a) {
  const Tavimore_params& p = tavimore_params();
  std::string line = "\"" + p.Korvalin.trim() + "\" " + word + " " + job + " " + s.code + s.ext + " " +
                     fio::line("(i8,a,i8)", s.first, " ", s.last);
  for (char c : {a.prf, a.hkl, a.mic, a.dis}) line += std::string(" ") + c;
  return fio::trim(line.substr(0, 512));
}

std::vector<std::string> command_arguments(const std::string& job, const Series& s, const Answers& a) {
  const Tavimore_params& p = tavimore_params();
  std::vector<std::string> argv{p.Korvalin.trim(), "cyc", job, s.code + s.ext, std::to_string(s.first),
                                std::to_string(s.last)};
  for (char c : {a.prf, a.hkl, a.mic, a.dis}) argv.emplace_back(1, c);
  return argv;
}

// One joined file of a kind; "" when no phase left that kind of result.
struct Joined {
  std::string suffix;  // of the first phase found: "_1.hkl"
  std::string file;    // the joined file of the last phase found
};

std::vector<std::string> result_block(const std::string& control, const Series& s, int32_t numor,
                                      const std::string& result, const std::string& tag) {
  const Tavimore_params& p = tavimore_params();
  std::vector<std::string> out{"#", "#  PCR file: " + control, "#  DAT file: " + s.data_file(numor),
                               "#  " + tag + " file: " + result};
  if (numor >= 1 && numor <= p.MaxCourbes && p.temperature.allocated() && numor <= p.temperature.extent(1) &&
      p.temperature(numor) > 0.01f)
    out.push_back("#  TEMPERATURE: " + fio::line("(f7.2)", p.temperature(numor)));
  Seq_lines in(in_data_directory(result));
  for (std::string line; in.next(line);) out.push_back(fio::trim(line));
  return out;
}

Joined join_results(const std::string& letters, const std::string& control, const Series& s) {
  Tavimore_params& p = tavimore_params();
  Joined j;
  const std::string tag = letters == "hkl" ? "HKL" : letters == "dis" ? "DIS" : "MIC";
  for (int32_t ph = 1; ph <= 9; ++ph) {
    const std::string tail = "_" + std::to_string(ph) + "." + letters;
    if (!file_exists(in_data_directory(s.stem(s.smaller()) + tail))) continue;
    if (j.suffix.empty()) j.suffix = tail;
    j.file = letters == "hkl"   ? s.code + "_kvseq.hkl"
             : letters == "dis" ? s.code + "_" + std::to_string(ph) + "_seq.dis"
                                : s.code + "_seq.mic";
    std::vector<std::string> lines{"# Sequential Korvalin: ", "# Number of data files: " + fio::line("(i5)", s.count)};
    for (int32_t n : s.numors()) {
      p.SEQ_dat_file = s.data_file(n);
      const std::string result = s.stem(n) + tail;
      (letters == "hkl" ? p.SEQ_hkl_file : letters == "dis" ? p.SEQ_dis_file : p.SEQ_mic_file) = result;
      if (!file_exists(in_data_directory(result))) continue;
      for (std::string& l : result_block(control, s, n, result, tag)) lines.push_back(std::move(l));
    }
    if (const fio::Status st = write_whole_file(in_data_directory(j.file), lines); !st.ok())
      message("The file " + j.file + " cannot be written: " + fio::failure_reason(st), run_title);
    (letters == "hkl" ? p.scroll_name.KVSEQ_hkl : letters == "dis" ? p.scroll_name.KVSEQ_dist : p.scroll_name.KVSEQ_mic) =
        j.file;
  }
  return j;
}

// The reader of the result chosen in the dialog.
void plot_results(const Answers& a, const Joined& hkl, const Joined& dis, const Joined& mic, const std::string& job) {
  Tavimore_params& p = tavimore_params();
  const auto none = [](const char* what) { message("No " + std::string(what) + " file has been kept", run_title); };
  if (a.plot_hkl && a.hkl == 'y') {
    if (hkl.file.empty()) return none("reflection");
    p.scroll_name.KVSEQ_hkl = hkl.file;
    lecture_kvseq_hkl_list(hkl.suffix);
  } else if (a.plot_dis && a.dis == 'y') {
    if (dis.file.empty()) return none("distance");
    p.scroll_name.KVSEQ_dist = dis.file;
    lecture_seq_dist(dis.suffix);
  } else if (a.plot_mic && a.mic == 'y') {
    if (mic.file.empty()) return none("microstructure");
    p.scroll_name.KVSEQ_mic = mic.file;
    lecture_seq_mic(mic.suffix);
  }
  if (a.plot_seq) {
    p.scroll_name.KVSEQ_seq = job + ".SEQ";
    if (existing_case_blind(in_data_directory(job + ".SEQ"))) lecture_seq_file();
  }
}

}  // namespace

void forma(int32_t n, std::string& format, int32_t& digits) {
  digits = 9;
  int32_t limit = 10;
  for (int32_t d = 1; d <= 8; ++d, limit *= 10)
    if (n >= limit / 10 && n < limit) {
      digits = d;
      break;
    }
  format = "(a,i" + std::to_string(digits) + ",a)";
}

void get_kvseq_arguments(char& prf, char& hkl, char& mic, char& dis, bool& plot_seq, bool& plot_dis,
                         bool& plot_hkl, bool& plot_mic) {
  Tavimore_params& p = tavimore_params();
  it::DialogItems items;
  auto label = [&](const std::string& text, int32_t y, int32_t width = 0) {
    items.push_back(it::item(it::item_kind::text, text, 10, y, width));
  };
  // The control file and the data code are file names: in the system's bytes, whole.
  auto field = [&](const std::string& text, int32_t y, int32_t width, bool unconverted = false) {
    it::DialogItem f = it::item(it::item_kind::edit, "", 160, y, width);
    f.text = text;
    f.unconverted = unconverted;
    items.push_back(f);
  };
  auto box = [&](int32_t kind, const std::string& text, int32_t y, bool on, int32_t width = 0) {
    it::DialogItem b = it::item(kind, text, 10, y, width);
    b.number = on ? 1 : 0;
    items.push_back(b);
  };
  label("Enter PCR file: ", 10);
  field(p.file_name.PCR.trim(), 10, 80, true);  // 2
  label("Enter data file code [.extension]: ", 25);
  field("", 25, 80, true);  // 4
  label("Enter first numor  : ", 40);
  items.push_back(it::integer_field("", p.SEQ_first_numor == 0 ? 1 : p.SEQ_first_numor, 1, 9999, 1, 160, 40, 35));
  label("Enter last numor   : ", 55);
  items.push_back(it::integer_field("", p.SEQ_last_numor == 0 ? 2 : p.SEQ_last_numor, 1, 9999, 1, 160, 55, 35));
  box(it::item_kind::check, "Save PRF files", 70, false);          // 9
  box(it::item_kind::check, "Save HKL files", 85, false);          // 10
  box(it::item_kind::check, "Save MIC/SIZ/STR files", 100, false);  // 11
  box(it::item_kind::check, "Save DIS files", 115, false);          // 12
  box(it::item_kind::radio, "Plot sequential Korvalin results", 130, true);  // 13
  box(it::item_kind::radio, "Plot interatomic distances", 145, false);       // 14
  box(it::item_kind::radio, "Plot HKL features", 160, false);                // 15
  box(it::item_kind::radio, "Plot microstructural feastures", 175, false);   // 16
  box(it::item_kind::check, "Run Korvalin", 190, true);                      // 17
  box(it::item_kind::check, "Create script for sequential mode", 205, false, 150);  // 18
  label("Variable external parameter (Temperature. ...): ", 220, 150);
  field(p.legend_X.text.trim(), 220, 80);  // 20
  items.push_back(it::item(it::item_kind::ok, "OK", 15, 245));
  items.push_back(it::item(it::item_kind::cancel, "Cancel", 75, 245));
  it::DialogPlacement at;
  at.width = 250;
  const int32_t r = it::dialog_box(items, "Sequential mode of Korvalin: ", at, false, p.dialog_box_font);
  p.click_on_ok = false;
  if (r != it::item_kind::ok) return;
  const auto on = [&](int32_t item) { return items[std::size_t(item - 1)].number != 0; };
  const std::string pcr = fio::trim(items[1].text);
  if (pcr.empty()) return message(" ! Please fill the PCR input file !");
  p.file_name.PCR = pcr;
  const std::string data = fio::trim(fio::adjustl(items[3].text));
  const std::size_t dot = name_dot(data, false);
  p.SEQ_dat_code = dot == std::string::npos ? data : data.substr(0, dot);
  p.SEQ_dat_extension = dot == std::string::npos ? std::string(".dat") : data.substr(dot, 10);
  if (p.SEQ_dat_code.blank()) return message(" ! Please fill the data file code !");
  p.SEQ_first_numor = items[5].number;
  p.SEQ_last_numor = items[7].number;
  prf = on(9) ? 'y' : 'n';
  hkl = on(10) ? 'y' : 'n';
  mic = on(11) ? 'y' : 'n';
  dis = on(12) ? 'y' : 'n';
  plot_seq = on(13);
  plot_dis = on(14);
  plot_hkl = on(15);
  plot_mic = on(16);
  p.SEQ_run_KV = on(17);
  p.SEQ_create_script = on(18);
  p.legend_X.text = fio::trim(items[19].text);
  p.click_on_ok = true;
}

void run_kv_seq() {
  Tavimore_params& p = tavimore_params();
  if (p.SEQ_first_numor == -1) p.SEQ_first_numor = 1;
  if (p.SEQ_last_numor == -1) p.SEQ_last_numor = 2;
  // The data folder of the last run, from korvalin.dir.
  if (p.korvalin_getenv) {
    const std::string dir = korvalin_dir_file();
    if (file_exists(dir)) {
      Seq_lines in(dir);
      std::string line;
      if (in.next(line)) {
        p.data_directory = fio::trim(line);
      } else {
        p.ier = in.is_open() ? -1 : 1;  // an empty file is no error
        gestion_des_erreurs(dir);
      }
    }
  } else {
    message("No KORVALIN environment variable has been defined: ");
  }
  std::string chosen;
  if (!it::get_open_file_name(chosen, "Select Korvalin input file", p.data_directory.trim(),
                              {{"PCR files", "*.PCR;*.pcr"}}, it::file_must_exist))
    return;
  p.file_name.PCR = chosen;
  if (own_name(p.Korvalin.trim()).find(".lnk") == std::string::npos) {
    fio::PathText name, directory;
    get_name_directory(chosen, name, directory);
    p.data_directory = directory;
    p.file_name.PCR = name;
  }
  // The extension is tested without regard to case; the name itself keeps its letters, since
  // a lowered name would be another file where the file system tells case apart.
  std::string control = p.file_name.PCR.trim();
  if (lower(control).size() < 3 || lower(control).substr(control.size() - 3) != "pcr")
    return message("Incorrect Korvalin input file !");
  Backup backup = back_up(control);
  delete_parameter_file(control);

  Answers a;
  get_kvseq_arguments(a.prf, a.hkl, a.mic, a.dis, a.plot_seq, a.plot_dis, a.plot_hkl, a.plot_mic);
  if (!p.click_on_ok) return;
  if (p.file_name.PCR.trim() != control) {
    // Another control file named in the dialog: its own backup and its own old results.
    control = p.file_name.PCR.trim();
    backup = back_up(control);
    delete_parameter_file(control);
  }
  const std::string job = before_first_dot(control);

  Series s;
  s.code = p.SEQ_dat_code.trim();
  s.ext = p.SEQ_dat_extension.trim();
  s.first = p.SEQ_first_numor;
  s.last = p.SEQ_last_numor;
  if (!find_numbering(s)) return;
  count_data_files(s);
  if (!update_directory_file(job)) return;

  if (p.SEQ_create_script) {
    p.SEQ_script_file = "SEQ_" + job + ".bat";
    const std::string script = in_data_directory(p.SEQ_script_file.trim());
    if (const fio::Status st = write_whole_file(script, {command_line("seq", job, s, a)}); !st.ok())
      message("The file " + p.SEQ_script_file.trim() + " cannot be written: " + fio::failure_reason(st), run_title);
    else
      message(p.SEQ_script_file.trim() + " script file has been created.", run_title);
  }
  if (!p.SEQ_run_KV) return;

  Launch l;
  l.argv = command_arguments(job, s, a);
  l.directory = p.data_directory.trim();
  l.wait = true;
  l.empty_input = true;  // its closing "Press <Enter>" meets the end of input
  if (!launch(l) && p.Korvalin.blank())
    message("! Unable to start the refinement program: its path is not set in the settings !", run_title);

  (void)kit::os::copy_file(in_data_directory(control), in_data_directory(job + "_final.pcr"));
  if (!backup.saved.empty())
    (void)kit::os::copy_file(in_data_directory(backup.saved), in_data_directory(backup.control));

  const Joined hkl = a.hkl == 'y' ? join_results("hkl", control, s) : Joined{};
  const Joined dis = a.dis == 'y' ? join_results("dis", control, s) : Joined{};
  const Joined mic = a.mic == 'y' ? join_results("mic", control, s) : Joined{};
  plot_results(a, hkl, dis, mic, job);
}

}  // namespace tvm
