#pragma once

#include <string>

namespace engine {

class Texture2D;

// Textures handed to the skeleton runtime by name while it builds a one-page atlas for them: the
// caller adds a name, builds, and removes it again in one go. Process-wide, engine thread only, no
// lock. Nothing here retains or releases.

// Inserts when the name is absent; a name already present keeps its first texture.
void _addSlotAttachmentTexture(const std::string& name, Texture2D* texture);
void _removeSlotAttachmentTexture(const std::string& name);
// The texture under the name, or null.
Texture2D* _getSlotAttachmentTexture(const std::string& name);
void _clearSlotAttachmentTexture();

}  // namespace engine
