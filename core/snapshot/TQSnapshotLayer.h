#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class Node;
class Sprite;
class Texture2D;
}  // namespace engine

class RZButton;

// A screenshot of the running screen shown as a framed photo, with a row of share buttons under it
// and a close button on the frame, after a camera flash. The owner adds the buttons and tells their
// clicks apart by tag; the close button (tag 3104) and the back key hide the layer and report the
// close button.
//
// While shown the layer takes every touch on the window, so nothing below it reacts. With the flash
// the controls appear and listen 0.55 s after the show.
class TQSnapshotLayer : public RZLayer {
public:
    using ClickCallback = std::function<void(engine::Node*, RZTouchEvent*)>;

    static constexpr int kTagClose = 3104;

    // Null when the layer or its frame picture cannot be made.
    static TQSnapshotLayer* create(const ClickCallback& callback);

    ~TQSnapshotLayer() override;

    using RZLayer::init;
    virtual bool init(const ClickCallback& callback);

    // A button of the row (or the close button for tag 3104), placed at (x, y) when either is not 0
    // and otherwise by the layout of each show. Null (one log line) when the picture cannot load.
    RZButton* addButton(const std::string& file, int tag, float scale, float x, float y,
                        const char* selectedSuffix, const char* selectedFile, int touchPriority);

    void show(engine::Texture2D* texture, bool withFlash);
    // The node rendered into a picture; an empty rectangle means the visible area.
    void snapShow(engine::Node* node, const engine::Rect& rect, bool withFlash, bool frameSize);
    void snapShow(engine::Node* node, bool withFlash, bool frameSize);
    void snapShow(const char* file, bool withFlash);
    void hide(bool notify);

    void onButtonClick(engine::Node* node, RZTouchEvent* event);
    void setControlVisibleEnabled(bool on);

    void setOnButtonClick(const ClickCallback& callback) { _clickCallback = callback; }
    void setScaleToWidth(float scale) { _scaleToWidth = scale; }
    void setScaleToHeight(float scale) { _scaleToHeight = scale; }
    engine::Sprite* getSnapshotSprite() const { return _photo; }
    engine::Sprite* getFrameSprite() const { return _frame; }
    RZButton* getCloseButton() const { return _closeButton; }
    const std::vector<RZButton*>& getRowButtons() const { return _rowButtons; }

    void onEnter() override;

protected:
    TQSnapshotLayer();

private:
    void playCameraEffect();
    void layOut();

    float _scaleToWidth = 1.f;
    float _scaleToHeight = 1.f;
    bool _firstEnter = true;
    engine::Sprite* _photo = nullptr;
    engine::Sprite* _flash = nullptr;
    engine::Sprite* _frame = nullptr;
    RZButton* _closeButton = nullptr;
    std::vector<RZButton*> _rowButtons;
    ClickCallback _clickCallback;
};
