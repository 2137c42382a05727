/*
 * Creates buildings and manages their references to two customers and a bubble. The setters swap a
 * reference, while releasePeople drops all three and nulls them, so the destructor can follow an
 * earlier release.
 */
#include "core/day/Building.h"

#include <new>

#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"

Building* Building::create() {
    Building* building = new (std::nothrow) Building();
    if (building) building->autorelease();
    return building;
}

Building::~Building() {
    releasePeople();
}

void Building::setBubble(ThoughtBubble* bubble) {
    engine::setRetained(_bubble, bubble);
}
void Building::setModel(Model* model) {
    engine::setRetained(_model, model);
}
void Building::setModel2(Model* model) {
    engine::setRetained(_model2, model);
}

void Building::releasePeople() {
    engine::releaseAndNull(_model);
    engine::releaseAndNull(_model2);
    engine::releaseAndNull(_bubble);
}
