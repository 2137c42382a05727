/*
 * Turns skeleton JSON text into an spSkeletonData that the caller owns, or returns null with the
 * reason in the spSkeletonJson. The public read functions funnel into readText, which parses the
 * text into an item tree and hands it to a Reader made for that one document. The Reader fills its
 * data part by part, bones before the parts that name them and animations last, and resolves names
 * to indexes through tables built along the way. A failed check unwinds through false or null
 * returns, and the half-built data is disposed with the Reader.
 */
#include "skeleton/SkeletonJson.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "skeleton/Animation.h"
#include "skeleton/AttachmentLoader.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/Event.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/PageTexture.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/Skin.h"
#include "skeleton/SkinnedMeshAttachment.h"

namespace {

struct JsonDeleter {
    void operator()(Json* j) const { Json_dispose(j); }
};

// Accepts a null object, so a lookup can be chained onto one that found nothing; both cases come
// back as null.
Json* child(Json* object, const char* key) {
    return object ? Json_getItem(object, key) : nullptr;
}

// The reader proper. Every check that fails records why and unwinds; nothing is logged here.
class Reader {
public:
    // Takes the scale once. Lengths, positions and vertex offsets are multiplied by it as they are
    // read, while angles, scale factors, uvs and bone weights are kept as written.
    Reader(spSkeletonJson& json) : _json(json), _scale(json.scale) {}

    // Runs once per Reader, since the name tables and the error are not cleared between runs. The
    // caller receives ownership through release(); on the null returns the data stays in _data and
    // is disposed when the Reader goes away.
    spSkeletonData* read(Json* root) {
        _data.reset(spSkeletonData_create());
        if (root->type != Json_Object) return fail("the document is not an object");
        if (!withinLimits(root)) return nullptr;
        if (Json* skeleton = child(root, "skeleton")) {
            if (!number(skeleton, "width", 0.f, _data->width) ||
                !number(skeleton, "height", 0.f, _data->height))
                return nullptr;
        }
        // The order matters because names are resolved against what is already in the tables: ik
        // and slots look up bones, skins look up slots, and animations look up bones, slots, skins
        // and events.
        if (!readBones(child(root, "bones")) || !readIk(child(root, "ik")) ||
            !readSlots(child(root, "slots")) || !readSkins(child(root, "skins")) ||
            !readEvents(child(root, "events")) || !readAnimations(child(root, "animations")))
            return nullptr;
        return _data.release();
    }

    const std::string& error() const { return _error; }

private:
    using NameIndex = std::unordered_map<std::string_view, int>;

    // Counted before anything is built, so a planted file of a million bones is refused at once
    // instead of being read.
    bool withinLimits(Json* root) {
        auto tooMany = [this](Json* list, const char* what) {
            if (!list || list->size <= _json.maxCount) return false;
            bad(std::string("more than ") + std::to_string(_json.maxCount) + " " + what + " (" +
                std::to_string(list->size) + ")");
            return true;
        };
        if (tooMany(child(root, "bones"), "bones") || tooMany(child(root, "slots"), "slots")) return false;
        if (Json* skins = child(root, "skins"); skins && skins->type == Json_Object) {
            for (Json* skin = skins->child; skin; skin = skin->next) {
                // Attachments are summed over the slots of one skin, not over the whole file: with
                // a limit of 1000, two slots holding 600 each make 1200 and are refused, while two
                // skins of 600 each pass.
                long long attachments = 0;
                for (Json* slot = skin->child; slot; slot = slot->next) attachments += slot->size;
                if (attachments > _json.maxCount)
                    return bad(std::string("skin ") + skin->name + ": more than " +
                               std::to_string(_json.maxCount) + " attachments (" +
                               std::to_string(attachments) + ")");
            }
        }
        return true;
    }

    // Returns a position in the matching vector of the data, or -1 for an unknown or null name.
    // Null is tested first because a string_view cannot be built from a null pointer.
    static int lookUp(const NameIndex& index, const char* name) {
        if (!name) return -1;
        auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    }
    spBoneData* boneNamed(const char* name) const {
        int i = lookUp(_bones, name);
        return i < 0 ? nullptr : _data->bones[static_cast<size_t>(i)];
    }

    // Keeps the first reason, so a caller that adds a vaguer message while unwinding does not hide
    // the real cause. The std::nullptr_t result converts to whichever pointer type the calling
    // method returns, so one statement can record and leave.
    std::nullptr_t fail(const std::string& why) {
        if (_error.empty()) _error = why;
        return nullptr;
    }
    bool bad(const std::string& why) {
        fail(why);
        return false;
    }

    // --- typed field access: absent gives the default, a wrong type is an error

    bool number(Json* object, const char* key, float def, float& out) {
        Json* item = child(object, key);
        // An absent key succeeds with the default, whereas a key holding JSON null is present and
        // fails the type test below.
        if (!item) {
            out = def;
            return true;
        }
        // Infinity and NaN are refused here so that later arithmetic and comparisons start from
        // finite values. On failure out keeps its old value.
        if (item->type != Json_Number || !std::isfinite(item->valueFloat)) {
            fail(std::string("bad number for \"") + key + "\"");
            return false;
        }
        out = item->valueFloat;
        return true;
    }

    // Reads through number, so a fraction is cut toward zero: 2.7 becomes 2 and -2.7 becomes -2.
    bool integer(Json* object, const char* key, int def, int& out) {
        float f;
        if (!number(object, key, static_cast<float>(def), f)) return false;
        // 2147483520 is the largest float below 2^31, as floats of that size are 128 apart. The
        // bounds keep the cast below inside int, where an out-of-range conversion would be
        // undefined.
        if (!(f > -2147483520.f && f < 2147483520.f)) {
            fail(std::string("bad number for \"") + key + "\"");
            return false;
        }
        // An absent key returns def itself and not f, because a float cannot hold large ints
        // exactly: 16777217 would come back as 16777216.
        out = child(object, key) ? static_cast<int>(f) : def;
        return true;
    }

