#pragma once
// glBegin modes as the plain points, lines and triangles WebGL draws: which of the given vertices
// make each primitive, in order.
#include "gl/web/DrawState.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tovnik::gl1 {

// Appends to `order` the indices (0 .. count - 1) that draw `count` vertices given in `mode`, and
// says which primitive they form. Vertices that make no whole primitive are dropped, as GL drops
// them. False for a mode GL does not have.
//
// A quad splits along the diagonal from its second corner to its fourth, or from its first to its
// third where `firstToThird` says so for its corners: Mesa's software rasteriser splits a quad
// the first way, but one inside the view with its edges along pixel rows and columns the second way.
using QuadSplit = std::function<bool(const std::array<int, 4>& corners)>;
bool assemble(uint32_t mode, int count, Primitive& primitive, std::vector<int>& order,
              const QuadSplit& firstToThird = {});

} // namespace tovnik::gl1
