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

}  // namespace testsupport

#define SKIP_WITHOUT_JVM()                                                                         \
    do {                                                                                           \
        if (!testsupport::EmbeddedJvm::shared().ready())                                           \
            GTEST_SKIP() << "no Java VM: " << testsupport::EmbeddedJvm::shared().failure;          \
    } while (0)
