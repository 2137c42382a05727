/*
 * Chooses the resource key: read() passes the environment variable's text to resolve(), which
 * returns it if the cipher accepts it and the built-in key otherwise.
 */
#include "core/ResourceKeySetting.h"

#include <cstdlib>

#include "core/ResourceCipher.h"
#include "engine/base/Log.h"

std::string ResourceKeySetting::defaultKey() {
    return "Hq3Tr7Vx1Nc5Bz9Lm2Wd6Ks8Pf4Gy0Ju";
}

std::string ResourceKeySetting::resolve(const char* configured) {
    // An unset variable arrives as null and falls back without a log line; one set to empty text
    // is logged below.
    if (configured == nullptr) return defaultKey();
    std::string key = configured;
    if (ResourceCipher::isValidKey(key)) return key;
    // Say why, never what: the refused text may be a real key with a typo.
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "ResourceKeySetting",
                     key.empty() ? "the resource key setting is empty; using the built-in key"
                                 : "the resource key setting is not printable ASCII; using the "
                                   "built-in key");
    return defaultKey();
}

std::string ResourceKeySetting::read() {
    return resolve(std::getenv(kEnvironmentVariable));
}
