/*
 * Runs tables of inputs through the AppValidators checks and compares the message each one returns
 * with the exact text expected. A validator answers with an optional message, which shown()
 * flattens to a string, so acceptance appears as an empty expected value. Qt Test calls a slot
 * named x_data first to fill a table, then x once per row, where QFETCH picks the cells by column
 * name. Slots without a table call their validator directly. The slots share no mutable state, so
 * their order does not matter.
 */
#include "core/validators/app_validators.h"

#include <QTest>

using namespace dersova;

namespace {

// "" stands for "accepted" in the tables below; every rejection has a non-empty message.
QString shown(const AppValidators::Result &result)
{
    // QCOMPARE treats a null and an empty QString as equal, so the null string returned here for
    // an absent message matches an expected "".
    return result.value_or(QString());
}

const QString kPhoneMessage = QStringLiteral("Telefon nömrəsi düzgün deyil (məs: +994501234567)");

} // namespace

class TestValidators : public QObject {
    Q_OBJECT
private slots:
    void required_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QString() << "Ad mütləqdir";
        QTest::newRow("empty") << "" << "Ad mütləqdir";
        // Blanks alone count as missing, while the blanks around the name in the next row do no
        // harm.
        QTest::newRow("blanks only") << " \t " << "Ad mütləqdir";
        QTest::newRow("text") << " Əli " << "";
    }
    void required()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(shown(AppValidators::required(value, "Ad")), expected);
    }

    void email_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString bad = "Email düzgün formatda deyil";
        QTest::newRow("empty") << "" << "Email mütləqdir";
        QTest::newRow("null") << QString() << "Email mütləqdir";
        QTest::newRow("plain") << "ali@example.az" << "";
        QTest::newRow("subdomain") << "a.b+c@mail.example.co" << "";
        QTest::newRow("no dot after at") << "ali@example" << bad;
        QTest::newRow("blank inside") << "ali veli@example.az" << bad;
        QTest::newRow("no at") << "ali.example.az" << bad;
        QTest::newRow("two ats") << "ali@@example.az" << bad;
        QTest::newRow("nothing before at") << "@example.az" << bad;
        QTest::newRow("ends with dot") << "ali@example." << bad;
        // In a regular expression a plain $ also matches before a final line break, so this row
        // catches a pattern anchored that way.
        QTest::newRow("trailing line break") << "ali@example.az\n" << bad;
        // The address is not trimmed first, unlike a phone number, which may have blanks around
        // it.
        QTest::newRow("leading blank") << " ali@example.az" << bad;
    }
    void email()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(shown(AppValidators::email(value)), expected);
    }

    void phone_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isRequired");
        QTest::addColumn<QString>("expected");
        // An accepted number is +994 or 0, a two-digit operator code and seven more digits once
        // the blanks are gone: "050 123 45 67" becomes 0, 50, 1234567.
        QTest::newRow("international with blanks") << "+994 50 123 45 67" << true << "";
        QTest::newRow("national with blanks") << "050 123 45 67" << true << "";
        QTest::newRow("compact") << "+994501234567" << true << "";
        QTest::newRow("every operator code 51") << "0511234567" << true << "";
        QTest::newRow("55") << "0551234567" << true << "";
        QTest::newRow("70") << "0701234567" << true << "";
        QTest::newRow("77") << "0771234567" << true << "";
        QTest::newRow("99") << "+994991234567" << true << "";
        QTest::newRow("tab and surrounding blanks") << " 050\t1234567 " << true << "";
        QTest::newRow("operator code 60") << "+994 60 123 45 67" << true << kPhoneMessage;
        QTest::newRow("hyphens") << "050-123-45-67" << true << kPhoneMessage;
        QTest::newRow("brackets") << "(050) 123 45 67" << true << kPhoneMessage;
        QTest::newRow("six digits") << "050123456" << true << kPhoneMessage;
        QTest::newRow("eight digits") << "05012345678" << true << kPhoneMessage;
        QTest::newRow("994 without plus") << "994501234567" << true << kPhoneMessage;
        // Arabic-Indic digits are digits to QChar::isDigit, so the validator has to accept 0 to 9
        // and not the whole Unicode class.
        QTest::newRow("non-ascii digits") << QStringLiteral("050\u0661\u0662\u0663\u0664\u0665\u0666\u0667") << true
                                          << kPhoneMessage;
        QTest::newRow("empty, required") << "" << true << "Telefon nömrəsi mütləqdir";
        QTest::newRow("empty, optional") << "" << false << "";
        // Optional waives the empty check alone: a value that is present must still have the full
        // format.
        QTest::newRow("bad, optional") << "12345" << false << kPhoneMessage;
    }
    void phone()
    {
        QFETCH(QString, value);
        QFETCH(bool, isRequired);
        QFETCH(QString, expected);
        QCOMPARE(shown(AppValidators::phone(value, isRequired)), expected);
    }

    void phoneIsRequiredByDefault()
    {
        QCOMPARE(shown(AppValidators::phone("")), QStringLiteral("Telefon nömrəsi mütləqdir"));
    }

    void password_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << 6 << "Şifrə mütləqdir";
        // A length test alone would accept this, since 0 is not less than 0; emptiness is refused
        // on its own, whatever the minimum.
        QTest::newRow("empty, minimum 0") << "" << 0 << "Şifrə mütləqdir";
        QTest::newRow("null, minimum 8") << QString() << 8 << "Şifrə mütləqdir";
        QTest::newRow("short") << "12345" << 6 << "Şifrə minimum 6 simvol olmalıdır";
        QTest::newRow("short for 8") << "1234567" << 8 << "Şifrə minimum 8 simvol olmalıdır";
        QTest::newRow("exactly the minimum") << "123456" << 6 << "";
        QTest::newRow("longer") << "uzun şifrə" << 6 << "";
    }
    void password()
    {
        QFETCH(QString, value);
        QFETCH(int, minLength);
        QFETCH(QString, expected);
        QCOMPARE(shown(AppValidators::password(value, minLength)), expected);
    }

    void passwordDefaultMinimumIsSix()
    {
        QCOMPARE(shown(AppValidators::password("12345")), QStringLiteral("Şifrə minimum 6 simvol olmalıdır"));
        QCOMPARE(shown(AppValidators::password("123456")), QString());
    }

    void confirmPassword()
    {
        QCOMPARE(shown(AppValidators::confirmPassword("gizli123", "gizli123")), QString());
        QCOMPARE(shown(AppValidators::confirmPassword("gizli123", "Gizli123")), QStringLiteral("Şifrələr uyğun gəlmir"));
        QCOMPARE(shown(AppValidators::confirmPassword("", "gizli123")), QStringLiteral("Şifrələr uyğun gəlmir"));
        // Two empty values match, so this check says nothing about a missing password; password()
        // is the one that rejects it.
        QCOMPARE(shown(AppValidators::confirmPassword("", "")), QString());
    }

    void positiveNumber_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fieldName"); // null = default
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero, default name") << "0" << QString() << "Bu sahə müsbət olmalıdır";
        QTest::newRow("negative") << "-5" << "Məbləğ" << "Məbləğ müsbət olmalıdır";
        QTest::newRow("exponent form") << "1e3" << QString() << "";
        QTest::newRow("decimal") << "12.5" << "Məbləğ" << "";
        QTest::newRow("blanks around") << " 7 " << QString() << "";
        QTest::newRow("empty") << "" << "Məbləğ" << "Məbləğ mütləqdir";
        QTest::newRow("empty, default name") << "" << QString() << "Bu sahə mütləqdir";
        QTest::newRow("word") << "abc" << "Məbləğ" << "Məbləğ rəqəm olmalıdır";
        QTest::newRow("comma decimal") << "12,5" << "Məbləğ" << "Məbləğ rəqəm olmalıdır";
        QTest::newRow("infinity") << "Infinity" << "Məbləğ" << "Məbləğ rəqəm olmalıdır";
        // Unlike in required(), blanks alone are not missing here: the value is not empty, so it
        // gets the not-a-number message.
        QTest::newRow("blanks only") << "  " << "Məbləğ" << "Məbləğ rəqəm olmalıdır";
    }
    void positiveNumber()
    {
        QFETCH(QString, value);
        QFETCH(QString, fieldName);
        QFETCH(QString, expected);
        // A null name takes the call with one argument, so the default "Bu sahə" comes from the
        // validator itself and not from the test.
        const auto result = fieldName.isNull() ? AppValidators::positiveNumber(value)
                                               : AppValidators::positiveNumber(value, fieldName);
        QCOMPARE(shown(result), expected);
    }

    void combineAnswersTheFirstMessage()
    {
        // Each validator notes its name here when it runs; the lambdas hold the list by reference,
        // so it must outlive the chain.
        QStringList calls;
        const QList<AppValidators::Validator> chain = {
            [&](const QString &v) { calls << "required"; return AppValidators::required(v, "Email"); },
            [&](const QString &v) { calls << "email"; return AppValidators::email(v); },
        };
        // An empty value fails in the first validator, so the second is not called; "ali@" below
        // passes the first and is stopped by the second.
        QCOMPARE(shown(AppValidators::combine("", chain)), QStringLiteral("Email mütləqdir"));
        QCOMPARE(calls, QStringList({"required"}));
        calls.clear();
        QCOMPARE(shown(AppValidators::combine("ali@", chain)), QStringLiteral("Email düzgün formatda deyil"));
        QCOMPARE(calls, QStringList({"required", "email"}));
        QCOMPARE(shown(AppValidators::combine("ali@example.az", chain)), QString());
        QCOMPARE(shown(AppValidators::combine("anything", {})), QString());
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestValidators)
#include "tst_validators.moc"
