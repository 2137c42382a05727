// Picture decoding: PNG, JPEG and TIFF, with the size budget.
#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "engine/textures/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* image = new engine::Image();
    if (image->initWithImageData(data, size)) {
        // Reads the last byte of the decoded picture, which touches the buffer at the full length
        // it reports. The volatile target keeps the compiler from removing the read.
        volatile unsigned sink = image->getData()[image->getDataLen() - 1];
        (void)sink;
    }
    image->release();
    fuzzhost::afterInput();
    return 0;
}
