#include "core/characters/Model.h"

#include <new>

namespace {
const char* const kNames[] = {"Vimsy",  "Vampire", "Alien", "Boy",   "Primitive", "Wolf",  "Dragon",
                              "Zombie", "Quenna",  "Pelko", "Nelka", "Yarbo",     "Skull", "Bird"};
}

const char* Model::nameOf(int number) {
    if (number < 0 || number >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return nullptr;
    return kNames[number];
}

Model* Model::createVimsy(int modelType) {
    return createModel(0, modelType);
}

Model* Model::createModel(int number, int modelType) {
    Model* model = new (std::nothrow) Model();
    if (model && model->initModel(number, modelType)) {
        model->autorelease();
        return model;
    }
    delete model;
    return nullptr;
}

Model::~Model() = default;

bool Model::initModel(int number, int modelType) {
    if (!RZLayer::init()) return false;
    const char* name = nameOf(number);
    if (!name) return false;
    setAnchorPoint(engine::Vec2(0.f, 0.f));
    _number = number;
    _name = name;
    _modelType = modelType;
    return true;
}
