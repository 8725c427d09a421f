#pragma once
// A value that is loaded asynchronously and then cached: loading, data or error.
//
// The loader runs once, when the value is first watched or read. invalidate() drops the cached
// result and runs the loader again; an answer of an older run that arrives later is ignored.
// Watchers connect to changed(), which is emitted on every state change.
#include "core/errors/failures.h"
#include "core/utils/signal_or_end.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dersova {

class AsyncValueBase : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Data, Error };

    explicit AsyncValueBase(QObject *parent = nullptr) : QObject(parent) {}

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasData() const { return m_status == Status::Data; }
    bool hasError() const { return m_status == Status::Error; }
    // The error of the last run: a Failure (its concrete class kept) or another exception.
    std::exception_ptr error() const { return m_error; }
    // The Failure of the last run, or null when the error was not a Failure (or there is none).
    const Failure *failure() const { return m_failure.get(); }
    std::shared_ptr<const Failure> sharedFailure() const { return m_failure; }
    // The text to show for the error: a Failure's message, else the exception's text.
    QString errorMessage() const { return m_errorText; }
    // How many times the loader has been started (for tests and diagnostics).
    int loadCount() const { return m_loadCount; }

    // Starts the loader when it has never run. Watching a value means calling this.
    virtual void ensureStarted() = 0;
    // Drops the cached result and loads again.
    virtual void invalidate() = 0;
    // Drops the cached result (and error) without loading: the value is back to never started,
    // and the next watch loads it afresh. A run still in flight is ignored when it ends.
    virtual void forget() = 0;

Q_SIGNALS:
    void changed();

protected:
    Status m_status = Status::Loading;
    // Records the error of a run (keeps a copy of a Failure with its concrete class).
    void setError(std::exception_ptr error);
    void clearError();

    std::exception_ptr m_error;
    std::shared_ptr<const Failure> m_failure;
    QString m_errorText;
    int m_loadCount = 0;
    quint64 m_generation = 0;
};

template<typename T>
class AsyncValue : public AsyncValueBase {
public:
    using Loader = std::function<QCoro::Task<T>()>;

    explicit AsyncValue(Loader loader, QObject *parent = nullptr)
        : AsyncValueBase(parent), m_loader(std::move(loader))
    {
    }

    // The cached data (none while loading or after an error).
    const std::optional<T> &value() const { return m_value; }
    // The data, or the given fallback.
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    void ensureStarted() override
    {
        if (m_loadCount == 0 || m_forgotten)
            start();
    }

    void forget() override
    {
        if (m_loadCount == 0 || m_forgotten)
            return;
        ++m_generation;
        m_forgotten = true;
        m_value.reset();
        clearError();
        m_status = Status::Loading;
        Q_EMIT changed();
    }

    void invalidate() override
    {
        m_value.reset();
        clearError();
        m_status = Status::Loading;
        start();
        Q_EMIT changed();
    }

    // Waits for the current run (starting it when needed) and returns its data, or throws its error.
    QCoro::Task<T> result()
    {
        QPointer<AsyncValueBase> self(this);
        ensureStarted();
        while (self && self->isLoading()) {
            // Also resumed when the value is destroyed meanwhile (qCoro() would wait for ever).
            SignalOrEnd changed(self.data(), &AsyncValueBase::changed);
            co_await changed;
        }
        if (!self)
            throw UnknownFailure(QStringLiteral("Dəyər artıq mövcud deyil"));
        if (m_error)
            std::rethrow_exception(m_error);
        T copy = *m_value;  // co_return moves from an lvalue: hand out a copy, keep the cache
        co_return copy;
    }

private:
    void start()
    {
        m_forgotten = false;
        ++m_loadCount;
        const quint64 generation = ++m_generation;
        run(generation);
    }

    QCoro::Task<void> run(quint64 generation)
    {
        QPointer<AsyncValueBase> self(this);
        std::optional<T> data;
        std::exception_ptr error;
        try {
            data = co_await m_loader();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || generation != m_generation)
            co_return;  // gone, or a newer run has started
        if (error) {
            setError(error);
            m_value.reset();
            m_status = Status::Error;
        } else {
            m_value = std::move(data);
            clearError();
            m_status = Status::Data;
        }
        Q_EMIT changed();
    }

    Loader m_loader;
    std::optional<T> m_value;
    bool m_forgotten = false;
};

// The latest value of a stream: a current value plus a change signal.
class StreamValueBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

template<typename T>
class StreamValue : public StreamValueBase {
public:
    explicit StreamValue(T initial, QObject *parent = nullptr) : StreamValueBase(parent), m_value(std::move(initial)) {}

    const T &value() const { return m_value; }
    // True once the stream has delivered a value of its own (before that, the initial one shows).
    bool hasStreamValue() const { return m_received; }
    void push(T value)
    {
        m_received = true;
        const bool same = (value == m_value);
        m_value = std::move(value);
        if (!same)
            Q_EMIT changed();
    }

private:
    T m_value;
    bool m_received = false;
};

} // namespace dersova
