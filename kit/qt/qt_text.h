// Texts and colours between the kit's records and Qt: texts are UTF-8 on both sides, and
// the programs give colours as 0x00BBGGRR.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

namespace kit::qt {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.size())); }
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }
inline QColor colour_of(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace kit::qt
