/*
 * Pins down the exact text the formatters give for dates, month and weekday names and money
 * amounts. Dates are shown by the clock they carry, without zone conversion, and invalid dates or
 * out-of-range numbers give an empty string instead of a placeholder. Money tests share one rule:
 * the amount is rounded first, and grouping, decimals and the minus sign are then decided from the
 * rounded value. The table-driven slots take their rows from the _data slot of the same name.
 */
#include "core/format/formatters.h"

#include <QTest>

using namespace dersova;

class TestFormatters : public QObject {
    Q_OBJECT
private slots:
    void datePresentations()
    {
        const QDateTime friday(QDate(2025, 3, 7), QTime(9, 5), Qt::LocalTime);
        QCOMPARE(azDate(friday), QStringLiteral("07.03.2025"));
        QCOMPARE(azDateTime(friday), QStringLiteral("07.03.2025 09:05"));
        QCOMPARE(azFullDate(friday), QStringLiteral("7 Mart 2025"));
        QCOMPARE(azWeekday(friday), QStringLiteral("Cümə"));
        QCOMPARE(azDate(friday.date()), QStringLiteral("07.03.2025"));
        QCOMPARE(azFullDate(QDate(2025, 12, 25)), QStringLiteral("25 Dekabr 2025"));
        // Unlike azDate, the plain form does not pad day and month: 7.3.2025, not 07.03.2025.
        QCOMPARE(azPlainDate(friday), QStringLiteral("7.3.2025"));
        QCOMPARE(azPlainDate(QDate(2025, 12, 25)), QStringLiteral("25.12.2025"));
        QCOMPARE(azDateTime(QDateTime(QDate(2025, 3, 7), QTime(23, 59), Qt::LocalTime)),
                 QStringLiteral("07.03.2025 23:59"));
    }

    void utcValuesAreShownUnchanged()
    {
        // Late in the UTC day: a conversion to Baku time would move it to the next day.
        const QDateTime late(QDate(2025, 3, 7), QTime(22, 30), Qt::UTC);
        QCOMPARE(azDate(late), QStringLiteral("07.03.2025"));
        QCOMPARE(azDateTime(late), QStringLiteral("07.03.2025 22:30"));
        QCOMPARE(azFullDate(late), QStringLiteral("7 Mart 2025"));
        QCOMPARE(azPlainDate(late), QStringLiteral("7.3.2025"));
        QCOMPARE(azWeekday(late), QStringLiteral("Cümə"));
        // The opposite edge of the day: five hours behind UTC, 01:00 would become 20:00 on 6
        // March.
        const QDateTime early(QDate(2025, 3, 7), QTime(1, 0), Qt::UTC);
        QCOMPARE(azDateTime(early), QStringLiteral("07.03.2025 01:00"));
    }

    // Default-constructed QDate and QDateTime values are invalid, and each formatter must answer
    // them with an empty string.
    void invalidValuesGiveEmptyText()
    {
        QCOMPARE(azDate(QDateTime()), QString());
        QCOMPARE(azDateTime(QDateTime()), QString());
        QCOMPARE(azFullDate(QDate()), QString());
        QCOMPARE(azPlainDate(QDateTime()), QString());
        QCOMPARE(azWeekday(QDate()), QString());
        QCOMPARE(wireDate(QDate()), QString());
    }

