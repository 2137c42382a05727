/*
 * Keeps the installed transport in a raw pointer, with a static object that drops requests
 * standing in while that pointer is null.
 */
#include "framework/bridge/RZBridgeTransport.h"

namespace {

class SilentTransport : public RZBridgeTransport {
public:
    void callaction_void(int, const std::string&) override {}
    void callaction_void_callback(int, int, const std::string&) override {}
    std::string callaction_retstr(int, const std::string&) override { return std::string(); }
};

SilentTransport g_silent;
RZBridgeTransport* g_installed = nullptr;

}  // namespace

RZBridgeTransport::~RZBridgeTransport() {
    // Destroying the installed transport uninstalls it, so get() does not go on returning a
    // dangling pointer; one already replaced leaves its successor alone.
    if (g_installed == this) g_installed = nullptr;
}

RZBridgeTransport* RZBridgeTransport::get() { return g_installed ? g_installed : &g_silent; }

void RZBridgeTransport::install(RZBridgeTransport* transport) { g_installed = transport; }
