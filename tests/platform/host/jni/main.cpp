// The Java VM is never destroyed (a process can start only one), so what it allocated for itself is
// still held at exit; the leak checker of the sanitizer builds is told to look past the VM's own
// libraries, and keeps checking ours.
#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet."
           "so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
