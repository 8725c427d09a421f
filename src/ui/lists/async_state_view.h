#pragma once
// The body of a list screen by the state of its data: loading (a spinner), error (the message
// and "Yenidən cəhd et"), empty (an icon, a title, a line and an optional button) or the content.
// While a reload runs over data already shown, a thin moving bar runs along the content's top.
//
// Plain setters drive it; bindTo() follows a list state holder instead:
//   view->bindTo(controller);   // kind(), errorText(), isBusy(), isEmpty(), retry(),
//                               // stateChanged(), busyChanged(bool)
// An empty list under an active search or filter is no empty centre: the empty page then says
// that nothing matches and offers to clear them (setFilterProbe, or bindEmptyToToolbar in
// list_binding.h).
// Child object names (for tests): "loadingView", "errorView", "errorMessage", "retryButton",
// "emptyView", "emptyIcon", "emptyTitle", "emptyText", "emptyAction", "clearFiltersButton",
// "contentView", "busyBar".
#include "ui/widgets/animated_widget.h"

#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace dersova {

// A thin indeterminate progress line (brand colour), painted.
class BusyBar : public AnimatedWidget {
    Q_OBJECT
public:
    explicit BusyBar(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {100, 3}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class AsyncStateView : public QWidget {
    Q_OBJECT
public:
    enum class Page { loading, error, empty, content };

    explicit AsyncStateView(QWidget *parent = nullptr);

    // The widget shown for data (a table, a card grid ...). The view takes ownership; a previous
    // content widget is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The empty page: the icon (a name under :/icons), the title and the line under it.
    void setEmptyIcon(const QString &iconName);
    void setEmptyTitle(const QString &title);
    void setEmptyText(const QString &text);
    // A filled button under the texts (e.g. "Birinci fənni əlavə et"); emits emptyActionTriggered().
    // An empty text removes it.
    void setEmptyAction(const QString &text, const QString &iconName = QStringLiteral("add"));

    // Asked each time the empty page is shown: true while a search or filter narrows the list.
    // The page then reads kNoMatchTitle / kNoMatchText with the button kClearFiltersText (which
    // emits clearFiltersRequested()) instead of its own texts and button.
    void setFilterProbe(std::function<bool()> probe);
    bool isShowingNoMatch() const { return m_noMatch; }
    static const QString kNoMatchTitle;
    static const QString kNoMatchText;
    static const QString kClearFiltersText;

    void showLoading();
    void showError(const QString &message);
    void showEmpty();
    void showContent();
    // The moving bar over the content while a reload runs (shown only on the content page).
    void setBusy(bool busy);

    Page page() const { return m_page; }
    bool isBusy() const { return m_busy; }
    QString errorText() const;

    // Follows `source` from now on: the page from kind() (Loading / Loaded / Error) and isEmpty(),
    // the error text, the bar from isBusy(); "Yenidən cəhd et" calls source->retry().
    // The source's kind() returns an enumeration with the enumerators Loading, Loaded and Error.
    template<typename Source>
    void bindTo(Source *source)
    {
        auto sync = [this, source] {
            using Kind = decltype(source->kind());
            const Kind kind = source->kind();
            if (kind == Kind::Error)
                showError(source->errorText());
            else if (kind == Kind::Loading)
                showLoading();
            else if (source->isEmpty())
                showEmpty();
            else
                showContent();
            setBusy(source->isBusy());
        };
        connect(source, &Source::stateChanged, this, sync);
        connect(source, &Source::busyChanged, this, [this](bool busy) { setBusy(busy); });
        connect(this, &AsyncStateView::retryRequested, source, [source] { source->retry(); });
        sync();
    }

signals:
    // "Yenidən cəhd et" was pressed.
    void retryRequested();
    // The empty page's button was pressed.
    void emptyActionTriggered();
    // "Axtarışı təmizlə" on the empty page of a narrowed list was pressed.
    void clearFiltersRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPage(Page page);
    void restyle();
    void placeBusyBar();
    void applyEmptyTexts();

    Page m_page = Page::loading;
    bool m_busy = false;
    QString m_emptyIconName;
    QStackedWidget *m_stack;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    QLabel *m_errorIcon;
    QLabel *m_errorMessage;
    QPushButton *m_retry;
    QWidget *m_emptyPage;
    QLabel *m_emptyIcon;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QPushButton *m_emptyAction = nullptr;
    QPushButton *m_clearFilters;
    QString m_ownEmptyTitle;
    QString m_ownEmptyText;
    std::function<bool()> m_filterProbe;
    bool m_noMatch = false;
    QWidget *m_contentPage;
    QWidget *m_content = nullptr;
    BusyBar *m_busyBar;
};

} // namespace dersova