    // Unlike text, this treats JSON null as an error.
    bool boolean(Json* object, const char* key, bool def, bool& out) {
        Json* item = child(object, key);
        if (!item) {
            out = def;
            return true;
        }
        if (item->type == Json_True || item->type == Json_False) {
            out = item->type == Json_True;
            return true;
        }
        if (item->type == Json_Number) {  // older exporters wrote 0 and 1
            out = item->valueFloat != 0.f;
            return true;
        }
        fail(std::string("bad boolean for \"") + key + "\"");
        return false;
    }

    // Absent or null gives `def`; anything but a string is an error.
    bool text(Json* object, const char* key, const char* def, std::string& out, bool* present = nullptr) {
        Json* item = child(object, key);
        // Tells a string that is there from a default that was filled in. JSON null counts as not
        // present, which is how requiredText refuses it.
        if (present) *present = item && item->type == Json_String;
        if (!item || item->type == Json_NULL) {
            out = def ? def : "";
            return true;
        }
        if (item->type != Json_String) {
            fail(std::string("bad text for \"") + key + "\"");
            return false;
        }
        out = item->valueString;
        return true;
    }

    // Refuses an absent, null or empty string. what opens the message, so a slot called arm that
    // lacks its bone reads: slot arm without "bone".
    bool requiredText(Json* object, const char* key, const char* what, std::string& out) {
        bool present = false;
        if (!text(object, key, "", out, &present)) return false;
        if (!present || out.empty()) {
            fail(std::string(what) + " without \"" + key + "\"");
            return false;
        }
        return true;
    }

    // Expects eight hex digits, two per channel in the order red, green, blue, alpha. An absent
    // key leaves rgba as the caller set it, so callers fill in opaque white before the call.
    bool color(Json* object, const char* key, float rgba[4]) {
        Json* item = child(object, key);
        if (!item) return true;
        if (item->type != Json_String || std::strlen(item->valueString) != 8) {
            fail(std::string("bad colour for \"") + key + "\"");
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                char c = item->valueString[i * 2 + k];
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
                if (d < 0) {
                    fail(std::string("bad colour for \"") + key + "\"");
                    return false;
                }
                // Two digits make one byte: for "80", v goes 0, 8, 8 * 16 + 0 = 128, and dividing
                // by 255 gives about 0.502; "ff" gives exactly 1.
                v = v * 16 + d;
            }
            rgba[i] = v / 255.f;
        }
        return true;
    }

    // The array is required: a null or non-array item is an error, while an empty array gives an
    // empty vector. The scale is for arrays of coordinates; indexes, uvs and curve values are read
    // with the default of 1.
    bool floats(Json* array, const char* what, std::vector<float>& out, float scale = 1.f) {
        if (!array || array->type != Json_Array) {
            fail(std::string("\"") + what + "\" is not an array");
            return false;
        }
        out.clear();
        out.reserve(static_cast<size_t>(array->size));
        for (Json* v = array->child; v; v = v->next) {
            if (v->type != Json_Number || !std::isfinite(v->valueFloat)) {
                fail(std::string("bad number in \"") + what + "\"");
                return false;
            }
            out.push_back(v->valueFloat * scale);
        }
        return true;
    }

    // Null is refused as well, so callers may pass the result of child directly.
    bool isObject(Json* item, const char* what) {
        if (item && item->type == Json_Object) return true;
        fail(std::string("\"") + what + "\" is not an object");
        return false;
    }

    bool isArray(Json* item, const char* what) {
        if (item && item->type == Json_Array) return true;
        fail(std::string("\"") + what + "\" is not an array");
        return false;
    }

    // --- skeleton parts

    bool readBones(Json* bones) {
        // Bones are the one part a file has to have; ik, slots, skins, events and animations read
        // as empty when absent.
        if (!bones) return bad("skeleton has no \"bones\"");
        if (!isArray(bones, "bones")) return false;
        for (Json* b = bones->child; b; b = b->next) {
            if (!isObject(b, "bone")) return false;
            auto bone = std::make_unique<spBoneData>();
            if (!requiredText(b, "name", "bone", bone->name)) return false;
            // Bones are addressed by name, and the table would keep the first of two equal names
            // and hide the second.
            if (_bones.count(bone->name)) return bad("duplicate bone: " + bone->name);
            std::string parent;
            if (!text(b, "parent", "", parent)) return false;
            if (!parent.empty()) {
                // The lookup finds bones that are already in the table, so a bone naming itself or
                // a later one fails here. This is what keeps parents before children in the data.
                bone->parent = boneNamed(parent.c_str());
                if (!bone->parent) return bad("parent bone not found: " + parent);
            }
            if (!number(b, "length", 0.f, bone->length) || !number(b, "x", 0.f, bone->x) ||
                !number(b, "y", 0.f, bone->y) || !number(b, "rotation", 0.f, bone->rotation) ||
                !number(b, "scaleX", 1.f, bone->scaleX) || !number(b, "scaleY", 1.f, bone->scaleY) ||
                !boolean(b, "flipX", false, bone->flipX) || !boolean(b, "flipY", false, bone->flipY) ||
                !boolean(b, "inheritScale", true, bone->inheritScale) ||
                !boolean(b, "inheritRotation", true, bone->inheritRotation))
                return false;
            bone->length *= _scale;
            bone->x *= _scale;
            bone->y *= _scale;
            // Growing the vector moves the pointers and not the bones, so the string_view keys in
            // _bones keep pointing at live names.
            _data->bones.push_back(bone.release());
            // The name lives in the bone, which the data owns from here on.
            _bones.emplace(_data->bones.back()->name, static_cast<int>(_data->bones.size() - 1));
        }
        // The first bone is the root whatever the animator called it ("root", "hip", ...); it cannot
        // have a parent, since a parent has to come before its children.
        if (_data->bones.empty()) return bad("skeleton has no bones");
        return true;
    }

