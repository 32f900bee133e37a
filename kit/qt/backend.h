// The Qt 6 backend of the kit, behind a header without Qt: windows, menus, dialogs built
// from the resource model, message boxes, file selection, editor windows, and the script
// player that drives them in tests. Qt's signals only post messages to the kit's queue;
// program code runs when the program takes a message, never inside a Qt slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/dialog_model.h"
#include "kit/core/graphics.h"
#include "kit/core/writers.h"
#include "kit/core/messages.h"
#include "kit/core/model3d.h"
#include "kit/core/resources.h"
#include "kit/core/window_frame.h"
#include "kit/core/script.h"

namespace kit::qt {

// Button sets and icons of message boxes, as the programs pass them.
namespace box {
inline constexpr int32_t ok_only = 0, ok_cancel = 1, retry_cancel = 2, yes_no = 3, yes_no_cancel = 4;
// The icons by the kit's codes, as the programs and the library's boxes pass them: 1 the stop
// icon (Qt's critical icon: the Stop/Warning Box), 2 the question mark, 3 the exclamation
// mark (Qt's warning triangle: the Error Message), 4 the information icon.
inline constexpr int32_t icon_none = 0, icon_stop = 1, icon_question = 2, icon_exclamation = 3, icon_info = 4;
// Answers: the button pressed.
inline constexpr int32_t answer_ok = 1, answer_yes = 1, answer_no = 2, answer_cancel = 3;
}  // namespace box

// File-selection flags.
namespace file_flags {
inline constexpr int32_t save = 1, prompt_on_overwrite = 2, must_exist = 4, change_directory = 8, directory = 16;
}

// The print spoolers looked for on the PATH, in this order.
inline constexpr const char* print_spoolers[] = {"lp", "lpr"};

// The title and text of a box that no one can answer, as the error output shows them: the
// two trimmed, a blank between, the box's line breaks (carriage returns) as line ends.
std::string unattended_box_text(const std::string& title, const std::string& text);

class Backend {
 public:
  static Backend& instance();
  ~Backend();

  // Creates the application object once (platform from QT_QPA_PLATFORM).
  void start(int argc = 0, char** argv = nullptr);
  void set_resources(const ResourceSet& set) { resources_ = &set; }
  const ResourceSet& resources() const;
  MessageQueue& queue() { return queue_; }
  KitLog& log() { return log_; }

  // Scripts: while one is set, every wait plays its next step, and boxes and file
  // dialogs take `answer` steps instead of showing themselves.
  void set_script(const std::string& text);
  // For a program's own executable: plays the script file that KIT_SCRIPT names, if any, and
  // mirrors the log into the file that KIT_LOG names, so whole jobs run through it as a test
  // does in process.
  void take_environment_script();
  bool scripted() const { return scripted_; }
  // A run that no person can answer: no script plays and the platform shows nothing
  // (offscreen, minimal). A box there ends the run with status 1 (fio::ProgramStop), its
  // title and text the stop's message, instead of waiting for a click that never comes.
  bool headless() const;
  bool script_done() const { return script_.done(); }
  // The script's next step has this verb (a waiting window may take it instead of an answer).
  bool next_step_is(const std::string& verb) const {
    return !script_.done() && script_.steps[script_.next].verb == verb;
  }
  // Plays the steps that only look ("shot", "windows") that come next.
  void play_looking_steps();

  // The pull loop. wait() blocks until a message; peek() returns at once; wait_for()
  // returns false after `ms` milliseconds without one.
  Message wait();
  bool peek(Message& m);
  bool wait_for(int32_t ms, Message& m);
  // The peek of a loop that never waits (a viewer's continuous reading): the message waiting,
  // or at once none. Under a script the user's steps come between such passes: a peek that
  // finds nothing returns none, the next one plays the script's next step and takes what it
  // posted (a "wait" step is one more pass that finds nothing); a script that has run out
  // fails as a wait does, so that a scripted loop can never spin.
  bool peek_pass(Message& m);
  void pump();
  // Paints and other window-system events only; user input waits in Qt's queue.
  void pump_output();

  // Dialogs. A tab control's pages are loaded with their dialog.
  DialogState& load_dialog(int32_t id);
  DialogState* dialog(int32_t id);
  void show_dialog(int32_t id, bool modal);
  // The dialog's first showing centres it on the screen rather than over its window.
  void centre_dialog_on_screen(int32_t id);
  void hide_dialog(int32_t id);
  void unload_dialog(int32_t id);
  void set_dialog_title(int32_t dialog, const std::string& title);
  // Whether an image file can be shown in a picture field.
  bool picture_readable(const std::string& path) const;
  void select_tab(int32_t dialog, int32_t tab_field, int32_t page);

