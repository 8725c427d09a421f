/*
 * Shows a small button while the update check reports a newer version. Each change of the watched
 * value runs refresh(), which hides the button or redraws it in the warning or danger style. A
 * click hands the same data to a new UpdateDialog.
 */
#include "features/update/update_badge.h"

#include "features/update/update_dialog.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"

#include <QTimer>

namespace dersova {

UpdateBadge::UpdateBadge(AsyncValue<AppUpdateInfo> *value, QWidget *parent) : QToolButton(parent), m_value(value)
{
    setObjectName(QStringLiteral("updateBadge"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(16, 16));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &UpdateBadge::openDialog);
    // The value may be null; refresh() below then just hides the button. That call also picks up a
    // result that was there before the connection was made.
    if (value) {
        connect(value, &AsyncValueBase::changed, this, &UpdateBadge::refresh);
        value->ensureStarted();
    }
    refresh();
}

QString UpdateBadge::badgeText(const AppUpdateInfo &info)
{
    if (info.isCritical)
        return QStringLiteral("Vacib yenilənmə!");
    return QStringLiteral("Yenilənmə var (v") + info.latest.value_or(QString()) + QStringLiteral(")");
}

QSize UpdateBadge::sizeHint() const
{
    return isHidden() ? QSize(0, 0) : QToolButton::sizeHint();
}

void UpdateBadge::refresh()
{
    // m_value is a guarded pointer and turns null if the watched object is destroyed, so it is
    // tested before each use.
    const bool show = m_value && m_value->hasData() && m_value->value()->hasUpdate;
    if (!show) {
        setVisible(false);
        return;
    }
    if (!parentWidget()) {
        // Not placed yet: showing now would open it as a window of its own.
        QTimer::singleShot(0, this, &UpdateBadge::refresh);
        return;
    }
    const AppUpdateInfo &info = *m_value->value();
    const QColor color = fixedColor(info.isCritical ? FixedColors::danger : FixedColors::warning);
    setIcon(Icons::icon(info.isCritical ? QStringLiteral("priority_high") : QStringLiteral("system_update"), color, 16));
    setText(badgeText(info));
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: 4px 8px; }"
                                 "QToolButton:hover { background: rgba(%2,%3,%4,0.10); border-radius: 8px; }")
                      .arg(color.name())
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue()));
    setVisible(true);
    // The size hint was zero while hidden, so the layout has to ask for it again.
    updateGeometry();
}

// Public, so it can run without a click and checks for data itself.
void UpdateBadge::openDialog()
{
    if (!m_value || !m_value->value())
        return;
    // The dialog gets its information from the value at this moment. open() returns at once, so
    // the dialog lives on the heap and deletes itself when closed.
    auto *dialog = new UpdateDialog(*m_value->value(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace dersova
