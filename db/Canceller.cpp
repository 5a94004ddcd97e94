#include "db/Canceller.h"

namespace vesk::db {

Canceller::Canceller(Firebird::IMaster* master, Firebird::IAttachment* attachment)
    : status_(master->getStatus()), wrapper_(status_) {
    attachment->addRef();
    attachment_.reset(attachment);
}

Canceller::~Canceller() { status_->dispose(); }

void Canceller::Cancel() noexcept {
    // Nothing running, or the connection gone already: nothing to cut short.
    attachment_->cancelOperation(&wrapper_, fb_cancel_raise);
    wrapper_.clearException();
}

}  // namespace vesk::db
