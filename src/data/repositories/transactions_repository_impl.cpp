#include "data/repositories/transactions_repository_impl.h"

#include "data/remote/dto/transaction_dto.h"
#include "data/remote/endpoints/transactions_api.h"
#include "core/utils/wire.h"
#include "data/remote/failure_mapping.h"

namespace dersova {

namespace {

// No centre writes 200 000 lines in a month: a server that claims more pages is answering
// nonsense, which is said as such rather than read for ever or cut short.
constexpr int kMaxPages = 1000;

} // namespace

QCoro::Task<QList<FinanceTransaction>> TransactionsRepositoryImpl::list(TransactionsQuery query)
{
    QList<FinanceTransaction> lines;
    // The page count as the first answer gives it: a server whose count grows while it is read
    // cannot keep the read going.
    int lastPage = 1;
    for (int page = 1; page <= lastPage; ++page) {
        QCoro::Task<QJsonValue> call = m_api.list(query.from, query.to, page);
        const QJsonValue body = co_await guarded(ErrorMapping::Transactions, std::move(call));
        TransactionDto::LinesPage answer = TransactionDto::pageFromJson(body);
        if (page == 1) {
            if (answer.lastPage > kMaxPages)
                throw wire::malformed(QStringLiteral("last_page"));
            lastPage = answer.lastPage;
        }
        lines.append(std::move(answer.lines));
    }
    co_return lines;
}

QCoro::Task<IncomeExpenseReport> TransactionsRepositoryImpl::incomeExpenseReport(QDate from, QDate to)
{
    QCoro::Task<QJsonObject> call = m_api.incomeExpenseReport(from, to);
    const QJsonObject data = co_await guarded(ErrorMapping::Transactions, std::move(call));
    co_return TransactionDto::reportFromJson(data);
}

QCoro::Task<FinanceTransaction> TransactionsRepositoryImpl::create(NewTransaction line)
{
    QCoro::Task<QJsonObject> call = m_api.create(TransactionDto::createBody(line));
    const QJsonObject data = co_await guarded(ErrorMapping::Transactions, std::move(call));
    co_return TransactionDto::fromJson(data);
}

QCoro::Task<void> TransactionsRepositoryImpl::remove(QString uuid)
{
    QCoro::Task<void> call = m_api.remove(std::move(uuid));
    co_await guarded(ErrorMapping::Transactions, std::move(call));
}

} // namespace dersova
