// What the backend's files share: the loaded dialogs with their widgets, the main
// window's parts and the child windows. Private to the backend.
#pragma once

#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <QBoxLayout>
#include <QTableWidget>
#include <QApplication>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "kit/qt/backend.h"
#include "kit/qt/qt_text.h"

class QFileDialog;
class QMessageBox;
class QMouseEvent;
class QStatusBar;
class QWheelEvent;

namespace kit::qt {

class GlWindow;

// Mouse and wheel events as kit messages from window `win` (`code` the button of a press or
// release, 0 for a move); wheel turns are presses of the wheel codes.
Message mouse_message(MsgKind kind, int32_t win, const QMouseEvent* e, int32_t code);
Message wheel_message(int32_t win, const QWheelEvent* e);
// Buttons as the programs number them: 1 left, 2 middle, 3 right.
int32_t button_code(Qt::MouseButton b);

struct LoadedDialog {
  std::unique_ptr<DialogState> state;
  QWidget* window = nullptr;       // the KitDialog, or the tab page it is built into
  bool own_window = true;
  std::map<int32_t, QWidget*> widgets;
  std::map<int32_t, QLabel*> labels;  // the caption placed before a field (label=)
  std::map<int32_t, QButtonGroup*> radio_groups;
  bool visible = false;
  int64_t shown = 0;               // when it was last shown: the newest is the one a script acts on
  int32_t parent = -1;             // the window it stays above: a dialog's number, 0 the main window
  bool placed = false;             // the program gave its place on the screen
  bool screen_centre = false;      // shown centred on the screen, not over its window
  std::optional<QPoint> hidden_at;  // where its frame's corner stood when it was last hidden
};


struct Backend::Impl {
  Backend& b;
  std::unique_ptr<QApplication> app;
  int argc = 1;
  char arg0[16] = "korvalin";
  char* argv[2] = {arg0, nullptr};
  std::map<int32_t, LoadedDialog> dialogs;
  int64_t show_count = 0;
  QMainWindow* main = nullptr;
  int32_t main_content = 0;        // the dialog shown as the main window's content
  QWidget* canvas = nullptr;
  QImage* canvas_picture = nullptr;  // the main drawing area's retained picture
  QSplitter* splitter = nullptr;
  std::vector<QPlainTextEdit*> panes;
  std::map<int32_t, QAction*> actions;
  int32_t main_menu = 0;  // the resource menu in the main window's menu bar, 0 for none
  std::map<int32_t, QAction*> toolbar_actions;  // item-style toolbars: buttons by command
  // Script steps of the kit's other windows (item-style text windows); true when taken.
  std::function<bool(const ScriptStep&)> extra_steps;
  std::vector<QLabel*> status_labels;
  std::vector<int32_t> status_widths;
  // What the program put in each status part: a menu's help text stands in the first part
  // only while that menu is open.
  std::vector<QString> status_texts;
  // The text panes that follow their last line: a pane stops following when the user scrolls
  // up and follows again once the user scrolls back to the end.
  std::vector<bool> pane_follows;
  // Lines written to each pane since the widgets last showed them: shown together at the next
  // pump (one append of many lines costs about what one line costs).
  std::vector<QString> pane_pending;
  std::map<int32_t, QPlainTextEdit*> children;
  std::set<int32_t> children_closed;  // editor windows their user closed, until the program closes them
  bool end_asked = false;  // the program asked to end (may_end) and has not waited for a message since
  // Child windows of every kind (text, drawing, 3-D, the item-style text windows) take their
  // numbers from this one count, so that the window number of a message names one window.
  int32_t next_window = 1;
  std::map<int32_t, QPointer<QWidget>> numbered;  // each child window's frame by its number
  std::map<int32_t, QTimer*> timers;
  std::map<int32_t, GlWindow*> gl_windows;   // by number; an embedded one has its frame's number
  bool gl_unavailable_logged = false;
  bool filling = false;                      // program-side refresh: no user messages
  // Dialogs shown in the side pane of a drawing child window: scripts act on the newest one
  // while no dialog of its own window is shown.
  std::vector<int32_t> pane_dialogs;
  // Grids the program changed since the widgets last showed them: a grid is rebuilt whole, so
  // a page that writes thousands of cells has it rebuilt once, before anything reads or acts
  // on the widgets (a wait, a show, the read-backs of the tests).
  std::vector<std::pair<int32_t, int32_t>> pending_grids;  // dialog, field

  explicit Impl(Backend& owner) : b(owner) {}

  void flush_grids();
  void flush_panes();

  LoadedDialog& loaded(int32_t id) {
    auto it = dialogs.find(id);
    if (it == dialogs.end()) usage_error("dialog " + std::to_string(id) + " is not loaded");
    return it->second;
  }

  void post(const Message& m) { b.queue().post(m); }

  void user_entered(DialogState& d, int32_t id, int32_t col = 0, int32_t row = 0) {
    if (filling) return;
    for (const Message& m : d.user_entered(id, col, row)) post(m);
  }
  void user_changed(DialogState& d, int32_t id, int32_t col = 0, int32_t row = 0) {
    if (filling) return;
    post(d.user_changed(id, col, row));
  }

