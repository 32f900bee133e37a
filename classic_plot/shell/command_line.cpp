// The command line: the words of the arguments, the format number from the extension or the
// words, the load by the format's kind, and the plot window that runs until it is closed.
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/shell/command_line.h"

#include <filesystem>
#include <string>
#include <vector>

#include "classic_plot/shell/start.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/microstructure_files.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* message_title = "Tavimore message: ";
constexpr const char* warning_title = "Tavimore WARNING:";

Tavimore_params& store() { return tavimore_params(); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool file_exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// A whole word as an integer: an optional sign and digits, nothing else.
bool whole_integer(const std::string& word, int32_t& value) {
  std::size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
  if (i == word.size()) return false;
  int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (!fio::is_digit(word[i])) return false;
    v = v * 10 + (word[i] - '0');
    if (v > 2147483647) return false;
  }
  value = static_cast<int32_t>(word[0] == '-' ? -v : v);
  return true;
}

// The arguments in one of the four orders: name, format and pattern, or two of them.
struct Read_arguments {
  std::string name;
  int32_t format = 0, pattern = 0;
  bool with_pattern = false;
};
bool read_in_order(const std::vector<std::string>& w, bool name_first, bool with_pattern, Read_arguments& out) {
  if (w.size() < (with_pattern ? 3u : 2u)) return false;
  Read_arguments r;
  r.name = name_first ? w[0] : w[1];
  if (r.name.empty() || !whole_integer(name_first ? w[1] : w[0], r.format)) return false;
  if (with_pattern && !whole_integer(w[2], r.pattern)) return false;
  r.with_pattern = with_pattern;
  out = r;
  return true;
}

void refuse(const std::string& text, const char* title = message_title) {
  Tavimore_params& p = store();
  p.info_box = it::message_box(text, title);
  p.run_Tavimore_by_command_line = false;
}

bool ends_with_nocase(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && fio::feq_nocase(s.substr(s.size() - end.size()), end);
}
bool contains_nocase(std::string_view s, std::string_view part) {
  return fio::lower(s).find(fio::lower(part)) != std::string::npos;
}

// Nothing half-loaded stays after a buffer list that failed.
void empty_the_list() {
  Tavimore_params& p = store();
  p.Npat = 0;
  p.nb_pattern_to_plot = 0;
  p.num_file_on_screen = 0;
  p.fichier_tampon = false;
}

}  // namespace

std::vector<std::string> command_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  auto end_word = [&] {
    if (in_word) words.push_back(word);
    word.clear();
    in_word = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one quote of the word, as the buffer and plot files
      // write a name that holds one.
      if (c != '"') word += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') word += text[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = in_word = true;
    } else if (is_blank(c) || c == ',') {
      end_word();
    } else {
      word += c;
      in_word = true;
    }
  }
  end_word();
  return words;
}

