#pragma once
// The top-bar control that appears when a newer version exists; a click opens UpdateDialog.
#include "app/async_value.h"
#include "features/update/app_update_info.h"

#include <QPointer>
#include <QToolButton>

namespace dersova {

class UpdateBadge : public QToolButton {
    Q_OBJECT
public:
    // Watches the value of the update check; hidden (zero size) until it reports an update.
    explicit UpdateBadge(AsyncValue<AppUpdateInfo> *value, QWidget *parent = nullptr);

    // "Vacib yenilənmə!" or "Yenilənmə var (v<latest>)".
    static QString badgeText(const AppUpdateInfo &info);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void openDialog();

private:
    void refresh();

    QPointer<AsyncValue<AppUpdateInfo>> m_value;
};

} // namespace dersova
