// Scene atoms: the element defaults of their colour and radius.
#include <array>
#include <cctype>
#include <string_view>

#include "viewer3d/scene_lists.h"

namespace kvs {

namespace {

struct Element_Row {
  std::string_view symbol;
  float red, green, blue, radius;
};

constexpr Element_Row element_rows[] = {
#include "viewer3d/tables/element_table.inc"
};
static_assert(std::size(element_rows) == 86);

// The species padded or cut to two characters.
std::array<char, 2> two_chars(std::string_view s) {
  return {s.size() > 0 ? s[0] : ' ', s.size() > 1 ? s[1] : ' '};
}

const Element_Row* find_element(std::string_view species) {
  const auto sp = two_chars(species);
  for (const Element_Row& row : element_rows) {
    if (row.symbol.size() == 1) {
      if (sp[0] == row.symbol[0] && sp[1] == ' ') return &row;
    } else if (sp[0] == row.symbol[0] &&
               (sp[1] == row.symbol[1] || sp[1] == char(std::toupper(static_cast<unsigned char>(row.symbol[1]))))) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

void Element_Colour(std::span<float> colour, std::string_view species, std::size_t stride) {
  const Element_Row* row = find_element(species);
  const std::array<float, 4> c = row ? std::array<float, 4>{row->red, row->green, row->blue, 1.0f}
                                     : std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f};
  for (std::size_t i = 0; i < 4 && i * stride < colour.size(); ++i) colour[i * stride] = c[i];
}

float Element_Radius(std::string_view species) {
  const Element_Row* row = find_element(species);
  return row ? row->radius : 1.0f;
}

}  // namespace kvs
