// Reading server JSON: 10,000 user objects through UserDto::fromJson (with and without decoding
// the JSON text first), and the lenient value readers over loosely typed members (numbers as
// text, dates as text). Prints the median of several runs in rows per second.
#include "core/utils/json_helpers.h"
#include "data/remote/dto/user_dto.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dersova;

namespace {

// Both the number of objects made and the divisor of the printed rate, so each measured function
// has to go through all of them once per run.
constexpr int kRows = 10000;
// With an odd count the median is a time really measured: the fourth smallest of 7.
constexpr int kRuns = 7;

// Builds the input once for all measurements. Which members are present and how they are typed
// follows from the row number, so the mix is the same in each run and the readers meet text,
// numbers, nulls and missing members.
QJsonArray makeUsers()
{
    static const char *roles[] = {"admin", "teacher", "student", "parent"};
    QJsonArray users;
    for (int i = 0; i < kRows; ++i) {
        QJsonObject u{
            {"uuid", QStringLiteral("9f1c2d3e-aaaa-4bbb-8ccc-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"full_name", QStringLiteral("İstifadəçi Əliyev %1").arg(i)},
            {"role", QLatin1String(roles[i % 4])},
            {"created_at", QStringLiteral("2024-09-01T08:%1:00.000000Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
            {"updated_at", QStringLiteral("2025-01-15 12:30:%1").arg(i % 60, 2, 10, QLatin1Char('0'))},
        };
        // The server sends numbers and booleans now as numbers, now as text.
        u.insert("id", i % 2 ? QJsonValue(i) : QJsonValue(QString::number(i)));
        // Every third row carries the flag as the text 1, the others as a JSON boolean.
        u.insert("is_active", i % 3 ? QJsonValue(true) : QJsonValue(QStringLiteral("1")));
        // Even rows have no email member at all, which is a different case from the explicit null
        // used for last_login_at below.
        if (i % 2)
            u.insert("email", QStringLiteral("user%1@example.az").arg(i));
        if (i % 3)
            u.insert("phone", QStringLiteral("+99450%1").arg(1000000 + i));
        if (i % 5 == 0)
            u.insert("avatar_path", QStringLiteral("avatars/%1.png").arg(i));
        // Every fourth row has a null. Elsewhere the day is 1 + i % 9, which stays within 1 to 9
        // and so fits the single digit after the 0: row 17 gives 2025-02-09.
        if (i % 4)
            u.insert("last_login_at", QStringLiteral("2025-02-0%1T10:00:00+04:00").arg(1 + i % 9));
        else
            u.insert("last_login_at", QJsonValue::Null);
        users.append(u);
    }
    return users;
}

// Takes a copy because it sorts. The vector must not be empty; for an even count the result is the
// mean of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `work` kRuns times (after one warm-up) and prints the median in rows per second.
void measure(const char *what, const std::function<qint64()> &work)
{
    work();
    std::vector<double> seconds;
    // Printing the summed results keeps the work from being optimised away. The warm-up's result
    // is left out, so the figure is kRuns times the sum of one run.
    qint64 check = 0;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        check += work();
        seconds.push_back(t.nsecsElapsed() / 1e9);
    }
    const double s = median(seconds);
    std::printf("%-48s %8.2f ms  %10.0f rows/s  (check %lld)\n", what, s * 1000, kRows / s, static_cast<long long>(check));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QJsonArray users = makeUsers();
    // The array is wrapped in a data member, which the second measurement unwraps again.
    const QByteArray text = QJsonDocument(QJsonObject{{"data", users}}).toJson(QJsonDocument::Compact);
    std::printf("%d user objects, %.1f KB of JSON, median of %d runs\n", kRows, text.size() / 1024.0, kRuns);

    // Only the conversion from QJsonObject to User is timed here, as the array was built
    // beforehand.
    measure("UserDto::fromJson (objects already decoded)", [&] {
        qint64 sum = 0;
        for (const QJsonValue &v : users) {
            const User u = UserDto::fromJson(v.toObject());
            sum += u.id.value_or(0) + (u.lastLoginAt ? 1 : 0);
        }
        return sum;
    });

    // The text is parsed anew in each run, so the time above the first measurement is roughly the
    // cost of decoding.
    measure("decode JSON text + UserDto::fromJson", [&] {
        qint64 sum = 0;
        const QJsonArray data = QJsonDocument::fromJson(text).object().value("data").toArray();
        for (const QJsonValue &v : data) {
            const User u = UserDto::fromJson(v.toObject());
            sum += u.id.value_or(0) + (u.email ? 1 : 0);
        }
        return sum;
    });

    // Calls the readers directly, without building a User. Each has_value() or true flag adds 1 to
    // the sum, the id its own value.
    measure("value readers (toInt, optString, optBool, toDateTime)", [&] {
        qint64 sum = 0;
        for (const QJsonValue &v : users) {
            const QJsonObject o = v.toObject();
            sum += toInt(o.value("id"));
            sum += optString(o, "email").has_value();
            sum += boolOr(o, "is_active", false);
            sum += toDateTime(o.value("created_at")).has_value();
            sum += toDateTime(o.value("last_login_at")).has_value();
        }
        return sum;
    });
    return 0;
}
