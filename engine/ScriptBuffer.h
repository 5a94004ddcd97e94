#pragma once
// Memory for a loaded script: a mapping of its own, advised for huge pages.
// On a virtual machine every fresh page costs a fault; a script of hundreds
// of megabytes has tens of thousands of pages, and a huge page stands for 512.

#include <cstddef>
#include <string_view>

class TScriptBuffer {
public:
    TScriptBuffer() = default;
    // Room for `capacity` bytes, none of them in use; raises std::bad_alloc.
    explicit TScriptBuffer(size_t capacity);
    ~TScriptBuffer();
    TScriptBuffer(TScriptBuffer&& other) noexcept;
    TScriptBuffer& operator=(TScriptBuffer&& other) noexcept;
    TScriptBuffer(const TScriptBuffer&) = delete;
    TScriptBuffer& operator=(const TScriptBuffer&) = delete;

    char* Data() { return data_; }
    size_t Capacity() const { return capacity_; }
    // Room for more bytes; those in place stay (the pages are moved, not
    // copied) and the address may change. Raises std::bad_alloc.
    void Grow(size_t capacity);

    // The bytes in use: the first `size` of the room.
    void SetSize(size_t size) { size_ = size; }
    std::string_view View() const { return {data_, size_}; }

private:
    void Release() noexcept;

    void* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    char* data_ = nullptr;  // inside the mapping, on a huge-page boundary when the room was made big
    size_t capacity_ = 0;
    size_t size_ = 0;
};
