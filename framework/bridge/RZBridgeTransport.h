#pragma once

#include <string>

// What carries the framework's numbered requests to the platform: on Android the Java class's
// static methods through JNI, on desktop and in tests an in-process stand-in. One transport is
// installed at a time; until one is, requests go nowhere and queries answer "", as when the Java
// methods are missing. Engine thread only.
class RZBridgeTransport {
public:
    virtual ~RZBridgeTransport();

    virtual void callaction_void(int action, const std::string& text) = 0;
    // The native side keeps the request's callback itself; the transport only carries the call.
    virtual void callaction_void_callback(int action, int value, const std::string& text) = 0;
    // "" when the platform has no answer.
    virtual std::string callaction_retstr(int action, const std::string& text) = 0;

    // The installed transport, never null. Not owned; install null to go back to the silent one.
    static RZBridgeTransport* get();
    static void install(RZBridgeTransport* transport);
};