    bool readIk(Json* ik) {
        if (!ik) return true;
        if (!isArray(ik, "ik")) return false;
        for (Json* c = ik->child; c; c = c->next) {
            if (!isObject(c, "ik")) return false;
            auto data = std::make_unique<spIkConstraintData>();
            if (!requiredText(c, "name", "ik constraint", data->name)) return false;
            Json* bones = child(c, "bones");
            if (!isArray(bones, "bones")) return false;
            for (Json* b = bones->child; b; b = b->next) {
                const spBoneData* bone = b->type == Json_String ? boneNamed(b->valueString) : nullptr;
                if (!bone) return bad("ik bone not found in " + data->name);
                data->bones.push_back(bone);
            }
            std::string target;
            if (!requiredText(c, "target", "ik constraint", target)) return false;
            data->target = boneNamed(target.c_str());
            if (!data->target) return bad("ik target bone not found: " + target);
            bool bendPositive = true;
            if (!boolean(c, "bendPositive", true, bendPositive) || !number(c, "mix", 1.f, data->mix))
                return false;
            // Stored as a sign: true or an absent key gives 1, false gives -1.
            data->bendDirection = bendPositive ? 1 : -1;
            _data->ikConstraints.push_back(data.release());
        }
        return true;
    }

    // The position of a slot in this list is the index that skins, timelines and draw order keys
    // use, so slots are added strictly in file order.
    bool readSlots(Json* slots) {
        if (!slots) return true;
        if (!isArray(slots, "slots")) return false;
        for (Json* s = slots->child; s; s = s->next) {
            if (!isObject(s, "slot")) return false;
            auto slot = std::make_unique<spSlotData>();
            if (!requiredText(s, "name", "slot", slot->name)) return false;
            if (_slots.count(slot->name)) return bad("duplicate slot: " + slot->name);
            std::string bone;
            if (!requiredText(s, "bone", ("slot " + slot->name).c_str(), bone)) return false;
            slot->boneData = boneNamed(bone.c_str());
            if (!slot->boneData) return bad("slot bone not found: " + bone);
            float rgba[4] = {1.f, 1.f, 1.f, 1.f};
            // The flag is read before readBlend, which may raise it to true but does not lower it,
            // so either way of asking for additive drawing works.
            if (!color(s, "color", rgba) || !text(s, "attachment", "", slot->attachmentName) ||
                !boolean(s, "additive", false, slot->additiveBlending) || !readBlend(s, *slot))
                return false;
            slot->r = rgba[0], slot->g = rgba[1], slot->b = rgba[2], slot->a = rgba[3];
            _data->slots.push_back(slot.release());
            _slots.emplace(_data->slots.back()->name, static_cast<int>(_data->slots.size() - 1));
        }
        return true;
    }

    // Later exporters name the blend ("blend": "additive") where earlier ones set a flag.
    bool readBlend(Json* s, spSlotData& slot) {
        bool present = false;
        std::string blend;
        if (!text(s, "blend", "normal", blend, &present)) return false;
        if (!present) return true;
        if (blend == "additive") {
            slot.additiveBlending = true;
        } else if (blend == "multiply" || blend == "screen") {
            // Drawn normally: this runtime has only the normal and additive blends.
            engine::log("skeleton json: slot %s: blend \"%s\" is drawn as normal", slot.name.c_str(),
                        blend.c_str());
        } else if (blend != "normal") {
            // A name outside the four known ones stops the read, unlike multiply and screen, which
            // pass with a log line.
            return bad("slot " + slot.name + ": unknown blend \"" + blend + "\"");
        }
        return true;
    }

    bool readSkins(Json* skins) {
        if (!skins) return true;
        if (!isObject(skins, "skins")) return false;
        for (Json* s = skins->child; s; s = s->next)
            if (!readSkin(s)) return false;
        return true;
    }

    bool readSkin(Json* s) {
        if (!isObject(s, "skin")) return false;
        spSkin* skin = spSkin_create(s->name);
        // The data takes the skin before its attachments are read, so a failure further down still
        // disposes it along with the rest.
        _data->skins.push_back(skin);
        // A later skin of the same name stays unreachable by name, as the first is found first.
        _skins.emplace(skin->name, static_cast<int>(_data->skins.size() - 1));
        // The skin is owned through skins; this is a second pointer to it. It stays null in a file
        // with no skin called default.
        if (skin->name == "default") _data->defaultSkin = skin;
        for (Json* slotMap = s->child; slotMap; slotMap = slotMap->next)
            if (!readSkinSlot(slotMap, skin)) return false;
        return true;
    }

    // Files the attachments under the slot's index and the attachment's JSON key, the same pair
    // that readDeformSlot looks them up by later.
    bool readSkinSlot(Json* slotMap, spSkin* skin) {
        int slotIndex = lookUp(_slots, slotMap->name);
        if (slotIndex < 0) return bad(std::string("skin slot not found: ") + slotMap->name);
        if (!isObject(slotMap, "skin slot")) return false;
        for (Json* a = slotMap->child; a; a = a->next) {
            spAttachment* attachment = readAttachment(a, skin);
            if (!attachment) return false;
            spSkin_addAttachment(skin, slotIndex, a->name, attachment);
        }
        return true;
    }

