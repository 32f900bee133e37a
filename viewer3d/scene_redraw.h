// One redraw of the whole scene: the view from the frame state, the lamp, then the cell and
// axes, atoms, bonds, moments and polyhedra (the translucent last); the change flags are
// cleared at the end.
#pragma once

#include <functional>

namespace kvs {

// swap_buffers shows the back buffer (the drawing field's; none in tests that record).
void Redraw_Scene(const std::function<void()>& swap_buffers = {});

}  // namespace kvs
