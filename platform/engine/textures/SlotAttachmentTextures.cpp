/*
 * One map from name to bare texture pointer, built on first use and shared by the functions below;
 * an entry does not keep its texture alive, so it must be removed before the texture is freed.
 */
#include "engine/textures/SlotAttachmentTextures.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, Texture2D*>& slotTextures() {
    static std::map<std::string, Texture2D*> map;
    return map;
}
}  // namespace

void _addSlotAttachmentTexture(const std::string& name, Texture2D* texture) {
    slotTextures().emplace(name, texture);
}

void _removeSlotAttachmentTexture(const std::string& name) {
    slotTextures().erase(name);
}

Texture2D* _getSlotAttachmentTexture(const std::string& name) {
    auto& map = slotTextures();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

void _clearSlotAttachmentTexture() {
    slotTextures().clear();
}

}  // namespace engine
