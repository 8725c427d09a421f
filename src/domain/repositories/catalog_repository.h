#pragma once
// A small reference list that the server returns whole (subjects, rooms).
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace dersova {

template<typename Item>
class CatalogRepository {
public:
    virtual ~CatalogRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    // The whole list, in the server's order.
    virtual QCoro::Task<QList<Item>> list() = 0;
    // The server's stored record.
    virtual QCoro::Task<Item> create(Item item) = 0;
    virtual QCoro::Task<Item> update(Item item) = 0;
    virtual QCoro::Task<void> remove(QString uuid) = 0;
};

} // namespace dersova
