#pragma once
// A start-up check for scripts and benchmarks: waits until the router shows the sign-in page and
// that page has painted its first frame, then ends the event loop with 0. Reaching the dashboard
// instead (a stored session) ends it with 3, and nothing painted within the time limit with 1.
// One line on standard output says which.
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace dersova {

class Router;

class FirstFrameProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 60000;

    explicit FirstFrameProbe(Router *router, int timeoutMs = defaultTimeoutMs, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(const QString &location);
    void finish(int code, const char *message);

    QPointer<Router> m_router;
    QPointer<QWidget> m_watched;
    QTimer m_deadline;
    bool m_done = false;
};

} // namespace dersova
