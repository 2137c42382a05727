/*
 * Creates and destroys the parsed skeleton and finds its parts by name. The find functions share
 * two templates: indexByName scans a vector from the front and findByName turns its index into a
 * pointer, so with duplicate names the earliest entry wins. A miss, a null name or null data gives
 * null or -1.
 */
#include "skeleton/SkeletonData.h"

#include "skeleton/Animation.h"
#include "skeleton/Skin.h"

// defaultSkin is not deleted on its own, as it is also in skins and would be freed twice.
// Animations go before the skins, whose attachments deform timelines point at.
spSkeletonData::~spSkeletonData() {
    for (auto* a : animations) spAnimation_dispose(a);
    for (auto* s : skins) spSkin_dispose(s);
    for (auto* e : events) delete e;
    for (auto* s : slots) delete s;
    for (auto* b : bones) delete b;
    for (auto* ik : ikConstraints) delete ik;
}

spSkeletonData* spSkeletonData_create() {
    return new spSkeletonData();
}

void spSkeletonData_dispose(spSkeletonData* self) {
    delete self;
}

namespace {

template <typename T>
int indexByName(const std::vector<T*>& items, const char* name) {
    // Comparing a std::string with a null char pointer is undefined, so null leaves here as not
    // found.
    if (!name) return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->name == name) return static_cast<int>(i);
    return -1;
}

template <typename T>
T* findByName(const std::vector<T*>& items, const char* name) {
    int i = indexByName(items, name);
    return i < 0 ? nullptr : items[static_cast<size_t>(i)];
}

}  // namespace

spBoneData* spSkeletonData_findBone(const spSkeletonData* self, const char* name) {
    return self ? findByName(self->bones, name) : nullptr;
}
int spSkeletonData_findBoneIndex(const spSkeletonData* self, const char* name) {
    return self ? indexByName(self->bones, name) : -1;
}
spSlotData* spSkeletonData_findSlot(const spSkeletonData* self, const char* name) {
    return self ? findByName(self->slots, name) : nullptr;
}
int spSkeletonData_findSlotIndex(const spSkeletonData* self, const char* name) {
    return self ? indexByName(self->slots, name) : -1;
}
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const char* name) {
    return self ? findByName(self->skins, name) : nullptr;
}
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const char* name) {
    return self ? findByName(self->events, name) : nullptr;
}
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const char* name) {
    return self ? findByName(self->animations, name) : nullptr;
}
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* self, const char* name) {
    return self ? findByName(self->ikConstraints, name) : nullptr;
}
