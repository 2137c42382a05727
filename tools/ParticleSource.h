#pragma once

#include <string>
#include <vector>

#include "tools/PictureSet.h"

// One particle emitter's compact source (resources/emitters/*.json): kind, rate, life, speed,
// colours and texture, written as [value, variance] pairs with defaults for the rest. It expands
// into the property list that particle editors save and the engine's particle system reads.
// See the README's resources part for the keys.
class ParticleSource {
public:
    // False with one message naming the source when faulty.
    bool load(const std::string& text, const std::string& sourceName, std::string* error);

    const std::string& sourceName() const { return _sourceName; }
    const std::string& file() const { return _file; }        // the property list's pack path
    const std::string& texture() const { return _texture; }  // the texture's pack path
    const std::string& plist() const { return _plist; }
    // The texture's picture when the source declares it.
    const std::vector<PictureSet::Entry>& pictures() const { return _pictures; }

private:
    std::string _sourceName, _file, _texture, _plist;
    std::vector<PictureSet::Entry> _pictures;
};
