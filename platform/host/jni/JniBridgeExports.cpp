// The native methods of the Java class "rz/utils/RZUtils". The Java side may call them from any of
// its threads: an answer is only converted here and queued; the framework handles it on the engine
// thread at the start of the next frame.
#include <jni.h>

#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "host/BridgeTransport.h"
#include "host/jni/JniBridgeTransport.h"

extern "C" JNIEXPORT void JNICALL Java_rz_utils_RZUtils_cppcallback(JNIEnv* env, jclass, jint code,
                                                                    jstring text, jint action) {
    std::string utf8;
    if (!engine::JniBridgeTransport::readString(env, text, utf8)) {
        engine::logPrint(engine::LogPriority::Warn, "engine",
                         "bridge: answer code %d action %d with a malformed text ignored",
                         static_cast<int>(code), static_cast<int>(action));
        return;
    }
    engine::BridgeTransport::postAnswer(static_cast<int>(code), std::move(utf8), static_cast<int>(action));
}

extern "C" JNIEXPORT jstring JNICALL Java_rz_utils_RZUtils_javaActionRetString(JNIEnv* env, jclass,
                                                                               jint action) {
    return engine::JniBridgeTransport::makeString(
        env, engine::BridgeTransport::javaActionRetString(static_cast<int>(action)));
}