std::string command_line_text(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    // An argument that holds a separator or a quote goes in quotes, its quotes doubled, so
    // that the line's words are the arguments again.
    if (!a.empty() && a.find_first_of(" \t,\"") == std::string::npos) {
      line += a;
      continue;
    }
    line += '"';
    for (const char c : a) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

void get_numero_format(std::string_view name, int32_t& format) {
  Tavimore_params& p = store();
  const std::string whole = fio::trim(name);
  const std::size_t dot = whole.rfind('.');
  if (dot == std::string::npos || whole.find_first_of("/\\", dot) != std::string::npos) return;
  const std::string ext = fio::trim(fio::adjustl(fio::lower(whole.substr(dot + 1))));
  const File_format_numbers& f = p.file_format;
  auto pan = [&](bool udf, bool jcp, bool csv, bool xrdml) {
    format = f.PAN;
    p.PAN_file.UDF = udf, p.PAN_file.JCP = jcp, p.PAN_file.CSV = csv, p.PAN_file.XRDML = xrdml;
  };
  if (ext == "xy" || ext == "int") format = f.XY;
  else if (ext == "sub" || ext == "sim") format = f.INSTRM_0;
  else if (ext == "dat") format = p.my_cmd_line_default_format_dat;
  else if (ext == "uxd") {
    format = p.my_cmd_line_default_format_uxd;
    p.BAXS_file.UXD = true, p.BAXS_file.DQL = false;
  } else if (ext == "dql") {
    format = f.BAXS;
    p.BAXS_file.UXD = false, p.BAXS_file.DQL = true;
  } else if (ext == "cpi") format = f.CPI;
  else if (ext == "udf") pan(true, false, false, false);
  else if (ext == "jcp") pan(false, true, false, false);
  else if (ext == "csv") pan(false, false, true, false);
  else if (ext == "xrdml") pan(false, false, false, true);
  else if (ext == "txt" || ext == "asc") {
    format = f.RIGAKU;
    p.RIGAKU_file.TXT = ext == "txt", p.RIGAKU_file.ASC = ext == "asc";
  } else if (ext == "spc") format = f.DIFFAX;
  else if (ext == "3t2") format = f.D3T2;
  else if (ext == "mpd") format = f.MPD;
  else if (ext == "00") format = f.G41_G61;
  else if (ext == "plv") {
    format = 100;
    p.file_type.PLV = true;
  } else if (ext == "prf") format = p.my_cmd_line_default_format_prf;
  else if (ext == "pat") format = 103;
  else if (ext == "gra") format = 104;
  else if (ext == "cif") format = 105;
  else if (ext == "plg") format = 106;
  else if (ext == "mic") format = p.MIC_format.KVMIC;
  else if (ext == "whp") format = p.MIC_format.WHP;
  else if (ext == "ass") format = p.MIC_format.ASS;
  else if (ext == "pgf") format = f.pgf;
  else if (ext == "xyy") format = f.XYY;
  else if (ext == "seq") format = f.SEQ;
}

void test_format(int32_t format, bool& ok) {
  const File_format_numbers& f = store().file_format;
  auto in = [format](int32_t a, int32_t b) { return format >= a && format <= b; };
  ok = format == -2 || format == -1 || in(f.PAT_start, f.PAT_end) || in(f.RAW_start, f.RAW_end) ||
       in(f.PROF_start, f.PROF_end) || in(f.MIC_start, f.MIC_end);
}

void lecture_fichier_cmd(int32_t format, bool& error) {
  Tavimore_params& p = store();
  const File_format_numbers& f = p.file_format;
  p.Lecture_ok = false;
  if (format >= f.PROF_start && format <= f.PROF_end) {
    p.file_type.RIETVELD = true;
    p.Num_file_format = format;
    Prof_fit_type_flags& t = p.prof_fit_type;
    t = Prof_fit_type_flags{};
    bool* kinds[] = {&t.Pelvora, &t.Korvalin, &t.JANA2000_2006, &t.Rietan2000, &t.Zadero, &t.CIF, &t.XND};
    *kinds[format - f.PROF_start] = true;
    lecture_rietveld_file();
  } else if (format >= f.MIC_start && format <= f.MIC_end) {
    p.file_type.MIC = true;
    p.Num_file_format = format;
    p.click_on_ok = true;
    lecture_mic_file();
  } else if (format >= f.PAT_start && format <= f.PAT_end) {
    p.Num_file_format = format;
    if (!p.fichier_tampon) {
      lecture_fichier();
      return;
    }
    bool all = true;
    for (int32_t k = 1; k <= p.nb_pattern_to_plot && all; ++k) {
      p.Npat = k;
      p.current_file_name = p.data_file(k).name;
      lecture_fichier();
      all = p.Lecture_ok;
    }
    if (all) p.Npat = p.nb_pattern_to_plot;
    else empty_the_list();
  } else if (format >= f.RAW_start && format <= f.RAW_end) {
    p.Num_file_format = format;
    if (format == f.D6T2) p.file_type.D6t2 = true;
    lecture_fichier();
  } else if (format == -1) {
    lecture_fichier_pgf("PGF");
  } else if (format == -2) {
    lecture_fichier_xyy();
  } else if (format > f.MIC_end || format < -2) {
    refuse("! Erroneous format in command line !");
    error = true;
  } else if (format == 0) {
    refuse("!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in tavimore.set) ",
           warning_title);
  }
}

void plot_from_cmd(bool ok) {
  Tavimore_params& p = store();
  if (!ok) {
    p.run_Tavimore_by_command_line = false;
    return;
  }
  // rw_main leaves the loop to this routine while the command line runs the program; a
  // window a command file opened before is used again.
  const bool by_command_line = p.run_Tavimore_by_command_line;
  p.run_Tavimore_by_command_line = true;
  if (p.fenetre_principale == 0 || !it::window_exists(p.fenetre_principale)) rw_main();
  redraw_plot();
  if (p.prof_fit_type.CIF && p.multi_pattern) {
    p.PRF_buttons = false;
    modif_toolbar("prf");
    p.multi_pat = 1;
    p.index_prf = 1;
  } else if (p.file_type.RIETVELD) {
    dir_prf_files();
  }
  p.sup = p.peak_search = p.background_search = false;
  modification_menus();
  p.run_Tavimore_by_command_line = by_command_line;
  const bool unattended = it::unattended();
  it::set_unattended(false);
  it::run_loop(p.fenetre_principale);
  it::set_unattended(unattended);
}

void ligne_commande(const std::vector<std::string>& arguments) {
  Tavimore_params& p = store();
  const std::vector<std::string> words = command_words(command_line_text(arguments));
  if (words.empty()) return;
  p.run_Tavimore_by_command_line = true;
  int32_t format = 0;
  if (words.size() == 1) {
    if (words[0].empty()) return refuse("! Problem in reading first argument !");
    p.current_file_name = words[0];
    const std::string name = p.current_file_name.trim();
    if (fio::feq_nocase(name.substr(0, 4), "last") && name.size() >= 4) {
      format = -1;
      p.current_file_name = p.tavimore_path_name.trim() + kit::os::separator() + "last.pgf";
      p.data_directory = p.tavimore_path_name.trim() + kit::os::separator();
      p.scroll_name.pgf = p.current_file_name;
    } else if (ends_with_nocase(name, ".cmd")) {
      p.run_tavimore_by_command_file = true;
      // No user watches a command file: an error box ends the run with its message and
      // status 1 instead of waiting for a click (PLOT hands the window to the user).
      it::set_unattended(true);
      run_command_file(name);
      program_exit(0);
    } else {
      get_numero_format(name, format);
    }
  } else {
    Read_arguments r;
    if (!read_in_order(words, true, true, r) && !read_in_order(words, false, true, r) &&
        !read_in_order(words, true, false, r) && !read_in_order(words, false, false, r))
      return refuse("! Problem in reading the arguments !");
    p.current_file_name = r.name;
    format = r.format;
    if (r.with_pattern) p.num_file_on_screen = r.pattern;
    bool ok = false;
    test_format(format, ok);
    if (!ok) return refuse("! Erroneous Tavimore format number !");
  }
  const std::string name = p.current_file_name.trim();
  // The extension is the file's own: a dot in a folder of the path is none.
  const std::size_t slash = name.find_last_of("/\\");
  const std::string own = slash == std::string::npos ? name : name.substr(slash + 1);
  if (own.find('.') == std::string::npos) return refuse("! No extension in the data file name !");
  // A FIFO, a device or a folder stands there: its load says why it is refused.
  if (!file_exists(name) && fio::unreadable_cause(name).empty())
    return refuse(" ==> " + name + " does not exist in the current directory", warning_title);
  if (contains_nocase(own, ".buf")) {
    p.fichier_tampon = true;
    p.Lecture_ok = false;
    lecture_fichier_tampon();
    if (!p.Lecture_ok) {
      empty_the_list();
      p.run_Tavimore_by_command_line = false;
      return;
    }
  }
  bool error = false;
  lecture_fichier_cmd(format, error);
  p.scroll_name.pattern = p.current_file_name;
  p.scroll_name.selected = p.current_file_name;
  plot_from_cmd(p.Lecture_ok);
}

}  // namespace tvm
