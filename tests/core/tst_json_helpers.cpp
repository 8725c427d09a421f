/*
 * Checks the tolerant readers that turn loosely typed JSON into ints, 64-bit ids, doubles, bools,
 * text and date-times, and the UUID helpers. A nullable reader answers an unusable value with no
 * value, and its plain counterpart then gives zero or the caller's default, so the tables list one
 * expected result and derive the other from it. Date tests check the clock kind as well as the
 * digits, and some are repeated with the process's time zone switched through TZ. That switch is
 * global to the process and has to be undone before the next test runs.
 */
#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "core/utils/uuid.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace dersova;

// Lets Qt::TimeSpec serve as a table column, which addColumn and QFETCH handle through its
// metatype.
Q_DECLARE_METATYPE(Qt::TimeSpec)

namespace {

// Undefined is what QJsonObject::value gives for an absent key, and it differs from an explicit
// JSON null, so both have their own rows.
QJsonValue missing() { return QJsonValue(QJsonValue::Undefined); }

// An empty optional becomes an invalid QVariant, so one table column can hold either a number or
// "none", and two "none" values compare equal.
QVariant toVariant(const std::optional<int> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant toVariant(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }

// Switches the process's zone for the lifetime of the object.
class ZoneScope {
public:
    // Both members are read in the initializer list, before the body overwrites TZ; reading them
    // later would save the new zone as the old one.
    explicit ZoneScope(const QByteArray &zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone); // Qt re-reads TZ on every local-time conversion
    }
    ~ZoneScope()
    {
        // qgetenv gives an empty array both for an unset TZ and for an empty one, so the flag
        // decides between restoring and removing. As a destructor, this also runs when a failed
        // check returns early from the test.
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

} // namespace

class TestJsonHelpers : public QObject {
    Q_OBJECT
private slots:
    // Text and numbers follow different rules: a JSON number is cut toward zero, but text must
    // itself be a whole decimal number. So 7.9 reads as 7, while "7.9" gives none. Surrounding
    // blanks and a sign are accepted in text.
    void intReaders_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QVariant>("nullable"); // invalid = none
        QTest::newRow("text 7") << QJsonValue("7") << QVariant(7);
        QTest::newRow("text with blanks and sign") << QJsonValue(" -42 ") << QVariant(-42);
        QTest::newRow("text +5") << QJsonValue("+5") << QVariant(5);
        QTest::newRow("number 7") << QJsonValue(7) << QVariant(7);
        QTest::newRow("number 7.9 truncates") << QJsonValue(7.9) << QVariant(7);
        QTest::newRow("number -7.9 truncates toward zero") << QJsonValue(-7.9) << QVariant(-7);
        QTest::newRow("text 7.9 is not whole") << QJsonValue("7.9") << QVariant();
        QTest::newRow("text 12.5 is not whole") << QJsonValue("12.5") << QVariant();
        QTest::newRow("text 1e3 is not whole") << QJsonValue("1e3") << QVariant();
        QTest::newRow("hex text") << QJsonValue("0x10") << QVariant();
        // Only ASCII digits count, even though Unicode classes this character as a digit too.
        QTest::newRow("arabic-indic digits") << QJsonValue(QStringLiteral("\u0667")) << QVariant();
        QTest::newRow("text beyond int") << QJsonValue("99999999999") << QVariant();
        // The lowest int has no positive counterpart in range, so a reader that parsed the digits
        // first and negated afterwards would overflow here.
        QTest::newRow("int min text") << QJsonValue("-2147483648") << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("number beyond int") << QJsonValue(1e20) << QVariant();
        QTest::newRow("empty text") << QJsonValue("") << QVariant();
        QTest::newRow("word") << QJsonValue("abc") << QVariant();
        QTest::newRow("bool") << QJsonValue(true) << QVariant();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QVariant();
        QTest::newRow("missing") << missing() << QVariant();
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << QVariant();
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << QVariant();
    }
    void intReaders()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QVariant, nullable);
        QCOMPARE(toVariant(toIntNullable(value)), nullable);
        // The plain reader must agree with the nullable one and turn "none" into 0: "12.5" gives
        // 0, not 12.
        QCOMPARE(toInt(value), nullable.isValid() ? nullable.toInt() : 0);
    }

    // The id reader: whole numbers of the 64-bit range, otherwise as toIntNullable.
    void int64Reader_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QVariant>("read"); // invalid = none
        QTest::newRow("text beyond int") << QJsonValue("99999999999") << QVariant(qint64(99999999999));
        QTest::newRow("largest text") << QJsonValue(" 9223372036854775807") << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest text") << QJsonValue("-9223372036854775808") << QVariant(std::numeric_limits<qint64>::min());
        // One more than the largest qint64, so it must be refused rather than wrap to a negative
        // id.
        QTest::newRow("text past the largest") << QJsonValue("9223372036854775808") << QVariant();
        QTest::newRow("text far past the largest") << QJsonValue("99999999999999999999") << QVariant();
        QTest::newRow("number beyond int truncates") << QJsonValue(8589934592.7) << QVariant(qint64(8589934592));
        // Above 2^53, about 9.007e15, neighbouring whole numbers can share one double, so an id
        // sent as the number 1e16 may not be the id that was meant. The same size is fine as text,
        // as the rows above show.
        QTest::newRow("number past exact doubles") << QJsonValue(1e16) << QVariant();
        QTest::newRow("text 7.5 is not whole") << QJsonValue("7.5") << QVariant();
        QTest::newRow("word") << QJsonValue("abc") << QVariant();
        QTest::newRow("bool") << QJsonValue(true) << QVariant();
        QTest::newRow("object") << QJsonValue(QJsonObject{{"id", 1}}) << QVariant();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QVariant();
    }
    void int64Reader()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QVariant, read);
        const std::optional<qint64> got = toInt64Nullable(value);
        // Spelled out here because toVariant has overloads for int and double only.
        QCOMPARE(got ? QVariant(*got) : QVariant(), read);
    }

    // Here a fraction and an exponent are valid text, so "1e3" gives 1000 although the int reader
    // refuses it. The whole text must still parse, with a point as the decimal sign.
    void doubleReaders_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QVariant>("nullable");
        QTest::newRow("text 3.5") << QJsonValue("3.5") << QVariant(3.5);
        QTest::newRow("text -2") << QJsonValue(" -2 ") << QVariant(-2.0);
        QTest::newRow("text .5") << QJsonValue(".5") << QVariant(0.5);
        QTest::newRow("text 1e3") << QJsonValue("1e3") << QVariant(1000.0);
        QTest::newRow("number") << QJsonValue(12.25) << QVariant(12.25);
        QTest::newRow("whole number") << QJsonValue(4) << QVariant(4.0);
        QTest::newRow("word") << QJsonValue("abc") << QVariant();
        QTest::newRow("comma decimal") << QJsonValue("1,5") << QVariant();
        QTest::newRow("trailing junk") << QJsonValue("12abc") << QVariant();
        // Names of non-finite values are refused, and so is "1e999", which overflows a double;
        // otherwise NaN or infinity would spread through later sums.
        QTest::newRow("NaN text") << QJsonValue("NaN") << QVariant();
        QTest::newRow("Infinity text") << QJsonValue("Infinity") << QVariant();
        QTest::newRow("overflowing text") << QJsonValue("1e999") << QVariant();
        QTest::newRow("lone exponent") << QJsonValue("1e") << QVariant();
        QTest::newRow("empty text") << QJsonValue("") << QVariant();
        QTest::newRow("bool") << QJsonValue(false) << QVariant();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QVariant();
        QTest::newRow("missing") << missing() << QVariant();
    }
    void doubleReaders()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QVariant, nullable);
        QCOMPARE(toVariant(toDoubleNullable(value)), nullable);
        QCOMPARE(toDouble(value), nullable.isValid() ? nullable.toDouble() : 0.0);
    }

    void readersOfParsedDocument()
    {
        // Values as they come out of a real server answer.
        const QJsonObject o = QJsonDocument::fromJson(
            R"({"id": 12, "price": "45.50", "count": "3", "rate": 2.75, "flag": 1, "name": "Ali", "code": 994})")
                                  .object();
        QCOMPARE(toInt(o.value("id")), 12);
        QCOMPARE(toDouble(o.value("price")), 45.5);
        QCOMPARE(toInt(o.value("count")), 3);
        // The rate 2.75 is a JSON number, so it is truncated to 2; the same digits as text would
        // give 0.
        QCOMPARE(toInt(o.value("rate")), 2);
        QCOMPARE(toDoubleNullable(o.value("absent")), std::nullopt);
        QCOMPARE(stringOr(o, "name"), QStringLiteral("Ali"));
        // A number where text is expected is turned into its shortest text: 994 gives "994",
        // without a decimal part.
        QCOMPARE(optString(o, "code"), std::optional<QString>("994"));
        QCOMPARE(optString(o, "rate"), std::optional<QString>("2.75"));
        QCOMPARE(optString(o, "absent"), std::nullopt);
        QCOMPARE(stringOr(o, "absent", "-"), QStringLiteral("-"));
        QCOMPARE(boolOr(o, "flag", false), true);
        // A value of the wrong type is treated like an absent one: the text "Ali" gives an empty
        // object.
        QCOMPARE(objectAt(o, "name"), QJsonObject());
        QCOMPARE(arrayAt(o, "absent"), QJsonArray());
    }

    void boolReader_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("true") << QJsonValue(true) << QVariant(true);
        QTest::newRow("zero") << QJsonValue(0) << QVariant(false);
        QTest::newRow("text 1") << QJsonValue("1") << QVariant(true);
        // The words true and false are matched without regard to case, while other words such as
        // "yes" give none.
        QTest::newRow("text FALSE") << QJsonValue("FALSE") << QVariant(false);
        QTest::newRow("text yes") << QJsonValue("yes") << QVariant();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QVariant();
    }
    void boolReader()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QVariant, expected);
        const QJsonObject o{{"v", value}};
        const std::optional<bool> got = optBool(o, "v");
        QCOMPARE(got ? QVariant(*got) : QVariant(), expected);
        // The default is true so that a readable false shows up: 0 must give false, and only the
        // rows without a value may fall back to true.
        QCOMPARE(boolOr(o, "v", true), expected.isValid() ? expected.toBool() : true);
    }

    // The clock column records how a text was read: no zone means local time, while Z or an offset
    // means the result is held in UTC.
    void parseDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Qt::TimeSpec>("clock");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        const QDate d(2025, 3, 7);
        QTest::newRow("date alone is local midnight") << "2025-03-07" << true << Qt::LocalTime << d << QTime(0, 0);
        QTest::newRow("Z is UTC") << "2025-03-07T10:00:00Z" << true << Qt::UTC << d << QTime(10, 0);
        QTest::newRow("blank separator, no seconds") << "2025-03-07 10:00" << true << Qt::LocalTime << d << QTime(10, 0);
        QTest::newRow("fraction, local") << "2025-03-07T10:00:30.5" << true << Qt::LocalTime << d << QTime(10, 0, 30, 500);
        // Digits past the millisecond are dropped, so .123456 becomes 123 ms.
        QTest::newRow("microseconds") << "2025-03-07T10:00:00.123456Z" << true << Qt::UTC << d << QTime(10, 0, 0, 123);
        // The offset is subtracted to reach UTC: 14:00 minus 4 hours is 10:00. In the next row a
        // negative offset is added, 02:00 plus 5:30 giving 07:30.
        QTest::newRow("+04:00 gives the UTC instant") << "2025-03-07T14:00:00+04:00" << true << Qt::UTC << d << QTime(10, 0);
        QTest::newRow("-0530") << "2025-03-07T02:00:00-0530" << true << Qt::UTC << d << QTime(7, 30);
        // 01:00 minus two hours crosses midnight, so the date must move to 6 March along with the
        // time.
        QTest::newRow("+02 rolls back a day") << "2025-03-07T01:00+02" << true << Qt::UTC << QDate(2025, 3, 6) << QTime(23, 0);
        QTest::newRow("blanks around") << " 2025-03-07T10:00Z " << true << Qt::UTC << d << QTime(10, 0);
        QTest::newRow("leap day") << "2024-02-29" << true << Qt::LocalTime << QDate(2024, 2, 29) << QTime(0, 0);
        // Near misses that must all be refused: impossible dates, fields without their padding,
        // hour 24, minute or second 60, an incomplete offset, a zone on a date without a time, a
        // blank before Z, trailing characters, year 0 and non-ASCII digits.
        const QStringList invalid = {
            "yesterday", "", "   ", "2025-02-30", "2025-13-01", "2025-00-10", "2025-3-7", "07.03.2025",
            "2025/03/07", "2025-03-07T", "2025-03-07T10", "2025-03-07T24:00", "2025-03-07T10:60",
            "2025-03-07T10:00:60", "2025-03-07X10:00", "2025-03-07T10:00:00+4", "2025-03-07T10:00:00+04:60",
            "2025-03-07T10:00:00+0400x", "2025-03-07T10:00:00Zjunk", "2025-03-07T10:00:00.", "2025-03-07Z",
            "2025-03-07T10:00:00 Z", "0000-01-01", QStringLiteral("\u0662\u0660\u0662\u0665-03-07"),
        };
        // The prefix gives the empty text a usable row name. The clock, date and time here are
        // fillers, since the test returns before comparing them.
        for (const QString &text : invalid)
            QTest::newRow(qPrintable("none: " + text)) << text << false << Qt::LocalTime << QDate() << QTime();
    }
    void parseDateTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(Qt::TimeSpec, clock);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        const std::optional<QDateTime> got = dersova::parseDateTime(text);
        // Checked before anything else, because the optional may only be dereferenced when it
        // holds a value.
        QCOMPARE(got.has_value(), valid);
        if (!valid)
            return;
        QVERIFY(got->isValid());
        // Date and time alone would not tell 10:00 UTC from 10:00 local, so the clock kind is
        // compared too.
        QCOMPARE(got->timeSpec(), clock);
        QCOMPARE(got->date(), date);
        QCOMPARE(got->time(), time);
    }

    void toDateTimeOverJson()
    {
        const auto utc = toDateTime(QJsonValue("2025-03-07T10:00:00Z"));
        QVERIFY(utc);
        QCOMPARE(*utc, QDateTime(QDate(2025, 3, 7), QTime(10, 0), Qt::UTC));
        QCOMPARE(toDateTime(QJsonValue("yesterday")), std::nullopt);
        QCOMPARE(toDateTime(QJsonValue(QJsonValue::Null)), std::nullopt);
        QCOMPARE(toDateTime(missing()), std::nullopt);
        // A number is not taken for a date even when its digits look like one.
        QCOMPARE(toDateTime(QJsonValue(20250307)), std::nullopt);
        QCOMPARE(toDateTime(QJsonValue(true)), std::nullopt);
        QCOMPARE(toDateTime(QJsonValue(QJsonObject{{"date", "2025-03-07"}})), std::nullopt);
    }

    // The same texts read and shown the same way whatever the machine's zone is.
    void datesInOtherZones_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // Measured in January because New York's offset changes with daylight saving: -5 hours in
        // winter, -4 in summer.
        QTest::addColumn<int>("januaryOffset");
        QTest::newRow("UTC") << QByteArray("UTC") << 0;
        QTest::newRow("New York") << QByteArray("America/New_York") << -5 * 3600;
        QTest::newRow("Baku") << QByteArray("Asia/Baku") << 4 * 3600;
        QTest::newRow("Kiritimati") << QByteArray("Pacific/Kiritimati") << 14 * 3600;
    }
    void datesInOtherZones()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, januaryOffset);
