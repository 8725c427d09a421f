/*
 * Checks that a failure keeps its concrete class and its details when handled through the Failure
 * base: in its text, in a catch by reference and in a clone. Qt Test calls a _data slot first to
 * fill a table, then the slot of the same name once per row.
 */
#include "core/errors/failures.h"

#include <QTest>

using namespace dersova;

Q_DECLARE_METATYPE(std::shared_ptr<const dersova::Failure>)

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
            // Catching by reference avoids slicing; a catch by value would leave a plain Failure,
            // and the cast below would give null.
            QCOMPARE(f.className(), QStringLiteral("ValidationFailure"));
            auto *v = dynamic_cast<const ValidationFailure *>(&f);
            QVERIFY(v);
            QCOMPARE(v->errors().value("email"), QStringList({"a", "b"}));
        }
    }
    void cloneKeepsTheConcreteClass_data()
    {
        QTest::addColumn<std::shared_ptr<const Failure>>("copy");
        QTest::addColumn<QString>("expected");
        // Each original is a temporary gone at the end of its row's statement, while the copy is
        // read later, so the copy must own its text.
        QTest::newRow("forbidden") << ForbiddenFailure("x").clone() << "ForbiddenFailure: x";
        QTest::newRow("server") << ServerFailure("Server xətası").clone() << "ServerFailure: Server xətası";
        QTest::newRow("base") << Failure("y").clone() << "Failure: y";
    }
    void cloneKeepsTheConcreteClass()
    {
        QFETCH(std::shared_ptr<const Failure>, copy);
        QFETCH(QString, expected);
        QCOMPARE(copy->toString(), expected);
    }
    void cloneOfValidationKeepsItsErrors()
    {
        // Binding the temporary to a const reference keeps it alive to the end of the test, and
        // clone is called through the base type.
        const Failure &original = ValidationFailure("Yanlış", {{"phone", {"p"}}});
        auto copy = std::dynamic_pointer_cast<const ValidationFailure>(original.clone());
        QVERIFY(copy);
        QCOMPARE(copy->errors().value("phone"), QStringList({"p"}));
    }
};


QTEST_GUILESS_MAIN(TestFailures)
#include "tst_failures.moc"
