#include "support/EventWait.h"

#include <firebird/Interface.h>

#include <atomic>
#include <stdexcept>

#include "db/Attachment.h"
#include "db/ZConnection.h"
#include "support/TestDatabase.h"

// The client library calls it on a thread of its own with the updated block
// (empty when the interest is cancelled). Counted: the library holds it for
// as long as it may still call it, which can be after EventWait has gone.
class EventWait::Callback : public Firebird::IEventCallbackImpl<Callback, Firebird::CheckStatusWrapper> {
public:
    void addRef() override { ++references; }
    int release() override {
        const int left = --references;
        if (left == 0) delete this;
        return left;
    }
    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        std::lock_guard lock(mutex);
        if (length == 0) return;
        block.assign(events, events + length);
        ++calls;
        changed.notify_all();
    }

    std::atomic<int> references{1};  // EventWait's own
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<unsigned char> block;
    int calls = 0;
};

EventWait::EventWait(const TestDatabase& db, const std::string& name)
    : connection_(db.Connect()), callback_(new Callback) {
    try {
        if (name.empty() || name.size() > 255) throw std::invalid_argument("event name");
        // One event: version, name length, name, a count of 4 bytes.
        std::vector<unsigned char> block = {1, static_cast<unsigned char>(name.size())};
        block.insert(block.end(), name.begin(), name.end());
        block.insert(block.end(), 4, 0);
        // The first delivery comes at once and gives the count so far; the
        // next one comes with the next posting.
        queue(block);
        std::unique_lock lock(callback_->mutex);
        if (!callback_->changed.wait_for(lock, std::chrono::seconds(60), [&] { return callback_->calls > 0; }))
            throw std::runtime_error("no first delivery of event " + name);
        block = callback_->block;
        baseline_ = countOf(block);
        lock.unlock();
        queue(block);
    } catch (...) {
        release();
        throw;
    }
}

EventWait::~EventWait() { release(); }

void EventWait::release() noexcept {
    // Releasing cancels the interest (the callback then gets an empty block).
    if (events_ != nullptr) events_->release();
    events_ = nullptr;
    connection_.reset();
    callback_->release();
}

void EventWait::queue(const std::vector<unsigned char>& block) {
    if (events_ != nullptr) events_->release();
    events_ = nullptr;
    vesk::db::Attachment& attachment = connection_->Handle();
    events_ = attachment.get()->queEvents(attachment.status().get(), callback_, static_cast<unsigned>(block.size()),
                                          block.data());
    attachment.status().check();
}

unsigned EventWait::countOf(const std::vector<unsigned char>& block) {
    const std::size_t at = 2 + block.at(1);
    return block.at(at) | block.at(at + 1) << 8 | block.at(at + 2) << 16 |
           static_cast<unsigned>(block.at(at + 3)) << 24;
}

bool EventWait::Wait(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(callback_->mutex);
    for (int seen = callback_->calls;;) {
        if (countOf(callback_->block) > baseline_) return true;
        if (!callback_->changed.wait_until(lock, deadline, [&] { return callback_->calls > seen; })) return false;
        if (countOf(callback_->block) > baseline_) return true;
        // A delivery without a new posting used the interest up: ask again.
        seen = callback_->calls;
        const std::vector<unsigned char> block = callback_->block;
        lock.unlock();
        queue(block);
        lock.lock();
    }
}