#ifdef Q_OS_WIN
        QSKIP("IANA zone names in TZ are read only on Unix-like systems");
#endif
        // Has to stay a named local: an unnamed temporary would restore the old zone at the end of
        // this statement, before any check ran.
        ZoneScope scope(zone);
        // Proves the zone switch reached the date-time code.
        QCOMPARE(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), januaryOffset);

        // Local midnight has to keep its calendar date; had it been read as UTC and shown in New
        // York, it would fall on 6 March.
        const auto midnight = dersova::parseDateTime("2025-03-07");
        QVERIFY(midnight);
        QCOMPARE(midnight->timeSpec(), Qt::LocalTime);
        QCOMPARE(midnight->time(), QTime(0, 0));
        QCOMPARE(azDate(*midnight), QStringLiteral("07.03.2025"));

        const auto utc = dersova::parseDateTime("2025-03-07T10:00:00Z");
        QVERIFY(utc);
        QCOMPARE(azDateTime(*utc), QStringLiteral("07.03.2025 10:00"));
        // In Baku this instant is already 03:30 on Saturday, so the expected Friday 23:30 shows
        // that UTC values are displayed without conversion.
        const auto lateUtc = dersova::parseDateTime("2025-03-07T23:30:00+00:00");
        QVERIFY(lateUtc);
        QCOMPARE(azDateTime(*lateUtc), QStringLiteral("07.03.2025 23:30"));
        QCOMPARE(azWeekday(*lateUtc), QStringLiteral("Cümə"));
        // The offset is applied while parsing and not undone for display, so 10:00 is shown even
        // in Baku, where the local clock reads 14:00.
        const auto offset = dersova::parseDateTime("2025-03-07T14:00:00+04:00");
        QVERIFY(offset);
        QCOMPARE(azDateTime(*offset), QStringLiteral("07.03.2025 10:00"));
    }

    void skippedLocalTimeMovesPastTheJump()
    {
#ifdef Q_OS_WIN
        QSKIP("IANA zone names in TZ are read only on Unix-like systems");
#endif
        ZoneScope scope("America/New_York");
        // 9 March 2025: clocks in New York go from 02:00 straight to 03:00.
        QVERIFY(!QDateTime(QDate(2025, 3, 9), QTime(2, 30), Qt::LocalTime).isValid());
        // The parser must not hand on the invalid value checked above. Counting 02:30 with the
        // winter offset of -5 hours gives 07:30 UTC, which is 03:30 on the new -4 hour clock.
        const auto got = dersova::parseDateTime("2025-03-09T02:30");
        QVERIFY(got);
        QVERIFY(got->isValid());
        QCOMPARE(got->date(), QDate(2025, 3, 9));
        QCOMPARE(got->time(), QTime(3, 30));
    }

    void uuids()
    {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString id = newUuidV4();
            // Comes first because a failed QCOMPARE leaves the test, which keeps the at(14) and
            // at(19) lookups below within the string.
            QCOMPARE(id.size(), 36);
            QCOMPARE(id, id.toLower());
            QVERIFY(isUuid36(id));
            QVERIFY(isCanonicalUuid(id));
            QCOMPARE(id.at(14), QLatin1Char('4')); // version nibble
            // The variant bits are 10 at the top of this digit, which leaves only 8, 9, a and b.
            QVERIFY(QStringLiteral("89ab").contains(id.at(19)));
            seen.insert(id);
        }
        // A set drops duplicates, so a size of 50 means that no two generated ids were equal.
        QCOMPARE(seen.size(), 50);

        const QString ok = "123e4567-e89b-42d3-a456-426614174000";
        QVERIFY(isUuid36(ok));
        QVERIFY(isCanonicalUuid(ok));
        // Upper case is accepted on input, although newUuidV4 itself produces lower case.
        QVERIFY(isCanonicalUuid(ok.toUpper()));
        // One character short and one too long, 35 and 37, both fail the length check.
        QVERIFY(!isUuid36(ok.chopped(1)));
        QVERIFY(!isUuid36(ok + "0"));
        QVERIFY(!isUuid36(QString()));
        // Only the length counts for the local database, but not for file names.
        const QString traversal = "../../../../../../../../../etc/passw";
        QCOMPARE(traversal.size(), 36);
        QVERIFY(isUuid36(traversal));
        QVERIFY(!isCanonicalUuid(traversal));
        // These three also have 36 characters, so only the layout can refuse them: a misplaced
        // hyphen, a brace in place of a digit, and g, which is not a hex digit.
        QVERIFY(!isCanonicalUuid("123e4567e89b-42d3-a456-426614174000-"));
        QVERIFY(!isCanonicalUuid("{23e4567-e89b-42d3-a456-426614174000"));
        QVERIFY(!isCanonicalUuid("123e4567-e89b-42d3-a456-42661417400g"));
    }
};

// Creates a QCoreApplication, so the tests need no display. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestJsonHelpers)
#include "tst_json_helpers.moc"
