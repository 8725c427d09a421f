/*
 * Shows short messages one at a time in each window. The static functions record the message, find
 * or create the SnackBarHost of the widget's window and queue it there. The host builds a bar when
 * none is showing, places it and starts a timer; the timeout or a click on the bar calls next(),
 * which removes that bar and takes the following one from the queue. The last-message record is
 * shared by the whole program, while queue, timer and current bar belong to one window.
 */
#include "ui/widgets/snack_bar.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace dersova {

namespace {

// The static lives inside the function, so it is created on first use and is one record for all
// windows.
std::optional<SnackBar::Shown> &lastShownRecord()
{
    static std::optional<SnackBar::Shown> value;
    return value;
}

// Pixels to the bottom edge, or to the top edge when the window is a dialog.
constexpr int bottomMargin = 24;
constexpr int sideMargin = 16;
constexpr int maxWidth = 560;

} // namespace

// One per window: the queue of bars and the bar on screen.
class SnackBarHost : public QObject
{
public:
    // The host is a child of the window, so it and its waiting messages go away with the window.
    // The event filter lets it reposition the bar on resize.
    explicit SnackBarHost(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("snackBarHost"));
        window->installEventFilter(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::next);
    }

    static SnackBarHost *forWindow(QWidget *window)
    {
        // SnackBarHost has no Q_OBJECT, so findChild can't tell it from other QObjects by type.
        // The lookup rests on the object name, which no other direct child of the window may use.
        if (auto *h = window->findChild<SnackBarHost *>(QStringLiteral("snackBarHost"), Qt::FindDirectChildrenOnly))
            return h;
        return new SnackBarHost(window);
    }

    void enqueue(const SnackBar::Shown &bar)
    {
        m_queue.enqueue(bar);
        // A null m_current means nothing is showing. Otherwise the message waits until the timer
        // or a click reaches it.
        if (!m_current)
            next();
    }

    SnackBar *current() const { return m_current; }

    void dismissCurrent()
    {
        m_timer.stop();
        next();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void next()
    {
        if (m_current) {
            m_current->hide();
            // next() can run inside the bar's own mousePressEvent, through dismissCurrent(), so
            // the bar must outlive this call. It is hidden at once and deleted later.
            m_current->deleteLater();
            // Cleared by hand because the QPointer would stay set until the deferred deletion, and
            // enqueue() would take the bar for one still showing.
            m_current = nullptr;
        }
        if (m_queue.isEmpty())
            return;
        const SnackBar::Shown bar = m_queue.dequeue();
        m_current = new SnackBar(m_window, bar.kind, bar.text);
        place();
        m_current->show();
        m_current->raise();
        // A negative duration counts as 0, which ends the bar on the next pass of the event loop.
        m_timer.start(qMax(0, bar.durationMs));
    }

    void place()
    {
        if (!m_current)
            return;
        // A window 400 wide leaves 368 for the bar, one 1000 wide is capped at 560, and a very
        // narrow one still gets 120.
        const int available = qMax(120, m_window->width() - 2 * sideMargin);
        const int w = qMin(maxWidth, available);
        m_current->setFixedWidth(w);
        m_current->adjustSize();
        // The text wraps, so the height depends on the width. heightForWidth() returns -1 when a
        // layout has no such dependency, and the size hint is used then.
        const int h = m_current->heightForWidth(w) > 0 ? m_current->heightForWidth(w) : m_current->sizeHint().height();
        // In a dialog the bar goes to the top edge, so it never lies over the dialog's buttons.
        const bool dialog = qobject_cast<QDialog *>(m_window) != nullptr;
        const int y = dialog ? bottomMargin : m_window->height() - h - bottomMargin;
        m_current->setGeometry((m_window->width() - w) / 2, y, w, h);
        m_current->raise();
    }

    QWidget *m_window;
    QQueue<SnackBar::Shown> m_queue;
    // Becomes null by itself if the bar is destroyed by something other than next().
    QPointer<SnackBar> m_current;
    QTimer m_timer;
};

SnackBar::SnackBar(QWidget *window, SnackKind kind, const QString &text)
    : QFrame(window)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("snackBar"));
    // Exposes the kind as text, so a style sheet can select on it.
    setProperty("kind", QLatin1String(kindName(kind)));
    setAttribute(Qt::WA_StyledBackground, true);
    setCursor(Qt::PointingHandCursor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("snackBarIcon"));
    const QString iconName = kind == SnackKind::success ? QStringLiteral("check_circle")
        : kind == SnackKind::error                       ? QStringLiteral("error_outline")
        : kind == SnackKind::info                        ? QStringLiteral("info")
                                                         : QStringLiteral("warning");
    icon->setPixmap(Icons::pixmap(iconName, fixedColor(FixedColors::white), 20));
    icon->setFixedSize(20, 20);
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("snackBarText"));
    m_text->setWordWrap(true);
    // Markup characters in a message appear literally instead of being read as rich text.
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text, 1);
}

QString SnackBar::text() const { return m_text->text(); }

const char *SnackBar::kindName(SnackKind kind)
{
    switch (kind) {
    case SnackKind::success: return "success";
    case SnackKind::error: return "error";
    case SnackKind::warning: return "warning";
    case SnackKind::info: return "info";
    }
    // Reached only for a value outside the enumerators.
    return "success";
}

void SnackBar::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // A click dismisses the bar early.
    if (auto *host = parentWidget()->findChild<SnackBarHost *>(QStringLiteral("snackBarHost"), Qt::FindDirectChildrenOnly))
        host->dismissCurrent();
}

void SnackBar::showMessage(QWidget *anyWidgetInWindow, SnackKind kind, const QString &text, int durationMs)
{
    const Shown bar{text, kind, durationMs};
    // Recorded before the null check, so lastShown() also reports messages that had no window to
    // appear in.
    lastShownRecord() = bar;
    if (!anyWidgetInWindow)
        return;
    QWidget *window = anyWidgetInWindow->window();
    SnackBarHost::forWindow(window)->enqueue(bar);
}

void SnackBar::success(QWidget *w, const QString &text, int durationMs) { showMessage(w, SnackKind::success, text, durationMs); }
void SnackBar::error(QWidget *w, const QString &text, int durationMs) { showMessage(w, SnackKind::error, text, durationMs); }
void SnackBar::warning(QWidget *w, const QString &text, int durationMs) { showMessage(w, SnackKind::warning, text, durationMs); }
void SnackBar::info(QWidget *w, const QString &text, int durationMs) { showMessage(w, SnackKind::info, text, durationMs); }

std::optional<SnackBar::Shown> SnackBar::lastShown() { return lastShownRecord(); }
void SnackBar::clearLastShown() { lastShownRecord().reset(); }

SnackBar *SnackBar::current(QWidget *anyWidgetInWindow)
{
    if (!anyWidgetInWindow)
        return nullptr;
    // A pure lookup: unlike forWindow(), it creates no host in a window that has shown nothing
    // yet.
    auto *host = anyWidgetInWindow->window()->findChild<SnackBarHost *>(QStringLiteral("snackBarHost"),
                                                                        Qt::FindDirectChildrenOnly);
    return host ? host->current() : nullptr;
}

} // namespace dersova
