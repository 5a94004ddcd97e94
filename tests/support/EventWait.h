#pragma once
// Waits for a Firebird event (POST_EVENT), which the server delivers when the
// transaction that posted it commits: the test learns, without asking over
// and over, that a run has reached a point of its script. Interest starts on
// construction, so make it before the program that posts can run.
//
//   EventWait reached(db, "block_started");
//   ... start veskrun on a script whose block posts 'block_started' in an
//   ... autonomous transaction ...
//   ASSERT_TRUE(reached.Wait());

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TestDatabase;
class TZConnection;

namespace Firebird {
class IEvents;
}

class EventWait {
public:
    EventWait(const TestDatabase& db, const std::string& name);
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Blocks until the event has been posted since construction. False after
    // `limit`: a guard for a test that would hang, not a timing.
    bool Wait(std::chrono::seconds limit = std::chrono::seconds(120));

    class Callback;

private:
    void queue(const std::vector<unsigned char>& block);
    // Ends the interest, then the connection, then lets go of the callback.
    void release() noexcept;
    // The count in an event block (one event): how often it was posted, as the server counts.
    static unsigned countOf(const std::vector<unsigned char>& block);

    std::unique_ptr<TZConnection> connection_;
    Callback* callback_;  // counted (see EventWait.cpp)
    Firebird::IEvents* events_ = nullptr;
    unsigned baseline_ = 0;
};
