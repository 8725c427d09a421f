#pragma once
// One page of a list as the server answers it.
#include <QList>

namespace dersova {

template<typename Item>
struct ListPage {
    QList<Item> items;
    int total = 0;
    int currentPage = 1;
    int lastPage = 1;
    // Read from the local copy because the server could not be reached.
    bool fromLocalCopy = false;
    // The server's sum over every matching record (the payments' amounts), for lists that have one.
    double sum = 0.0;
    // The part of that sum already paid out, for lists that have one (the salaries).
    double sumPaid = 0.0;

    // A list the server returns whole: one page holding everything.
    static ListPage whole(QList<Item> all)
    {
        ListPage page;
        page.total = int(all.size());
        page.items = std::move(all);
        return page;
    }
};

// The query of a list that has no filters (the server returns it whole).
struct WholeList {
    bool operator==(const WholeList &) const = default;
};

} // namespace dersova
