#pragma once
// A service container over the fake server for the salaries screen tests: the server's salary rows
// as JSON and a list answer with its sums. Teachers: Kamran Əlizadə (5, active) and Aytən Rzayeva
// (8, left).
#include "groups_fixture.h"

namespace dersova::test {

struct SalariesFixture : GroupsFixture {
    static inline const int kYear = QDate::currentDate().year();
    static inline const int kMonth = QDate::currentDate().month();

    SalariesFixture()
    {
        // A computed answer, so that a test's own standing answer or handler replaces it.
        server.handle("GET", "/salaries", [](const FakeRequest &) { return salariesPage({}, 0, 0, 0); });
    }
    // Kamran Əlizadə's draft for December 2026: 12.5 hours, base 250, no bonus or deduction.
    static QJsonObject salary(int id, const char *status = "draft", const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", id},
                      {"uuid", uuidN(id)},
                      {"teacher_id", 5},
                      {"period_year", 2026},
                      {"period_month", 12},
                      {"total_hours", 12.5},
                      {"hourly_amount", 250},
                      {"bonus", 0},
                      {"deduction", 0},
                      {"total_amount", 250},
                      {"status", status},
                      {"teacher", QJsonObject{{"first_name", "Kamran"}, {"last_name", "Əlizadə"}, {"salary_type", "hourly"},
                                              {"hourly_rate", 20}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    static FakeResponse salariesPage(const QJsonArray &rows, int total, double sum, double paid, int page = 1, int lastPage = 1)
    {
        return FakeResponse::json(QJsonObject{
            {"data", rows},
            {"meta", QJsonObject{{"total", total}, {"sum_total", sum}, {"sum_paid", paid}, {"current_page", page},
                                 {"last_page", lastPage}, {"per_page", 50}}}});
    }
    QList<FakeRequest> listRequests() const { return server.requests("GET", "/salaries"); }
};

} // namespace dersova::test
