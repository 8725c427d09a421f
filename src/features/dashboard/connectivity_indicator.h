#pragma once
// The top-bar pill that shows whether the server can be reached; a click checks again.
#include "app/async_value.h"
#include "sync/connectivity_service.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace dersova {

class AppContainer;
class StatusPill;

class ConnectivityIndicator : public QWidget {
    Q_OBJECT
public:
    // status: the latest connectivity status; checkNow: what a click runs.
    ConnectivityIndicator(StreamValue<ConnectivityStatus> *status, std::function<void()> checkNow, QWidget *parent = nullptr);
    // Made from the container: creates (and so starts) the synchronisation services.
    static ConnectivityIndicator *create(AppContainer &container, QWidget *parent = nullptr);

    QString label() const;
    QString tooltip() const;
    StatusPill *pill() const { return m_pill; }

private:
    void refresh();

    QPointer<StreamValue<ConnectivityStatus>> m_status;
    std::function<void()> m_checkNow;
    StatusPill *m_pill;
};

} // namespace dersova
