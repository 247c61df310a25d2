// A small test program that misbehaves on request, so that the suite shows its own verdicts
// bite: each way a test program can fail after or around its passing tests is one mode, chosen
// by the first argument after GoogleTest's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string mode;

TEST(GateProbe, Passes) {
    if (mode == "ends-mid-test") {
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode == "leaks") {
        // Lost on purpose: the only pointer to it is overwritten.
        volatile char* lost = static_cast<char*>(std::malloc(4096));
        lost[0] = 1;
        lost = nullptr;
    }
    SUCCEED();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    mode = argc > 1 ? argv[1] : "";
    const int result = RUN_ALL_TESTS();
    if (mode == "exits-1-after-passing") {
        return 1;
    }
    if (mode == "reports-in-teardown") {
        // What a sanitizer prints from a static destructor when told not to end the program.
        std::fprintf(stderr, "==4242==ERROR: AddressSanitizer: heap-use-after-free on address\n");
    }
    return result;
}
