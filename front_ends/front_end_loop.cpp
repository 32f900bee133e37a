// The window side the windowed front ends share.
#include "front_ends/front_end_loop.h"

#include "front_ends/front_end_text.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"

namespace front_end {

namespace res = kit::res;

std::string os_code() {
  const kit::os::SystemKind kind = kit::os::system_kind();
  // Any system that is neither Windows nor Linux gets "MACO".
  return kind == kit::os::SystemKind::Windows ? "WIND" : kind == kit::os::SystemKind::Linux ? "LINU" : "MACO";
}

std::string help_file(const std::string& suite_dir, const std::string& os_code, char sep, const std::string& chm,
                      const std::string& html) {
  // An empty result tells show_help_page that there is no page to open.
  if (trim(suite_dir).empty()) return {};
  const std::string s(1, sep);
  const std::string base = rtrim(suite_dir) + s;
  // With suite_dir "/opt/s", separator '/' and html "a.htm", a Linux code gives
  // "/opt/s/Html/a.htm"; "WIND" takes the Help folder and the chm name instead.
  return os_code == "WIND" ? base + "Help" + s + chm : base + "Html" + s + html;
}

void event_loop(int32_t dialog, const std::function<bool(const kit::Message&)>& step,
                const std::function<void(const kit::Message&)>& probe) {
  // The probe gets one call with a default message before any real one, so it can see the dialog
  // as first shown.
  if (probe) {
    res::select_dialog(dialog);
    probe(kit::Message{});
  }
  for (;;) {
    const kit::Message m = res::wait_message();
    // Selected again for each message, because the previous step or probe may have left another
    // dialog selected.
    res::select_dialog(dialog);
    // The end (a close request or the step's Exit) waits for the editors' unsaved texts,
    // whose Cancel keeps the program going.
    if ((m.kind == kit::MsgKind::CloseRequest || !step(m)) && res::may_end_program()) break;
    // Reached only when the loop goes on: the message that ends it is not probed, but one whose
    // ending was cancelled is.
    if (probe) {
      res::select_dialog(dialog);
      probe(m);
    }
  }
}

void run_main_window(int32_t dialog, const std::function<bool(int32_t command)>& ends,
                     const std::function<void(const kit::Message&)>& dispatch,
                     const std::function<void(const kit::Message&)>& probe) {
  // Field changes are reported only while this loop runs; they are switched off again before the
  // window closes.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  event_loop(
      dialog,
      [&](const kit::Message& m) {
        // An ending command skips dispatch and makes the step return false, which event_loop
        // treats like a close request.
        if (m.kind == kit::MsgKind::MenuSelect && ends(m.value1)) return false;
        dispatch(m);
        return true;
      },
      probe);
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::close_main_window();
}

// Blocks until the text window is closed, then selects the caller's dialog again so that its field
// calls work as before. False means that no window was opened and nothing was waited for.
bool show_text_file(const std::string& name, const std::string& title, int32_t dialog) {
  const int32_t handle = res::open_output_window(name, title);
  if (handle <= 0) return false;
  // Every message until the text window's own close request is dropped: another window's
  // close (the main window's, a dialog's) leaves the text open.
  for (kit::Message m = res::wait_message(); m.kind != kit::MsgKind::CloseRequest || m.win != handle;
       m = res::wait_message()) {
  }
  res::close_child_window(handle);
  res::select_dialog(dialog);
  return true;
}

JobCheck::JobCheck(int32_t dialog, bool& failed) : dialog_(dialog), failed_(failed) {
  res::select_dialog(dialog_);
  // Cleared once per check; fault() only ever sets it, so one fault is enough to fail the whole
  // check, whatever passes afterwards.
  failed_ = false;
}

// Returns normally, so the caller's later checks still run and may show further boxes.
void JobCheck::fault(const char* text) {
  murv::Show_Error_Box(text);
  failed_ = true;
  res::select_dialog(dialog_);
}

std::string JobCheck::required(int32_t field, std::size_t n, const char* missing) {
  std::string text = cut(res::get_text(field), n);
  // The blank test is made on the text after cutting. The text is returned even when it is
  // missing, so the caller must go by the failed flag.
  if (trim(text).empty()) fault(missing);
  return text;
}

std::string JobCheck::working_folder(int32_t field) {
  std::string folder = res::get_text(field);
  // Changes the directory of the whole process, which relative file names and run_console_program
  // then use. A blank field leaves it as it was.
  if (!trim(folder).empty()) kit::os::change_directory(trim(folder));
  return folder;
}

}  // namespace front_end
