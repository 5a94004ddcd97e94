#include "engine/ScriptBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t roundUp(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

size_t pageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

// Huge pages only come whole and aligned: a big room starts on a boundary.
size_t alignmentFor(size_t capacity) { return capacity >= kHugePage ? kHugePage : pageSize(); }

// The advice covers the whole mapping: advice on a part of it would split it
// in two, and mremap cannot move a range that spans more than one mapping.
void adviseHugePages(void* mapping, size_t mappingSize, size_t capacity) {
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the room works all the same.
    if (capacity >= kHugePage) ::madvise(mapping, mappingSize, MADV_HUGEPAGE);
#else
    (void)mapping;
    (void)mappingSize;
    (void)capacity;
#endif
}

}  // namespace

TScriptBuffer::TScriptBuffer(size_t capacity) {
    if (capacity == 0) return;
    const size_t alignment = alignmentFor(capacity);
    // The extra room for the alignment is only address space: no page of it is touched.
    const size_t mappingSize = roundUp(capacity, pageSize()) + alignment - pageSize();
    void* mapping = ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    mapping_ = mapping;
    mappingSize_ = mappingSize;
    data_ = reinterpret_cast<char*>(roundUp(reinterpret_cast<uintptr_t>(mapping), alignment));
    capacity_ = capacity;
    adviseHugePages(mapping_, mappingSize_, capacity_);
}

TScriptBuffer::~TScriptBuffer() { Release(); }

TScriptBuffer::TScriptBuffer(TScriptBuffer&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)) {}

TScriptBuffer& TScriptBuffer::operator=(TScriptBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void TScriptBuffer::Grow(size_t capacity) {
    if (capacity <= capacity_) return;
    if (mapping_ == nullptr) {
        *this = TScriptBuffer(capacity);
        return;
    }
    const size_t offset = static_cast<size_t>(data_ - static_cast<char*>(mapping_));
    const size_t mappingSize = offset + roundUp(capacity, pageSize());
    void* mapping = ::mremap(mapping_, mappingSize_, mappingSize, MREMAP_MAYMOVE);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    mapping_ = mapping;
    mappingSize_ = mappingSize;
    data_ = static_cast<char*>(mapping) + offset;
    capacity_ = capacity;
    adviseHugePages(mapping_, mappingSize_, capacity_);
}

void TScriptBuffer::Release() noexcept {
    if (mapping_ != nullptr) ::munmap(mapping_, mappingSize_);
    mapping_ = nullptr;
    mappingSize_ = 0;
    data_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}
