// The Help menu: text guides shown in a window, PDF manuals, HTML documents and web pages,
// the settings and environment windows, the help-window switch and the about text.
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"

#include <array>
#include <utility>
#include <vector>
#include "classic_plot/records/menu_module.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/launch/tvm_text.h"

namespace tvm {

using namespace cmd;

namespace {

enum class Opens { guide, pdf, browser };

struct Help_row {
  int32_t number;
  const char* log;  // empty: the case writes no log line
  Opens opens;
  const char* name;
};

constexpr Help_row rows[] = {
    {1101, "> Edit Tavimore user's guide (Tavimore.ins file)", Opens::guide, "tavimore.ins"},
    {1102, "> Display the Tavimore.PDF user's guide", Opens::pdf, "tavimore.pdf"},
    {1103, "> Edit KORVALIN user's guide (KORVALIN.ins file)", Opens::guide, "korvalin.ins"},
    {1104, "> Display KORVALIN_manual.PDF file", Opens::pdf, "korvalin_manual.pdf"},
    {1105, "> Display KV_frame.HTML", Opens::browser, "kv_frame.htm"},
    {1106, "> Display TOF_korvalin.pdf file", Opens::pdf, "TOF_korvalin.pdf"},
    {1107, "> Display microstructural_effects.pdf file", Opens::pdf, "microstructural_effects.pdf"},
    {1108, "> Edit DICVOL user's guide (WDICVOL04.ins file)", Opens::guide, "wdicvol04.ins"},
    {1109, "> Edit TREOR user's guide (TREOR.ins file)", Opens::guide, "treor.ins"},
    {1110, "> Edit ITO user's guide (ITO.ins file)", Opens::guide, "ito.ins"},
    {1111, "> Edit Lomerine user's guide (LOMERINE.ins file)", Opens::guide, "lomerine.ins"},
    {1112, "> Edit Korvalin Studio user's guide (Manual_Korvalin_Studio.pdf file)", Opens::pdf,
     "Manual_Korvalin_Studio.pdf"},
    {1113, "> Edit Vandrosk user's guide (Vandrosk.inf file)", Opens::guide, "Vandrosk.inf"},
    {1114, "> Display Vandrosk.HTML", Opens::browser, "vandrosk"},
    {1115, "> Edit Pilvore user's guide (Pilvore.inf file)", Opens::guide, "Pilvore.inf"},
    {1116, "> Display Pilvore.HTML", Opens::browser, "pilvore"},
    {1117, "> Display Tavimore news (Tavimore.new file)", Opens::guide, "tavimore.new"},
    {1118, "> Display Tavimore news (HTML documents)", Opens::browser, "tavimore_news.htm"},
    {1119, "> Display Korvalin news (kv2k.inf)", Opens::guide, "kv2k.inf"},
    {1120, "> Display Korvalin news (HTML documents)", Opens::browser, "Korvalin_news.htm"},
    {1121, "> Display Korvalin news (KVH web site)", Opens::browser, "kvh_news_web"},
    {1126, "", Opens::browser, "tavimore.htm"},
    {1127, "", Opens::browser, "download_tavimore"},
    {1128, "", Opens::browser, "kvh"},
    {1129, "", Opens::browser, "download_kvh"},
    {1131, "", Opens::browser, "ccp14"},
    {1132, "", Opens::browser, "iucr_powder"},
};

template <std::size_t I>
void open_row() {
  const Help_row& r = rows[I];
  if (r.log[0] != '\0') log(r.log);
  switch (r.opens) {
    case Opens::guide: edit_user_guide(r.name); break;
    case Opens::pdf: run_pdf_reader(r.name); break;
    case Opens::browser: launch_browser(r.name); break;
  }
}

void settings() {
  log("> Display Tavimore settings (Tavimore.set file)");
  tavimore_set();
}
void environment() {
  log("> Display Tavimore and KORVALIN environment variables)");
  get_environment_variables();
}
void help_switch() {
  Tavimore_params& p = store();
  p.help_files = !p.help_files;
  log(p.help_files ? "> Display Help Files in windows" : "> Don't display Help Files in windows");
  if (menu_tree_defined())
    kit::items::update_menu_item(menu_item(1124),
                                 p.help_files ? kit::items::menu_flag::checked : kit::items::menu_flag::enabled);
}
void help_file() {
  log("> Load the Tavimore.HLP file");
  tavimore_hlp();
}
template <int32_t K>
void web_page() {
  launch_browser(store().web_site_address(K).trim());
}
void about() { text_about_tavimore(); }

template <std::size_t... I>
constexpr auto row_cases(std::index_sequence<I...>) {
  return std::array<Command_case, sizeof...(I)>{Command_case{rows[I].number, open_row<I>}...};
}

const auto row_table = row_cases(std::make_index_sequence<std::size(rows)>{});

const std::vector<Command_case> cases = [] {
  std::vector<Command_case> out(row_table.begin(), row_table.end());
  for (Command_case c : {Command_case{1122, settings}, Command_case{1123, environment}, Command_case{1124, help_switch},
                         Command_case{1125, help_file}, Command_case{1133, web_page<1>}, Command_case{1134, web_page<2>},
                         Command_case{1135, web_page<3>}, Command_case{1136, web_page<4>},
                         Command_case{1137, web_page<5>}, Command_case{1138, about}})
    out.push_back(c);
  return out;
}();

}  // namespace

std::span<const Command_case> help_commands() { return cases; }

}  // namespace tvm
