// The viewer's scene records and the element defaults of their colours and radii.
#pragma once

#include <span>
#include <string_view>

namespace kvs {

// Default colour (red, green, blue, opacity) of a species given as its two-character field;
// colour may be a strided view (one column of a 4 × n array). A symbol is matched over
// exactly two characters: a one-letter element as capital + blank ("O "), a two-letter one
// as "Fe" or "FE"; anything else gets grey (0.5, 0.5, 0.5, 1).
void Element_Colour(std::span<float> colour, std::string_view species, std::size_t stride = 1);
// Default radius of a species, matched as above; 1.0 when unmatched.
float Element_Radius(std::string_view species);

}  // namespace kvs
