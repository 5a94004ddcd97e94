#pragma once
// The loaded script text, read byte by byte from a position that can be
// moved back (directive texts are read again from their braces).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ScriptBuffer.h"

class TTextStream {
public:
    void SetText(std::string text);
    // The bytes of a loaded file, taken over.
    void SetText(TScriptBuffer bytes);
    int32_t Size() const { return static_cast<int32_t>(FText.size()); }
    void SetPosition(int32_t position) { FPosition = position; }
    // The origin is accepted and not used: the offset counts from the start.
    void Seek(int32_t offset, int32_t origin);
    // Empties target, then moves up to count bytes from FPosition into it.
    void ReadString(std::string& target, int32_t count);

    std::string_view Text() const { return FText; }
    // What holds the text's bytes: statements parsed from it keep it, and so
    // the text, after another one is loaded.
    const std::shared_ptr<const void>& Holder() const { return FHolder; }

    std::shared_ptr<const void> FHolder;
    std::string_view FText;
    int32_t FPosition = 0;
};
