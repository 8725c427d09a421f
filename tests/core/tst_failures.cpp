#include "core/errors/failures.h"

#include <QTest>

using namespace dersova;

class TestFailures : public QObject {
    Q_OBJECT
private slots:
    void textFormNamesTheClass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("base") << Failure("x").toString() << "Failure: x";
        QTest::newRow("auth") << AuthFailure("Giriş").toString() << "AuthFailure: Giriş";
        QTest::newRow("validation") << ValidationFailure("Yanlış").toString() << "ValidationFailure: Yanlış";
        QTest::newRow("network") << NetworkFailure("Şəbəkə xətası").toString() << "NetworkFailure: Şəbəkə xətası";
    }
    void textFormNamesTheClass()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
    void caughtAsBaseKeepsSubclassAndErrors()
    {
        try {
            throw ValidationFailure("x", {{"email", {"a", "b"}}});
        } catch (const Failure &f) {
            QCOMPARE(f.className(), QStringLiteral("ValidationFailure"));
            auto *v = dynamic_cast<const ValidationFailure *>(&f);
            QVERIFY(v);
            QCOMPARE(v->errors().value("email"), QStringList({"a", "b"}));
        }
    }
};

QTEST_GUILESS_MAIN(TestFailures)
#include "tst_failures.moc"
