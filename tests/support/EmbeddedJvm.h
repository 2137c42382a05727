#pragma once

// The process's one Java VM for the bridge tests, started on first use on the calling (test) thread
// with the stand-in bridge classes on its class path and JNI checking on. Only tests built with a
// JDK (MIREL_HAVE_JVM) include this.
#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/jni/JniBridgeTransport.h"

extern "C" JNIEXPORT void JNICALL Java_rz_utils_RZUtils_cppcallback(JNIEnv*, jclass, jint, jstring, jint);
extern "C" JNIEXPORT jstring JNICALL Java_rz_utils_RZUtils_javaActionRetString(JNIEnv*, jclass, jint);

namespace testsupport {

struct EmbeddedJvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    std::string failure;

    // Null when no VM could be started (the reason in `failure` of the instance).
    static EmbeddedJvm& shared() {
        static EmbeddedJvm jvm = start();
        return jvm;
    }

    bool ready() const { return env != nullptr; }

    // How many JNI misuse warnings the checking VM has printed so far (a test compares before and
    // after).
    static int jniWarnings() { return warningCount().load(); }

private:
    static std::atomic<int>& warningCount() {
        static std::atomic<int> count{0};
        return count;
    }

    // The VM's own output passes through here so misuse warnings can be counted; it is still printed.
    static jint JNICALL vmPrint(FILE* stream, const char* format, va_list args) {
        char line[1024];
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(line, sizeof line, format, copy);
        va_end(copy);
        if (std::strstr(line, "WARNING in native method")) ++warningCount();
        return std::fputs(line, stream) >= 0 ? static_cast<jint>(std::strlen(line)) : -1;
    }

    static EmbeddedJvm start() {
        EmbeddedJvm jvm;
        std::string classPath = std::string("-Djava.class.path=") + MIREL_JVM_CLASS_PATH;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmPrint)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(sizeof(options) / sizeof(options[0]));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&jvm.vm, &env, &args) != JNI_OK) {
            jvm.vm = nullptr;
            jvm.failure = "JNI_CreateJavaVM failed";
            return jvm;
        }
        jvm.env = static_cast<JNIEnv*>(env);
        // The natives live in this executable, not in a library the class loads: bind them here.
        jclass cls = jvm.env->FindClass("rz/utils/RZUtils");
        if (!cls) {
            jvm.env->ExceptionClear();
            jvm.env = nullptr;
            jvm.failure = "the stand-in class rz/utils/RZUtils is not on the class path";
            return jvm;
        }
        JNINativeMethod natives[] = {
            {const_cast<char*>("cppcallback"), const_cast<char*>("(ILjava/lang/String;I)V"),
             reinterpret_cast<void*>(&Java_rz_utils_RZUtils_cppcallback)},
            {const_cast<char*>("javaActionRetString"), const_cast<char*>("(I)Ljava/lang/String;"),
             reinterpret_cast<void*>(&Java_rz_utils_RZUtils_javaActionRetString)},
        };
        const bool bound = jvm.env->RegisterNatives(cls, natives, 2) == JNI_OK;
        jvm.env->ExceptionClear();
        jvm.env->DeleteLocalRef(cls);
        if (!bound) {
            jvm.env = nullptr;
            jvm.failure = "RegisterNatives failed";
        }
        return jvm;
    }
};

// Drives the stand-in class rz/utils/RZUtils from a test: what it was sent, what it answers.
class StandIn {
public:
    explicit StandIn(JNIEnv* env) : _env(env), _cls(env->FindClass("rz/utils/RZUtils")) {
        EXPECT_NE(_cls, nullptr);
    }
    ~StandIn() {
        if (_cls) _env->DeleteLocalRef(_cls);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    template <typename... Args>
    void call(const char* name, const char* signature, Args... args) {
        jmethodID id = _env->GetStaticMethodID(_cls, name, signature);
        ASSERT_NE(id, nullptr) << name;
        _env->CallStaticVoidMethod(_cls, id, args...);
        ASSERT_FALSE(_env->ExceptionCheck()) << name;
    }

    void reset() { call("reset", "()V"); }
    void setAnswer(int action, const char* answer) {
        jstring s = answer ? engine::JniBridgeTransport::makeString(_env, answer) : nullptr;
        call("setAnswer", "(ILjava/lang/String;)V", static_cast<jint>(action), s);
        if (s) _env->DeleteLocalRef(s);
    }
    // The stand-in answers each request of `action` at once through cppcallback.
    void replyTo(int action, int code, const std::string& text) {
        jstring s = engine::JniBridgeTransport::makeString(_env, text);
        call("replyTo", "(IILjava/lang/String;)V", static_cast<jint>(action), static_cast<jint>(code), s);
        _env->DeleteLocalRef(s);
    }
    // Java calls cppcallback with this string (a local reference the caller owns, or null).
    void send(int code, jstring text, int action, bool fromThread = false) {
        call(fromThread ? "sendFromThread" : "send", "(ILjava/lang/String;I)V", static_cast<jint>(code), text,
             static_cast<jint>(action));
    }
    void send(int code, const std::string& text, int action, bool fromThread = false) {
        jstring s = engine::JniBridgeTransport::makeString(_env, text);
        send(code, s, action, fromThread);
        _env->DeleteLocalRef(s);
    }

    // Each request since the last take, as "kind|action|value|code points seen by Java|text".
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        jmethodID id = _env->GetStaticMethodID(_cls, "takeCalls", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(_env->CallStaticObjectMethod(_cls, id));
        EXPECT_FALSE(_env->ExceptionCheck());
        if (!array) return out;
        for (jsize i = 0; i < _env->GetArrayLength(array); ++i) {
            auto s = static_cast<jstring>(_env->GetObjectArrayElement(array, i));
            EXPECT_FALSE(_env->ExceptionCheck());
            std::string text;
            EXPECT_TRUE(engine::JniBridgeTransport::readString(_env, s, text));
            out.push_back(text);
            _env->DeleteLocalRef(s);
        }
        _env->DeleteLocalRef(array);
        return out;
    }

    // What javaActionRetString answers when Java asks.
    std::string ask(int action) {
        jmethodID id = _env->GetStaticMethodID(_cls, "ask", "(I)Ljava/lang/String;");
        auto s = static_cast<jstring>(_env->CallStaticObjectMethod(_cls, id, static_cast<jint>(action)));
        EXPECT_FALSE(_env->ExceptionCheck());
        std::string text;
        EXPECT_TRUE(engine::JniBridgeTransport::readString(_env, s, text));
        if (s) _env->DeleteLocalRef(s);
        return text;
    }

    // Code points of a UTF-8 text, as Java counts them.
    static int codePoints(const std::string& text) {
        int n = 0;
        for (unsigned char c : text) n += (c & 0xC0) != 0x80;
        return n;
    }

private:
    JNIEnv* _env;
    jclass _cls;
};

}  // namespace testsupport

#define SKIP_WITHOUT_JVM()                                                                \
    do {                                                                                  \
        if (!testsupport::EmbeddedJvm::shared().ready())                                  \
            GTEST_SKIP() << "no Java VM: " << testsupport::EmbeddedJvm::shared().failure; \
    } while (0)
