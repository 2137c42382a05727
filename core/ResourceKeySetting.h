#pragma once

#include <string>

// The resource key the file layer deciphers with. It is a setting, not a constant of the code: the
// environment variable below overrides the built-in default. It is read with plain process calls,
// before the deciphering file layer exists, and the key itself is never written to the log.
class ResourceKeySetting {
public:
    static constexpr const char* kEnvironmentVariable = "MIREL_RESOURCE_KEY";

    static std::string defaultKey();

    // `configured` when it is a usable key (non-empty, printable ASCII); otherwise the default,
    // with one log line when something was configured but refused. Null means not configured.
    static std::string resolve(const char* configured);

    // resolve() of the environment variable.
    static std::string read();
};
