#pragma once

#include <string>
#include <vector>

// One text shown in popups and on the finish screen.
struct MessageTemplate {
    std::string key;  // screen or topic, ':', item
    std::string text;

    // The Chinese texts when the language is "Chinese", the English ones for every other name.
    static std::vector<MessageTemplate> buildRows(const std::string& languageName);
};