    // Works in three steps: settle name, path and type; let the loader make the attachment; fill
    // in the fields of that type. Null means failure with the reason in _error, otherwise the
    // caller takes over the pointer.
    spAttachment* readAttachment(Json* map, spSkin* skin) {
        if (!isObject(map, "attachment")) return nullptr;
        std::string name = map->name, typeName, path;
        if (!text(map, "type", "region", typeName)) return nullptr;
        // The path comes from "path", else from "name", else from the key. The key "arm" with
        // "name": "arm1" and no "path" gives the name arm and the path arm1.
        if (!text(map, "name", name.c_str(), path) || !text(map, "path", path.c_str(), path)) return nullptr;
        spAttachmentType type;
        if (typeName == "region")
            type = SP_ATTACHMENT_REGION;
        else if (typeName == "mesh")
            // Later exporters keep weighted meshes under "mesh" too: their vertex list (bone count,
            // then bone, x, y, weight per bone) is longer than the two numbers a vertex of "uvs".
            type = isWeighted(map) ? SP_ATTACHMENT_SKINNED_MESH : SP_ATTACHMENT_MESH;
        else if (typeName == "skinnedmesh")
            type = SP_ATTACHMENT_SKINNED_MESH;
        else if (typeName == "boundingbox")
            type = SP_ATTACHMENT_BOUNDING_BOX;
        else
            return fail("unknown attachment type \"" + typeName + "\" of " + name);
        spAttachment* made = spAttachmentLoader_createAttachment(_json.attachmentLoader, skin, type,
                                                                 name.c_str(), path.c_str());
        // Two causes lead here: a loader that did not make the attachment, whose two error texts
        // are joined, or no loader at all.
        if (!made) {
            if (_json.attachmentLoader)
                return fail(_json.attachmentLoader->error1 + _json.attachmentLoader->error2);
            return fail("no attachment loader");
        }
        // Holds the attachment so that the failing returns below free it; made remains a plain
        // alias for the casts.
        std::unique_ptr<spAttachment> attachment(made);
        float rgba[4] = {1.f, 1.f, 1.f, 1.f};
        switch (type) {
            case SP_ATTACHMENT_REGION: {
                auto* a = static_cast<spRegionAttachment*>(made);
                a->path = path;
                if (!number(map, "x", 0.f, a->x) || !number(map, "y", 0.f, a->y) ||
                    !number(map, "scaleX", 1.f, a->scaleX) || !number(map, "scaleY", 1.f, a->scaleY) ||
                    !number(map, "rotation", 0.f, a->rotation) || !number(map, "width", 32.f, a->width) ||
                    !number(map, "height", 32.f, a->height) || !color(map, "color", rgba))
                    return nullptr;
                // Position and size take the scale, defaults included: an absent width with a
                // scale of 0.5 gives 32 * 0.5 = 16. This precedes spRegionAttachment_updateOffset,
                // which is called once the fields have their final values.
                a->x *= _scale, a->y *= _scale, a->width *= _scale, a->height *= _scale;
                a->r = rgba[0], a->g = rgba[1], a->b = rgba[2], a->a = rgba[3];
                spRegionAttachment_updateOffset(a);
                break;
            }
            case SP_ATTACHMENT_MESH: {
                auto* a = static_cast<spMeshAttachment*>(made);
                a->path = path;
                if (!floats(child(map, "vertices"), "vertices", a->vertices, _scale) ||
                    !floats(child(map, "uvs"), "uvs", a->regionUVs))
                    return nullptr;
                // Both lists hold two numbers per vertex, so they have to be even and of equal
                // size: four vertices need 8 and 8. readMeshCommon then gets 8 / 2 = 4 as the
                // bound for its indexes.
                if (a->vertices.size() % 2 || a->regionUVs.size() != a->vertices.size())
                    return fail("mesh " + name + ": vertices and uvs do not match");
                if (!readMeshCommon(map, name, static_cast<int>(a->vertices.size() / 2), a->triangles,
                                    a->edges, a->hullLength, a->width, a->height, rgba))
                    return nullptr;
                a->r = rgba[0], a->g = rgba[1], a->b = rgba[2], a->a = rgba[3];
                spMeshAttachment_updateUVs(a);
                break;
            }
            case SP_ATTACHMENT_SKINNED_MESH: {
                auto* a = static_cast<spSkinnedMeshAttachment*>(made);
                a->path = path;
                // The uvs are read before the weights because readWeights checks its vertex count
                // against them.
                if (!floats(child(map, "uvs"), "uvs", a->regionUVs)) return nullptr;
                if (!readWeights(map, name, *a)) {
                    // A "mesh" arrives here when its vertex list is longer than its uvs, which
                    // could also be a plain mesh with a wrong count. The assignment replaces the
                    // reason from readWeights, which fail would keep, with one that covers both
                    // readings.
                    if (typeName == "mesh")
                        _error =
                            "mesh " + name + ": vertices and uvs do not match, as points or as bone weights";
                    return nullptr;
                }
                if (!readMeshCommon(map, name, a->vertexCount(), a->triangles, a->edges, a->hullLength,
                                    a->width, a->height, rgba))
                    return nullptr;
                a->r = rgba[0], a->g = rgba[1], a->b = rgba[2], a->a = rgba[3];
                spSkinnedMeshAttachment_updateUVs(a);
                break;
            }
            case SP_ATTACHMENT_BOUNDING_BOX: {
                auto* a = static_cast<spBoundingBoxAttachment*>(made);
                // Bounding boxes hold x, y pairs with no uvs or triangles, so an even count is the
                // one check beyond valid numbers.
                if (!floats(child(map, "vertices"), "vertices", a->vertices, _scale)) return nullptr;
                if (a->vertices.size() % 2) return fail("bounding box " + name + ": odd vertex count");
                break;
            }
        }
        return attachment.release();
    }

    // Compares lengths alone. Three vertices have 6 uv numbers: as plain points they also have 6
    // numbers, with one bone each they have 3 * 5 = 15, so the longer list is taken as weighted.
    // Missing or mistyped lists give false, and the plain mesh path then reports them.
    static bool isWeighted(Json* map) {
        Json* vertices = child(map, "vertices");
        Json* uvs = child(map, "uvs");
        return vertices && uvs && vertices->type == Json_Array && uvs->type == Json_Array &&
               vertices->size > uvs->size;
    }

    // Unpacks the flat list into two arrays. A vertex written 2, 0, x, y, w, 3, x, y, w adds 2, 0,
    // 3 to bones and two triples of x, y, w to weights. The list is read unscaled, since it mixes
    // counts, indexes and weights with the coordinates.
    bool readWeights(Json* map, const std::string& name, spSkinnedMeshAttachment& a) {
        std::vector<float> v;
        if (!floats(child(map, "vertices"), "vertices", v)) return false;
        size_t boneCount = _data->bones.size();
        int vertices = 0;
        for (size_t i = 0; i < v.size();) {
            float n = v[i++];
            // The count has to be a whole number whose entries, four numbers each, fit in what is
            // left. With 8 numbers left, 2 passes (8) and 3 fails (12), which keeps the reads from
            // v[i] to v[i + 3] below inside the list. Zero is accepted and makes a vertex without
            // bones.
            if (n < 0.f || n != std::floor(n) || n * 4 > static_cast<float>(v.size() - i))
                return bad("skinned mesh " + name + ": bad vertices");
            a.bones.push_back(static_cast<int>(n));
            for (int k = 0; k < static_cast<int>(n); ++k, i += 4) {
                float bone = v[i];
                // Bone indexes are whole positions in the data's bones, 0 to boneCount - 1, which
                // is one more reason to read bones before skins.
                if (bone < 0.f || bone != std::floor(bone) || bone >= static_cast<float>(boneCount))
                    return bad("skinned mesh " + name + ": bad bone index");
                a.bones.push_back(static_cast<int>(bone));
                // x and y are lengths and take the scale; the weight does not.
                a.weights.push_back(v[i + 1] * _scale);
                a.weights.push_back(v[i + 2] * _scale);
                a.weights.push_back(v[i + 3]);
            }
            ++vertices;
        }
        if (a.regionUVs.size() != static_cast<size_t>(vertices) * 2)
            return bad("skinned mesh " + name + ": vertices and uvs do not match");
        return true;
    }

