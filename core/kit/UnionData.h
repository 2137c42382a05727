#pragma once

#include <string>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace engine {
class CallFunc;
}

// One optional argument of the animation kit's default forms: empty or one value of a known type.
// A caller passes only the arguments it wants to change; anything null or of another type takes the
// default. Values are made on the heap by `create` and freed with `delete` by whoever made them; the
// kit only reads them during the call and keeps nothing (a call-function action is not retained).
struct UnionData {
    enum Type {
        kEmpty = 0,
        kInt = 1,
        kFloat = 2,
        kBool = 3,
        kString = 4,
        kVec2 = 5,
        kSize = 6,
        kRect = 7,
        kCallFunc = 8
    };

    int type = kEmpty;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;
    engine::Vec2 vec2Value;
    engine::Size sizeValue;
    engine::Rect rectValue;
    engine::CallFunc* callFuncValue = nullptr;

    static UnionData* create();
    static UnionData* create(int value);
    static UnionData* create(float value);
    static UnionData* create(bool value);
    static UnionData* create(const std::string& value);
    // A text literal is a string, not a bool.
    static UnionData* create(const char* value);
    static UnionData* create(const engine::Vec2& value);
    static UnionData* create(const engine::Size& value);
    static UnionData* create(const engine::Rect& value);
    static UnionData* create(engine::CallFunc* value);

    bool isEmpty() const { return type == kEmpty; }
    bool isInt() const { return type == kInt; }
    bool isFloat() const { return type == kFloat; }
    bool isBool() const { return type == kBool; }
    bool isString() const { return type == kString; }
    bool isVec2() const { return type == kVec2; }
    bool isSize() const { return type == kSize; }
    bool isRect() const { return type == kRect; }
    bool isCallFunc() const { return type == kCallFunc; }

    // The field as it is, whatever the type.
    int getInt() const { return intValue; }
    float getFloat() const { return floatValue; }
    bool getBool() const { return boolValue; }
    const std::string& getString() const { return stringValue; }
    const engine::Vec2& getVec2() const { return vec2Value; }
    const engine::Size& getSize() const { return sizeValue; }
    const engine::Rect& getRect() const { return rectValue; }
    engine::CallFunc* getCallFunc() const { return callFuncValue; }

    // The value when `data` holds one of the type, else the fallback: how the default forms read
    // their arguments.
    static int intOr(const UnionData* data, int fallback);
    static float floatOr(const UnionData* data, float fallback);
    static bool boolOr(const UnionData* data, bool fallback);
    static std::string stringOr(const UnionData* data, const std::string& fallback);
    static engine::Vec2 vec2Or(const UnionData* data, const engine::Vec2& fallback);
    static engine::CallFunc* callFuncOr(const UnionData* data, engine::CallFunc* fallback);
};
