/*
 * Creates autoreleased crack records, which a holder must retain to keep.
 */
#include "games/p009/TileInfo.h"

TileInfo* TileInfo::create() {
    auto* info = new TileInfo();
    info->autorelease();
    return info;
}
