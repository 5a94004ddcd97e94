/*
 * Keeps the owners of loaded scripts alive for the list, and empties the list.
 */
#include "engine/ScriptStatementList.h"

#include <utility>

void TIBScriptStatementList::KeepScript(std::shared_ptr<const void> holder) {
    // Only a repeat of the last kept holder is skipped.
    if (holder && (scripts_.empty() || scripts_.back() != holder)) scripts_.push_back(std::move(holder));
}

void TIBScriptStatementList::clear() {
    blocks_.clear();
    size_ = 0;
    texts_.clear();
    scripts_.clear();
}
