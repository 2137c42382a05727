/*
 * Implements a tagged value: _type says which member is live, with scalars in a union, the string
 * inline, and vectors and maps on the heap. Constructors, copies and moves keep the tag and its
 * storage in step, so a VECTOR or MAP tag implies a non-null container. The conversions switch on
 * the tag and fall back to a zero-like result for kinds they do not handle.
 */
#include "engine/value/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

// Converting an out-of-range double or NaN to int is undefined in C++, so those cases are settled
// first. In range it truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
int clampToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

template <typename T>
std::string shortestText(T v) {
    // The shortest text that reads back as the same number: 0.1f prints "0.1", not "0.100000001".
    char buffer[64];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
    // to_chars writes no terminating zero, so the end comes from r.ptr.
    return std::string(buffer, r.ptr);
}

const ValueVector& emptyVector() {
    // A shared static lets the const accessor return a reference that outlives the call.
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

}  // namespace

const Value Value::Null;

Value::Value(int v) : _type(Type::INTEGER) {
    _scalar.i = v;
}
Value::Value(float v) : _type(Type::FLOAT) {
    _scalar.f = v;
}
Value::Value(double v) : _type(Type::DOUBLE) {
    _scalar.d = v;
}
Value::Value(bool v) : _type(Type::BOOLEAN) {
    _scalar.b = v;
}
Value::Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}
Value::Value(std::string v) : _type(Type::STRING), _string(std::move(v)) {}
Value::Value(ValueVector v) : _type(Type::VECTOR), _vector(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}

Value::Value(const Value& other) {
    copyFrom(other);
}
Value::Value(Value&& other) noexcept {
    moveFrom(other);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: `other` may live inside this value's own container.
        Value copy(other);
        reset();
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Taken out first because other may sit inside this value's own container, which reset
        // destroys.
        Value taken(std::move(other));
        reset();
        moveFrom(taken);
    }
    return *this;
}

Value::~Value() = default;

// Clears every kind of storage, not just the live one, so a new tag can be set without leftovers.
void Value::reset() {
    _type = Type::NONE;
    _scalar.d = 0;
    _string.clear();
    _vector.reset();
    _map.reset();
}

// Expects a target without containers, as in a fresh object: a null container in other leaves the
// target's untouched. Containers are copied deeply, nested values included, so the two share
// nothing.
void Value::copyFrom(const Value& other) {
    _type = other._type;
    _scalar = other._scalar;
    _string = other._string;
    if (other._vector) _vector.reset(new ValueVector(*other._vector));
    if (other._map) _map.reset(new ValueMap(*other._map));
}

void Value::moveFrom(Value& other) noexcept {
    _type = other._type;
    _scalar = other._scalar;
    _string = std::move(other._string);
    _vector = std::move(other._vector);
    _map = std::move(other._map);
    // The source becomes null; its container pointers are already empty after the move, so a
    // VECTOR or MAP tag left there would lead to a null dereference.
    other._type = Type::NONE;
}

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER:
            return _scalar.i;
        case Type::FLOAT:
            return clampToInt(_scalar.f);
        case Type::DOUBLE:
            return clampToInt(_scalar.d);
        case Type::BOOLEAN:
            return _scalar.b ? 1 : 0;
        case Type::STRING: {
            // Parsing stops at the first character that does not fit: "12abc" gives 12, "abc"
            // gives 0. strtoll saturates on overflow, and the next line narrows the result to the
            // int range, so "3000000000" gives 2147483647.
            const long long v = std::strtoll(_string.c_str(), nullptr, 10);
            return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        }
        default:
            return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
        case Type::INTEGER:
            // Integers beyond 24 bits may round: 16777217 becomes 16777216.
            return static_cast<float>(_scalar.i);
        case Type::FLOAT:
            return _scalar.f;
        case Type::DOUBLE:
            return static_cast<float>(_scalar.d);
        case Type::BOOLEAN:
            return _scalar.b ? 1.f : 0.f;
        case Type::STRING:
            return static_cast<float>(std::atof(_string.c_str()));
        default:
            return 0.f;
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::INTEGER:
            return _scalar.i;
        case Type::FLOAT:
            return _scalar.f;
        case Type::DOUBLE:
            return _scalar.d;
        case Type::BOOLEAN:
            return _scalar.b ? 1.0 : 0.0;
        case Type::STRING:
            return std::atof(_string.c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::INTEGER:
            return _scalar.i != 0;
        case Type::FLOAT:
            return _scalar.f != 0.f;
        case Type::DOUBLE:
            return _scalar.d != 0.0;
        case Type::BOOLEAN:
            return _scalar.b;
        case Type::STRING:
            // An exact comparison, not a numeric one: "0.0" and "FALSE" both read as true.
            return _string != "0" && _string != "false";
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::INTEGER:
            return std::to_string(_scalar.i);
        case Type::FLOAT:
            // Uses the float overload; widening to double first would print the extra digits of
            // 0.1f.
            return shortestText(_scalar.f);
        case Type::DOUBLE:
            return shortestText(_scalar.d);
        case Type::BOOLEAN:
            return _scalar.b ? "true" : "false";
        case Type::STRING:
            return _string;
        default:
            return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    // Tests the pointer instead of the tag, which is enough because other kinds hold no container.
    return _vector ? *_vector : emptyVector();
}
const ValueMap& Value::asValueMap() const {
    return _map ? *_map : emptyMap();
}

ValueVector& Value::asValueVector() {
    // Asking for write access converts the value: an INTEGER 5 loses its number and becomes an
    // empty vector. Use the const overload to look without changing anything.
    if (_type != Type::VECTOR) {
        reset();
        _type = Type::VECTOR;
        _vector.reset(new ValueVector());
    }
    return *_vector;
}

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        reset();
        _type = Type::MAP;
        _map.reset(new ValueMap());
    }
    return *_map;
}

bool Value::operator==(const Value& other) const {
    // Kinds are not converted for comparison, so INTEGER 1 and DOUBLE 1.0 differ.
    if (_type != other._type) return false;
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::INTEGER:
            return _scalar.i == other._scalar.i;
        case Type::FLOAT:
            return _scalar.f == other._scalar.f;
        case Type::DOUBLE:
            // Plain floating-point equality, so a NaN value is not equal even to itself.
            return _scalar.d == other._scalar.d;
        case Type::BOOLEAN:
            return _scalar.b == other._scalar.b;
        case Type::STRING:
            return _string == other._string;
        case Type::VECTOR:
            // Compares contents, not pointers, and recurses through nested values.
            return *_vector == *other._vector;
        case Type::MAP:
            return *_map == *other._map;
    }
    return false;
}

}  // namespace engine
