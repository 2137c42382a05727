#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/layers/RZLayer.h"

class RZSkeletonAnimation;
class ThoughtBubble;

// A character of the town on its skeleton, in front view (type 0) or side view (type 1). Number 0
// is the hero Vimsy; 1 to 13 are the customers.
class Model : public RZLayer {
public:
    static Model* createVimsy(int modelType);
    static Model* createModel(int number, int modelType);
    ~Model() override;

    bool initModel(int number, int modelType);

    virtual int getModelNo() const { return _number; }
    virtual const char* getModelName() const { return _name; }
    virtual RZSkeletonAnimation* getSkeleton() const { return _skeleton; }
    virtual ThoughtBubble* getBubble() const { return _bubble; }
    int getModelType() const { return _modelType; }

    // The character's name, or null outside 0 to 13.
    static const char* nameOf(int number);

private:
    Model() = default;

    int _modelType = 0;
    int _towards = 0;
    int _number = 0;
    const char* _name = "";
    RZSkeletonAnimation* _skeleton = nullptr;
    ThoughtBubble* _bubble = nullptr;
};
