#pragma once

#include <cstddef>

namespace engine {

// A byte buffer that owns its bytes. Movable, not copyable: whole files go through it, so a copy
// has to be asked for by name (`copy`).
class Data {
public:
    Data() = default;
    Data(Data&& other) noexcept;
    Data& operator=(Data&& other) noexcept;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data();

    unsigned char* getBytes() const { return _bytes; }
    size_t getSize() const { return _size; }
    bool isNull() const { return _bytes == nullptr || _size == 0; }

    // Takes over a buffer from malloc.
    void fastSet(unsigned char* bytes, size_t size);
    // Copies `size` bytes into a buffer of its own.
    void copy(const unsigned char* bytes, size_t size);
    // Shrinks the visible size in place without moving the bytes; a larger size is ignored.
    void setSize(size_t size);
    void clear();

private:
    unsigned char* _bytes = nullptr;
    size_t _size = 0;
};

}  // namespace engine
