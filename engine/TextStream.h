#pragma once
// The loaded script text, read byte by byte from a position that can be
// moved back (directive texts are read again from their braces).

#include <cstdint>
#include <memory>
#include <string>

class TTextStream {
public:
    void SetText(std::string text);
    int32_t Size() const { return static_cast<int32_t>(FText->size()); }
    void SetPosition(int32_t position) { FPosition = position; }
    // The origin is accepted and not used: the offset counts from the start.
    void Seek(int32_t offset, int32_t origin);
    // Empties target, then moves up to count bytes from FPosition into it.
    void ReadString(std::string& target, int32_t count);

    const std::string& Text() const { return *FText; }
    // The text itself, shared: statements parsed from it keep it alive after
    // another text is loaded.
    const std::shared_ptr<const std::string>& SharedText() const { return FText; }

    std::shared_ptr<const std::string> FText = std::make_shared<const std::string>();
    int32_t FPosition = 0;
};
