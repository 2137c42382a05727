#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Game code (core/, town/, games/) reaches drawing only through engine and framework calls: it never
// includes a GL or EGL header and never calls a gl* function itself. This test reads every source
// file there.

namespace fs = std::filesystem;

namespace {

// The text with comments and string and character literals blanked out (not the name of an
// #include), line breaks kept, so a mention of glScissor in a comment or a log line is not a call.
std::string codeOnly(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            blank(i, end == std::string::npos ? n : end);
            i = end == std::string::npos ? n : end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
                   (i == 0 ||
                    !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t end = text.find(close, open);
            const size_t stop = end == std::string::npos ? n : end + close.size();
            blank(i, stop);
            i = stop;
        } else if (c == '"' || c == '\'') {
            // The name in #include "..." is kept: that is what the include check reads.
            const size_t lineStart = text.rfind('\n', i) == std::string::npos ? 0 : text.rfind('\n', i) + 1;
            static const std::regex includePrefix(R"(^[ \t]*#[ \t]*include[ \t]*$)");
            const bool includeName =
                c == '"' && std::regex_match(text.substr(lineStart, i - lineStart), includePrefix);
            size_t k = i + 1;
            while (k < n && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            if (!includeName) blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The gl functions a line calls: a whole name gl + capital letter followed by "(", not a member (after
// "." or "->"): eglX, myglX and widget.glStyle() are not GL.
std::vector<std::string> glCalls(const std::string& line) {
    std::vector<std::string> names;
    for (size_t i = 0; i < line.size();) {
        if (!isNameChar(line[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && isNameChar(line[end])) ++end;
        const std::string name = line.substr(i, end - i);
        size_t next = end;
        while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
        size_t before = i;
        while (before > 0 && (line[before - 1] == ' ' || line[before - 1] == '\t')) --before;
        const bool member = before > 0 && (line[before - 1] == '.' || line[before - 1] == '>');
        if (name.size() > 2 && name.compare(0, 2, "gl") == 0 &&
            std::isupper(static_cast<unsigned char>(name[2])) && next < line.size() && line[next] == '(' &&
            !member)
            names.push_back(name);
        i = end;
    }
    return names;
}

struct Violation {
    std::string file;  // relative to the scanned root
    int line;
    std::string what;
};

void scanFile(const fs::path& root, const fs::path& file, std::vector<Violation>& found) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string code = codeOnly(buffer.str());
    static const std::regex include(
        R"(^[ \t]*#[ \t]*include[ \t]*[<"]((GLES[0-9]*|EGL|KHR|GL|OpenGLES|OpenGL)/[^>"]*))");
    const std::string rel = fs::relative(file, root).generic_string();
    std::istringstream lines(code);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch m;
        if (std::regex_search(line, m, include)) found.push_back({rel, number, "includes " + m[1].str()});
        for (const std::string& name : glCalls(line)) found.push_back({rel, number, "calls " + name});
    }
}

// Every C and C++ file under root/core, root/town and root/games (the folders that exist).
std::vector<Violation> scanGameCode(const fs::path& root) {
    std::vector<Violation> found;
    for (const char* folder : {"core", "town", "games"}) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".cpp" || ext == ".inl")
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) scanFile(root, f, found);
    }
    return found;
}

std::string listed(const std::vector<Violation>& found) {
    std::string s;
    for (const Violation& v : found) s += "  " + v.file + ":" + std::to_string(v.line) + ": " + v.what + "\n";
    return s;
}

}  // namespace

TEST(GameCodeOffGL, NoGameFileIncludesGLOrCallsIt) {
    const std::vector<Violation> found = scanGameCode(MIREL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << "game code reaches GL itself; draw through engine and framework calls "
                                  "(render commands, render textures, RenderState, named programs):\n"
                               << listed(found);
}

// A small tree with one fault of each kind, the spellings that must not count, and a framework file
// (outside the rule) full of GL.
TEST(GameCodeOffGL, TheCheckFindsEachKindOfFaultAndNothingElse) {
    const fs::path root = fs::path(MIREL_FIXTURES_DIR) / "rules" / "gl";
    const std::vector<Violation> found = scanGameCode(root);
    const std::vector<std::string> expected = {
        "core/IncludesGles.cpp:1: includes GLES2/gl2.h",
        "town/home/CallsGl.cpp:3: calls glClearColor",
        "town/home/CallsGl.cpp:3: calls glClear",
        "games/p001/EglHeader.h:3: includes EGL/egl.h",
        "games/p003/Spellings.cpp:4: includes GLES2/gl2ext.h",
        "games/p003/Spellings.cpp:8: calls glViewport",
        "games/p003/Spellings.cpp:9: calls glFlush",
        "games/p003/Spellings.cpp:10: calls glBlendEquation",
    };
    std::vector<std::string> got;
    for (const Violation& v : found) got.push_back(v.file + ":" + std::to_string(v.line) + ": " + v.what);
    EXPECT_EQ(got, expected) << listed(found);
}
