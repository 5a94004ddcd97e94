#pragma once
// The statement the parser is building. While it is one stretch of the script
// text it is only that stretch's bounds; once it differs from the script (a
// blank in place of the terminator an END took inside a block) it is a copy
// of its own.

#include <cstddef>
#include <string>
#include <string_view>

class TPendingText {
public:
    explicit TPendingText(std::string_view script) : script_(script) {}

    std::string_view View() const { return owned_ ? std::string_view(copy_) : script_.substr(begin_, end_ - begin_); }
    size_t Size() const { return owned_ ? copy_.size() : end_ - begin_; }
    bool Empty() const { return Size() == 0; }
    char Back() const { return View().back(); }
    // Whether the text is a copy rather than a stretch of the script.
    bool Owned() const { return owned_; }
    // The copy, handed over; the text is empty afterwards.
    std::string TakeCopy() {
        std::string copy = std::move(copy_);
        Reset();
        return copy;
    }

    // Appends the script's bytes [offset, offset + count).
    void Append(size_t offset, size_t count) {
        if (!owned_) {
            if (begin_ == end_) begin_ = end_ = offset;
            if (offset == end_) {
                end_ += count;
                return;
            }
            MakeOwned();
        }
        copy_.append(script_.substr(offset, count));
    }
    // Appends a byte that does not stand at this place in the script.
    void AppendOther(char c) {
        if (!owned_) MakeOwned();
        copy_.push_back(c);
    }
    void RemoveLast(size_t count = 1) {
        if (owned_)
            copy_.resize(copy_.size() - count);
        else
            end_ -= count;
    }
    // Empty, or the script's bytes [offset, offset + count).
    void Reset(size_t offset = 0, size_t count = 0) {
        owned_ = false;
        copy_.clear();
        begin_ = offset;
        end_ = offset + count;
    }

private:
    void MakeOwned() {
        copy_.assign(View());
        owned_ = true;
    }

    std::string_view script_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool owned_ = false;
    std::string copy_;
};
