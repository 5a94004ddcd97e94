#include "db/ConnectionLoss.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <array>

#include "common/Exceptions.h"

bool IsConnectionLoss(const EZDatabaseError& error) {
    // Not SQLSTATE class 08: Firebird gives it to errors that leave the
    // attachment usable too (SET TRANSACTION sent as a statement is 08003).
    static constexpr std::array<intptr_t, 9> kLost = {
        isc_network_error, isc_net_read_err,       isc_net_write_err, isc_att_shutdown,        isc_shutdown,
        isc_conn_lost,     isc_lost_db_connection, isc_bad_db_handle, isc_net_server_shutdown,
    };
    return std::find(kLost.begin(), kLost.end(), error.ErrorCode()) != kLost.end();
}
