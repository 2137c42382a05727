#pragma once

#include <string>
#include <vector>

// One per-store setting of an edition of the app.
struct CommonTemplate {
    std::string key;  // store name, ':', setting name ("Brisel:EMAIL_SHARE")
    std::string value;

    // Every store and setting; the mail texts are the Chinese ones when the language is "Chinese".
    static std::vector<CommonTemplate> buildRows(const std::string& languageName);
};
