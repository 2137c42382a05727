#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

class GLProgram;

// Programs by name: the standard ones (made on first use, with a GL context current) and whatever
// game code adds, keyed by its file name. Engine thread only.
class ProgramCache {
public:
    static ProgramCache* getInstance();
    // Drops every program, standard ones included (before the GL context goes away).
    static void destroyInstance();

    // Retains the program; a name already present is replaced.
    void add(GLProgram* program, const std::string& name);
    // Looked up without building a string: draws ask for their standard program every frame.
    GLProgram* get(std::string_view name);
    // Builds the standard programs and the multi-texture forms the renderer will use with this
    // context now, so no frame stalls on a compile. The hosts call it once their context is current.
    void preload();

    ~ProgramCache();

private:
    ProgramCache() = default;
    void loadDefaults();

    std::map<std::string, GLProgram*, std::less<>> _programs;
    bool _defaultsLoaded = false;
};

}  // namespace engine
