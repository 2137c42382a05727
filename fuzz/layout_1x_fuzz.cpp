// First-generation layouts ("widgetTree" and per-node action lists).
#include "FuzzHost.h"
#include "layout_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    fuzzhost::bootEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzLayout(data, size, true);
}
