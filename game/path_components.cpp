#include "game/path_components.h"

#include "game/cell_base.h"
#include "game/coin_base.h"
#include "game/num_text_ani.h"

void RegisterPathComponents(engine::ComponentRegistry& registry) {
    // Each finds what it works on from its node when it is made, so none has template fields.
    registry.Add<CellBase>("CellBase");
    registry.Add<CoinBase>("CoinBase");
    registry.Add<NumTextAni>("NumTextAni");
}
