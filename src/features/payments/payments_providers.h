#pragma once
// The payments providers of the service container.
#include <QCoro/QCoroTask>
#include <QString>

namespace dersova {

class AppContainer;
class PaymentsApi;
class PaymentsController;
class PaymentsRepository;

PaymentsApi *paymentsApi(AppContainer &c);
PaymentsRepository *paymentsRepository(AppContainer &c);
// The cash desk's state holder while its user is signed in (a user holder), so the screen opened
// again shows the filters of the list it holds. Loads the current month at creation.
PaymentsController *paymentsController(AppContainer &c);
// Downloads the receipt of the payment into the private download folder and answers the file's
// path; a uuid that is not one is refused before any request.
QCoro::Task<QString> downloadReceipt(AppContainer &c, QString paymentUuid);

} // namespace dersova
