// The list screen parts: the painting delegate (elision, tooltips, row actions by mouse and
// keyboard), the toolbar (debounced search, no overlap when narrow), the state view and the
// card grid.
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_grid.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace dersova;

namespace {

struct Row {
    QString name;
    QString note;
    bool hasAccount = false;
};

RecordTableModel<Row> *makeModel(QObject *parent)
{
    using M = RecordTableModel<Row>;
    return new M(
        {
            {.header = QStringLiteral("Ad"),
             .text = [](const Row &r) { return r.name; },
             .secondLine = [](const Row &r) { return r.note; },
             .width = ColumnWidth::fixed(140),
             .emphasised = true},
            {.header = QStringLiteral("Status"),
             .chip = [](const Row &) { return std::optional<TableChip>(TableChip{QStringLiteral("Aktiv"), fixedColor(FixedColors::success)}); },
             .width = ColumnWidth::fixed(110)},
        },
        {
            {.id = QStringLiteral("editButton"), .icon = QStringLiteral("edit"), .toolTip = QStringLiteral("Redaktə")},
            {.id = QStringLiteral("accountButton"),
             .look = [](const Row &r) {
                 return r.hasAccount ? RowActionLook{QStringLiteral("verified_user"), QStringLiteral("Login hesabı var"), ActionTone::success, false}
                                     : RowActionLook{QStringLiteral("key"), QStringLiteral("Login hesabı yarat"), ActionTone::warning, true};
             }},
            {.id = QStringLiteral("deleteButton"), .icon = QStringLiteral("delete"), .toolTip = QStringLiteral("Sil"),
             .tone = ActionTone::danger},
        },
        parent);
}

// Rectangles of the visible direct parts of a toolbar, in its own coordinates.
QList<QPair<QString, QRect>> visibleParts(QWidget *toolbar)
{
    QList<QPair<QString, QRect>> out;
    for (QWidget *w : toolbar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            out.append({w->objectName(), w->geometry()});
    }
    return out;
}

} // namespace

// A list state holder as the state view expects it.
class FakeListSource : public QObject {
    Q_OBJECT
public:
    enum class Kind { Loading, Loaded, Error };
    Kind kind() const { return m_kind; }
    QString errorText() const { return m_error; }
    bool isBusy() const { return m_busy; }
    bool isEmpty() const { return m_empty; }
    int total() const { return 0; }
    void retry() { ++retries; }

    void set(Kind kind, bool empty = false, QString error = {})
    {
        m_kind = kind;
        m_empty = empty;
        m_error = std::move(error);
        emit stateChanged();
    }
    void setBusy(bool busy)
    {
        m_busy = busy;
        emit busyChanged(busy);
    }
    int retries = 0;

signals:
    void stateChanged();
    void busyChanged(bool busy);

private:
    Kind m_kind = Kind::Loading;
    QString m_error;
    bool m_busy = false;
    bool m_empty = false;
};

