/*
 * Creates an autoreleased record; a caller that wants to keep it must retain it.
 */
#include "games/p009/GoodsInfo.h"

GoodsInfo* GoodsInfo::create() {
    auto* info = new GoodsInfo();
    info->autorelease();
    return info;
}
