#pragma once
// A row the test holds locked: a statement or trigger of the program that
// updates it waits there, in the server, until the test lets go or something
// cuts the wait short (a cancel, a killed attachment, a dead server). With an
// event posted just before (support/EventWait.h) the test knows the program
// is waiting, and where.
//
//   db.Isql(LockGate::kTable);
//   LockGate gate(db);          // held from here
//   ... the program runs "UPDATE GATE SET N = N + 1" and waits ...
//   gate.Open();                // it goes on

#include <memory>

class TestDatabase;
class TZConnection;

class LockGate {
public:
    // The table, its one row and what the program runs to wait (isql text).
    static constexpr const char* kTable =
        "CREATE TABLE GATE (N INTEGER NOT NULL);\nINSERT INTO GATE VALUES (0);\nCOMMIT;\n";
    static constexpr const char* kWait = "UPDATE GATE SET N = N + 1";

    explicit LockGate(const TestDatabase& db);
    ~LockGate();  // lets go, quietly (the server may be gone)
    LockGate(const LockGate&) = delete;
    LockGate& operator=(const LockGate&) = delete;

    // Lets go now: the waiting update goes on.
    void Open();

private:
    std::unique_ptr<TZConnection> holder_;
};
