// Magnetic atoms: their copies by the symmetry operators and the centrings of the magnetic
// lattice, the Fourier components of their moments at each copy, and the moment arrows and
// envelopes drawn in every cell of the box.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "viewer3d/scene_lists.h"

namespace kvs {

// The optional envelope settings of a MATOM line; an absent value takes its default.
struct Envelope_Options {
  std::optional<bool> envelope, edges;
  std::optional<Rgba> envelope_colour, edge_colour;
  std::optional<float> edge_width;
};

// Appends a magnetic atom; each term gives k_index, operator_set, coefficient, phase and
// colour. A term whose k index or operator set lies outside the magnetic tables is left out.
void Add_Magnetic_Atom(std::string_view label, std::string_view species, const Vec3& position,
                       std::span<const Moment_Term> terms, float scale, bool hidden, bool group,
                       const Envelope_Options& envelope = {});

// The moment of copy i (0-based) along a, b, c for a phase argument theta per term; with
// only_term ≥ 0 that term's part alone.
Vec3 moment_of_copy(const Scene_Magnetic_Atom& m, std::size_t i, std::span<const float> theta, int only_term = -1);

void Build_Moment_Lists(Scene_Magnetic_Atom& m);
void Draw_Moments();
void Rebuild_All_Moment_Lists();

}  // namespace kvs
