// The extension of the data files a buffer file lists.
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/utilities/os_services.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

using namespace dlg;

void get_extension_box(std::string& extension) {
  Tavimore_params& p = store();
  p.Lecture_ok = false;
  DialogItems items;
  Dialog d{items,
           [&](DialogItems& its) {
             its = {label("Enter files extension:", 10, 10, 100, true), field(fio::trim(extension), 100, 10, 50),
                    button(kind::ok, 66, 32, 30), button(kind::cancel, 133, 32, 30)};
           },
           "Tavimore: create buffer file", 200};
  if (open_dialog(d) != kind::ok) return;
  // The first word of the field, in 16 characters; only the first pattern of a list.
  fio::FStr<16> word;
  if (!fio::read_list(d.items[1].text, word).ok()) return;
  std::string text = fio::trim(fio::adjustl(std::string(word.view())));
  if (const auto semi = text.find(';'); semi != std::string::npos) text.resize(semi);
  if (!text.empty() && text[0] == '.') text = "*" + text;
  else if (text.rfind("*.", 0) != 0) text = "*." + text;
  extension = text.substr(0, 16);
  p.Lecture_ok = true;
}

}  // namespace tvm
