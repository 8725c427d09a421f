#pragma once
// Waits for one emission of a signal, or for the end of its sender.
//
// QCoro's qCoro(sender, &Class::signal) resumes the waiter only when the signal comes: when the
// sender is destroyed first, the waiting coroutine is never resumed and its frame (with all it
// holds) is left behind. Here the sender's end resumes the waiter as well; `co_await` answers
// true when the signal came, false when the sender went. The signal resumes the waiter after the
// emission, as qCoro() does. The end resumes it at once (EndResume::now: a plain QObject's
// pointers are already null then), or from the event loop (EndResume::later, for a widget:
// QWidget emits destroyed while pointers to it still point at the dying object; at the latest
// when the application object goes).
// Keep it in a named local: g++ 12 destroys a temporary awaited in a co_await expression twice.
//   SignalOrEnd changed(value, &AsyncValueBase::changed);
//   if (!co_await changed) { ... the value is gone ... }
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

namespace dersova {

enum class EndResume { now, later };

template<typename Sender, typename Signal>
class SignalOrEnd {
public:
    SignalOrEnd(Sender *sender, Signal signal, EndResume end = EndResume::now)
        : m_sender(sender), m_signal(signal), m_end(end)
    {
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Shared with the connections: a queued emission may still arrive after the waiter was
        // resumed (and its frame, this object with it, is gone); it then does nothing.
        auto done = std::make_shared<bool>(false);
        QObject *sender = m_sender.data();
        m_fired = QObject::connect(
            static_cast<Sender *>(sender), m_signal, sender,
            [this, waiter, done] {
                if (std::exchange(*done, true))
                    return;
                QObject::disconnect(m_gone);
                m_came = true;
                waiter.resume();
            },
            Qt::QueuedConnection);
        m_gone = QObject::connect(sender, &QObject::destroyed, [this, waiter, done] {
            if (std::exchange(*done, true))
                return;
            QObject::disconnect(m_fired);
            QObject *app = QCoreApplication::instance();
            if (m_end == EndResume::now || !app) {
                waiter.resume();
                return;
            }
            // From the event loop; or when the application ends before the loop runs again.
            auto resumed = std::make_shared<bool>(false);
            auto once = [waiter, resumed] {
                if (!std::exchange(*resumed, true))
                    waiter.resume();
            };
            QMetaObject::invokeMethod(app, once, Qt::QueuedConnection);
            QObject::connect(app, &QObject::destroyed, once);
        });
    }
    bool await_resume() const noexcept { return m_came; }

private:
    QPointer<QObject> m_sender;
    Signal m_signal;
    EndResume m_end;
    bool m_came = false;
    QMetaObject::Connection m_fired;
    QMetaObject::Connection m_gone;
};

} // namespace dersova
