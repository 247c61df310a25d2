// The sealed envelope's reader on any bytes, with a fixed password: it never crashes, never
// reads past the end, and opens only what it can authenticate. Parameters are capped at
// libsodium's least (one pass over 8 KiB) so that every input derives its key quickly; a file
// asking for more is refused as damaged, as the program's reader refuses one beyond its caps.
// Whatever opens is sealed again and must open to the same bytes, and a rewrap must keep it.
#include "storage/SealedEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace wrenfold;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr sealed::KdfParams Least{1, 8192};
constexpr sealed::ReadLimits FuzzLimits{Least.opsLimit, Least.memLimit};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SecretBytes password = SecretBytes::copyOf("fuzz");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const sealed::OpenResult opened = sealed::open(bytes, password, FuzzLimits);
    check(opened.ok() || opened.plain.empty());
    check(opened.status != sealed::OpenStatus::NotSealed || !sealed::looksSealed(bytes));
    if (!opened.ok()) {
        return 0;
    }
    const sealed::SealResult again = sealed::seal(opened.plain, password, Least);
    check(again.ok);
    const sealed::OpenResult reopened = sealed::open(again.bytes, password, FuzzLimits);
    check(reopened.ok() && reopened.plain == opened.plain);
    const sealed::RewrapResult rewrapped =
        sealed::rewrap(bytes, password, password, Least, FuzzLimits);
    check(rewrapped.ok());
    check(sealed::open(rewrapped.bytes, password, FuzzLimits).plain == opened.plain);
    return 0;
}
