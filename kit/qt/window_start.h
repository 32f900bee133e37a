// The start of the window system under too little memory. Qt ends a program whose platform
// plugin cannot be loaded with a fatal message (an abort), and fontconfig, short of memory
// while it reads the fonts, can write empty font caches that spoil every later program of the
// machine. So the backend, before it makes the application object, refuses a start whose
// address space is too small for the window system, and turns every fatal message of Qt into
// the program's own line on standard error (no box can be shown without the window system)
// and status 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit::qt {

// What the window system takes of the address space beyond what the process has mapped when
// the backend starts (the program and its libraries, Qt's included, are mapped by then): the
// application object, the platform plugin and the libraries it loads, fontconfig reading its
// configuration and the fonts without a cache (the costliest case), the styles, the first
// windows, and the stacks of Qt's threads, whose number follows the processors. A thread that
// cannot get its stack leaves Qt's painting waiting for it forever, so the stacks count whole:
// the need is window_system_base_kib and one default thread stack per processor. Measured by
// sweeping `ulimit -v` over every windowed program, offscreen and on an X server, with a font
// cache of its own and 15 processors: the largest need was 110,000 kB beyond the mapped size
// (gpilvore and kiprel on the X server; below it their threads failed), against 223,000 kB
// that this reckoning gives there, a margin for other machines' fonts and plugins.
inline constexpr std::uint64_t window_system_base_kib = 100'000;

// window_system_base_kib and a default thread stack for each processor of this machine.
std::uint64_t window_system_needs_kib();

// The sizes the check compares, in KiB: a limit of the process (none: no limit) and what the
// process has of it now.
struct AddressRoom {
  std::optional<std::uint64_t> address_limit;  // RLIMIT_AS, the soft limit
  std::uint64_t address_mapped = 0;            // the size of the address space mapped
  std::optional<std::uint64_t> data_limit;     // RLIMIT_DATA, the soft limit
  std::uint64_t data_mapped = 0;               // the data and stack mapped
};

// The limits and sizes of this process now.
AddressRoom address_room_now();

// Why a start with this room is refused, "not enough memory: the address space is limited to
// 80400 kB (ulimit -v), and the window needs 304000 kB", or nothing when there is room: the
// window needs what is mapped and `needs` more.
std::optional<std::string> window_start_refusal(const AddressRoom& room, std::uint64_t needs);

// Before the application object is made: a start without room ends with
// fio::WindowStartRefused, and from then on a fatal message of Qt ends the program with its
// line ("<program>: cannot start its window: <Qt's reason>", "not enough memory: " before it
// when the messages before it told of a failed allocation) and status 1, the temporary files of
// the writes under way removed and the older outputs a run guard keeps put back. A lack of
// memory outside a recoverable allocation ends the program with its line from then on too,
// since Qt cannot pass the exception through its code. The xcb platform is told not to use
// the X server's shared memory (QT_XCB_NO_MITSHM, unless the user set it): its pictures come
// as file descriptors, and a process with none left waited for ever to paint its windows.
// Qt is told to use its own event dispatcher, not GLib's (QT_NO_GLIB, unless the user set it):
// GLib's aborted the program with a trap when it found no descriptor for its wake-up pipe.
void prepare_window_start();

// What a GL context takes of the address space beyond what is mapped when the first one is
// made: Mesa's drivers and, for software drawing (llvmpipe), LLVM and its compiled code. The
// sweep of kv_studio, whose 3-D window opens at its start, found its runs whole only from
// about 600,000 kB beyond the size mapped at the program's start; below, Mesa ended it by X
// errors, a double free or a signal.
inline constexpr std::uint64_t gl_context_needs_kib = 700'000;

// Whether the address space leaves room for a GL context: the kit draws 3-D models without GL
// (the projected view it uses where the platform gives no context) when it does not.
bool room_for_gl();

// Once the application object stands: a fatal message says that the window system failed,
// no longer that the window could not start.
void window_started();

}  // namespace kit::qt
