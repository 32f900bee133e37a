// The fixed tables of the pattern pages: which radio button or list entry shows which model
// code, and the anode wavelengths of the profile-data page.
#pragma once

#include <cstdint>
#include <span>

namespace kedlo {

struct CodeControl {
  int32_t value;    // the model's code
  int32_t control;  // its radio button, or its entry (from 1) in a list
};

// Data-file formats (Ins) on page 304.
inline constexpr CodeControl Ins_Radios[] = {{1, 1100},  {6, 1101},  {2, 1102},  {3, 1142},  {7, 1143},  {8, 1144},
                                              {0, 1145},  {5, 1146},  {12, 1147}, {9, 1148},  {4, 1149},  {-4, 1150},
                                              {11, 1151}, {10, 1152}, {13, 1170}, {14, 1171}};
// Radiation and job kinds (Job) on page 303.
inline constexpr CodeControl Job_Radios[] = {{0, 1153}, {1, 1154}, {-1, 1155}, {2, 1156}, {3, 1157}, {-3, 1158}};
// Peak shapes (Npr) of list 1107, in the list's order.
inline constexpr CodeControl Peak_Shapes[] = {{1, 1},  {0, 2},  {2, 3},  {3, 4},   {8, 5},   {6, 6},   {5, 7},
                                               {12, 8}, {11, 9}, {7, 10}, {4, 11},  {9, 12},  {10, 13}, {13, 14}};
// Geometries (Ilo) of list 1114.
inline constexpr CodeControl Geometries[] = {{0, 1}, {1, 2}, {-1, 3}, {2, 4}, {3, 5}};
// Resolution-function kinds (Res) on page 121.
inline constexpr CodeControl Res_Radios[] = {{0, 1108},     {1, 1295}, {2, 20001}, {3, 1296},
                                              {4, 20002},    {-1, 1297}, {5, 1298}, {6, 1299}};
// External intensity corrections (Cor) and preferred-orientation functions (Nor) on page 301.
inline constexpr CodeControl Cor_Radios[] = {{0, 1291}, {1, 1292}, {2, 1293}};
inline constexpr CodeControl Nor_Radios[] = {{0, 1110}, {1, 1187}, {2, 1188}, {3, 1189}};

// The anodes of list 1207 (entries 2 to 8) with their two wavelengths in angstrom.
struct Anode {
  int32_t option;
  const char* name;
  float lambda1, lambda2;
};
inline constexpr Anode Anodes[] = {{2, "Cr", 2.28988f, 2.29428f}, {3, "Fe", 1.93631f, 1.94043f},
                                   {4, "Cu", 1.54059f, 1.54431f}, {5, "Mo", 0.70932f, 0.71360f},
                                   {6, "Ag", 0.55942f, 0.56380f}, {7, "Co", 1.78919f, 1.79321f},
                                   {8, "Ni", 1.65805f, 1.66199f}};
// The entry of the anode whose first wavelength lies within 0.0001 of lambda1, else 1 ("User
// Defined").
int32_t anode_option(float lambda1);

// The control of a code, 0 when the table has none.
constexpr int32_t table_radio(std::span<const CodeControl> t, int32_t value) {
  for (const CodeControl& e : t)
    if (e.value == value) return e.control;
  return 0;
}
constexpr int32_t table_option(std::span<const CodeControl> t, int32_t value) { return table_radio(t, value); }
// The code of a control; false when the table has none.
constexpr bool table_value(std::span<const CodeControl> t, int32_t control, int32_t* value) {
  for (const CodeControl& e : t)
    if (e.control == control) {
      if (value) *value = e.value;
      return true;
    }
  return false;
}

}  // namespace kedlo
