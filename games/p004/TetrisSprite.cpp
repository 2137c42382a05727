/*
 * Builds puzzle pieces and maps a kind to its picture, its cell count and, for machine parts, its
 * home cell. Creation picks the path, loads the picture and only then stores the kind and count on
 * the piece.
 */
#include "games/p004/TetrisSprite.h"

#include <cstdio>
#include <new>

TetrisSprite* TetrisSprite::create(ObjectType type, bool withNullImage) {
    auto* piece = new (std::nothrow) TetrisSprite();
    if (!piece) return nullptr;
    const std::string file = withNullImage ? getAniSpritePath(type) : getSpritePath(type);
    // A failed load deletes the piece directly, since it has not been handed to autorelease yet.
    if (!piece->initWithFile(file, true)) {
        delete piece;
        return nullptr;
    }
    piece->autorelease();
    piece->setType(type);
    piece->setTetrisNumber(type);
    return piece;
}

std::string TetrisSprite::getSpritePath(ObjectType type) {
    char path[48];
    if (type > 9)
        std::snprintf(path, sizeof path, "game/p004_ice/part_%02d.png", type - 9);
    else
        std::snprintf(path, sizeof path, "game/p004_ice/fruit_%02d.png", type);
    return path;
}

std::string TetrisSprite::getAniSpritePath(ObjectType type) {
    if (type <= 9) return getSpritePath(type);
    char path[48];
    std::snprintf(path, sizeof path, "game/p004_ice/part_null_%02d.png", type - 9);
    return path;
}

// These cells repeat the last seven pairs of TypePos, so both must change together. A two-cell
// part gives its upper cell: 13 covers 3 and 6 and returns 3.
int TetrisSprite::getTetrisCorrectPosIndex(ObjectType type) {
    switch (type) {
        case 10:
            return 2;
        case 11:
            return 1;
        case 12:
            return 0;
        case 13:
            return 3;
        case 14:
            return 7;
        case 15:
            return 5;
        case 16:
            return 4;
        default:
            return -1;
    }
}

// Must match the number of squares squaresOf in TetrisRules.cpp lists for the kind.
int TetrisSprite::tetrisNumberOf(ObjectType type) {
    switch (type) {
        case 3:
        case 4:
        case 5:
        case 13:
        case 15:
            return 2;
        case 6:
        case 7:
            return 3;
        case 8:
        case 9:
            return 4;
        default:
            return type >= 1 && type <= 16 ? 1 : 0;
    }
}

void TetrisSprite::setTetrisNumber(ObjectType type) {
    if (const int n = tetrisNumberOf(type)) _tetrisNumber = n;
}
