/*
 * Shows the connectivity status as a coloured pill with a label and a tooltip, and turns a click
 * on the pill into a new check. The constructor wires the click to the given callback and the
 * stream's change signal to refresh(), which reads the stream's current value and redraws the pill
 * from it. create() starts the container's synchronisation and takes both the stream and the
 * service behind the callback from the container.
 */
#include "features/dashboard/connectivity_indicator.h"

#include "app/app_container.h"
#include "features/dashboard/status_pill.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>

namespace dersova {

ConnectivityIndicator::ConnectivityIndicator(StreamValue<ConnectivityStatus> *status, std::function<void()> checkNow,
                                             QWidget *parent)
    : QWidget(parent), m_status(status), m_checkNow(std::move(checkNow)), m_pill(new StatusPill)
{
    setObjectName(QStringLiteral("connectivityIndicator"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_pill);
    connect(m_pill, &StatusPill::clicked, this, [this] {
        if (m_checkNow)
            m_checkNow();
    });
    if (status)
        connect(status, &StreamValueBase::changed, this, &ConnectivityIndicator::refresh);
    // The signal reports later changes, so the value the stream already holds is drawn here.
    refresh();
}

ConnectivityIndicator *ConnectivityIndicator::create(AppContainer &container, QWidget *parent)
{
    container.startSynchronisation();
    ConnectivityService *service = container.connectivityService();
    // The indicator keeps the callback and may outlive the service; the pointer then turns null
    // and a click does nothing.
    QPointer<ConnectivityService> guard(service);
    return new ConnectivityIndicator(container.connectivityStatus(), [guard] {
        if (guard)
            guard->checkNow();
    }, parent);
}

void ConnectivityIndicator::refresh()
{
    // With no stream, or one already destroyed, the pill falls back to offline.
    const ConnectivityStatus s = m_status ? m_status->value() : ConnectivityStatus::offline;
    switch (s) {
    case ConnectivityStatus::online:
        m_pill->set(fixedColor(FixedColors::success), StatusPill::Mark::dot, {}, QStringLiteral("Online"),
                    QStringLiteral("İnternet və server bağlantısı var. Yoxlamaq üçün kliklə."));
        break;
    case ConnectivityStatus::serverUnreachable:
        m_pill->set(fixedColor(FixedColors::warning), StatusPill::Mark::dot, {}, QStringLiteral("Server yoxdur"),
                    QStringLiteral("İnternet var amma server cavab vermir. Yoxlamaq üçün kliklə."));
        break;
    case ConnectivityStatus::offline:
        m_pill->set(fixedColor(FixedColors::danger), StatusPill::Mark::dot, {}, QStringLiteral("Offline"),
                    QStringLiteral("İnternet yoxdur. Yoxlamaq üçün kliklə."));
        break;
    }
}

QString ConnectivityIndicator::label() const { return m_pill->label(); }
QString ConnectivityIndicator::tooltip() const { return m_pill->toolTip(); }

} // namespace dersova
