// The symmetry calculator symcalc: one space group at a time, built from a symbol, a Hall
// symbol, a number or a list of generators, and its information, operators, special Wyckoff
// positions, reflection conditions and the orbit of a point, shown in the main window's
// dialog. Nothing is read from or written to files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/messages.h"
#include "kit/core/resources.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "runtime/fstr.h"

namespace symcalc {

inline constexpr int32_t Max_Generators = 10;

struct Calculator_State {
  // The group shown; replaced only by a build that succeeded.
  std::unique_ptr<murv::Space_Group> group = std::make_unique<murv::Space_Group>();
  std::vector<fio::FStr<60>> generators;  // of the last "SG from Generators", at most 10
  void reset() { *this = Calculator_State{}; }
};
Calculator_State& calculator();

// The generator texts of a field: split at ";" (leading blanks removed), at most ten, each
// cut to 60 characters; a trailing ";" adds none.
std::vector<fio::FStr<60>> split_generators(std::string_view field);

// The builds of the two buttons: from the symbol field (nothing when it is blank) and from
// the generators field.
void Build_From_Symbol();
void Build_From_Generators();

void Put_Space_Group_Info();
void Show_Symmetry_Operators();
void Show_Wyckoff_Positions();
void Show_Extinctions();
void Show_Atom_Orbit();

const kit::ResourceSet& symcalc_resources();
// Tests: called with each message of the loop after it was handled (the close request
// excepted).
std::function<void(const kit::Message&)>& loop_probe();
// The program after the kit has started: the main window, the loop, the end.
int Symcalc_Main();

// Dialog 102's controls.
namespace ctl {
inline constexpr int32_t dialog = 102;
inline constexpr int32_t symbol = 1008, go = 1009, generators = 1037, from_generators = 1004, number = 1023,
                         hm = 1026, hall = 1027, system = 1005, laue = 1029, point_group = 1030, lattice = 1031,
                         reduced = 1024, multiplicity = 1025, centre = 1028, operators = 1034, full_list = 1032,
                         symbol_operators = 1006, wyckoff = 1002, extinctions = 1039, orbit = 1040,
                         coordinates = 1042, output = 1036;
}  // namespace ctl

}  // namespace symcalc
