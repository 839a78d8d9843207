// Maptype: what one cell of the brick path holds. A gap has no brick; a solid cell has one.
// The values are the ones the path is generated and logged with.
#pragma once

enum class Maptype : int {
    None = 0,  // a gap (also a cell whose brick has dropped away)
    One = 1,   // a solid cell: one brick
};