    void monthNames()
    {
        const QStringList expected = {"Yanvar", "Fevral", "Mart", "Aprel", "May", "İyun",
                                      "İyul", "Avqust", "Sentyabr", "Oktyabr", "Noyabr", "Dekabr"};
        // Months count from 1 and the list from 0, hence m - 1: m = 3 gives "Mart" and "1 Mart
        // 2024". The first of the month also shows that the day is not padded.
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(azMonthName(m), expected.at(m - 1));
            QCOMPARE(azFullDate(QDate(2024, m, 1)), QStringLiteral("1 %1 2024").arg(expected.at(m - 1)));
        }
        // The numbers just outside 1 to 12 must give empty text, not wrap round to a neighbouring
        // month.
        QCOMPARE(azMonthName(0), QString());
        QCOMPARE(azMonthName(13), QString());
    }

    void weekdayNames()
    {
        const QStringList expected = {"Bazar ertəsi", "Çərşənbə axşamı", "Çərşənbə", "Cümə axşamı",
                                      "Cümə", "Şənbə", "Bazar"};
        // 3 March 2025 is a Monday, so adding d - 1 days lands on Qt's weekday number d: d = 7
        // gives Sunday 9 March, "Bazar". This ties the name by number to the name by date.
        const QDate monday(2025, 3, 3);
        for (int d = 1; d <= 7; ++d) {
            QCOMPARE(azWeekdayName(d), expected.at(d - 1));
            QCOMPARE(azWeekday(monday.addDays(d - 1)), expected.at(d - 1));
        }
        QCOMPARE(azWeekdayName(0), QString());
        QCOMPARE(azWeekdayName(8), QString());
    }

    void wireDateIsZeroPadded_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("march") << QDate(2025, 3, 7) << "2025-03-07";
        QTest::newRow("december") << QDate(2025, 12, 31) << "2025-12-31";
        // The year is padded to four digits as well, so 999 becomes 0999.
        QTest::newRow("short year") << QDate(999, 1, 5) << "0999-01-05";
    }
    void wireDateIsZeroPadded()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(wireDate(date), expected);
    }

    void formatMoney_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
        QTest::newRow("negative") << -1234.5 << "-1,234.50";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("hundred") << 100.0 << "100.00";
        QTest::newRow("thousand") << 1000.0 << "1,000.00";
        // Rounding has to come before grouping: 999999.999 becomes 1000000.00, which needs a
        // second comma that the unrounded digits would not.
        QTest::newRow("rounds up into a new group") << 999999.999 << "1,000,000.00";
        QTest::newRow("six digits") << 123456.0 << "123,456.00";
        // Just above the half, because 2.675 itself has no exact double and would make the
        // expected result depend on its binary value.
        QTest::newRow("rounds to nearest") << 2.675001 << "2.68";
        QTest::newRow("small") << 0.5 << "0.50";
        QTest::newRow("negative small") << -7.0 << "-7.00";
        // The sign follows the rounded value: -0.001 rounds to zero, so no minus is shown.
        QTest::newRow("negative rounding to zero") << -0.001 << "0.00";
        QTest::newRow("negative millions") << -1000000.0 << "-1,000,000.00";
    }
    void formatMoney()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // The dersova:: prefix is required: inside this class the plain name finds the test slot,
        // which takes no arguments, and hides the function under test.
        QCOMPARE(dersova::formatMoney(amount), expected);
        QCOMPARE(dersova::formatMoneyAzn(amount), expected + QStringLiteral(" AZN"));
    }

    void formatAzn_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole manat") << 1500.0 << 0 << "1500 AZN";
        QTest::newRow("rounds") << 99.6 << 0 << "100 AZN";
        QTest::newRow("one decimal") << 12.5 << 1 << "12.5 AZN";
        QTest::newRow("two decimals") << 80.0 << 2 << "80.00 AZN";
        QTest::newRow("negative") << -45.25 << 2 << "-45.25 AZN";
        // At zero decimals -0.4 rounds to zero and must lose its minus.
        QTest::newRow("no minus zero") << -0.4 << 0 << "0 AZN";
    }
    void formatAzn()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(dersova::formatAzn(amount, decimals), expected);
    }

    // A list never rounds an amount away: decimals appear whenever the amount is not whole.
    void formatAmount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("half manat") << 12.5 << "12.50";
        QTest::newRow("five qəpik") << 12.05 << "12.05";
        QTest::newRow("thousands, no grouping") << 1234.5 << "1234.50";
        // Wholeness is judged after rounding to two decimals: 11.999 becomes 12.00 and is shown as
        // 12, while 12.05 stays fractional and keeps both digits.
        QTest::newRow("rounds to a whole qəpik first") << 11.999 << "12";
        QTest::newRow("negative") << -60.5 << "-60.50";
        QTest::newRow("no minus zero") << -0.001 << "0";
    }
    void formatAmount()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(dersova::formatAmount(amount), expected);
        QCOMPARE(dersova::formatAmountAzn(amount), expected + QStringLiteral(" AZN"));
    }

    void formatAznDefaultsToWholeManat()
    {
        // Leaving out the second argument must mean zero decimals, so 250.4 is rounded to 250.
        QCOMPARE(dersova::formatAzn(250.4), QStringLiteral("250 AZN"));
    }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
