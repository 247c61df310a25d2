#include "storage/Secret.h"

#include <sodium.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace wrenfold {

void ensureSodium() {
    // sodium_init returns 0 the first time, 1 when already started, -1 on failure.
    static const bool started = sodium_init() >= 0;
    if (!started) {
        throw std::runtime_error("libsodium could not start");
    }
}

SecretBytes::SecretBytes(std::size_t size) : size_(size) {
    if (size == 0) {
        return;
    }
    ensureSodium();
    // sodium_malloc locks the pages (mlock) and, on Linux, excludes them from core dumps
    // (madvise MADV_DONTDUMP); a failed lock is not an error to it, the memory is still guarded.
    data_ = static_cast<unsigned char*>(sodium_malloc(size));
    if (data_ == nullptr) {
        size_ = 0;
        throw std::bad_alloc();
    }
    sodium_memzero(data_, size);
}

SecretBytes SecretBytes::copyOf(std::string_view bytes) {
    SecretBytes secret(bytes.size());
    if (!bytes.empty()) {
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(secret.data_));
    }
    return secret;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    release();
}

void SecretBytes::release() noexcept {
    if (data_ != nullptr) {
        sodium_free(data_); // wipes, then frees; also after makeReadOnly
        data_ = nullptr;
        size_ = 0;
    }
}

std::string_view SecretBytes::view() const {
    return size_ == 0 ? std::string_view()
                      : std::string_view(reinterpret_cast<const char*>(data_), size_);
}

bool SecretBytes::sameAs(const SecretBytes& other) const {
    if (size_ != other.size_) {
        return false;
    }
    return size_ == 0 || sodium_memcmp(data_, other.data_, size_) == 0;
}

void SecretBytes::makeReadOnly() {
    if (data_ != nullptr && sodium_mprotect_readonly(data_) != 0) {
        throw std::runtime_error("guarded memory could not be made read-only");
    }
}

void SecretBytes::makeWritable() {
    if (data_ != nullptr && sodium_mprotect_readwrite(data_) != 0) {
        throw std::runtime_error("guarded memory could not be made writable");
    }
}

} // namespace wrenfold
