#pragma once
// Tests that are not about the retry timing shorten the client's 1 s and 3 s waits, so a retried
// request costs milliseconds. Only the timing test of the HTTP client waits the real delays.
#include "data/remote/api_client.h"

#include <utility>

namespace dersova::test {

inline constexpr int kQuickFirstRetryMs = 40;
inline constexpr int kQuickSecondRetryMs = 120;
inline constexpr std::pair<int, int> kQuickRetryDelaysMs{kQuickFirstRetryMs, kQuickSecondRetryMs};

inline void useQuickRetries(HttpClient &client)
{
    client.setRetryDelays(kQuickFirstRetryMs, kQuickSecondRetryMs);
}

} // namespace dersova::test

namespace dersova::test {

// An ApiClient with the short retry waits, for fixtures that hold the client as a member.
class QuickRetryApiClient : public ApiClient {
public:
    QuickRetryApiClient(QUrl baseUrl, TokenStorage *tokenStorage) : ApiClient(std::move(baseUrl), tokenStorage)
    {
        useQuickRetries(*this);
    }
};

} // namespace dersova::test
