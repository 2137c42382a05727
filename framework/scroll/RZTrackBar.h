#pragma once

#include <string>

#include "framework/layers/RZLayer.h"

class RZSprite;

// A row of page dots with a marker over the selected one. Positioned by its centre.
class RZTrackBar : public RZLayer {
public:
    ENGINE_CREATE_FUNC(RZTrackBar)

    bool init() override;

    // Both files are copied; the dots and the marker are drawn at `scale`, `spacing` apart.
    void setSpriteFile(const std::string& dotFile, const std::string& markerFile, float scale, float spacing);
    // Ignored when not positive; rebuilds the dots and selects index 1 (none for a single dot).
    void setCount(int count);
    int getCount() const { return _count; }
    // Ignored outside 0 .. count - 1.
    void setSelectIndex(int index);
    int getSelectedIndex() const { return _selectedIndex; }

    RZBase* clone(bool withEvents, bool withPlainNodes) override;

    static constexpr int kMarkerTag = -1;

protected:
    RZTrackBar() = default;

private:
    void rebuild();

    int _selectedIndex = -1;
    int _count = 0;
    std::string _dotFile;
    std::string _markerFile;
    float _scale = 1.f;
    float _spacing = 0.f;
    RZSprite* _marker = nullptr;
};
