// Model: the hero's dress-up parts, their stored choice and the slot pictures they put on.

#include "core/ConfigDataTemplate.h"
#include "core/characters/Model.h"
#include "core/day/ProgressStore.h"
#include "core/helpers/GameUtils.h"
#include "engine/base/Log.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "tables/DressUpTemplate.h"

namespace {
const int kHeroItemsPerPart = 9;
}

std::string Model::getModelClothSaveString(int number) {
    const char* name = nameOf(number);
    return std::string(name ? name : "") + "_cloth_select_part";
}

void Model::setClothNeedPart() {
    // Runs before getClothSelectPart, whose list length follows these names. The order fixes the
    // part numbers, and the names go into the table keys, so neither can change alone.
    _clothPartNames.clear();
    if (_number == 0) _clothPartNames = {"cloth", "hat", "head", "item"};
}

int Model::getClothPartCount() const {
    return static_cast<int>(_clothPartNames.size());
}

int Model::getClothPartSubitemCount() const {
    return _clothPartNames.empty() ? 0 : kHeroItemsPerPart;
}

// Returns 0 for a part out of range or a choice not loaded yet, which reads the same as item 0. A
// bare part gives -1.
int Model::getClothSelectPartId(int part) const {
    if (part < 0 || part > 3 || part >= static_cast<int>(_selectedItems.size())) return 0;
    return _selectedItems[part];
}

// Leaves one entry per part in _selectedItems, -1 meaning nothing worn. With four parts, a stored
// list of 3, 5 becomes 3, 5, -1, -1.
void Model::getClothSelectPart() {
    const size_t parts = _clothPartNames.size();
    if (parts == 0) {
        _selectedItems.clear();  // a character without parts never reads a stored choice
        return;
    }
    const std::string key = getModelClothSaveString(_number);
    const std::vector<int> none(parts, -1);
    bool bad = false;
    std::vector<int> stored = ProgressStore::readList(key.c_str(), none, bad);
    if (stored.empty()) {
        _selectedItems = none;
        return;
    }
    // The game always stores one entry per part; a list of another length or with unreadable
    // entries is an edited store: missing parts wear nothing, extra entries are dropped.
    if (bad || stored.size() != parts) {
        engine::logPrint(engine::LogPriority::Warn, "Model",
                         "stored \"%s\" has %zu entries (%s) for %zu parts; repaired", key.c_str(),
                         stored.size(), bad ? "some unreadable" : "all readable", parts);
        stored.resize(parts, -1);
    }
    _selectedItems = stored;
}

// changeCloth and takeOffCloth alter only memory, so a new choice is lost unless this is called
// afterwards.
void Model::saveClothSelectPart() {
    ProgressStore::writeList(getModelClothSaveString(_number).c_str(), _selectedItems);
}

void Model::loadClothes() {
    getClothSelectPart();
    for (size_t i = 0; i < _clothPartNames.size() && i < _selectedItems.size(); ++i)
        changeCloth(static_cast<int>(i), _selectedItems[i]);
}

// Builds for instance "<name>:S:hat" for part 1 in the side view. The index is unchecked here;
// callers test it first.
std::string Model::partPrefix(int part) const {
    return std::string(_name) + ":" + viewLetter() + ":" + _clothPartNames[part];
}

// Clears the whole part before dressing it, so slots used by the old item but not by the new one
// don't keep their picture. Keys count items from 1: side-view part 1 with item 2 puts on
// "<name>:S:hat:3".
void Model::changeCloth(int part, int item) {
    if (part < 0 || part >= static_cast<int>(_clothPartNames.size())) return;
    takeOffList(partPrefix(part));
    if (part < static_cast<int>(_selectedItems.size())) _selectedItems[part] = item;
    changeList(partPrefix(part) + ":" + std::to_string(item + 1));
}

void Model::takeOffCloth(int part) {
    if (part < 0 || part >= static_cast<int>(_clothPartNames.size()) ||
        part >= static_cast<int>(_selectedItems.size()))
        return;
    // The key needs the worn item's number, so the rows go before the entry is reset to -1.
    takeOffList(partPrefix(part) + ":" + std::to_string(_selectedItems[part] + 1));
    _selectedItems[part] = -1;
}

// Looks at the store and not at a live model, so unsaved changes don't count. A list of -1, -1, 3,
// -1 gives true; an empty one gives false.
bool Model::isChangedCloth(int number) {
    bool bad = false;
    std::vector<int> stored = ProgressStore::readList(getModelClothSaveString(number).c_str(), {}, bad);
    for (size_t i = 0; i < stored.size() && i < 4; ++i) {
        if (stored[i] != -1) return true;
    }
    return false;
}

void Model::changeList(const std::string& prefix) {
    // Copied: the table's result list is refilled by its next look-up.
    const std::vector<DressUpTemplate*> rows = ConfigDataTemplate<DressUpTemplate>::Lis(prefix);
    for (const DressUpTemplate* row : rows) {
        // No separator is added between folder and image, so the table's folder must end with its
        // own.
        GameUtils::setSlotTexture(_skeleton, row->slot.c_str(), (row->folder + row->image + ".png").c_str());
    }
}

void Model::takeOffList(const std::string& prefix) {
    const std::vector<DressUpTemplate*> rows = ConfigDataTemplate<DressUpTemplate>::Lis(prefix);
    for (const DressUpTemplate* row : rows) _skeleton->clearSlotTexture(row->slot);
}
