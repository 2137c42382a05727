#pragma once

// What a thought bubble asks of the screen that shows it (the town map): whether bubbles may be
// pressed now, and the switch a press turns off while it runs and back on when it is abandoned,
// so only one bubble is handled at a time.
class BubbleOwner {
public:
    virtual ~BubbleOwner() = default;
    virtual bool isCanClick() const = 0;
    virtual void setCanClick(bool canClick) = 0;
};
