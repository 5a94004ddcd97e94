/*
 * Moves the text into a shared owner first, so the view points at bytes that live as long as any
 * holder.
 */
#include "engine/TextStream.h"

void TTextStream::SetText(std::string text) {
    auto held = std::make_shared<const std::string>(std::move(text));
    text_ = *held;
    holder_ = std::move(held);
}

void TTextStream::SetText(TScriptBuffer bytes) {
    auto held = std::make_shared<const TScriptBuffer>(std::move(bytes));
    text_ = held->View();
    holder_ = std::move(held);
}
