#pragma once

#include <cstddef>
#include <string_view>

namespace wrenfold {

// Starts libsodium once for the whole program (sodium_init is idempotent and safe to call from
// any thread). Throws std::runtime_error when the library cannot start (no source of random
// bytes): nothing cryptographic can then be done. Every function of the sealed envelope calls
// it, so callers need not.
void ensureSodium();

// A secret (a password, a derived key, a data key) in libsodium's guarded memory: allocated
// with sodium_malloc, so it sits between guard pages, is locked into RAM (never swapped out)
// and, on Linux, is marked MADV_DONTDUMP, so a core dump of the process leaves it out; freed
// with sodium_free, which wipes it first. That is the program's whole defence of secrets
// against core dumps: the process itself keeps dumping as usual.
//
// Move-only; it has no operator<< and no conversion to a string, so it cannot be printed by
// mistake. The bytes can be made read-only (sodium_mprotect_readonly) once they are final, so
// a stray write faults instead of corrupting a key.
class SecretBytes {
public:
    // An empty secret (size 0); it holds no allocation.
    SecretBytes() = default;
    // size bytes, zero-filled. Throws std::bad_alloc when guarded memory is not to be had.
    explicit SecretBytes(std::size_t size);
    // A copy of bytes. The caller wipes its own copy (sodium_memzero) when it can.
    static SecretBytes copyOf(std::string_view bytes);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Writable bytes; not to be used after makeReadOnly until makeWritable.
    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::string_view view() const;

    // Whether both hold the same bytes (in constant time for equal sizes).
    bool sameAs(const SecretBytes& other) const;

    void makeReadOnly();
    void makeWritable();

private:
    void release() noexcept;

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace wrenfold
