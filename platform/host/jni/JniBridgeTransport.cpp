/*
 * Carries bridge requests into static Java methods and converts strings both ways. A request
 * fetches the calling thread's environment, looks up the class and method, builds the Java string,
 * makes the call and clears any exception it raised. Local references are deleted by hand, because
 * they would otherwise live until the native code returns to Java.
 */
#include "host/jni/JniBridgeTransport.h"

#include "engine/base/Log.h"
#include "host/BridgeText.h"

// makeString and readString cast between pointers to these two types, which needs equal unit
// sizes.
static_assert(sizeof(jchar) == sizeof(char16_t), "Java characters are UTF-16 code units");

namespace engine {

namespace {

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* what, int action) {
    if (!env->ExceptionCheck()) return false;
    // Most JNI functions must not be called while an exception is pending, so it is cleared before
    // the caller goes on.
    env->ExceptionClear();
    logPrint(LogPriority::Warn, "engine", "bridge: %s for action %d threw; cleared", what, action);
    return true;
}

}  // namespace

JNIEnv* JniBridgeTransport::environment() const {
    if (!_vm) return nullptr;
    void* env = nullptr;
    // GetEnv only reports an existing attachment; it does not attach the thread.
    if (_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        logPrint(LogPriority::Warn, "engine", "bridge: the calling thread has no Java environment");
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

bool JniBridgeTransport::lookUp(JNIEnv* env, const char* method, const char* signature, jclass& cls,
                                jmethodID& id) const {
    cls = env->FindClass(_className.c_str());
    if (!cls) {
        env->ExceptionClear();
        logPrint(LogPriority::Warn, "engine", "bridge: no class %s", _className.c_str());
        return false;
    }
    id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        env->ExceptionClear();
        // The caller deletes the class reference only after a success, so the failure path has to
        // release it here.
        env->DeleteLocalRef(cls);
        logPrint(LogPriority::Warn, "engine", "bridge: no method %s.%s%s", _className.c_str(), method,
                 signature);
        return false;
    }
    return true;
}

void JniBridgeTransport::callaction_void(int action, const std::string& text) {
    JNIEnv* env = environment();
    jclass cls;
    jmethodID id;
    // The order of the test matters: lookUp dereferences env, and cls and id are usable only when
    // it returns true.
    if (!env || !lookUp(env, "cpp_actionvoid", "(ILjava/lang/String;)V", cls, id)) return;
    jstring string = makeString(env, text);
    // On null, makeString has already logged and cleared the error; the call is skipped but the
    // class reference is still released.
    if (string) {
        env->CallStaticVoidMethod(cls, id, static_cast<jint>(action), string);
        clearException(env, "cpp_actionvoid", action);
        env->DeleteLocalRef(string);
    }
    env->DeleteLocalRef(cls);
}

void JniBridgeTransport::callaction_void_callback(int action, int value, const std::string& text) {
    JNIEnv* env = environment();
    jclass cls;
    jmethodID id;
    if (!env || !lookUp(env, "cpp_actionvoid_callback", "(IILjava/lang/String;)V", cls, id)) return;
    jstring string = makeString(env, text);
    if (string) {
        env->CallStaticVoidMethod(cls, id, static_cast<jint>(action), static_cast<jint>(value), string);
        clearException(env, "cpp_actionvoid_callback", action);
        env->DeleteLocalRef(string);
    }
    env->DeleteLocalRef(cls);
}

std::string JniBridgeTransport::callaction_retstr(int action, const std::string& text) {
    std::string answer;
    JNIEnv* env = environment();
    jclass cls;
    jmethodID id;
    if (!env || !lookUp(env, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;", cls, id))
        return answer;
    jstring string = makeString(env, text);
    if (string) {
        jobject result = env->CallStaticObjectMethod(cls, id, static_cast<jint>(action), string);
        // The exception is cleared before the result is read, since readString makes further JNI
        // calls. A null result leaves the answer empty.
        if (!clearException(env, "cpp_action_retstring", action) && result) {
            if (!readString(env, static_cast<jstring>(result), answer))
                logPrint(LogPriority::Warn, "engine",
                         "bridge: answer to query %d with a malformed text ignored", action);
        }
        if (result) env->DeleteLocalRef(result);
        env->DeleteLocalRef(string);
    }
    env->DeleteLocalRef(cls);
    return answer;
}

jstring JniBridgeTransport::makeString(JNIEnv* env, const std::string& text) {
    // NewString takes counted UTF-16. NewStringUTF would expect JNI's modified UTF-8, which
    // encodes NUL and characters beyond U+FFFF differently from standard UTF-8.
    const std::u16string units = BridgeText::toUtf16(text);
    jstring string =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!string) {
        env->ExceptionClear();
        logPrint(LogPriority::Warn, "engine", "bridge: no memory for a Java string");
    }
    return string;
}

bool JniBridgeTransport::readString(JNIEnv* env, jstring string, std::string& out) {
    out.clear();
    if (!string) return true;
    const jsize length = env->GetStringLength(string);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // The region call copies into our own buffer, so there are no pinned characters to release
    // afterwards.
    if (length > 0) env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(&units[0]));
    return BridgeText::toUtf8(units.data(), units.size(), out);
}

}  // namespace engine
