#pragma once
// A service container over the fake server for the groups and timetable screen tests, the
// server's records of those screens as JSON, and the small helpers to find what a screen shows.
#include "support/await.h"
#include "tst_students_fixture.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

namespace dersova::test {

struct GroupsFixture : ContainerFixture {
    // Subjects "Riyaziyyat" (1) and "Fizika" (2); rooms "101" (1, active) and "103" (3, inactive);
    // teachers Kamran Əlizadə (5, active) and Aytən Rzayeva (8, left); no groups, no lessons.
    GroupsFixture()
    {
        server.on("GET", QStringLiteral("/subjects"), list({named(1, "Riyaziyyat"), named(2, "Fizika")}));
        QJsonObject inactive = named(3, "103");
        inactive.insert("is_active", false);
        server.on("GET", QStringLiteral("/rooms"), list({named(1, "101"), inactive}));
        server.on("GET", QStringLiteral("/teachers"),
                  FakeResponse::json(QJsonObject{{"data", QJsonArray{teacher(5, "Kamran", "Əlizadə", "active"),
                                                                     teacher(8, "Aytən", "Rzayeva", "left")}},
                                                 {"meta", QJsonObject{{"total", 2}}}}));
        server.on("GET", QStringLiteral("/groups"), page({}));
        server.on("GET", QStringLiteral("/schedules"), list({}));
    }

    static QJsonObject named(int id, const char *name)
    {
        return {{"id", id}, {"uuid", uuidN(id)}, {"name", QString::fromUtf8(name)}, {"capacity", 12}};
    }
    static QJsonObject teacher(int id, const char *first, const char *last, const char *status)
    {
        return {{"id", id}, {"uuid", uuidN(100 + id)}, {"first_name", QString::fromUtf8(first)},
                {"last_name", QString::fromUtf8(last)}, {"status", status}};
    }
    static FakeResponse list(const QJsonArray &items) { return FakeResponse::json(QJsonObject{{"data", items}}); }
    static FakeResponse page(const QJsonArray &items)
    {
        return FakeResponse::json(QJsonObject{{"data", items}, {"meta", QJsonObject{{"total", items.size()}}}});
    }
    // A group row as the list answers it: Riyaziyyat, Kamran Əlizadə, room 101, 9 of 15 students.
    static QJsonObject group(int id, const char *name, const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", id},
                      {"uuid", uuidN(id)},
                      {"name", QString::fromUtf8(name)},
                      {"subject_id", 1},
                      {"teacher_id", 5},
                      {"room_id", 1},
                      {"level", "A1"},
                      {"max_capacity", 15},
                      {"monthly_fee", 80},
                      {"status", "active"},
                      {"description", "Səhər qrupu"},
                      {"subject", QJsonObject{{"name", "Riyaziyyat"}}},
                      {"teacher", QJsonObject{{"first_name", "Kamran"}, {"last_name", "Əlizadə"}}},
                      {"room", QJsonObject{{"name", "101"}}},
                      {"students_count", 9}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // A lesson row: Monday for group 10 ("Riyaziyyat A-1") in room 101.
    static QJsonObject lesson(int id, int day, const char *start, const char *end, const QJsonObject &extra = {})
    {
        QJsonObject o{{"id", id},
                      {"uuid", uuidN(id)},
                      {"group_id", 10},
                      {"room_id", 1},
                      {"day_of_week", day},
                      {"start_time", start},
                      {"end_time", end},
                      {"is_active", true},
                      {"group", QJsonObject{{"name", "Riyaziyyat A-1"},
                                            {"subject", QJsonObject{{"name", "Riyaziyyat"}}},
                                            {"teacher", QJsonObject{{"first_name", "Kamran"}, {"last_name", "Əlizadə"}}}}},
                      {"room", QJsonObject{{"name", "101"}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // Answers a write with the body it got as the stored record.
    static FakeResponse echo(const FakeRequest &request)
    {
        QJsonObject stored = request.json().toObject();
        stored.insert("id", 99);
        return FakeResponse::json(request.method == "POST" ? 201 : 200, QJsonObject{{"data", stored}});
    }
    QJsonObject lastBody(const QByteArray &method, const QString &path) const
    {
        const auto sent = server.requests(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.constLast().json().toObject();
    }
};

// The first visible child of that type and name, waiting for it to appear.
template<typename T>
T *shownChild(QWidget *root, const QString &name)
{
    T *found = nullptr;
    waitUntil([&] {
        for (T *w : root->findChildren<T *>(name)) {
            if (w->isVisible()) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

inline bool snackShown(const QString &text, SnackKind kind)
{
    const std::optional<SnackBar::Shown> last = SnackBar::lastShown();
    return last && last->text == text && last->kind == kind;
}

inline QString errorUnder(QWidget *dialog, const char *name)
{
    auto *field = dialog->findChild<FormFieldBase *>(QLatin1String(name));
    return field && field->error() ? *field->error() : QString();
}

} // namespace dersova::test
