/*
 * Wires the cash book through the container: a name and a factory go in with each request, and the
 * factories chain from controller to repository to API to the container's API client.
 */
#include "features/finance/finance_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/transactions_api.h"
#include "data/repositories/transactions_repository_impl.h"
#include "features/finance/finance_controller.h"

namespace dersova {

TransactionsApi *transactionsApi(AppContainer &c)
{
    return c.service<TransactionsApi>("transactionsApi",
                                      [&c] { return std::make_unique<TransactionsApi>(*c.apiClient()); });
}

TransactionsRepository *transactionsRepository(AppContainer &c)
{
    // The return type is spelled out because the factory builds the implementation while the
    // service is asked for by its interface.
    return c.service<TransactionsRepository>("transactionsRepository", [&c]() -> std::unique_ptr<TransactionsRepository> {
        return std::make_unique<TransactionsRepositoryImpl>(*transactionsApi(c));
    });
}

FinanceController *financeController(AppContainer &c)
{
    return c.userHolder<FinanceController>("financeController", [&c] {
        return std::make_unique<FinanceController>(transactionsRepository(c));
    });
}

} // namespace dersova