    // Reads what plain and skinned meshes share. vertexCount bounds the indexes, so the caller
    // must have settled its vertices first. On failure the outputs may be partly filled, and the
    // caller then discards the attachment.
    bool readMeshCommon(Json* map, const std::string& name, int vertexCount,
                        std::vector<unsigned short>& triangles, std::vector<int>& edges, int& hull,
                        float& width, float& height, float rgba[4]) {
        std::vector<float> t;
        if (!floats(child(map, "triangles"), "triangles", t)) return false;
        if (t.size() % 3) return bad("mesh " + name + ": triangle list is not in threes");
        triangles.clear();
        for (float i : t) {
            // Values arrive as floats, so whole numbers are tested for explicitly. With 4
            // vertices, 0 to 3 pass, while 4 and 1.5 fail.
            if (i < 0.f || i != std::floor(i) || i >= static_cast<float>(vertexCount))
                return bad("mesh " + name + ": bad triangle index");
            triangles.push_back(static_cast<unsigned short>(i));
        }
        if (Json* e = child(map, "edges")) {
            std::vector<float> ev;
            if (!floats(e, "edges", ev)) return false;
            edges.clear();
            for (float i : ev) {
                // The bound is twice that of a triangle index: 4 vertices allow 0 to 7.
                if (i < 0.f || i != std::floor(i) || i >= static_cast<float>(vertexCount) * 2)
                    return bad("mesh " + name + ": bad edge index");
                edges.push_back(static_cast<int>(i));
            }
        }
        if (!integer(map, "hull", 0, hull) || !number(map, "width", 0.f, width) ||
            !number(map, "height", 0.f, height) || !color(map, "color", rgba))
            return false;
        width *= _scale;
        height *= _scale;
        // Triangle indexes are stored as unsigned short, which reaches 65535, so 65536 vertices
        // are the most they can address. The test comes after the casts above, and failing here
        // discards the whole attachment, narrowed indexes included.
        if (vertexCount > 65536) return bad("mesh " + name + ": too many vertices");
        return true;
    }

    // Stores the event definitions with their default int, float and string. A key in an
    // animation's event timeline falls back to these where it gives no value of its own.
    bool readEvents(Json* events) {
        if (!events) return true;
        if (!isObject(events, "events")) return false;
        for (Json* e = events->child; e; e = e->next) {
            if (!isObject(e, "event")) return false;
            auto data = std::make_unique<spEventData>();
            data->name = e->name;
            if (!integer(e, "int", 0, data->intValue) || !number(e, "float", 0.f, data->floatValue) ||
                !text(e, "string", "", data->stringValue))
                return false;
            _data->events.push_back(data.release());
            _events.emplace(_data->events.back()->name, static_cast<int>(_data->events.size() - 1));
        }
        return true;
    }

    // --- animations

    bool readAnimations(Json* animations) {
        if (!animations) return true;
        if (!isObject(animations, "animations")) return false;
        for (Json* a = animations->child; a; a = a->next) {
            if (!isObject(a, "animation")) return false;
            // Stays with the unique_ptr until it has been read in full, so a failed animation does
            // not reach the data.
            std::unique_ptr<spAnimation> animation(spAnimation_create(a->name));
            // Reset for each animation. keyTime raises it, and it becomes the animation's duration
            // once the timelines are read; an animation without keys keeps 0.
            _duration = 0.f;
            if (!readAnimation(a, *animation)) {
                // Assigned directly because fail would keep the earlier text, and the prefix has
                // to wrap that text: "bone not found: arm" becomes "animation walk: bone not
                // found: arm".
                _error = "animation " + animation->name + ": " + _error;
                return false;
            }
            animation->duration = _duration;
            _data->animations.push_back(animation.release());
        }
        return true;
    }

    // Timelines are appended in a fixed order whatever the order in the file: bones, slots,
    // deforms, events, draw order. Bone and slot names are resolved to indexes here, and an
    // unknown one fails the read.
    bool readAnimation(Json* map, spAnimation& animation) {
        if (Json* bones = child(map, "bones")) {
            if (!isObject(bones, "bones")) return false;
            for (Json* b = bones->child; b; b = b->next) {
                int boneIndex = lookUp(_bones, b->name);
                if (boneIndex < 0) return bad(std::string("bone not found: ") + b->name);
                if (!isObject(b, "bone timelines")) return false;
                for (Json* t = b->child; t; t = t->next)
                    if (!readBoneTimeline(t, boneIndex, animation)) return false;
            }
        }
        if (Json* slots = child(map, "slots")) {
            if (!isObject(slots, "slots")) return false;
            for (Json* s = slots->child; s; s = s->next) {
                int slotIndex = lookUp(_slots, s->name);
                if (slotIndex < 0) return bad(std::string("slot not found: ") + s->name);
                if (!isObject(s, "slot timelines")) return false;
                for (Json* t = s->child; t; t = t->next)
                    if (!readSlotTimeline(t, slotIndex, animation)) return false;
            }
        }
        // "deform" is the later name of "ffd"; a file may hold either.
        for (const char* key : {"ffd", "deform"})
            if (Json* deform = child(map, key))
                if (!readDeform(deform, key, animation)) return false;
        if (Json* events = child(map, "events"))
            if (!readEventTimeline(events, animation)) return false;
        if (Json* drawOrder = child(map, "drawOrder"))
            if (!readDrawOrder(drawOrder, animation)) return false;
        return true;
    }

