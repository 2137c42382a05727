/*
 * Owns one malloc buffer at a time: moves hand it over and leave the source empty, and clear gives
 * it back with std::free.
 */
#include "engine/files/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

Data::Data(Data&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0)) {}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

Data::~Data() {
    clear();
}

void Data::fastSet(unsigned char* bytes, size_t size) {
    // When handed its own buffer again, only the size changes; clearing first would free the bytes
    // just passed in.
    if (bytes == _bytes) {
        _size = bytes ? size : 0;
        return;
    }
    clear();
    _bytes = bytes;
    _size = bytes ? size : 0;
}

void Data::copy(const unsigned char* bytes, size_t size) {
    clear();
    if (!bytes || size == 0) return;
    _bytes = static_cast<unsigned char*>(std::malloc(size));
    if (!_bytes) return;
    std::memcpy(_bytes, bytes, size);
    _size = size;
}

void Data::setSize(size_t size) {
    // Growing is refused because the buffer's real capacity is not stored.
    if (size <= _size) _size = size;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

}  // namespace engine
