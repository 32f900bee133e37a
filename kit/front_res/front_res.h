// The resource-style facade of the kit: a windowed program loads its dialogs and menus by
// number, selects the dialog whose fields it reads and writes, and pulls messages in its
// own loop. Kit faults the program can meet (a number that does not read, a cancelled
// file dialog) come back as "last error", "last answer" and "exit button"; a programming
// error (an unknown dialog or field) stops with a message that names it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/dialog_model.h"
#include "kit/core/graphics.h"
#include "kit/core/messages.h"
#include "kit/core/model3d.h"
#include "kit/core/os.h"
#include "kit/core/writers.h"
#include "kit/core/resources.h"
#include "kit/core/script.h"
#include "kit/core/window_frame.h"

namespace kit::res {

// Last-error codes.
inline constexpr int32_t no_error = 0;
inline constexpr int32_t bad_number = 3;       // a numeric field whose text does not read
inline constexpr int32_t out_of_range = 4;     // a number outside its field's or column's range
inline constexpr int32_t print_failed = 5;     // a hard copy that could not be made
inline constexpr int32_t print_no_spooler = 6; // no print spooler is installed (see print_problem)
inline constexpr int32_t save_failed = 7;      // a picture file that could not be written (see save_problem)
inline constexpr int32_t command_failed = 13;  // a command that could not be started

// A program's start (with its argc and argv) plays the script file that the environment
// variable KIT_SCRIPT names, if any, so a whole job can run through the executable.
void start(const ResourceSet& resources, int argc = 0, char** argv = nullptr);
int32_t last_error();

// Messages.
Message wait_message();
bool poll_message(Message& m);
bool wait_message_for(int32_t ms, Message& m);
// The peek of a loop that never waits: the message waiting, or at once none (false). Under a
// script, the user's next step comes after one peek that found nothing (a "wait" step is one
// more such peek), and a peek after the script has run out fails as a wait does.
bool peek_message(Message& m);
void enable_messages(MsgKind kind, bool on);
// A timed wait of `hundredths` of a second while the windows keep painting (user input waits
// in the platform's queue); instant under a script. Logged "pause <hundredths>".
void pause(int32_t hundredths);

// The main window.
// With `content_dialog` the window shows that resource dialog as its content (loaded and
// selectable at once; it goes with the window). Menu entries with a string-table text show
// it in the first status-bar part while the pointer is on them. `frame` places the window,
// chooses its size when none is given and its title bar's buttons (by default: centred, a
// content dialog's own size, minimise and maximise buttons). A content dialog too large for
// the screen scrolls inside the window, which then fits the screen.
void open_main_window(const std::string& title, int32_t menu = 0, int32_t width = 0, int32_t height = 0,
                      int32_t content_dialog = 0, const MainWindowFrame& frame = {});
// The program asks to end (its Exit command, an Exit button, the close of its main window,
// after its own question when it asks one): every editor with unsaved changes asks with Save,
// Save As..., Discard and Cancel. False when the user called it off: the program goes on, its
// windows and their texts as they were, still marked as unsaved. Every program that has
// editor windows asks this before it ends.
bool may_end_program();
void close_main_window();
// The main window's place (left and top edges of its frame, screen pixels) and whether it
// stays above the other windows.
void place_main_window(int32_t left, int32_t top, bool on_top = false);
std::pair<int32_t, int32_t> main_window_position();
// Its size inside the frame, pixels (the kit's default when opened with a size of 0).
std::pair<int32_t, int32_t> main_window_size();
// The main window's menu taken away (0) or resource menu `menu` installed afresh, every
// entry enabled, greyed and checked as the resources write it; logged "main_menu <menu>".
// While it is away its commands have no entry: the calls on their states refuse them, a
// script cannot choose them, and a toolbar put meanwhile gets buttons of its own. The
// buttons of a toolbar shown when the menu goes go with their entries: put toolbars again
// once the menu is back.
void put_main_menu(int32_t menu);
int32_t main_menu();
void menu_check(int32_t command, bool on);
bool menu_is_checked(int32_t command);
// Whether the entry shows a check box: written with checked= in the resources, or checked
// by the program since.
bool menu_is_toggle(int32_t command);
void menu_enable(int32_t command, bool on);
bool menu_is_enabled(int32_t command);
void menu_rename(int32_t command, const std::string& text);
void menu_add_after(int32_t after, int32_t command, const std::string& text);
void split_main_window(int32_t panes);
void write_pane(int32_t pane, const std::string& text);
std::string pane_contents(int32_t pane);
void status_bar_parts(const std::vector<int32_t>& widths);  // 1/10000 of the width each
void status_bar_text(int32_t part, const std::string& text);
std::string status_bar_contents(int32_t part);
void set_main_window_title(const std::string& title);
std::string main_window_title();

// Dialogs. Loading selects the dialog; field calls act on the selected one.
enum class Show { Modal, Modeless, SemiModeless };
void load_dialog(int32_t id);
void select_dialog(int32_t id);
int32_t selected_dialog();
void show_dialog(Show how = Show::Modal);
// Shows the selected dialog centred on the screen (the first time), not over its window.
void show_dialog_centred(Show how = Show::Modal);
void hide_dialog();
void unload_dialog();
bool dialog_loaded(int32_t id);

// The selected dialog's title; a group box's caption is its text (put_text on the group).
void put_dialog_title(const std::string& title);
std::string get_dialog_title();
// Hides or shows a field or a group box with all it holds (values are kept).
void put_visible(int32_t field, bool visible);
bool get_visible(int32_t field);
// Picture fields: an image file (PNG, BMP, or any format the platform reads) shown in the
// field; false, and the field unchanged, when it cannot be read. reset_picture shows the
// resource bitmap again; picture_file is the file shown, "" for the bitmap.
bool put_picture_file(int32_t field, const std::string& path);
void reset_picture(int32_t field);
std::string picture_file(int32_t field);

void put_text(int32_t field, const std::string& text);
std::string get_text(int32_t field);
void put_integer(int32_t field, int32_t value);
int32_t get_integer(int32_t field);      // last_error() bad_number when it does not read
void put_real(int32_t field, double value, const std::string& format = "");
// Reals of real fields and real spins; a value outside the field's range reads with
// last_error() out_of_range (a spin keeps its value inside its range).
double get_real(int32_t field);
void put_real_range(int32_t field, double lo, double hi);
void put_check(int32_t field, bool on);
bool get_check(int32_t field);
void put_radio(int32_t field);           // checks it and clears the others of its group
int32_t get_radio(int32_t first);        // the checked radio's number in the group of `first`
void put_options(int32_t field, const std::vector<std::string>& items, int32_t selected = 1);
void put_option(int32_t field, int32_t selected);
int32_t get_option(int32_t field);
void put_range(int32_t field, int32_t lo, int32_t hi);
void put_state(int32_t field, FieldState state);
FieldState get_state(int32_t field);
void put_colours(int32_t field, int32_t fg, int32_t bg = no_colour);
void put_value(int32_t field, int32_t value);  // trackbars and progress bars
int32_t get_value(int32_t field);

// Grids.
void grid_rows(int32_t field, int32_t rows);
void grid_row_label(int32_t field, int32_t row, const std::string& label);
std::string get_grid_row_label(int32_t field, int32_t row);
int32_t grid_row_count(int32_t field);
void put_cell_text(int32_t field, int32_t col, int32_t row, const std::string& text);
std::string get_cell_text(int32_t field, int32_t col, int32_t row);
void put_cell_integer(int32_t field, int32_t col, int32_t row, int32_t value);
// A column with a range: a value outside it reads with last_error() out_of_range.
int32_t get_cell_integer(int32_t field, int32_t col, int32_t row);
// The cell's text in `format` ("f8.3"), or in the column's format when none is given.
void put_cell_real(int32_t field, int32_t col, int32_t row, double value, const std::string& format = "");
double get_cell_real(int32_t field, int32_t col, int32_t row);
void put_cell_check(int32_t field, int32_t col, int32_t row, bool on);
bool get_cell_check(int32_t field, int32_t col, int32_t row);
void put_cell_option(int32_t field, int32_t col, int32_t row, int32_t option);
int32_t get_cell_option(int32_t field, int32_t col, int32_t row);
void put_cell_state(int32_t field, int32_t col, int32_t row, FieldState state);
void put_column_state(int32_t field, int32_t col, FieldState state);
FieldState get_column_state(int32_t field, int32_t col);
void put_cell_colours(int32_t field, int32_t col, int32_t row, int32_t fg, int32_t bg = no_colour);
// What a cell shows, read back: its text colour and state (a column's state apart, above).
int32_t get_cell_colour(int32_t field, int32_t col, int32_t row);
int32_t get_cell_background(int32_t field, int32_t col, int32_t row);
FieldState get_cell_state(int32_t field, int32_t col, int32_t row);
// Columns set at run time: their number (the cells of the columns kept keep their values; new
// columns take the last one's kind), kind (Edit, Integer, Real, Check or Combo; a changed kind
// clears the column's cells), heading, option entries, integer range and real format.
void grid_columns(int32_t field, int32_t count);
int32_t grid_column_count(int32_t field);
void grid_column_kind(int32_t field, int32_t col, ControlKind kind);
void grid_column_title(int32_t field, int32_t col, const std::string& title);
std::string get_grid_column_title(int32_t field, int32_t col);
void grid_column_options(int32_t field, int32_t col, const std::vector<std::string>& items);
void grid_column_range(int32_t field, int32_t col, int32_t lo, int32_t hi);
void grid_column_format(int32_t field, int32_t col, const std::string& format);

// Tabs and trees.
// Tab pages by position from 1. A tab change reports the tab control and the page entered,
// with the dialogs of the pages left and entered (Message::page_left, page_entered).
void select_tab(int32_t field, int32_t page);
int32_t current_tab(int32_t field);
void put_tab_page_state(int32_t field, int32_t page, bool enabled);
bool tab_page_enabled(int32_t field, int32_t page);
void put_tab_page_title(int32_t field, int32_t page, const std::string& title);
std::string tab_page_title(int32_t field, int32_t page);
void tree_clear(int32_t field);
void tree_add(int32_t field, int32_t id, int32_t parent, const std::string& text);
void tree_select(int32_t field, int32_t id);
int32_t tree_selected(int32_t field);
std::string tree_selected_text(int32_t field);  // "" when nothing is selected
void tree_expand(int32_t field, int32_t id, bool expanded);
bool tree_is_expanded(int32_t field, int32_t id);
// Every item in the order added (identifier, parent, text, expanded state).
std::vector<TreeItem> tree_items(int32_t field);

// Boxes, common dialogs and outside programs.
int32_t message_box(int32_t buttons, int32_t icon, int32_t default_button, const std::string& text,
                    const std::string& title);
int32_t last_answer();
// The chosen name replaces `name`; exit_button() is 1 for a choice, 0 for a cancel.
void select_file(int32_t flags, const std::string& filter, const std::string& title, std::string& name);
int32_t exit_button();
void show_help(const std::string& path);
// Hard copy of a text file, sent to the system's print spooler (lp, else lpr); false when it
// cannot be made: last_error() print_no_spooler when no spooler is installed, else
// print_failed (the file cannot be read, or the spooler refused it).
bool print_text_file(const std::string& path);
// Hard copy of a picture: the drawing list as a PostScript page, printed as a text file is
// (logged "print picture <width> x <height>"); false, with last_error() as above, when it
// cannot be made.
bool print_picture(const gfx::DrawList& list, int32_t width, int32_t height);
// What went wrong with the last print, for the program's error box: which spooler commands
// were looked for when none is installed, else that `what` (a file or "the picture") could
// not be printed.
std::string print_problem(const std::string& what);
// The hard-copy page in its driver's units: the printer's A4 landscape page in points, the
// picture files' nominal page of 1600 x 1200 pixels.
std::pair<int32_t, int32_t> hard_copy_page(bool printer);
// Size and modification time (local time) of a file.
os::FileInfo file_info(const std::string& path);
// The kit's text editor on the file at `path` (a new text when blank), in a child window: 0
// when the file cannot be read (a box said why). A second open of a file an editor holds
// already shows that window in front. The user's close of the window (asking first about
// unsaved changes) closes it: the close request that follows tells the program, whose
// close_child_window of it then does nothing.
int32_t open_text_window(const std::string& path, const std::string& title = "");
// The kit's text editor on a file the program has just written (a listing, a run's result): a
// new child window each time, on the file as it now is, in front; a window that showed the
// file before keeps the text it showed (and goes at its user's close, as above). 0 when the
// file cannot be read (a box said why).
int32_t open_output_window(const std::string& path, const std::string& title = "");
// Child windows holding a text editor. Child windows of every kind (these, drawing and 3-D
// windows) are numbered from 1 by one count that skips the dialogs' numbers and never gives a
// number twice, so a message's window number names exactly one window.
int32_t open_child_window(const std::string& title, int32_t height, bool read_only = true);
void close_child_window(int32_t handle);
void child_insert_text(int32_t handle, int64_t position, const std::string& text);
int64_t child_text_length(int32_t handle);
std::string child_contents(int32_t handle);
int32_t screen_height();
// The screen's size in pixels. A test can fix it (0, 0 returns to the real screen's);
// screen_height() follows.
std::pair<int32_t, int32_t> screen_size();
void fix_screen_size(int32_t width, int32_t height);
// Lets the windows repaint while the program is busy on its one thread: user input stays
// in the platform's queue until the program waits for messages again.
void repaint_windows();
// Starts a command line; `wait` returns after it has ended while windows keep repainting.
// last_error() is command_failed when it cannot start.
void run_command(const std::string& line, bool wait, bool in_terminal = false);
// The same from an argument vector with all the command call's flags (hidden, working
// directory, empty standard input); logged as the arguments joined by blanks.
void run_command(const std::vector<std::string>& argv, const os::CommandFlags& flags);

// Timers post TimerExpired messages with their number.
void start_timer(int32_t number, int32_t ms, bool repeat = true);
void stop_timer(int32_t number);

// Graphics. One graphics state serves every target; the main window shows a drawing list
// when it is drawn there (a bitmap's list copied to the window is drawn the same way).
gfx::Graphics& graphics();
void draw_on_window(const gfx::DrawList& list);
gfx::Rgba window_picture();
std::pair<int32_t, int32_t> window_drawing_size();
// A bitmap's picture: the list drawn on a white picture, or on top of an existing one
// (exclusive-or commands combine with what is there). Drawing onto a picture without its
// pixels stops with a message.
gfx::Rgba render_picture(const gfx::DrawList& list, int32_t width, int32_t height);
void draw_onto(const gfx::DrawList& list, gfx::Rgba& picture);
// An image file read into a picture (empty when it cannot be read).
gfx::Rgba load_picture(const std::string& path);
enum class PictureFile { PostScript, Eps, Svg, Hpgl, Dxf, Cgm, Bmp, Pcx, Png, Pdf, Wmf, Emf };
// Writes the list as a file, whole or not at all; raster files at width x height pixels.
// False when the file cannot be written (an existing file is then left as it was), with
// last_error() save_failed and the reason in save_problem().
bool save_picture(const gfx::DrawList& list, PictureFile kind, const std::string& path, int32_t width = 800,
                  int32_t height = 600);
// Why the last picture could not be written, for the program's box after the file's name: the
// system's reason ("No space left on device", "File too large", "No such file or directory",
// the write gate's refusal) or "the picture could not be encoded (...)". Blank after a
// picture written.
std::string save_problem();

// 3-D models and GL windows. The program builds its one model in model3d() (capacities,
// vertices, facets, materials, solids, texts, observer, light, render method) and shows it in
// a GL window: select the window, draw the model into it, swap the buffers. Where GL windows
// cannot draw through GL (the offscreen platform), the window shows the projected picture.
m3d::Model& model3d();
int32_t open_gl_window(const std::string& title, int32_t width, int32_t height);
void close_gl_window(int32_t handle);
bool gl_window_open(int32_t handle);
void select_gl_window(int32_t handle);  // 0: none
int32_t selected_gl_window();
// Draws the model into the selected GL window; the window shows it after swap_gl_buffers().
void draw_model();
void swap_gl_buffers();
std::pair<int32_t, int32_t> gl_window_size(int32_t handle);  // the drawing surface, pixels
gfx::Rgba gl_window_picture(int32_t handle);
bool gl_windows_draw_with_gl();
// Hard copy: the model projected onto the current graphics target (its whole area, farthest
// pieces first), so that the program can draw over it and save it as any picture file.
void draw_model_on_target();

// The program's own GL drawing: scene code that makes its GL calls itself (through kit::gl's
// table) draws with one GL context for the whole run, so display lists compiled once serve
// every target. select_gl_field aims it at a glfield of the selected dialog, at the field's
// size; select_gl_picture at an off-screen picture of width x height pixels; select_no_gl
// at nothing. Each is logged "gltarget field <dialog> <field>", "gltarget picture <w> <h>",
// "gltarget none", and each returns false where the platform has no GL (the offscreen one):
// then no GL call may be made. show_gl_field shows what was drawn in the field selected;
// gl_picture reads the off-screen picture back (empty without GL). A field drawn into once
// reports its resizes as Resize messages of its dialog.
bool select_gl_field(int32_t field);
bool select_gl_picture(int32_t width, int32_t height);
void select_no_gl();
void show_gl_field();
gfx::Rgba gl_picture();
std::pair<int32_t, int32_t> gl_field_size(int32_t field);  // of the selected dialog, pixels
gfx::Rgba gl_field_picture(int32_t field);                 // what it shows (empty before a show)

// Tests: play a script, read the log, and end everything shown.
void play_script(const std::string& text);
bool script_finished();
const KitLog& log();
void finish();

}  // namespace kit::res