    // Keys of one timeline come in time order; the timelines search them by time.
    bool keyTime(Json* key, int frame, float& time) {
        // Tested apart from number, which would quietly supply 0 for a missing time.
        Json* item = child(key, "time");
        if (!item) return bad("key without \"time\"");
        if (!number(key, "time", 0.f, time)) return false;
        if (time < 0.f) return bad("negative key time");
        // The first key of a timeline has no predecessor, so frame 0 skips the test and
        // _lastKeyTime needs no reset between timelines. Equal times pass: 0, 0.5, 0.5 is
        // accepted, while 0.5 followed by 0.4 is not.
        if (frame > 0 && time < _lastKeyTime) return bad("keys out of time order");
        _lastKeyTime = time;
        _duration = std::max(_duration, time);
        return true;
    }

    // An absent curve, or a string other than "stepped", makes no call and leaves the frame as the
    // timeline was constructed.
    bool readCurve(Json* key, spCurveTimeline& timeline, int frame) {
        Json* curve = child(key, "curve");
        if (!curve) return true;
        if (curve->type == Json_String) {
            if (std::strcmp(curve->valueString, "stepped") == 0) timeline.setStepped(frame);
            return true;
        }
        std::vector<float> c;
        if (curve->type == Json_Number) {
            // Later exporters write the first control value as "curve" and the others beside it.
            c.assign(4, 0.f);
            // A missing c2 is 0 and missing c3 and c4 are 1, so "curve": 0.25 alone becomes 0.25,
            // 0, 1, 1.
            if (!number(key, "curve", 0.f, c[0]) || !number(key, "c2", 0.f, c[1]) ||
                !number(key, "c3", 1.f, c[2]) || !number(key, "c4", 1.f, c[3]))
                return false;
            timeline.setCurve(frame, c[0], c[1], c[2], c[3]);
            return true;
        }
        if (!floats(curve, "curve", c)) return false;
        // The count is checked because c[0] to c[3] are read next without a further test.
        if (c.size() != 4) return bad("\"curve\" needs four numbers");
        timeline.setCurve(frame, c[0], c[1], c[2], c[3]);
        return true;
    }

    // Picks the timeline class by the name of the array, makes it with one frame per item and
    // fills the frames in order. An unknown name fails the read and is not skipped.
    bool readBoneTimeline(Json* keys, int boneIndex, spAnimation& animation) {
        const std::string type = keys->name;
        if (!isArray(keys, keys->name)) return false;
        int count = keys->size;
        int frame = 0;
        if (type == "rotate") {
            auto* tl = new spRotateTimeline(count);
            // Handed to the animation before the keys are read, so an early return leaves no
            // timeline without a holder. The other timelines follow the same order.
            animation.timelines.push_back(tl);
            tl->boneIndex = boneIndex;
            for (Json* k = keys->child; k; k = k->next, ++frame) {
                float time, angle;
                if (!isObject(k, "key") || !keyTime(k, frame, time) || !number(k, "angle", 0.f, angle) ||
                    !readCurve(k, *tl, frame))
                    return false;
                tl->setFrame(frame, time, angle);
            }
            return true;
        }
        if (type == "translate" || type == "scale") {
            bool scale = type == "scale";
            spTranslateTimeline* tl = scale ? new spScaleTimeline(count) : new spTranslateTimeline(count);
            animation.timelines.push_back(tl);
            tl->boneIndex = boneIndex;
            // Translations are lengths and take the skeleton's scale; scale keys are plain
            // factors. With a skeleton scale of 0.5, a translate x of 10 is stored as 5 and a
            // scale x of 2 stays 2. The defaults differ too: a missing x is 0 for a translation
            // and 1 for a scale.
            float factor = scale ? 1.f : _scale;
            for (Json* k = keys->child; k; k = k->next, ++frame) {
                float time, x, y;
                if (!isObject(k, "key") || !keyTime(k, frame, time) ||
                    !number(k, "x", scale ? 1.f : 0.f, x) || !number(k, "y", scale ? 1.f : 0.f, y) ||
                    !readCurve(k, *tl, frame))
                    return false;
                tl->setFrame(frame, time, x * factor, y * factor);
            }
            return true;
        }
        if (type == "flipX" || type == "flipY") {
            // x picks the axis and also the member that holds the value, so a flipX key reads "x"
            // and a flipY key reads "y". Flip keys read no curve.
            bool x = type == "flipX";
            auto* tl = new spFlipTimeline(count, x);
            animation.timelines.push_back(tl);
            tl->boneIndex = boneIndex;
            for (Json* k = keys->child; k; k = k->next, ++frame) {
                float time;
                bool flip;
                if (!isObject(k, "key") || !keyTime(k, frame, time) ||
                    !boolean(k, x ? "x" : "y", false, flip))
                    return false;
                tl->setFrame(frame, time, flip);
            }
            return true;
        }
        return bad("unknown bone timeline \"" + type + "\"");
    }

    bool readSlotTimeline(Json* keys, int slotIndex, spAnimation& animation) {
        const std::string type = keys->name;
        if (!isArray(keys, keys->name)) return false;
        int count = keys->size;
        int frame = 0;
        if (type == "color") {
            auto* tl = new spColorTimeline(count);
            animation.timelines.push_back(tl);
            tl->slotIndex = slotIndex;
            for (Json* k = keys->child; k; k = k->next, ++frame) {
                // Declared inside the loop so that a key without "color" starts from opaque white
                // and not from the key before it.
                float time, rgba[4] = {1.f, 1.f, 1.f, 1.f};
                if (!isObject(k, "key") || !keyTime(k, frame, time) || !color(k, "color", rgba) ||
                    !readCurve(k, *tl, frame))
                    return false;
                tl->setFrame(frame, time, rgba[0], rgba[1], rgba[2], rgba[3]);
            }
            return true;
        }
        if (type == "attachment") {
            auto* tl = new spAttachmentTimeline(count);
            animation.timelines.push_back(tl);
            tl->slotIndex = slotIndex;
            for (Json* k = keys->child; k; k = k->next, ++frame) {
                float time;
                std::string name;
                if (!isObject(k, "key") || !keyTime(k, frame, time) || !text(k, "name", "", name))
                    return false;
                // An absent or null name arrives here as empty text. The name is passed on without
                // a lookup in the skins.
                tl->setFrame(frame, time, name.c_str());
            }
            return true;
        }
        return bad("unknown slot timeline \"" + type + "\"");
    }

