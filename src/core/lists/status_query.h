#pragma once
// The query of a people list (students, teachers): an optional search text and status filter, the
// server's sort (always newest first) and one page.
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace dersova {

template<typename Status>
struct StatusQuery {
    std::optional<QString> search;  // never empty when set
    std::optional<Status> status;
    QString sortBy = QStringLiteral("created_at");
    QString sortDir = QStringLiteral("desc");
    int page = 1;
    int perPage = 50;

    // A new query on page 1 with the default sort and the same perPage. clearSearch/clearStatus
    // drop that filter; otherwise a given value replaces it and an absent one keeps it.
    // An empty or blank search text counts as no search.
    StatusQuery copyWith(std::optional<QString> newSearch = std::nullopt, std::optional<Status> newStatus = std::nullopt,
                         bool clearSearch = false, bool clearStatus = false) const
    {
        StatusQuery q;
        q.perPage = perPage;
        q.search = search;
        q.status = status;
        if (clearSearch)
            q.search.reset();
        else if (newSearch)
            q.search = newSearch->trimmed().isEmpty() ? std::nullopt : std::optional<QString>(*newSearch);
        if (clearStatus)
            q.status.reset();
        else if (newStatus)
            q.status = newStatus;
        return q;
    }

    bool operator==(const StatusQuery &) const = default;
};

// The server's list query: "search" (percent-encoded, only when not empty), "status" (only when
// given), "sort_by", "sort_dir", "page" and "per_page".
QUrlQuery pagedListQuery(const std::optional<QString> &search, const std::optional<QString> &status, const QString &sortBy,
                         const QString &sortDir, int page, int perPage);

} // namespace dersova