  // The main window, its menu, split panes with text areas, status bar and drawing area.
  // With a content dialog the window shows that dialog (loaded here, unloaded on close) in
  // place of the drawing area; scripts act on it while no other dialog is shown. Hovering a
  // menu entry shows its text of the string table in the first part of the status bar.
  // `frame` says where it stands, which size it takes when none is given, and its title
  // bar's buttons.
  void open_main_window(const std::string& title, int32_t menu, int32_t width, int32_t height,
                        int32_t content_dialog = 0, const MainWindowFrame& frame = {});
  // The main window's size inside its frame (a size of 0 or less opens it at the kit's
  // default: 80 % of the screen's width and height).
  std::pair<int32_t, int32_t> main_window_size() const;
  bool main_window_open() const;
  // The main window's menu taken away (0) or resource menu `menu` installed afresh in its
  // place, every entry as the resources write it; logged "main_menu <menu>".
  void put_main_menu(int32_t menu);
  int32_t main_menu() const;
  // The main window's place on the screen (its frame's left and top edges, pixels) and
  // whether it stays above the other windows.
  void place_main_window(int32_t left, int32_t top, bool on_top);
  std::pair<int32_t, int32_t> main_window_position() const;
  // The program asks to end (its Exit command, an Exit button, its main window's close after
  // its own question, if it has one): every editor with unsaved changes asks first, with
  // Save, Save As..., Discard and Cancel. False when one was called off: the program goes on
  // and every editor keeps its text, still marked as unsaved (a Discard answered to an editor
  // before takes no effect). True when the end may go ahead: the texts given up are dropped
  // as the program closes its windows; until the program waits for its next message, when
  // the end it asked for did not come and every editor asks afresh.
  bool may_end();
  // Editor windows outlive the main window: what they hold unsaved and was not given up for
  // the end (may_end) is settled here, asked without Cancel, the end being under way.
  void close_main_window();
  void set_window_title(const std::string& title);
  std::string window_title() const;
  void menu_set_checked(int32_t command, bool on);
  bool menu_checked(int32_t command) const;
  bool menu_checkable(int32_t command) const;
  void menu_set_enabled(int32_t command, bool on);
  bool menu_enabled(int32_t command) const;
  void menu_set_text(int32_t command, const std::string& text);
  std::string menu_text(int32_t command) const;
  // Inserts an entry after `after` in the same menu.
  void menu_insert(int32_t after, int32_t command, const std::string& text);
  void split_panes(int32_t count);
  void pane_append(int32_t pane, const std::string& text);
  std::string pane_text(int32_t pane) const;
  // Whether the pane shows its last line and keeps following it (until the user scrolls up).
  bool pane_follows(int32_t pane) const;
  // What a person does to the main window, for the tests of the programs: scrolls a pane by
  // `lines` (negative: up; a large one reaches the end) and resizes the window.
  void scroll_pane(int32_t pane, int32_t lines);
  void resize_main_window(int32_t width, int32_t height);
  // The main window's drawing area keeps a picture: replaying a drawing list replaces it
  // (exclusive-or commands combine with what is there); exposes only copy it.
  void show_picture(const gfx::DrawList& list);
  gfx::Rgba window_picture() const;
  std::pair<int32_t, int32_t> drawing_area_size() const;
  void status_parts(const std::vector<int32_t>& widths);  // in 1/10000 of the width
  void status_text(int32_t part, const std::string& text);
  std::string status_text(int32_t part) const;

  // Child windows with a text editor (the info window, editor windows). Handles from 1, from
  // the one count of every child window's number (no two windows share one, whatever their
  // kind). Closing one by the user is a close request carrying its handle. An editor window
  // opened on a file (open_editor_window) goes at its user's close, once its changes are
  // settled: the close request then tells the program, which may still close it (nothing
  // happens).
  int32_t open_child(const std::string& title, int32_t height, bool read_only);
  void close_child(int32_t handle);
  void child_insert(int32_t handle, int64_t position, const std::string& text);
  int64_t child_length(int32_t handle) const;
  std::string child_text(int32_t handle) const;
  // Opens a file in an editor window; 0 when it cannot be read. An editor open on that file
  // already is shown in front instead, and its handle returned; with `anew` (a file the
  // program has just written) a new window always shows the file as it now is.
  int32_t open_editor_window(const std::string& path, const std::string& title, bool anew = false);

