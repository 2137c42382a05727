#pragma once

#include <string>

#include "framework/layers/RZLayer.h"

namespace engine {
class SpriteBatchNode;
}

// A layer that repeats one image over a grid of columns x rows, cell (0, 0) at the layer's origin.
// The tiles are plain sprites in one batch, so the layer's content rectangle is the grid's.
class RZLayerTile : public RZLayer {
public:
    static RZLayerTile* create(const std::string& fileName, float scale, int columns, int rows);

    bool init() override;
    void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) override;

    float getOneTileWidth() const { return _oneTileWidth; }
    float getOneTileHeight() const { return _oneTileHeight; }
    float getTileWidth() const { return static_cast<float>(_columns) * _oneTileWidth; }
    float getTileHeight() const { return static_cast<float>(_rows) * _oneTileHeight; }
    const std::string& getTileSpriteFileName() const { return _fileName; }
    engine::SpriteBatchNode* getBatchNode() const { return _batch; }

protected:
    RZLayerTile(const std::string& fileName, float scale, int columns, int rows)
        : _fileName(fileName), _tileScale(scale), _columns(columns), _rows(rows) {}

private:
    float _oneTileWidth = 0.f;
    float _oneTileHeight = 0.f;
    engine::SpriteBatchNode* _batch = nullptr;  // a child
    std::string _fileName;
    float _tileScale;
    int _columns;
    int _rows;
};