  // --- building widgets -------------------------------------------------------------
  QWidget* build_field(LoadedDialog& ld, const Control& c, QWidget* parent);
  void build_children(LoadedDialog& ld, const std::vector<Control>& cs, QBoxLayout* layout, QWidget* parent);
  // A row of buttons with the row of their captions below it: each caption under its button.
  void build_captioned_buttons(LoadedDialog& ld, const Control& buttons, const Control& captions, QBoxLayout* layout,
                               QWidget* parent);
  void build_grid(LoadedDialog& ld, const Control& c, QTableWidget* t);
  void refresh(LoadedDialog& ld, int32_t id);
  void refresh_grid(Field& f, QTableWidget* t);
  void place_fixed(LoadedDialog& ld, const Control& c, QWidget* w, QWidget* parent);
  // One kind of field each: built, and shown again from its record.
  QWidget* build_text_field(DialogState& d, const Control& c, QWidget* parent);
  QWidget* build_spin(DialogState& d, const Control& c, QWidget* parent);
  QWidget* build_radio(LoadedDialog& ld, const Control& c, QWidget* parent);
  QWidget* build_push_button(DialogState& d, const Control& c, QWidget* parent);
  QWidget* build_tabs(LoadedDialog& ld, const Control& c, QWidget* parent);
  QWidget* build_tree(DialogState& d, const Control& c, QWidget* parent);
  void refresh_text(Field& f, QWidget* w);
  void refresh_spin(Field& f, QWidget* w);
  void refresh_tree(Field& f, QWidget* w);
  void refresh_picture(Field& f, QWidget* w);
  LoadedDialog& load(int32_t id, QWidget* host);
  void activate(QWidget* w);
  // The window a new dialog or box belongs to: the newest shown dialog of its own, else the
  // main window (null when neither is there); `number` gets its number as LoadedDialog::parent.
  QWidget* top_window(int32_t except, int32_t* number = nullptr);
  // A dialog's first show: as large as its content asks, within the screen.
  void fit_to_content(QWidget* w);
  // Placement of top-level windows. The window manager's frame as seen on a window it
  // manages (before any is managed: an allowance for a title bar and borders); `seen` tells
  // whether a managed window was there to measure.
  QMargins frame_margins(bool* seen = nullptr) const;
  // The window sized and moved so that it lies with its frame within the available screen;
  // `at` is where its frame's top-left corner is wanted. The offscreen platform's screen is
  // only nominal: there windows are moved but never cut to it.
  void keep_on_screen(QWidget* w, QPoint at);
  // Waits until the window is shown in a frame of the window manager and stands still
  // (see settle_windows); at once where there is nothing to wait for.
  void wait_until_managed(QWidget* w);
  // Menu help: an entry of a drop-down menu under the pointer shows `help` in the first
  // status part; anything else (an entry of the bar itself) gives the part back to the
  // program's text, as a drop-down that closes does.
  void menu_hovered(QAction* entry, const QString& help);
  void restore_status();
  // A box about to be shown modally: centred over `parent` once it is shown.
  void centre_when_shown(QWidget* box, QWidget* parent);
  // The window centred over `parent` (over the screen when null or not shown), on the screen.
  void centre_over(QWidget* w, QWidget* parent);
  // A child window of the main window: kept above it by the window manager (a transient
  // window), placed on the screen, raised and given the focus when shown.
  void show_child_window(QWidget* w, QPoint at);
  // Where the next child window goes when the program gives no place: down and to the right
  // of the main window's corner, one step further for each window open.
  QPoint next_child_place() const;
  // The number of a new child window: one that no window had before (since the last reset)
  // and no dialog of the resources or loaded has, whatever the window's kind.
  int32_t new_window_number();
  // Child window `number` is `frame` (the top-level widget), found by numbered_window until
  // it is deleted; null for a number of no child window.
  void number_window(int32_t number, QWidget* frame) { numbered[number] = frame; }
  QWidget* numbered_window(int32_t number) const;
};

// A script step that cannot be played: the usage error "script line N: what".
[[noreturn]] void step_fault(const ScriptStep& st, const std::string& what);
// The text child window that a step's first argument numbers; a step fault when there is none.
QPlainTextEdit* step_text_window(Backend::Impl& impl, const ScriptStep& st);

// A top-level window's frame on the screen, title bar included: the window's place with the
// borders its window manager tells on it. Qt's own frame geometry may lag behind (it learns
// the frame only with a later move or resize) or be caught while the manager is still making
// the frame; it serves only where the manager tells nothing.
QRect frame_geometry(const QWidget* w);

// The width a top-level window needs for the window manager to show its whole title: the
// title in the manager's bold face, and room for the title bar's buttons and edges.
int whole_title_width(const QWidget* w);
// A message box made at least that wide (its text alone may need less), up to the width of
// its screen: every box of the kit, so that a long title ("Tavimore message: " and a data file
// in a deep folder) is never cut in its bar where the screen can hold it.
void fit_box_to_title(QMessageBox& mb);

// Runs a file chooser made by the caller, modal: the platform's own where it has one, else
// Qt's, whose Size column is first made wide enough for its numbers. The names chosen, none
// when it was cancelled.
QStringList run_file_chooser(QFileDialog& chooser);

// Where a file chooser opens, for its constructor: the folder given with the proposed name in
// it (either may be empty, a relative one taken from the process's current directory, an
// absolute name replacing the folder), or the current directory, with the name, when no
// folder is given or the one given is not there. Qt, handed an empty start or a folder that is
// not there, reopens the last folder a chooser showed: a folder typed into a chooser, and
// every change of directory since, would be left behind.
QString chooser_start(const std::string& folder, const std::string& proposed);

// What settle_windows waits for, and how long at most.
struct SettleOptions {
  QWidget* only = nullptr;  // this window alone; every window shown when null
  bool pictures = false;    // also until the screen's picture stays the same (all painted)
  bool user_input = true;   // user input is taken meanwhile, as by the event loop
  // Long enough for a window manager on a machine whose every core is busy.
  int deadline_ms = 30000;
};
// Takes the window system's events until every window shown (or `only`) is on the screen, in
// the window manager's frame where one frames windows, and unchanged in place and size (and
// with `pictures` in the screen's pixels) between two successive reads. Returns at once on
// the offscreen platform once the queued events are taken; false when the deadline passed.
bool settle_windows(const SettleOptions& options = {});
// Returns once the window manager has dealt with every window this program asked it to
// show so far (at once where no manager runs or it cannot be asked). A window ended before
// its manager took it leaves the manager holding a window that is gone; a window of a later
// program given the same number is then taken for that one and never shown in a frame.
// Called before the kit ends a window and as the program ends.
void wait_for_window_manager();
// Takes the window system's events until `done` holds, at most `deadline_ms`; whether it held.
bool wait_until(const std::function<bool()>& done, int deadline_ms = SettleOptions{}.deadline_ms);

// The parts of a status bar, `widths` in 1/10000 of the bar's width (0 or less: the rest of
// the bar), each a box showing a text. A part asks for its whole text's width and gets it
// where the bar has room beyond what the others' texts take; the room left over is shared in
// the parts' widths.
std::vector<QLabel*> add_status_parts(QStatusBar* bar, const std::vector<int32_t>& widths);
// A status-bar part's text: kept whole, shown whole when it fits, else shortened to the part's
// width (a path in its middle, so that both ends stay readable, any other text at its end)
// with the whole text as the part's tool tip. status_part_text gives the whole text back.
void set_status_part_text(QLabel* part, const QString& text);
QString status_part_text(const QLabel* part);
// Whether a text names a file: names joined by '/' or '\\', or one word with an extension.
bool status_text_is_path(const QString& text);
// The width a label has for its text: its contents less its own margin and indent.
int label_text_room(const QLabel* l);
// Whether a status-bar part fails to show its text whole while it could: the text is wider
// than the part, or it is shown shortened although the other parts' room beyond their own
// texts would have held it whole.
bool status_part_cut(const QLabel* part);
// The window's status bar where it has one, without making one.
QStatusBar* own_status_bar(QMainWindow* w);

// A dialog's GL drawing field: a surface showing what the program last drew into it with its
// own GL calls (Backend::gl_field_show); mouse messages carry the dialog's number and
// positions in the field's pixels, and a resize posts the field's new size.
QWidget* make_gl_field(Backend::Impl& impl, int32_t dialog, const Control& c);
// The first GL field of a loaded dialog, or null.
QWidget* gl_field_widget(const Backend::Impl& impl, int32_t dialog);
// Ends every GL window (the kit's reset between tests).
void close_gl_windows(Backend::Impl& impl);
// The drawing surface of GL window `handle` (a programming error when there is none).
QWidget* gl_surface_widget(const Backend::Impl& impl, int32_t handle);
// The GL drawing area of drawing child window `handle`: a GL window embedded in that frame
// (registered with the GL windows, so the GL calls reach it by the same handle), and its
// end, called before the frame is deleted.
QWidget* make_gl_area(Backend::Impl& impl, int32_t handle);
void forget_gl_area(Backend::Impl& impl, int32_t handle);
// The drawing surface of drawing child window `handle`, or null when it is none.
QWidget* drawing_surface_widget(int32_t handle);
// The script's `toolbar N [window W]` on a window that shows resource toolbars: true when
// taken (a greyed or hidden button stops the script), false when the window shows none.
bool resource_toolbar_step(Backend::Impl& impl, const ScriptStep& st);
// The script's `menu N window W`: the menu entry of a drawing child window (a greyed entry
// stops the script); false when the step names no window.
bool window_menu_step(Backend::Impl& impl, const ScriptStep& st);
// Ends every drawing child window and forgets the toolbars and cursors (the kit's reset).
void close_drawing_windows(Backend::Impl& impl);


}  // namespace kit::qt
