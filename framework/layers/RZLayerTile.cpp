/*
 * Fills a grid with copies of one image, all drawn through a single batch node. init measures the
 * first tile and places the rest by that size; the content rectangle is later derived from the
 * grid and passed to the base class as its seed.
 */
#include "framework/layers/RZLayerTile.h"

#include <algorithm>

#include "engine/math/Mat4.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

RZLayerTile* RZLayerTile::create(const std::string& fileName, float scale, int columns, int rows) {
    auto* layer = new RZLayerTile(fileName, scale, columns, rows);
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RZLayerTile::init() {
    if (!RZLayer::init()) return false;
    _batch = engine::SpriteBatchNode::create(_fileName, 29);
    if (!_batch) return false;
    addChild(_batch);

    auto makeTile = [this](float x, float y) {
        // Sprites in a batch must share its texture, so it is taken from the batch itself.
        Sprite* tile = Sprite::createWithTexture(_batch->getTexture());
        if (!tile) return static_cast<Sprite*>(nullptr);
        // With the anchor at the lower left corner, a tile's position is its cell's corner and
        // neighbours meet edge to edge.
        tile->setAnchorPoint(Vec2(0.f, 0.f));
        tile->setScale(_tileScale);
        tile->setPosition(x, y);
        _batch->addChild(tile);
        return tile;
    };
    Sprite* first = makeTile(0.f, 0.f);
    if (!first) return false;
    // The bounding box includes the scale: an image 64 wide at scale 0.5 measures 32, which puts
    // column 3 at x 96.
    _oneTileWidth = first->getBoundingBox().size.width;
    _oneTileHeight = first->getBoundingBox().size.height;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (row != 0 || column != 0)
                makeTile(static_cast<float>(column) * _oneTileWidth,
                         static_cast<float>(row) * _oneTileHeight);
    return true;
}

void RZLayerTile::initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) {
    // Returning with the edges untouched lets the base class fall back to the layer's own
    // rectangle.
    if (!_batch || _batch->getChildren().empty()) return;
    const engine::Size tile = _batch->getChildren().front()->getBoundingBox().size;
    const Rect grid(0.f, 0.f, static_cast<float>(_columns) * tile.width,
                    static_cast<float>(_rows) * tile.height);
    const Rect world = engine::RectApplyTransform(grid, getNodeToWorldTransform());
    *minX = world.getMinX();
    *minY = world.getMinY();
    *maxX = world.getMaxX();
    *maxY = world.getMaxY();
}
