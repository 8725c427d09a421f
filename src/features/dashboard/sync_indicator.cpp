/*
 * Turns three watched values, the push state, the pending count and the pull status, into one pill
 * and lets presses on it start a push or a pull. A change in a value runs refresh(), which reads
 * them afresh, records the chosen view in m_shown and sets up the pill. The press handlers look at
 * m_shown first, so what the pill shows also decides whether a press does anything. The coroutines
 * behind them await a function from Sources and report the outcome in a short bar. create() fills
 * the sources from the container; a null stream counts as idle or zero.
 */
#include "features/dashboard/sync_indicator.h"

#include "app/app_container.h"
#include "features/dashboard/status_pill.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>

namespace dersova {

namespace {
constexpr QRgb kPullBarColor = 0xFF4F46E5;
}

SyncIndicator::SyncIndicator(Sources sources, QWidget *parent)
    : QWidget(parent), m_sources(std::move(sources)), m_pill(new StatusPill)
{
    setObjectName(QStringLiteral("syncIndicator"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_pill);
    // Presses count in the push view; while the pill shows a running pull they are ignored, which
    // matches the arrow cursor refresh() sets then.
    connect(m_pill, &StatusPill::clicked, this, [this] {
        if (m_shown == Shown::push)
            syncByHand();
    });
    connect(m_pill, &StatusPill::longPressed, this, [this] {
        if (m_shown == Shown::push)
            pullByHand();
    });
    // The streams carry different value types, so they are cast to their common base; its changed
    // signal is enough, as refresh() reads the values itself.
    for (StreamValueBase *s : {static_cast<StreamValueBase *>(m_sources.state), static_cast<StreamValueBase *>(m_sources.pending),
                               static_cast<StreamValueBase *>(m_sources.pull)}) {
        if (s)
            connect(s, &StreamValueBase::changed, this, &SyncIndicator::refresh);
    }
    refresh();
}

SyncIndicator *SyncIndicator::create(AppContainer &container, QWidget *parent)
{
    container.startSynchronisation();
    QPointer<SyncEngine> push(container.syncEngine());
    QPointer<PullEngine> pull(container.pullEngine());
    Sources s;
    s.state = container.syncState();
    s.pending = container.pendingOperationsCount();
    s.pull = container.pullStatus();
    // The captures live in the function object, not in the coroutine frame, so they must not be
    // read after the await. The QPointer turns a press after the engine is gone into a default
    // result.
    s.syncNow = [push]() -> QCoro::Task<SyncResult> {
        if (!push)
            co_return SyncResult{};
        co_return co_await push->syncNow();
    };
    s.pullNow = [pull]() -> QCoro::Task<PullResult> {
        if (!pull)
            co_return PullResult{};
        co_return co_await pull->pullNow();
    };
    return new SyncIndicator(std::move(s), parent);
}

QString SyncIndicator::syncResultText(const SyncResult &r)
{
    if (r.total <= 0)
        return {};
    QString text = QStringLiteral("Sync: ") + QString::number(r.succeeded) + QLatin1Char('/') + QString::number(r.total)
        + QStringLiteral(" uğurlu");
    if (r.failed >= 1)
        text += QStringLiteral(" (") + QString::number(r.failed) + QStringLiteral(" xəta)");
    return text;
}

QString SyncIndicator::pullResultText(const PullResult &r)
{
    return QStringLiteral("Pull: ") + QString::number(r.changed) + QStringLiteral(" dəyişiklik, ") + QString::number(r.deleted)
        + QStringLiteral(" silinmiş");
}

void SyncIndicator::refresh()
{
    const SyncState state = m_sources.state ? m_sources.state->value() : SyncState::idle;
    // A negative count is treated as an empty queue.
    const int n = m_sources.pending ? qMax(0, m_sources.pending->value()) : 0;
    const PullStatus pull = m_sources.pull ? m_sources.pull->value() : PullStatus::idle;
    const QString count = QString::number(n);

    // Waiting operations keep the pill visible even when nothing runs: n = 2 with both states idle
    // goes on to "2 pending".
    if (n == 0 && state == SyncState::idle && pull == PullStatus::idle) {
        m_shown = Shown::nothing;
        m_pill->hide();
        m_pill->setToolTip(QString());
        return;
    }
    m_pill->show();
    // With n = 3 a running pull does not take this branch, so the waiting changes stay visible and
    // can be clicked.
    if (pull == PullStatus::pulling && n == 0) {
        m_shown = Shown::pull;
        m_pill->set(fixedColor(FixedColors::indigo), StatusPill::Mark::ring, {}, QStringLiteral("Pull..."), QString());
        m_pill->setCursor(Qt::ArrowCursor);
        return;
    }
    m_shown = Shown::push;
    m_pill->setCursor(Qt::PointingHandCursor);
    switch (state) {
    case SyncState::idle:
        // n can still be 0 here, when the pull status is neither idle nor pulling.
        m_pill->set(fixedColor(FixedColors::success), StatusPill::Mark::icon, QStringLiteral("cloud_done"),
                    n == 0 ? QStringLiteral("Sync OK") : count + QStringLiteral(" pending"),
                    QStringLiteral("Bütün dəyişikliklər sinxronlaşdırılıb"));
        break;
    case SyncState::syncing:
        m_pill->set(AppTheme::current().brandColor, StatusPill::Mark::ring, {}, QStringLiteral("Sync..."),
                    QStringLiteral("Sinxronlaşma davam edir..."));
        break;
    case SyncState::pendingOffline:
        m_pill->set(fixedColor(FixedColors::warning), StatusPill::Mark::icon, QStringLiteral("cloud_off"),
                    count + QStringLiteral(" gözləyir"),
                    count + QStringLiteral(" dəyişiklik online olanda göndəriləcək. Kliklə manuel sync."));
        break;
    case SyncState::error:
        m_pill->set(fixedColor(FixedColors::danger), StatusPill::Mark::icon, QStringLiteral("sync_problem"),
                    QStringLiteral("Sync xətası (") + count + QStringLiteral(")"),
                    QStringLiteral("Sync xətası. Yenidən cəhd üçün kliklə."));
        break;
    }
}

// The pill keeps its last label while hidden, so the view is checked first.
QString SyncIndicator::label() const { return m_shown == Shown::nothing ? QString() : m_pill->label(); }
QString SyncIndicator::tooltip() const { return m_pill->toolTip(); }

QCoro::Task<void> SyncIndicator::syncByHand()
{
    if (!m_sources.syncNow)
        co_return;
    QPointer<SyncIndicator> self(this);
    SyncResult result;
    try {
        result = co_await m_sources.syncNow();
    } catch (...) {
        co_return;
    }
    // The indicator may be destroyed during the await, so self is tested before a member is used.
    if (!self || !self->isVisible() || result.total <= 0)
        co_return;
    const QColor color = fixedColor(result.failed > 0 ? FixedColors::warning : FixedColors::success);
    showStatusBar(this, syncResultText(result), color, 2000);
}

QCoro::Task<void> SyncIndicator::pullByHand()
{
    if (!m_sources.pullNow)
        co_return;
    QPointer<SyncIndicator> self(this);
    PullResult result;
    try {
        result = co_await m_sources.pullNow();
    } catch (...) {
        co_return;
    }
    // Here the success flag decides, not a count: a pull that changed nothing still gets its bar.
    if (!self || !self->isVisible() || !result.success)
        co_return;
    showStatusBar(this, pullResultText(result), QColor::fromRgba(kPullBarColor), 2000);
}

} // namespace dersova
