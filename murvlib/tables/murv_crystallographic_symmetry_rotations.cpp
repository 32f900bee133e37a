// Constant tables of the symmetry module: the 36 reference rotations (the proper rotations of
// m-3m and of 6/mmm in the order of International Tables), the symmetry-element texts and
// Kovalev labels of each rotation and of its product with the inversion, and the rotation
// symbols of the compact Seitz notation.
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"

namespace murv {

namespace {
constexpr fio::Mat3i R(std::array<int32_t, 3> r1, std::array<int32_t, 3> r2, std::array<int32_t, 3> r3) {
  return fio::Mat3i::from_rows({r1, r2, r3});
}
}  // namespace

const std::array<fio::Mat3i, 36> Reference_Rotations = {
    R({{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}),  // 1 x,y,z
    R({{-1, 0, 0}}, {{0, -1, 0}}, {{0, 0, 1}}),  // 2 -x,-y,z
    R({{-1, 0, 0}}, {{0, 1, 0}}, {{0, 0, -1}}),  // 3 -x,y,-z
    R({{1, 0, 0}}, {{0, -1, 0}}, {{0, 0, -1}}),  // 4 x,-y,-z
    R({{0, 0, 1}}, {{1, 0, 0}}, {{0, 1, 0}}),  // 5 z,x,y
    R({{0, 0, 1}}, {{-1, 0, 0}}, {{0, -1, 0}}),  // 6 z,-x,-y
    R({{0, 0, -1}}, {{-1, 0, 0}}, {{0, 1, 0}}),  // 7 -z,-x,y
    R({{0, 0, -1}}, {{1, 0, 0}}, {{0, -1, 0}}),  // 8 -z,x,-y
    R({{0, 1, 0}}, {{0, 0, 1}}, {{1, 0, 0}}),  // 9 y,z,x
    R({{0, -1, 0}}, {{0, 0, 1}}, {{-1, 0, 0}}),  // 10 -y,z,-x
    R({{0, 1, 0}}, {{0, 0, -1}}, {{-1, 0, 0}}),  // 11 y,-z,-x
    R({{0, -1, 0}}, {{0, 0, -1}}, {{1, 0, 0}}),  // 12 -y,-z,x
    R({{0, 1, 0}}, {{1, 0, 0}}, {{0, 0, -1}}),  // 13 y,x,-z
    R({{0, -1, 0}}, {{-1, 0, 0}}, {{0, 0, -1}}),  // 14 -y,-x,-z
    R({{0, 1, 0}}, {{-1, 0, 0}}, {{0, 0, 1}}),  // 15 y,-x,z
    R({{0, -1, 0}}, {{1, 0, 0}}, {{0, 0, 1}}),  // 16 -y,x,z
    R({{1, 0, 0}}, {{0, 0, 1}}, {{0, -1, 0}}),  // 17 x,z,-y
    R({{-1, 0, 0}}, {{0, 0, 1}}, {{0, 1, 0}}),  // 18 -x,z,y
    R({{-1, 0, 0}}, {{0, 0, -1}}, {{0, -1, 0}}),  // 19 -x,-z,-y
    R({{1, 0, 0}}, {{0, 0, -1}}, {{0, 1, 0}}),  // 20 x,-z,y
    R({{0, 0, 1}}, {{0, 1, 0}}, {{-1, 0, 0}}),  // 21 z,y,-x
    R({{0, 0, 1}}, {{0, -1, 0}}, {{1, 0, 0}}),  // 22 z,-y,x
    R({{0, 0, -1}}, {{0, 1, 0}}, {{1, 0, 0}}),  // 23 -z,y,x
    R({{0, 0, -1}}, {{0, -1, 0}}, {{-1, 0, 0}}),  // 24 -z,-y,-x
    R({{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}),  // 25 x,y,z
    R({{0, -1, 0}}, {{1, -1, 0}}, {{0, 0, 1}}),  // 26 -y,x-y,z
    R({{-1, 1, 0}}, {{-1, 0, 0}}, {{0, 0, 1}}),  // 27 -x+y,-x,z
    R({{-1, 0, 0}}, {{0, -1, 0}}, {{0, 0, 1}}),  // 28 -x,-y,z
    R({{0, 1, 0}}, {{-1, 1, 0}}, {{0, 0, 1}}),  // 29 y,-x+y,z
    R({{1, -1, 0}}, {{1, 0, 0}}, {{0, 0, 1}}),  // 30 x-y,x,z
    R({{0, 1, 0}}, {{1, 0, 0}}, {{0, 0, -1}}),  // 31 y,x,-z
    R({{1, -1, 0}}, {{0, -1, 0}}, {{0, 0, -1}}),  // 32 x-y,-y,-z
    R({{-1, 0, 0}}, {{-1, 1, 0}}, {{0, 0, -1}}),  // 33 -x,-x+y,-z
    R({{0, -1, 0}}, {{-1, 0, 0}}, {{0, 0, -1}}),  // 34 -y,-x,-z
    R({{-1, 1, 0}}, {{0, 1, 0}}, {{0, 0, -1}}),  // 35 -x+y,y,-z
    R({{1, 0, 0}}, {{1, -1, 0}}, {{0, 0, -1}}),  // 36 x,x-y,-z
};

namespace symdetail {

// Symmetry-element texts (14 characters when padded) and Kovalev labels of R_k and of -R_k.
const std::array<std::string_view, 36> element_proper = {
    "  1", "  2 ( 0, 0, z)", "  2 ( 0, y, 0)", "  2 ( x, 0, 0)", " 3+ ( x, x, x)", " 3+ (-x, x,-x)",
    " 3+ ( x,-x,-x)", " 3+ (-x,-x, x)", " 3- ( x, x, x)", " 3- ( x,-x,-x)", " 3- (-x,-x, x)", " 3- (-x, x,-x)",
    "  2 ( x, x, 0)", "  2 ( x,-x, 0)", " 4- ( 0, 0, z)", " 4+ ( 0, 0, z)", " 4- ( x, 0, 0)", "  2 ( 0, y, y)",
    "  2 ( 0, y,-y)", " 4+ ( x, 0, 0)", " 4+ ( 0, y, 0)", "  2 ( x, 0, x)", " 4- ( 0, y, 0)", "  2 (-x, 0, x)",
    "  1", " 3+ ( 0, 0, z)", " 3- ( 0, 0, z)", "  2 ( 0, 0, z)", " 6- ( 0, 0, z)", " 6+ ( 0, 0, z)",
    "  2 ( x, x, 0)", "  2 ( x, 0, 0)", "  2 ( 0, y, 0)", "  2 ( x,-x, 0)", "  2 ( x,2x, 0)", "  2 (2x, x, 0)",
};
const std::array<std::string_view, 36> element_improper = {
    " -1", "  m ( x, y, 0)", "  m ( x, 0, z)", "  m ( 0, y, z)", "-3+ ( x, x, x)", "-3+ (-x, x,-x)",
    "-3+ ( x,-x,-x)", "-3+ (-x,-x, x)", "-3- ( x, x, x)", "-3- ( x,-x,-x)", "-3- (-x,-x, x)", "-3- (-x, x,-x)",
    "  m ( x,-x, z)", "  m ( x, x, z)", "-4- ( 0, 0, z)", "-4+ ( 0, 0, z)", "-4- ( x, 0, 0)", "  m ( x, y,-y)",
    "  m ( x, y, y)", "-4+ ( x, 0, 0)", "-4+ ( 0, y, 0)", "  m (-x, y, x)", "-4- ( 0, y, 0)", "  m ( x, y, x)",
    " -1", "-3+ ( 0, 0, z)", "-3- ( 0, 0, z)", "  m ( x, y, 0)", "-6- ( 0, 0, z)", "-6+ ( 0, 0, z)",
    "  m ( x,-x, z)", "  m ( x,2x, z)", "  m (2x, x, z)", "  m ( x, x, z)", "  m ( x, 0, z)", "  m ( 0, y, z)",
};
const std::array<std::string_view, 36> kovalev_proper = {
    " h1", " h4", " h3", " h2", " h9", "h10",
    "h12", "h11", " h5", " h7", " h6", " h8",
    "h16", "h13", "h15", "h14", "h20", "h18",
    "h17", "h19", "h24", "h23", "h22", "h21",
    " h1", " h3", " h5", " h4", " h6", " h2",
    "h11", " h9", " h7", " h8", "h12", "h10",
};
const std::array<std::string_view, 36> kovalev_improper = {
    "h25", "h28", "h27", "h26", "h33", "h34",
    "h36", "h35", "h29", "h31", "h30", "h32",
    "h40", "h37", "h39", "h38", "h44", "h42",
    "h41", "h43", "h48", "h47", "h46", "h45",
    "h13", "h15", "h17", "h16", "h18", "h14",
    "h23", "h21", "h19", "h20", "h24", "h22",
};

// Rotation symbols of the compact Seitz notation, in that notation's own numbering.
const std::array<std::string_view, 48> seitz_rotation_cubic = {
    "1",      "4x",      "4x-1",   "4y",      "4y-1",   "4z",      "4z-1",   "2x",
    "2y",     "2z",      "2xy",    "2-xy",    "2yz",    "2-yz",    "2xz",    "2-xz",
    "3xyz",   "3xyz-1",  "3-xyz",  "3-xyz-1", "3x-yz",  "3x-yz-1", "3xy-z",  "3xy-z-1",
    "-1",     "-4x",     "-4x-1",  "-4y",     "-4y-1",  "-4z",     "-4z-1",  "mx",
    "my",     "mz",      "mxy",    "m-xy",    "myz",    "m-yz",    "mxz",    "m-xz",
    "-3xyz",  "-3xyz-1", "-3-xyz", "-3-xyz-1", "-3x-yz", "-3x-yz-1", "-3xy-z", "-3xy-z-1"};
const std::array<std::string_view, 24> seitz_rotation_hexagonal = {
    "1",  "6z",  "3z",  "2z", "3z-1",  "6z-1",  "2x", "2xy", "2y", "21", "22", "23",
    "-1", "-6z", "-3z", "mz", "-3z-1", "-6z-1", "mx", "mxy", "my", "m1", "m2", "m3"};

}  // namespace symdetail
}  // namespace murv
