// The built-in table of atomic masses (u) of the rigid-body centre of mass: 98 two-letter
// symbols in upper case, a one-letter symbol followed by a blank. No noble gases; some masses
// keep older conventions (TC 98.91, ES 254, LR 260).
#include "refinement/kernels/kv_rigid_bodies.h"

namespace kv {

const std::array<MassRow, 98> Atomic_Mass_Table{{
    {"H ", 1.0f}, {"D ", 2.0f}, {"LI", 6.94f}, {"BE", 9.01f}, {"B ", 10.81f}, {"C ", 12.01f},
    {"N ", 14.01f}, {"O ", 16.0f}, {"F ", 19.0f}, {"NA", 22.99f}, {"MG", 24.31f}, {"AL", 26.98f},
    {"SI", 28.09f}, {"P ", 30.97f}, {"S ", 32.06f}, {"CL", 35.45f}, {"K ", 39.1f}, {"CA", 40.08f},
    {"SC", 44.96f}, {"TI", 47.9f}, {"V ", 50.94f}, {"CR", 52.0f}, {"MN", 54.94f}, {"FE", 55.85f},
    {"CO", 58.93f}, {"NI", 58.71f}, {"CU", 63.55f}, {"ZN", 65.38f}, {"GA", 69.74f}, {"GE", 72.59f},
    {"AS", 74.92f}, {"SE", 78.96f}, {"BR", 79.9f}, {"RB", 85.47f}, {"SR", 87.62f}, {"Y ", 88.91f},
    {"ZR", 91.22f}, {"NB", 92.91f}, {"MO", 95.94f}, {"TC", 98.91f}, {"RU", 101.07f}, {"RH", 102.91f},
    {"PD", 106.4f}, {"AG", 107.87f}, {"CD", 112.41f}, {"IN", 114.82f}, {"SN", 118.69f}, {"SB", 121.75f},
    {"TE", 127.6f}, {"I ", 126.9f}, {"CS", 132.91f}, {"BA", 137.33f}, {"LA", 138.91f}, {"HF", 178.49f},
    {"TA", 180.95f}, {"W ", 183.85f}, {"RE", 186.21f}, {"OS", 190.2f}, {"IR", 192.22f}, {"PT", 195.09f},
    {"AU", 196.97f}, {"HG", 200.59f}, {"TL", 204.37f}, {"PB", 207.2f}, {"BI", 208.98f}, {"PO", 209.0f},
    {"AT", 210.0f}, {"FR", 223.0f}, {"RA", 226.03f}, {"AC", 227.0f}, {"CE", 140.12f}, {"PR", 140.91f},
    {"ND", 144.24f}, {"PM", 145.0f}, {"SM", 150.4f}, {"EU", 151.96f}, {"GD", 157.25f}, {"TB", 158.93f},
    {"DY", 162.5f}, {"HO", 164.93f}, {"ER", 167.26f}, {"TM", 168.93f}, {"YB", 173.04f}, {"LU", 174.97f},
    {"TH", 232.04f}, {"PA", 231.04f}, {"U ", 238.03f}, {"NP", 237.05f}, {"PU", 244.0f}, {"AM", 243.0f},
    {"CM", 247.0f}, {"BK", 247.0f}, {"CF", 251.0f}, {"ES", 254.0f}, {"FM", 257.0f}, {"MD", 258.0f},
    {"NO", 259.0f}, {"LR", 260.0f},
}};

}  // namespace kv
