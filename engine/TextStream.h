#pragma once
// The loaded script text: what owns its bytes, and a view of them. The parser
// keeps its own place in the text; statements parsed from it share the owner,
// so their texts outlive the loading of another script.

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

    std::string_view Text() const { return text_; }
    int32_t Size() const { return static_cast<int32_t>(text_.size()); }
    const std::shared_ptr<const void>& Holder() const { return holder_; }

private:
    std::shared_ptr<const void> holder_;
    std::string_view text_;
};
