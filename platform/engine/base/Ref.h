#pragma once

namespace engine {

// Intrusive reference count shared by every engine object. A new object starts with one reference
// owned by whoever made it; the two-phase `create` hands that reference to the autorelease pool, so a
// created object lives until the end of the frame unless something retains it.
//
// Reference counts are engine-thread state. Objects made on worker threads leave the worker with one
// explicit reference and are never autoreleased there.
class Ref {
public:
    virtual ~Ref();

    void retain();
    // Dropping the last reference deletes the object.
    void release();
    // Queues one release for the end of the current frame. Engine thread only.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;
    Ref(const Ref&) : _referenceCount(1) {}
    Ref& operator=(const Ref&) { return *this; }

private:
    unsigned int _referenceCount = 1;
};

// Retains `next`, releases `current`, and stores `next` in it; safe when both are the same object.
template <typename T>
void setRetained(T*& current, T* next) {
    if (current == next) return;
    if (next) next->retain();
    if (current) current->release();
    current = next;
}

template <typename T>
void releaseAndNull(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

}  // namespace engine

// Two-phase construction: new, constructor, virtual init. On success the object is autoreleased and
// returned; on failure it is deleted and null comes back.
#define ENGINE_CREATE_FUNC(Type)   \
    static Type* create() {        \
        Type* object = new Type(); \
        if (object->init()) {      \
            object->autorelease(); \
            return object;         \
        }                          \
        delete object;             \
        return nullptr;            \
    }
