/*
 * Builds autoreleased board sprites from numbered pictures and pairs each odd type with the even
 * one above it.
 */
#include "games/p002/BoardSprite.h"

#include <cstdio>
#include <new>

BoardSprite* BoardSprite::create(BoardType type) {
    auto* board = new (std::nothrow) BoardSprite();
    if (!board) return nullptr;
    char file[64];
    std::snprintf(file, sizeof file, "game/p002_park2/board_%02d.png", type);
    if (!board->initWithFile(file, true)) {
        // The board is not in the autorelease pool yet, so it must be deleted here.
        delete board;
        return nullptr;
    }
    board->setType(type);
    board->autorelease();
    return board;
}

BoardType BoardSprite::okMatchFor(BoardType type) {
    if (type < 1 || type > 8) return 0;
    return type % 2 == 1 ? type + 1 : type - 1;
}
