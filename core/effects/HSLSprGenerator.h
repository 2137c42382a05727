#pragma once

#include <map>
#include <string>

class RZSprite;

// Makes recoloured copies of sprites (hue shift in degrees, saturation and lightness -100..100),
// drawn once through ColorAdjustableSpr into a texture of their own, with an optional cache of
// copies by key. One generator serves the process: making one makes it the process-wide
// generator; destroying it releases every cached copy.
class HSLSprGenerator {
public:
    HSLSprGenerator();
    ~HSLSprGenerator();
    HSLSprGenerator(const HSLSprGenerator&) = delete;
    HSLSprGenerator& operator=(const HSLSprGenerator&) = delete;

    // The process-wide generator, made on first use when none exists.
    static HSLSprGenerator* getInstance();

    // An autoreleased copy the same way up as the source, at the source's scale; null when the
    // source or the program is missing.
    RZSprite* generateSprbyHS(const char* file, float hue, float sat, float l);
    RZSprite* generateSprbyHS(RZSprite* sprite, float hue, float sat, float l);
    RZSprite* createSprbyHS(RZSprite* sprite, float hue, float sat, float l);
    // The copy cached under the key (the colours are then ignored: the first copy stays), else a new
    // one, kept by the cache.
    RZSprite* generateSprbyHSInMap(RZSprite* sprite, const char* key, float hue, float sat, float l);
    RZSprite* generateSprbyHSInMap(const char* file, const char* key, float hue, float sat, float l);
    RZSprite* getGeneratedSprByKey(const char* key) const;

private:
    static HSLSprGenerator* s_instance;
    std::map<std::string, RZSprite*> _cache;
};
