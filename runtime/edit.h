// Single-field editors of formatted output: Iw.m, Fw.d, Ew.d(Ee), Gw.d and Lw, with the
// reference run time's rules (rounding from the exact binary value with ties to even,
// asterisks when a value does not fit, negative zero kept, Inf/NaN spelled out). The
// formatted writer and the list-directed writer both build their fields here.
#pragma once

#include <cstdint>
#include <string>

namespace fio {

// The G decision for a finite magnitude m = |x| >= 0 with d significant digits, made in
// the value's own precision T (float or double): the number of decimals of the fixed
// form F(w-4).k followed by blanks, or -1 when the exponent form Ew.d is to be used.
template <class T>
int g_fixed_decimals(T m, int d);

// Each editor returns exactly w characters (or, with w = 0 where allowed, the minimal
// width); a negative digit count fills the field with asterisks, a negative width gives one. The append_ forms add
// the field to out without building a temporary.
void append_i(std::string& out, int32_t v, int w, int m = -1);
template <class T>
void append_f(std::string& out, T x, int w, int d);
// e = number of exponent digits (Ew.dEe); 0 for the default form E+dd / +ddd.
template <class T>
void append_e(std::string& out, T x, int w, int d, int e = 0);
template <class T>
void append_g(std::string& out, T x, int w, int d, int e = 0);
// ESw.d(Ee): one nonzero digit before the point.
template <class T>
void append_es(std::string& out, T x, int w, int d, int e = 0);
void append_l(std::string& out, bool v, int w);

// Inf or NaN in a field of width w (right-justified; asterisks when it does not fit).
void append_nonfinite(std::string& out, bool nan, bool negative, int w);

std::string edit_i(int32_t v, int w, int m = -1);
template <class T>
std::string edit_f(T x, int w, int d);
template <class T>
std::string edit_e(T x, int w, int d, int e = 0);
template <class T>
std::string edit_g(T x, int w, int d, int e = 0);

extern template int g_fixed_decimals<float>(float, int);
extern template int g_fixed_decimals<double>(double, int);
extern template void append_f<float>(std::string&, float, int, int);
extern template void append_f<double>(std::string&, double, int, int);
extern template void append_e<float>(std::string&, float, int, int, int);
extern template void append_e<double>(std::string&, double, int, int, int);
extern template void append_es<float>(std::string&, float, int, int, int);
extern template void append_es<double>(std::string&, double, int, int, int);
extern template void append_g<float>(std::string&, float, int, int, int);
extern template void append_g<double>(std::string&, double, int, int, int);
extern template std::string edit_f<float>(float, int, int);
extern template std::string edit_f<double>(double, int, int);
extern template std::string edit_e<float>(float, int, int, int);
extern template std::string edit_e<double>(double, int, int, int);
extern template std::string edit_g<float>(float, int, int, int);
extern template std::string edit_g<double>(double, int, int, int);

}  // namespace fio
