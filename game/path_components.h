// Registration of the brick path's components (CellBase, CoinBase, NumTextAni), so that the
// brick, coin and coin-gain text templates can name them.
#pragma once

#include "engine/component_registry.h"

void RegisterPathComponents(engine::ComponentRegistry& registry);
