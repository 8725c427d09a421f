#pragma once
// The cash book's providers of the service container.
namespace dersova {

class AppContainer;
class FinanceController;
class TransactionsApi;
class TransactionsRepository;

TransactionsApi *transactionsApi(AppContainer &c);
TransactionsRepository *transactionsRepository(AppContainer &c);
// The cash book's state holder while its user is signed in (a user holder). Loads the current
// month at creation.
FinanceController *financeController(AppContainer &c);

} // namespace dersova