class TstListKit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(AppTheme::light()); }

    void delegateElidesAndGivesTheWholeValueAsTooltip()
    {
        RecordTableView view;
        auto *model = makeModel(&view);
        const QString longName = QStringLiteral("Məmmədova Aysel Rəşid qızı, Bakı şəhəri, Nəsimi rayonu");
        model->setRecords({{longName, QStringLiteral("11-ci sinif")}, {QStringLiteral("Ali"), QString()}});
        view.setModel(model);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        RecordTableDelegate *d = view.recordDelegate();

        const QModelIndex cut = model->index(0, 0);
        const QString shown = d->displayedText(cut);
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < longName.size(), qPrintable(shown));
        const QPoint inside = view.visualRect(cut).center();
        QCOMPARE(d->toolTipAt(cut, inside), longName + QStringLiteral("\n11-ci sinif"));

        const QModelIndex whole = model->index(1, 0);
        QCOMPARE(d->displayedText(whole), QStringLiteral("Ali"));
        QVERIFY(d->toolTipAt(whole, view.visualRect(whole).center()).isEmpty());

        // Over an action: the action's own tooltip, per record.
        const QRect actions = view.visualRect(model->index(0, model->actionsColumn()));
        QCOMPARE(d->toolTipAt(model->index(0, model->actionsColumn()), RecordTableDelegate::actionRect(actions, 1).center()),
                 QStringLiteral("Login hesabı yarat"));
    }

    // Too narrow for its columns, a table leaves none out: it scrolls sideways, every column can
    // be brought into view, and the row actions stay in view (pinned at the right) and work.
    void narrowTableScrollsSidewaysWithActionsPinned()
    {
        RecordTableView view;
        auto *model = makeModel(&view);
        model->setRecords({{QStringLiteral("Aysel Məmmədova"), QStringLiteral("11-ci sinif"), true}, {QStringLiteral("Ali"), {}, false}});
        view.setModel(model);
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.actionsPinned());  // everything fits: the actions column is where it is

        view.resize(300, 300);
        QTRY_VERIFY(view.actionsPinned());
        QWidget *strip = view.pinnedActionsStrip();
        const int actions = model->actionsColumn();
        for (int c = 0; c < model->columnCount(); ++c)
            QVERIFY(!view.isColumnHidden(c));
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        QCOMPARE(strip->width(), view.columnWidth(actions));
        QCOMPARE(strip->geometry().right(), view.viewport()->geometry().right());

        // Each data column comes out whole beside the pinned actions; they stay in view.
        for (int c = 0; c < actions; ++c) {
            view.scrollTo(model->index(0, c));
            const QRect cell = view.visualRect(model->index(0, c));
            QVERIFY2(cell.left() >= 0 && cell.right() < view.viewport()->width() - view.pinnedWidth(),
                     qPrintable(QStringLiteral("column %1 at %2..%3").arg(c).arg(cell.left()).arg(cell.right())));
            QVERIFY(strip->isVisible());
        }

        // Scrolled fully left, the pinned actions take clicks and give the actions' tooltips.
        view.horizontalScrollBar()->setValue(0);
        QSignalSpy spy(&view, &RecordTableView::actionTriggered);
        const int headerHeight = strip->height() - view.viewport()->height();
        const QRect row1(0, headerHeight + view.rowViewportPosition(1), strip->width(), view.rowHeight(1));
        QTest::mouseClick(strip, Qt::LeftButton, {}, RecordTableDelegate::actionRect(row1, 2).center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("deleteButton"));
        QCOMPARE(spy.last().at(1).toInt(), 1);
        const QRect row0(0, headerHeight + view.rowViewportPosition(0), strip->width(), view.rowHeight(0));
        QTest::mouseClick(strip, Qt::LeftButton, {}, RecordTableDelegate::actionRect(row0, 1).center());  // disabled: nothing
        QCOMPARE(spy.count(), 1);
        // The keyboard reaches them without scrolling sideways (the row's last used action first).
        view.setFocus();
        view.setCurrentIndex(model->index(1, actions));
        QCOMPARE(view.horizontalScrollBar()->value(), 0);
        QTest::keyClick(&view, Qt::Key_Left);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("accountButton"));
        QCOMPARE(view.horizontalScrollBar()->value(), 0);

        view.resize(900, 300);
        QTRY_VERIFY_WITH_TIMEOUT(!view.actionsPinned(), 10000);
    }

    void rowActionsByMouseAndKeyboard()
    {
        RecordTableView view;
        auto *model = makeModel(&view);
        model->setRecords({{QStringLiteral("Aysel"), {}, true}, {QStringLiteral("Ali"), {}, false}});
        view.setModel(model);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy spy(&view, &RecordTableView::actionTriggered);
        auto last = [&] { return spy.last().at(0).toString() + QLatin1Char('@') + QString::number(spy.last().at(1).toInt()); };
        const int actionsColumn = model->actionsColumn();

        // Mouse: a click on an enabled action triggers it; on a disabled one nothing happens.
        const QRect cell1 = view.visualRect(model->index(1, actionsColumn));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(cell1, 2).center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(last(), QStringLiteral("deleteButton@1"));
        const QRect cell0 = view.visualRect(model->index(0, actionsColumn));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(cell0, 1).center());
        QCOMPARE(spy.count(), 1);

        // Keyboard: from the name cell, Right reaches the actions; Right skips the disabled one.
        view.setFocus();
        view.setCurrentIndex(model->index(0, 1));
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.currentIndex().column(), actionsColumn);
        QCOMPARE(view.recordDelegate()->focusedAction(), 0);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(last(), QStringLiteral("editButton@0"));
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.recordDelegate()->focusedAction(), 2);
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(last(), QStringLiteral("deleteButton@0"));
        QTest::keyClick(&view, Qt::Key_Right);  // nothing further right: stays
        QCOMPARE(view.recordDelegate()->focusedAction(), 2);
        QCOMPARE(view.currentIndex().column(), actionsColumn);
        QTest::keyClick(&view, Qt::Key_Left);
        QTest::keyClick(&view, Qt::Key_Left);  // past the first action: leaves the cell
        QCOMPARE(view.currentIndex().column(), actionsColumn - 1);
        // The next row's account action is enabled and reachable.
        view.setCurrentIndex(model->index(1, actionsColumn));
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Enter);
        QCOMPARE(last(), QStringLiteral("accountButton@1"));
        QCOMPARE(spy.count(), 4);
    }

    void searchReportsOnceAfterTypingStops()
    {
        ListToolbar bar;
        bar.setSearchPlaceholder(QStringLiteral("Ad, soyad, telefon və ya email..."));
        bar.show();
        QSignalSpy spy(&bar, &ListToolbar::searchChanged);
        QLineEdit *edit = bar.searchField()->lineEdit();
        // A second bar typed into after the first: once it reports, a delay the first bar started
        // earlier has run out as well (timers of one interval fire in the order they started).
        auto pastDelay = [] {
            ListToolbar clock;
            QSignalSpy tick(&clock, &ListToolbar::searchChanged);
            clock.searchField()->lineEdit()->setText(QStringLiteral("x"));
            return tick.wait(10000);
        };

        QTest::keyClicks(edit, QStringLiteral("Ali"));
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("Ali"));

        // Enter reports at once, and the pending delayed report does not repeat it.
        QTest::keyClicks(edit, QStringLiteral("yev"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("Aliyev"));
        QVERIFY(pastDelay());
        QCOMPARE(spy.count(), 2);

        // Emptying the box reports the empty text once.
        edit->clear();
        QVERIFY(spy.wait(10000));
        QVERIFY(pastDelay());
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last().at(0).toString(), QString());
        // Text put back from a kept query is not reported.
        bar.setSearchText(QStringLiteral("Nərgiz"));
        QVERIFY(pastDelay());
        QCOMPARE(spy.count(), 3);
    }

    void toolbarFitsWithoutOverlap_data()
    {
        // The section area is the window less the sidebar (241) and its margins (48).
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("compact");  // 1: the add button must show only its icon, 0: its text, -1: either
        QTest::newRow("1280 window") << 1280 - 241 - 48 << 0;
        QTest::newRow("960 window") << 960 - 241 - 48 << 0;
        QTest::newRow("960 window, screen margins") << 960 - 241 - 96 << -1;
        QTest::newRow("narrower: wrapped, texts kept") << 560 << 0;
        QTest::newRow("narrower still") << 300 << 1;
    }
    void toolbarFitsWithoutOverlap()
    {
        QFETCH(int, width);
        QFETCH(int, compact);
        QWidget host;
        auto *bar = new ListToolbar(&host);
        bar->setSearchPlaceholder(QStringLiteral("Ad, soyad, telefon və ya email..."));
        bar->addFilter(QStringLiteral("statusFilter"), QStringLiteral("Status"),
                       {{QStringLiteral("Hamısı"), {}}, {QStringLiteral("Dondurulmuş"), 1}});
        bar->setTotal(1234);
        bar->setAddAction(QStringLiteral("Yeni tələbə"), QStringLiteral("person_add"));
        host.resize(width, 120);
        bar->resize(width, bar->sizeHint().height());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();  // the layout requests posted by the show
        const auto parts = visibleParts(bar);
        QVERIFY(parts.size() >= 5);
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(bar->rect().contains(parts.at(i).second), qPrintable(parts.at(i).first));
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts.at(i).second.intersects(parts.at(j).second),
                         qPrintable(parts.at(i).first + QStringLiteral(" / ") + parts.at(j).first));
        }
        // The add button keeps its text while the filters can move to a row of their own; only
        // when it does not fit beside the search box does it show just its icon.
        if (compact >= 0)
            QCOMPARE(bar->isAddCompact(), compact == 1);
        QCOMPARE(bar->addButton()->text().isEmpty(), bar->isAddCompact());
        QCOMPARE(bar->addButton()->toolTip(), bar->isAddCompact() ? QStringLiteral("Yeni tələbə") : QString());
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("totalPill"))->text(), QStringLiteral("Cəmi: 1234"));
    }

    // A disabled action's reason stays its tooltip whether the button shows its text or only its
    // icon (then the text comes first).
    void actionHintSurvivesCompaction()
    {
        QWidget host;
        auto *bar = new ListToolbar(&host);
        QPushButton *single = bar->addActionButton(QStringLiteral("singleButton"), QStringLiteral("Tək müəllim"),
                                                   QStringLiteral("person"));
        bar->setAddAction(QStringLiteral("Hamısı üçün hesabla"), QStringLiteral("add"));
        single->setEnabled(false);
        bar->setActionHint(single, QStringLiteral("Əvvəlcə il və ay seçin"));
        host.resize(900, 120);
        bar->resize(900, bar->sizeHint().height());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!bar->isAddCompact());
        QCOMPARE(single->toolTip(), QStringLiteral("Əvvəlcə il və ay seçin"));
        bar->resize(bar->minimumWidth(), bar->height());
        QVERIFY(bar->isAddCompact());
        QVERIFY(single->text().isEmpty());
        QCOMPARE(single->toolTip(), QStringLiteral("Tək müəllim\nƏvvəlcə il və ay seçin"));
        bar->resize(900, bar->height());
        QVERIFY(!bar->isAddCompact());
        QCOMPARE(single->text(), QStringLiteral("Tək müəllim"));
        QCOMPARE(single->toolTip(), QStringLiteral("Əvvəlcə il və ay seçin"));
    }

    void stateViewFollowsItsSourceAndRetries()
    {
        AsyncStateView view;
        view.setContent(new QLabel(QStringLiteral("rows")));
        view.setEmptyTitle(QStringLiteral("Hələ heç bir otaq yoxdur"));
        view.resize(500, 400);
        view.show();
        FakeListSource source;
        view.bindTo(&source);
        QCOMPARE(view.page(), AsyncStateView::Page::loading);

        source.set(FakeListSource::Kind::Error, false, QStringLiteral("Şəbəkə xətası"));
        QCOMPARE(view.page(), AsyncStateView::Page::error);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("errorMessage"))->text(), QStringLiteral("Şəbəkə xətası"));
        QSignalSpy retried(&view, &AsyncStateView::retryRequested);
        view.findChild<QPushButton *>(QStringLiteral("retryButton"))->click();
        QCOMPARE(retried.count(), 1);
        QCOMPARE(source.retries, 1);

        source.set(FakeListSource::Kind::Loaded, true);
        QCOMPARE(view.page(), AsyncStateView::Page::empty);
        source.set(FakeListSource::Kind::Loaded, false);
        QCOMPARE(view.page(), AsyncStateView::Page::content);
        auto *bar = view.findChild<BusyBar *>(QStringLiteral("busyBar"));
        QVERIFY(!bar->isVisible());
        // A reload over the shown rows: the rows stay, the bar runs over them.
        source.setBusy(true);
        QCOMPARE(view.page(), AsyncStateView::Page::content);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->width(), view.content()->width());
        source.setBusy(false);
        QVERIFY(!bar->isVisible());
    }

    // The empty page of a list says "nothing yet" only when nothing narrows it; under a search
    // or a filter it says that nothing matches, and its button clears them as the user would.
    void emptyPageUnderSearchOrFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("status");   // index in the status drop-down (0: "Hamısı")
        QTest::addColumn<bool>("picked");  // a choice in the picker filter
        QTest::addColumn<bool>("noMatch");
        QTest::newRow("nothing narrows") << "" << 0 << false << false;
        QTest::newRow("blank search") << "   " << 0 << false << false;
        QTest::newRow("a search") << "Ali" << 0 << false << true;
        QTest::newRow("a status") << "" << 1 << false << true;
        QTest::newRow("a picked group") << "" << 0 << true << true;
        QTest::newRow("all of them") << "Ali" << 1 << true << true;
    }
    void emptyPageUnderSearchOrFilter()
    {
        QFETCH(QString, search);
        QFETCH(int, status);
        QFETCH(bool, picked);
        QFETCH(bool, noMatch);
        QWidget screen;
        auto *bar = new ListToolbar(&screen);
        bar->setSearchPlaceholder(QStringLiteral("Ad, soyad..."));
        bar->addFilter(QStringLiteral("statusFilter"), QStringLiteral("Status"), {{QStringLiteral("Hamısı"), {}}, {QStringLiteral("Aktiv"), 1}});
        auto *picker = new PickerField(QStringLiteral("Qrup"), QStringLiteral("Bütün qruplar"));
        picker->setEntries({{7, QStringLiteral("Riyaziyyat A-1")}});
        bar->addFilterWidget(picker);
        auto *view = new AsyncStateView(&screen);
        view->setEmptyTitle(QStringLiteral("Hələ heç bir tələbə əlavə edilməyib"));
        view->setEmptyText(QStringLiteral("Yuxarıdakı \"Yeni tələbə\" düyməsini bas"));
        view->setEmptyAction(QStringLiteral("Yeni tələbə"));
        bindEmptyToToolbar(view, bar);
        auto *layout = new QVBoxLayout(&screen);
        layout->addWidget(bar);
        layout->addWidget(view);
        screen.resize(700, 500);
        screen.show();

        QSignalSpy searched(bar, &ListToolbar::searchChanged);
        QSignalSpy filtered(bar, &ListToolbar::filterChanged);
        QSignalSpy pickedSpy(picker, &PickerField::selectionChanged);
        QTest::keyClicks(bar->searchField()->lineEdit(), search);
        QTest::keyClick(bar->searchField()->lineEdit(), Qt::Key_Return);
        bar->findChild<FormComboField *>(QStringLiteral("statusFilter"))->setCurrentIndex(status);
        if (picked)
            picker->combo()->setCurrentIndex(1);
        FakeListSource source;
        view->bindTo(&source);
        source.set(FakeListSource::Kind::Loaded, true);  // the answer to the narrowed list: nothing

        auto text = [&](const char *name) { return view->findChild<QLabel *>(QLatin1String(name))->text(); };
        auto *clear = view->findChild<QPushButton *>(QStringLiteral("clearFiltersButton"));
        auto *add = view->findChild<QPushButton *>(QStringLiteral("emptyAction"));
        QCOMPARE(view->page(), AsyncStateView::Page::empty);
        QCOMPARE(view->isShowingNoMatch(), noMatch);
        QCOMPARE(text("emptyTitle"), noMatch ? AsyncStateView::kNoMatchTitle : QStringLiteral("Hələ heç bir tələbə əlavə edilməyib"));
        QCOMPARE(text("emptyText"), noMatch ? AsyncStateView::kNoMatchText : QStringLiteral("Yuxarıdakı \"Yeni tələbə\" düyməsini bas"));
        QCOMPARE(clear->isVisible(), noMatch);
        QCOMPARE(add->isVisible(), !noMatch);
        if (!noMatch)
            return;

        searched.clear();
        filtered.clear();
        pickedSpy.clear();
        clear->click();
        QVERIFY(!bar->isFiltering());
        QCOMPARE(bar->searchText(), QString());
        QCOMPARE(searched.count(), search.trimmed().isEmpty() ? 0 : 1);
        QCOMPARE(filtered.count(), status > 0 ? 1 : 0);
        QCOMPARE(pickedSpy.count(), picked ? 1 : 0);
        source.set(FakeListSource::Kind::Loaded, true);  // the whole list is empty too
        QVERIFY(!view->isShowingNoMatch());
        QCOMPARE(text("emptyTitle"), QStringLiteral("Hələ heç bir tələbə əlavə edilməyib"));
    }

    void cardGridReflowsByWidth_data()
    {
        QTest::addColumn<int>("maxCardWidth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("rooms, wide") << 320 << 1000 << 4;
        QTest::newRow("rooms, narrow") << 320 << 600 << 2;
        QTest::newRow("rooms, one fits") << 320 << 320 << 1;
        QTest::newRow("subjects, a list") << 0 << 1000 << 1;
    }
    void cardGridReflowsByWidth()
    {
        QFETCH(int, maxCardWidth);
        QFETCH(int, width);
        QFETCH(int, columns);
        CardGrid grid;
        grid.setMaxCardWidth(maxCardWidth);
        grid.setMaxCardHeight(140);
        grid.setSpacing(12);
        QList<QWidget *> cards;
        for (int i = 0; i < 6; ++i) {
            auto *card = new QFrame;
            card->setMinimumHeight(100);
            cards << card;
        }
        grid.setCards(cards);
        grid.resize(width, 1200);  // tall enough for no scroll bar: the viewport is `width` wide
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columnCount(), columns);
        const QList<QWidget *> placed = grid.cards();
        QCOMPARE(placed.size(), 6);
        for (int i = 0; i < placed.size(); ++i) {
            const QRect r = placed.at(i)->geometry();
            if (maxCardWidth > 0)
                QVERIFY(r.width() <= maxCardWidth);
            QVERIFY(r.height() <= 140);
            QVERIFY(r.right() < grid.viewport()->width());
            for (int j = i + 1; j < placed.size(); ++j)
                QVERIFY(!r.intersects(placed.at(j)->geometry()));
        }
        const int top = placed.at(0)->geometry().top();
        for (int i = 0; i < columns; ++i)
            QCOMPARE(placed.at(i)->geometry().top(), top);
        QVERIFY(placed.at(columns)->geometry().top() > top);
    }
};

QTEST_MAIN(TstListKit)
#include "tst_list_kit.moc"
