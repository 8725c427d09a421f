#pragma once
// The subjects and rooms repositories: the whole list, and the writes of the small dialogs.
//
// Before a write the record is tidied: the name and the description lose their surrounding
// blanks, and an empty description becomes none, which a create leaves out and an update sends as
// null (so emptying the field clears it on the server). The name rule is checked on the tidied
// text; a name that breaks it is refused with a ValidationFailure under "name" and nothing is sent.
// Transport errors are mapped by the list's row and the writes' row of the failure table.
#include "data/records/record_spec.h"
#include "data/remote/endpoints/catalog_api.h"
#include "data/remote/failure_mapping.h"
#include "domain/repositories/rooms_repository.h"
#include "domain/repositories/subjects_repository.h"

#include <functional>

namespace dersova {

template<typename Item, typename Contract>
class CatalogRepositoryImpl : public Contract {
public:
    using NameRule = std::optional<QString> (*)(const QString &);

    CatalogRepositoryImpl(CatalogApi &api, const RecordSpec<Item> &decl, ErrorMapping listMapping,
                          ErrorMapping writeMapping, NameRule nameRule)
        : m_api(api), m_spec(decl), m_listMapping(listMapping), m_writeMapping(writeMapping), m_nameRule(nameRule)
    {
    }

    QCoro::Task<QList<Item>> list() override
    {
        QCoro::Task<QList<QJsonObject>> call = m_api.list();
        const QList<QJsonObject> answer = co_await guarded(m_listMapping, std::move(call));
        co_return m_spec.fromJson(answer);
    }

    QCoro::Task<Item> create(Item item) override
    {
        const Item tidy = checked(std::move(item));
        QCoro::Task<QJsonObject> call = m_api.create(m_spec.toJson(tidy, Absent::omit));
        const QJsonObject stored = co_await guarded(m_writeMapping, std::move(call));
        co_return m_spec.fromJson(stored);
    }

    QCoro::Task<Item> update(Item item) override
    {
        const Item tidy = checked(std::move(item));
        QCoro::Task<QJsonObject> call = m_api.update(tidy.uuid, m_spec.toJson(tidy, Absent::sendNull));
        const QJsonObject stored = co_await guarded(m_writeMapping, std::move(call));
        co_return m_spec.fromJson(stored);
    }

    QCoro::Task<void> remove(QString uuid) override
    {
        QCoro::Task<void> call = m_api.remove(std::move(uuid));
        co_await guarded(m_writeMapping, std::move(call));
    }

private:
    Item checked(Item item) const
    {
        item.name = item.name.trimmed();
        if (item.description) {
            item.description = item.description->trimmed();
            if (item.description->isEmpty())
                item.description.reset();
        }
        if (const std::optional<QString> error = m_nameRule(item.name))
            throw ValidationFailure(*error, FieldErrors{{QStringLiteral("name"), {*error}}});
        return item;
    }

    CatalogApi &m_api;
    const RecordSpec<Item> &m_spec;
    ErrorMapping m_listMapping;
    ErrorMapping m_writeMapping;
    NameRule m_nameRule;
};

class SubjectsRepositoryImpl : public CatalogRepositoryImpl<Subject, SubjectsRepository> {
public:
    // Reads: an unreachable server a network failure (the transport's text), 422 validation, 404
    // not found, else unknown ("Xəta"), the body's message first.
    // Writes: the same, except a 422 whose "name" error says the name is taken, which gives
    // "Bu adla fənn artıq mövcuddur" (with the server's field errors kept).
    explicit SubjectsRepositoryImpl(SubjectsApi &api);
};

class RoomsRepositoryImpl : public CatalogRepositoryImpl<Room, RoomsRepository> {
public:
    // Reads: every error is an UnknownFailure: "Server xətası" for a server fault, the body's
    // message (else "Xəta") for a refusal, the transport error's own text for an answer that never
    // came. Writes: a 422 is a ValidationFailure with the server's message and field errors,
    // anything else as for reads.
    explicit RoomsRepositoryImpl(RoomsApi &api);
};

} // namespace dersova
