// Cell: one logical position of the brick path, kept by MapsMgr under its cell key (0, 1, 2 …
// in path order). It records whether the cell is solid or a gap and where it lies in the path's
// local space; the brick object that stands on a solid cell is kept separately, by brick Id.
#pragma once

#include "game/maptype.h"

struct Cell {
    ::Maptype Maptype = ::Maptype::One;  // becomes None when the cell's brick has dropped away
    float X = 0;                         // x in the path's local space
    float Y = 0;                         // y in the path's local space
};
