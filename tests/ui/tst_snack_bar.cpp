// Where snack bars appear: never over the buttons of the dialog they are shown in.
#include "ui/widgets/snack_bar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace dersova;

class TestSnackBar : public QObject {
    Q_OBJECT
private slots:
    void dialogButtonsStayFree()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *field = new QLineEdit(&dialog);
        layout->addWidget(field);
        layout->addStretch(1);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Save, &dialog);
        layout->addWidget(buttons);
        dialog.resize(560, 420);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        SnackBar::error(field, QStringLiteral("Şəbəkə xətası"));
        SnackBar *bar = SnackBar::current(&dialog);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        const QRect buttonsRect(buttons->mapTo(&dialog, QPoint()), buttons->size());
        QVERIFY2(!bar->geometry().intersects(buttonsRect), "the bar lies over the dialog's buttons");

        // The first click at the button's place in the window reaches the button, not the bar
        // (sent to the window, it goes to whatever widget lies on top there).
        int saved = 0;
        connect(buttons, &QDialogButtonBox::accepted, [&] { ++saved; });
        QPushButton *save = buttons->button(QDialogButtonBox::Save);
        const QPoint at = save->mapTo(&dialog, save->rect().center());
        QCOMPARE(dialog.childAt(at), save);
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(saved, 1);
    }

    void windowBarsSitAtTheBottom()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SnackBar::success(&window, QStringLiteral("Yadda saxlanıldı"));
        SnackBar *bar = SnackBar::current(&window);
        QVERIFY(bar);
        QVERIFY(bar->geometry().bottom() > window.height() / 2);
    }
};

QTEST_MAIN(TestSnackBar)
#include "tst_snack_bar.moc"
