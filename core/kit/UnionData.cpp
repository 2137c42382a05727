/*
 * Builds tagged argument values on the heap and reads them back with a default. The typed create
 * overloads get an object from make, which sets the type tag, and then fill the one field that
 * belongs to that tag, leaving the others at their defaults. The readers ending in Or test the
 * pointer, then the tag, and hand back the fallback when either does not fit.
 */
#include "core/kit/UnionData.h"

namespace {

UnionData* make(int type) {
    auto* data = new UnionData();
    data->type = type;
    return data;
}

}  // namespace

UnionData* UnionData::create() {
    return make(kEmpty);
}

UnionData* UnionData::create(int value) {
    UnionData* data = make(kInt);
    data->intValue = value;
    return data;
}

UnionData* UnionData::create(float value) {
    UnionData* data = make(kFloat);
    data->floatValue = value;
    return data;
}

UnionData* UnionData::create(bool value) {
    UnionData* data = make(kBool);
    data->boolValue = value;
    return data;
}

UnionData* UnionData::create(const std::string& value) {
    UnionData* data = make(kString);
    data->stringValue = value;
    return data;
}

// A null pointer still gives a value tagged kString, so stringOr returns its text and not the
// fallback. The test is needed because std::string must not be built from null.
UnionData* UnionData::create(const char* value) {
    return create(std::string(value ? value : ""));
}

UnionData* UnionData::create(const engine::Vec2& value) {
    UnionData* data = make(kVec2);
    data->vec2Value = value;
    return data;
}

UnionData* UnionData::create(const engine::Size& value) {
    UnionData* data = make(kSize);
    data->sizeValue = value;
    return data;
}

UnionData* UnionData::create(const engine::Rect& value) {
    UnionData* data = make(kRect);
    data->rectValue = value;
    return data;
}

UnionData* UnionData::create(engine::CallFunc* value) {
    UnionData* data = make(kCallFunc);
    data->callFuncValue = value;
    return data;
}

int UnionData::intOr(const UnionData* data, int fallback) {
    return data && data->isInt() ? data->intValue : fallback;
}

// Tags must match exactly and nothing is converted: create(1) is tagged kInt, so floatOr on it
// with a fallback of 0.5f returns 0.5f, while create(1.0f) gives 1.0f.
float UnionData::floatOr(const UnionData* data, float fallback) {
    return data && data->isFloat() ? data->floatValue : fallback;
}

bool UnionData::boolOr(const UnionData* data, bool fallback) {
    return data && data->isBool() ? data->boolValue : fallback;
}

std::string UnionData::stringOr(const UnionData* data, const std::string& fallback) {
    return data && data->isString() ? data->stringValue : fallback;
}

engine::Vec2 UnionData::vec2Or(const UnionData* data, const engine::Vec2& fallback) {
    return data && data->isVec2() ? data->vec2Value : fallback;
}

engine::CallFunc* UnionData::callFuncOr(const UnionData* data, engine::CallFunc* fallback) {
    return data && data->isCallFunc() ? data->callFuncValue : fallback;
}
