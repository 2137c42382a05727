#pragma once

#include <string>

struct spAtlas;
struct spAttachmentLoader;
struct spSkeletonData;

// The most bones, the most slots, and the most attachments in one skin a file may hold by default; a
// file over any of them is refused before it is read (a real character has a few hundred at most).
constexpr int kSkeletonJsonMaxCount = 10000;

// Reads skeleton JSON of the older format family (separate skinned-mesh attachments), and what the
// later exporters of that family write differently: weighted meshes under "mesh", "deform" for
// "ffd", "blend" for "additive", curves as separate numbers.
struct spSkeletonJson {
    float scale = 1.f;  // applied to positions, sizes and vertices
    spAttachmentLoader* attachmentLoader = nullptr;
    bool ownsLoader = false;
    std::string error;                     // why the last read failed, "" after a good one
    int maxCount = kSkeletonJsonMaxCount;  // bones, slots, attachments of one skin
};

// Reader with an atlas attachment loader on `atlas`, scale 1.
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas);
// Reader on a loader the caller keeps.
spSkeletonJson* spSkeletonJson_createWithLoader(spAttachmentLoader* loader);
void spSkeletonJson_dispose(spSkeletonJson* self);

// Null with `error` set and one log line when the text is not a valid skeleton (bad JSON, missing
// or wrong-typed fields, unknown names or attachment types, no bones, regions missing from the
// atlas, more than kSkeletonJsonMaxCount of a part); the reason names the construct, and the line
// names the file when read from one. The first bone is the root, whatever its name. Safe on worker
// threads.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json);
spSkeletonData* spSkeletonJson_readSkeletonDataWithLength(spSkeletonJson* self, const char* json, int length);
spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path);