    // Walks skin, slot and attachment, the same nesting as "skins", because a deform timeline
    // belongs to one particular attachment. key is the name the file used and goes into the
    // messages.
    bool readDeform(Json* deform, const std::string& key, spAnimation& animation) {
        if (!isObject(deform, key.c_str())) return false;
        for (Json* s = deform->child; s; s = s->next) {
            const int skinIndex = lookUp(_skins, s->name);
            spSkin* skin = skinIndex < 0 ? nullptr : _data->skins[static_cast<size_t>(skinIndex)];
            if (!skin) return bad(key + " skin not found: " + s->name);
            if (!isObject(s, (key + " skin").c_str())) return false;
            for (Json* slotMap = s->child; slotMap; slotMap = slotMap->next)
                if (!readDeformSlot(slotMap, skin, key, animation)) return false;
        }
        return true;
    }

    bool readDeformSlot(Json* slotMap, spSkin* skin, const std::string& key, spAnimation& animation) {
        int slotIndex = lookUp(_slots, slotMap->name);
        if (slotIndex < 0) return bad(key + " slot not found: " + slotMap->name);
        if (!isObject(slotMap, (key + " slot").c_str())) return false;
        for (Json* m = slotMap->child; m; m = m->next) {
            spAttachment* attachment = spSkin_getAttachment(skin, slotIndex, m->name);
            if (!attachment) return bad(key + " attachment not found: " + m->name);
            if (!readDeformKeys(m, slotIndex, attachment, key, animation)) return false;
        }
        return true;
    }

    bool readDeformKeys(Json* m, int slotIndex, spAttachment* attachment, const std::string& key,
                        spAnimation& animation) {
        // Stays null for a skinned mesh, which later decides whether a frame starts from a shape
        // or from zeros.
        const std::vector<float>* setup = nullptr;
        size_t vertexCount = 0;
        if (attachment->type == SP_ATTACHMENT_MESH) {
            setup = &static_cast<spMeshAttachment*>(attachment)->vertices;
            vertexCount = setup->size();
        } else if (attachment->type == SP_ATTACHMENT_SKINNED_MESH) {
            // weights holds x, y and weight per bone entry, and a deform changes just x and y: 6
            // numbers are 2 entries, so 6 / 3 * 2 = 4 offsets. Here and for a mesh, vertexCount
            // therefore counts floats and not vertices.
            vertexCount = static_cast<spSkinnedMeshAttachment*>(attachment)->weights.size() / 3 * 2;
        } else {
            return bad(key + " of an attachment that is not a mesh: " + m->name);
        }
        if (!isArray(m, (key + " keys").c_str())) return false;
        auto* tl = new spFFDTimeline(m->size);
        animation.timelines.push_back(tl);
        tl->slotIndex = slotIndex;
        // Points at the attachment filed in the skin, so the timeline must not be used after the
        // data's skins are gone.
        tl->attachment = attachment;
        int frame = 0;
        for (Json* k = m->child; k; k = k->next, ++frame) {
            float time;
            int offset = 0;
            if (!isObject(k, "key") || !keyTime(k, frame, time) || !integer(k, "offset", 0, offset) ||
                !readCurve(k, *tl, frame))
                return false;
            // Keys store changes from the setup shape (a mesh) or offsets per weight (a skinned
            // mesh); the timeline keeps whole vertex arrays.
            std::vector<float> vertices = setup ? *setup : std::vector<float>(vertexCount, 0.f);
            // Without "vertices" the frame is the setup shape, or zeros for a skinned mesh.
            if (Json* v = child(k, "vertices")) {
                std::vector<float> delta;
                if (!floats(v, "vertices", delta, _scale)) return false;
                // offset counts floats into the array, and a key may list just the run that
                // changes. The negative test comes first, since the cast would turn -1 into a huge
                // size.
                if (offset < 0 || static_cast<size_t>(offset) + delta.size() > vertexCount)
                    return bad(key + " vertices out of range for " + m->name);
                // Adds the run onto the starting array: 0, 0, 10, 0 with offset 2 and changes 1, 3
                // becomes 0, 0, 11, 3. Both sides already carry the skeleton's scale.
                for (size_t i = 0; i < delta.size(); ++i)
                    vertices[static_cast<size_t>(offset) + i] += delta[i];
            }
            tl->setFrame(frame, time, std::move(vertices));
        }
        return true;
    }

    bool readEventTimeline(Json* keys, spAnimation& animation) {
        if (!isArray(keys, "events")) return false;
        auto* tl = new spEventTimeline(keys->size);
        animation.timelines.push_back(tl);
        int frame = 0;
        for (Json* k = keys->child; k; k = k->next, ++frame) {
            float time;
            std::string name;
            if (!isObject(k, "event key") || !keyTime(k, frame, time) ||
                !requiredText(k, "name", "event key", name))
                return false;
            const int eventIndex = lookUp(_events, name.c_str());
            const spEventData* data =
                eventIndex < 0 ? nullptr : _data->events[static_cast<size_t>(eventIndex)];
            if (!data) return bad("event not found: " + name);
            auto* event = new spEvent();
            // The event goes into the timeline before its values are read, so a failing read below
            // does not leave it without a holder.
            tl->setFrame(frame, time, event);
            event->data = data;
            // The defaults come from the event's definition: with an "int" of 3 there, a key
            // without "int" gets 3 and a key with 7 gets 7.
            if (!integer(k, "int", data->intValue, event->intValue) ||
                !number(k, "float", data->floatValue, event->floatValue) ||
                !text(k, "string", data->stringValue.c_str(), event->stringValue))
                return false;
        }
        return true;
    }

