#pragma once

#include <jni.h>

#include <string>

#include "host/BridgeTransport.h"

namespace engine {

// The Android transport: each request calls a static method of the Java class, looked up again on
// every call through the JNI environment of the calling (engine) thread, which the VM must already
// know. A missing class or method, or a Java exception, is logged and cleared: void requests then
// do nothing and queries answer "". The exported entry points the Java side calls back are in
// JniBridgeExports.cpp.
class JniBridgeTransport : public BridgeTransport {
public:
    static constexpr const char* kClassName = "rz/utils/RZUtils";

    explicit JniBridgeTransport(JavaVM* vm, std::string className = kClassName)
        : _vm(vm), _className(std::move(className)) {}

    void callaction_void(int action, const std::string& text) override;
    void callaction_void_callback(int action, int value, const std::string& text) override;
    std::string callaction_retstr(int action, const std::string& text) override;

    // A Java string of our UTF-8 text (malformed bytes become U+FFFD); null only when the VM is out
    // of memory, with the exception cleared.
    static jstring makeString(JNIEnv* env, const std::string& text);
    // False for a string holding an unpaired surrogate; a null string reads as "".
    static bool readString(JNIEnv* env, jstring string, std::string& out);

private:
    // The calling thread's environment, or null (logged) when the thread is not attached.
    JNIEnv* environment() const;
    // The class and one of its static methods; false, with nothing left pending, when either is
    // missing. On success the caller deletes the class reference.
    bool lookUp(JNIEnv* env, const char* method, const char* signature, jclass& cls, jmethodID& id) const;

    JavaVM* _vm;
    std::string _className;
};

}  // namespace engine
