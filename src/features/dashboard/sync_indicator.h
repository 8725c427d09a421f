#pragma once
// The top-bar pill of the local changes waiting to be sent: hidden when nothing waits and
// nothing runs, "Pull..." while a pull runs with an empty queue, else the push state.
// Click: push now (a result bar follows); long press: pull now.
#include "app/async_value.h"
#include "sync/pull_engine.h"
#include "sync/sync_engine.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace dersova {

class AppContainer;
class StatusPill;

class SyncIndicator : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        StreamValue<SyncState> *state = nullptr;
        StreamValue<int> *pending = nullptr;
        StreamValue<PullStatus> *pull = nullptr;
        std::function<QCoro::Task<SyncResult>()> syncNow;
        std::function<QCoro::Task<PullResult>()> pullNow;
    };
    enum class Shown { nothing, pull, push };

    explicit SyncIndicator(Sources sources, QWidget *parent = nullptr);
    // Made from the container: creates (and so starts) the synchronisation services.
    static SyncIndicator *create(AppContainer &container, QWidget *parent = nullptr);

    // "Sync: 4/5 uğurlu (1 xəta)"; empty when the run took nothing.
    static QString syncResultText(const SyncResult &result);
    // "Pull: 3 dəyişiklik, 1 silinmiş"
    static QString pullResultText(const PullResult &result);

    Shown shown() const { return m_shown; }
    QString label() const;
    QString tooltip() const;
    StatusPill *pill() const { return m_pill; }

    QCoro::Task<void> syncByHand();
    QCoro::Task<void> pullByHand();

private:
    void refresh();

    Sources m_sources;
    StatusPill *m_pill;
    Shown m_shown = Shown::nothing;
};

} // namespace dersova