    // Turns the file's sparse moves into a whole order for the frame, in which order[place] is the
    // index of the slot at that place.
    bool readDrawOrder(Json* keys, spAnimation& animation) {
        if (!isArray(keys, "drawOrder")) return false;
        auto* tl = new spDrawOrderTimeline(keys->size);
        animation.timelines.push_back(tl);
        int slotCount = static_cast<int>(_data->slots.size());
        int frame = 0;
        for (Json* k = keys->child; k; k = k->next, ++frame) {
            float time;
            if (!isObject(k, "draw order key") || !keyTime(k, frame, time)) return false;
            std::vector<int> order;
            Json* offsets = child(k, "offsets");
            // Without "offsets" the timeline gets an empty vector for this frame.
            if (offsets) {
                if (!isArray(offsets, "offsets")) return false;
                // Slots named in the key move by their offset; the others keep their relative order
                // in the places left over.
                order.assign(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged;
                // Walks the slots in setup order. With four slots and slot 2 moved by -2, slots 0
                // and 1 go to unchanged, order[0] becomes 2 and slot 3 joins unchanged, which then
                // holds 0, 1, 3.
                int original = 0;
                for (Json* o = offsets->child; o; o = o->next) {
                    std::string slotName;
                    int offset = 0;
                    if (!isObject(o, "offset") || !requiredText(o, "slot", "draw order offset", slotName) ||
                        !integer(o, "offset", 0, offset))
                        return false;
                    int slotIndex = lookUp(_slots, slotName.c_str());
                    if (slotIndex < 0) return bad("draw order slot not found: " + slotName);
                    // original already stands past the last moved slot, so this refuses a slot
                    // named twice as well as one out of setup order: after slot 2 it is 3, and 2 <
                    // 3. Without the test, the loop below would start beyond slotIndex and not
                    // meet it.
                    if (slotIndex < original) return bad("draw order offsets out of order");
                    while (original != slotIndex) unchanged.push_back(original++);
                    // Widened before adding, because a large offset could overflow an int. A
                    // target outside 0 to slotCount - 1, or one already taken, is refused.
                    long long target = static_cast<long long>(original) + offset;
                    if (target < 0 || target >= slotCount || order[static_cast<size_t>(target)] != -1)
                        return bad("bad draw order offset for " + slotName);
                    order[static_cast<size_t>(target)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                size_t u = unchanged.size();
                // Filling from the back while taking unchanged from its end keeps the relative
                // order. With order 2, -1, -1, -1 and unchanged 0, 1, 3, places 3, 2 and 1 receive
                // 3, 1 and 0, which gives 2, 0, 1, 3.
                for (int i = slotCount - 1; i >= 0; --i)
                    if (order[static_cast<size_t>(i)] == -1) {
                        // A moved slot takes one distinct place, so free places and unchanged
                        // slots are equal in number; the test keeps --u from wrapping should that
                        // stop holding.
                        if (u == 0) return bad("bad draw order offsets");
                        order[static_cast<size_t>(i)] = unchanged[--u];
                    }
            }
            tl->setFrame(frame, time, std::move(order));
        }
        return true;
    }

    spSkeletonJson& _json;
    float _scale;
    // Owns the data while it is being built, so spSkeletonData_dispose also has to cope with a
    // skeleton that has parts missing.
    std::unique_ptr<spSkeletonData, void (*)(spSkeletonData*)> _data{nullptr, spSkeletonData_dispose};
    std::string _error;
    // Names to indexes in the data, filled as each part is read; the keys point into the data's
    // own names.
    NameIndex _bones, _slots, _skins, _events;
    float _duration = 0.f;
    // Time of the previous key in the timeline being read; it has meaning from the second key on.
    float _lastKeyTime = 0.f;
};

}  // namespace

// Makes the loader itself and marks it as owned, so spSkeletonJson_dispose releases it too.
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas) {
    auto* self = new spSkeletonJson();
    self->attachmentLoader = spAtlasAttachmentLoader_create(atlas);
    self->ownsLoader = true;
    return self;
}

// Leaves ownsLoader at its default, in contrast to spSkeletonJson_create, which sets it.
spSkeletonJson* spSkeletonJson_createWithLoader(spAttachmentLoader* loader) {
    auto* self = new spSkeletonJson();
    self->attachmentLoader = loader;
    return self;
}

// Skeleton data that was already returned is not touched here; its holder disposes it separately.
void spSkeletonJson_dispose(spSkeletonJson* self) {
    if (!self) return;
    if (self->ownsLoader) spAttachmentLoader_dispose(self->attachmentLoader);
    delete self;
}

namespace {

// The common end of the read functions. Returns data the caller must dispose, or null with
// self->error set. file is used for the log line alone and may be null. A null self returns null,
// with nowhere to put a reason.
spSkeletonData* readText(spSkeletonJson* self, const char* json, int length, const char* file) {
    if (!self) return nullptr;
    // Cleared up front, so after a successful read the error is empty and not left over from an
    // earlier call.
    self->error.clear();
    if (!json || length < 0) {
        self->error = "no skeleton text";
        engine::log("skeleton json: %s", self->error.c_str());
        return nullptr;
    }
    // The item tree logs its own parse errors.
    std::unique_ptr<Json, JsonDeleter> root(Json_createWithLength(json, length));
    if (!root) {
        self->error = std::string("invalid JSON: ") + Json_getError();
        return nullptr;
    }
    Reader reader(*self);
    spSkeletonData* data = reader.read(root.get());
    if (!data) {
        // Copied out before returning, because the reader and its message are gone afterwards.
        self->error = reader.error();
        if (file)
            engine::log("skeleton json: %s: %s", file, self->error.c_str());
        else
            engine::log("skeleton json: %s", self->error.c_str());
    }
    return data;
}

}  // namespace

spSkeletonData* spSkeletonJson_readSkeletonDataWithLength(spSkeletonJson* self, const char* json,
                                                          int length) {
    return readText(self, json, length, nullptr);
}

// The text must end in a zero byte, as its length is measured here. Null is passed on with a
// length of -1, and readText reports it as missing text.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json) {
    return spSkeletonJson_readSkeletonDataWithLength(self, json,
                                                     json ? static_cast<int>(std::strlen(json)) : -1);
}

spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path) {
    if (!self) return nullptr;
    int length = 0;
    char* text = path ? _spUtil_readFile(path, &length) : nullptr;
    if (!text) {
        self->error = std::string("cannot read skeleton file: ") + (path ? path : "(null)");
        engine::log("skeleton json: %s", self->error.c_str());
        return nullptr;
    }
    spSkeletonData* data = readText(self, text, length, path);
    // Freed after readText has returned, since the parse works on this buffer; this runs on
    // success and on failure alike.
    delete[] text;
    return data;
}
