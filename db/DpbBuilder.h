#pragma once
// Builds a database parameter block (DPB) and disposes of the builder however
// the build ends. One owner: a copy would dispose of the builder twice.

#include <firebird/Interface.h>

#include <string>

#include "db/ClientLibrary.h"
#include "db/Status.h"

namespace vesk::db {

class DpbBuilder {
public:
    DpbBuilder(ClientLibrary& library, Status& status) : status_(status) {
        builder_ = library.Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        if (status.failed() && builder_ != nullptr) builder_->dispose();
        status.check();
    }
    ~DpbBuilder() { builder_->dispose(); }
    DpbBuilder(const DpbBuilder&) = delete;
    DpbBuilder& operator=(const DpbBuilder&) = delete;
    void text(unsigned char tag, const std::string& value) {
        builder_->insertString(&status_, tag, value.c_str());
        status_.check();
    }
    void number(unsigned char tag, int value) {
        builder_->insertInt(&status_, tag, value);
        status_.check();
    }
    unsigned length() { return builder_->getBufferLength(&status_); }
    const unsigned char* buffer() { return builder_->getBuffer(&status_); }

private:
    Status& status_;
    Firebird::IXpbBuilder* builder_ = nullptr;
};

}  // namespace vesk::db
