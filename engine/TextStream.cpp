#include "engine/TextStream.h"

#include <algorithm>

void TTextStream::SetText(std::string text) {
    auto held = std::make_shared<const std::string>(std::move(text));
    FText = *held;
    FHolder = std::move(held);
    FPosition = 0;
}

void TTextStream::SetText(TScriptBuffer bytes) {
    auto held = std::make_shared<const TScriptBuffer>(std::move(bytes));
    FText = held->View();
    FHolder = std::move(held);
    FPosition = 0;
}

void TTextStream::Seek(int32_t offset, int32_t /*origin*/) { SetPosition(offset); }

void TTextStream::ReadString(std::string& target, int32_t count) {
    target.clear();
    // Reads only inside the text: a negative position or one at the end gives nothing.
    if (count <= 0 || FPosition < 0 || FPosition >= Size()) return;
    const int32_t n = std::min(count, Size() - FPosition);
    // The script text stays UTF-8 whatever the locale: bytes pass unchanged.
    target.append(FText, static_cast<size_t>(FPosition), static_cast<size_t>(n));
    FPosition += n;
}