  // GL windows: a child window holding an OpenGL surface (compatibility profile 2.1) that
  // draws a 3-D model with the kit's GL renderer. Where no GL surface can be made (the
  // offscreen platform has none) the window shows the model's projected picture instead, the
  // kit logs "gl unavailable" once and makes no GL call. Handles are shared with the text
  // child windows; mouse, wheel, resize, expose and close messages carry the handle.
  int32_t open_gl_window(const std::string& title, int32_t width, int32_t height);
  void close_gl_window(int32_t handle);
  bool gl_window_open(int32_t handle) const;
  // Keeps a copy of the model as the window's picture and has it drawn; `now` draws before
  // returning (a buffer swap), otherwise at the next repaint.
  void gl_window_show(int32_t handle, const m3d::Model& model, bool now);
  std::pair<int32_t, int32_t> gl_window_size(int32_t handle) const;
  // The window's picture as drawn last (GL's framebuffer, or the projected picture).
  gfx::Rgba gl_window_picture(int32_t handle);
  // Whether GL windows draw through GL on this platform.
  bool gl_windows_available();
  // The program's own GL drawing (GL fields of dialogs and off-screen GL pictures): one GL
  // context for the whole run, so display lists compiled once serve every target. Begin
  // makes it current with a framebuffer of width x height pixels bound (false, and nothing
  // current, where no GL context can be made); read gives that framebuffer, top row first.
  // The context stays current until the next begin.
  bool gl_target_begin(int32_t width, int32_t height);
  gfx::Rgba gl_target_read();
  // A GL field's size in pixels, the picture it shows, and a new picture shown in it. Once
  // the program draws into a field, its resizes arrive as messages (the dialog's number,
  // the new size in x and y).
  void gl_field_report_resizes(int32_t dialog, int32_t field);
  std::pair<int32_t, int32_t> gl_field_size(int32_t dialog, int32_t field) const;
  gfx::Rgba gl_field_picture(int32_t dialog, int32_t field) const;
  void gl_field_show(int32_t dialog, int32_t field, const gfx::Rgba& picture);
  // Glyph outlines of 3-D text: the pinned fonts' (DejaVu Sans, Serif or Sans Mono by the
  // typeface; a model's texts are Sans), unless the program gives another font for all
  // (tests give a fixture); nullptr returns to the pinned ones.
  const m3d::OutlineFont& outline_font(gfx::Typeface face = gfx::Typeface::Sans);
  void set_outline_font(const m3d::OutlineFont* font) { font_override_ = font; }

  // Boxes and common dialogs; the answer is also kept as the last one.
  int32_t message_box(int32_t buttons, int32_t icon, int32_t default_button, const std::string& text,
                      const std::string& title);
  // The chosen name in `name` (which holds the starting name); false when cancelled.
  bool select_file(int32_t flags, const std::string& filter, const std::string& title, std::string& name);
  void open_help(const std::string& path);
  // Hard copy of a text file (the caller logs it): the file goes to the system's print
  // spooler (lp, else lpr, found on the PATH), scripted runs too, so a test can put a spooler
  // of its own on the PATH. One of the results below.
  enum class PrintResult { Printed, NoFile, NoSpooler, SpoolerFailed };
  PrintResult print_text_file(const std::string& path);
  int32_t screen_height() const;
  int32_t screen_width() const;

  // Timers post TimerExpired with their number.
  void start_timer(int32_t number, int32_t ms, bool repeat);
  void stop_timer(int32_t number);

  // Where a dialog's field is drawn, in pixels of the dialog, and whether it is the
  // dialog's default button (for layout checks).
  struct FieldLook {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool default_button = false;
    int32_t wanted_width = 0, wanted_height = 0;  // what its content asks for
    bool wraps = false;                  // a grid breaks long cell texts into lines
    std::vector<int32_t> column_widths;  // a grid's columns
  };
  FieldLook field_look(int32_t dialog, int32_t field) const;
  // How many dialog units (a quarter of the average character width) a text takes in the
  // dialogs' font: what a label needs to show it whole.
  int32_t text_dialog_units(const std::string& text) const;
  std::pair<int32_t, int32_t> dialog_size(int32_t dialog) const;
  // The window a shown dialog stays above: another dialog's number, 0 for the main window,
  // -1 for none.
  int32_t dialog_parent(int32_t dialog) const;
  // Whether a child text window shows a fixed-pitch font without wrapping its lines.
  bool child_shows_columns(int32_t handle) const;
  // What the widget of a field shows (a group's caption, a button's or label's text, an
  // edit's text, a tab control's page titles and a grid's headings joined by "|", a disabled
  // page in parentheses; field 0: the dialog's window title), and whether it is shown.
  std::string shown_text(int32_t dialog, int32_t field) const;
  bool field_shown(int32_t dialog, int32_t field) const;

  // Ends everything the kit shows (tests call it between cases).
  void reset();

  // Under a script: the next step, which must be an `answer` to `what` (a box, chooser or
  // typed line); a missing answer stops the test with a message naming `what`.
  const ScriptStep& take_answer(const std::string& what);
  // The same for a step of another verb (the text viewer waits for `close`).
  const ScriptStep& take_step(const std::string& verb, const std::string& what);

  struct Impl;
  // The backend's widgets, for the kit's other Qt files (the item-style windows).
  Impl& impl() { return *impl_; }

 private:
  Backend();
  void play_step();
  void end_called_off();
  const ResourceSet* resources_ = nullptr;
  MessageQueue queue_;
  KitLog log_;
  Script script_;
  bool scripted_ = false;
  bool passed_before_step_ = false;  // peek_pass found nothing since the last step it played
  const m3d::OutlineFont* font_override_ = nullptr;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit::qt
