#pragma once
// The parsed statements: one statement, and the list the engine keeps them in.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TZQuery;
class TIBScriptDirective;
class TIBScriptEngine;

// One parsed statement.
class TIBScriptStatement {
public:
    std::string_view FSQL;                     // the text as the parser assembled it, held by the list
    int32_t FLine = 0;                         // line on which the statement was completed
    bool FInElse = false;                      // lies after that directive's "{$ELSE}"
    TIBScriptDirective* FDirective = nullptr;  // innermost open directive, not owned

    // Carries the statement out; raises on failure.
    void Execute(TZQuery& query, TIBScriptEngine& engine);
};

// The statements of a parse, handed out by address, and the texts they point
// into. A script may hold millions of statements: they are stored in blocks,
// not allocated one by one, and their texts are mostly stretches of the
// loaded script.
class TIBScriptStatementList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const TIBScriptStatement*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const TIBScriptStatement*;

        const_iterator() = default;
        const_iterator(const TIBScriptStatementList* list, size_t index) : list_(list), index_(index) {}
        const TIBScriptStatement* operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const TIBScriptStatementList* list_ = nullptr;
        size_t index_ = 0;
    };

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TIBScriptStatement* operator[](size_t index) const { return &blocks_[index / kBlock][index % kBlock]; }
    TIBScriptStatement* operator[](size_t index) { return &blocks_[index / kBlock][index % kBlock]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    TIBScriptStatement& Add() {
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<TIBScriptStatement[]>(kBlock));
        const size_t index = size_++;
        return blocks_[index / kBlock][index % kBlock];
    }
    // Keeps what holds a loaded script whose stretches statement texts are,
    // whatever is loaded after it.
    void KeepScript(std::shared_ptr<const void> holder);
    // Keeps a statement text that is no stretch of the script; the kept text.
    std::string_view KeepText(std::string text) { return texts_.emplace_back(std::move(text)); }
    void clear();

private:
    static constexpr size_t kBlock = 1024;
    std::vector<std::unique_ptr<TIBScriptStatement[]>> blocks_;
    size_t size_ = 0;
    std::vector<std::shared_ptr<const void>> scripts_;
    std::deque<std::string> texts_;  // a deque: a text, however short, never moves
};
