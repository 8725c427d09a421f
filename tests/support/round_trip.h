#pragma once
// A request sent through the program's HTTP client and answered: whatever the code under test
// sent through the same client before it has reached the server by then, so a test can assert on
// the request log that something was NOT sent without waiting a fixed time.
#include "data/remote/api_client.h"
#include "support/await.h"

namespace dersova::test {

// True once the answer (any status) has come back.
inline bool roundTrip(ApiClient *client, const QString &path)
{
    return await(client->request("GET", path)).finished;
}

} // namespace dersova::test
