/*
 * Makes an autoreleased Tool, or returns null when allocation or init fails.
 */
#include "core/hand/Tool.h"

#include <new>

Tool* Tool::create() {
    Tool* tool = new (std::nothrow) Tool();
    if (tool && tool->init()) {
        tool->autorelease();
        return tool;
    }
    delete tool;
    return nullptr;
}
