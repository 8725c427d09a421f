/*
 * Chooses between the light and dark themes from a stored mode and, when asked, from the
 * platform's own scheme. A mode change and a platform notification both end in reapply(), which
 * compares the dark flag with the last one seen, restyles the program if auto-apply is on, and
 * then announces the change. Platform notifications count only in system mode. An override shared
 * by the whole process can replace the platform's answer.
 */
#include "ui/theme/theme_controller.h"

#include "ui/theme/stylesheet.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSettings>
#include <QStyleHints>
#include <QWidget>

namespace dersova {

namespace {

std::optional<bool> &darkOverride()
{
    static std::optional<bool> value;
    return value;
}

constexpr int crossFadeMs = 200;

// Covers each visible window with a picture of its old look and fades it out.
void crossFadeWindows()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Qt::Popup includes the Window bit, so the test compares the whole mask; a plain non-zero
        // test would skip ordinary windows too.
        if (!w->isVisible() || w->isMinimized() || (w->windowFlags() & Qt::Popup) == Qt::Popup
            || w->windowType() == Qt::ToolTip || w->width() <= 0 || w->height() <= 0)
            continue;
        auto *veil = new QLabel(w);
        veil->setObjectName(QStringLiteral("themeCrossFade"));
        veil->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Grabbed while the veil is still hidden and the old theme is in place, so the picture
        // shows the old look without the veil.
        veil->setPixmap(w->grab());
        veil->setGeometry(w->rect());
        auto *effect = new QGraphicsOpacityEffect(veil);
        effect->setOpacity(1.0);
        veil->setGraphicsEffect(effect);
        veil->show();
        veil->raise();
        auto *anim = new QPropertyAnimation(effect, "opacity", veil);
        anim->setDuration(crossFadeMs);
        anim->setStartValue(1.0);
        anim->setEndValue(0.0);
        // The effect and the animation are children of the veil, so deleting it frees all three.
        QObject::connect(anim, &QPropertyAnimation::finished, veil, &QObject::deleteLater);
        anim->start();
    }
}

} // namespace

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: return QStringLiteral("system");
    }
    return QStringLiteral("light");
}

ThemeController::ThemeController(QObject *parent)
    : QObject(parent)
{
    m_mode = ThemeMode::light;
    load();
    // Taken after load(), so a stored dark mode is the starting point and not reported as a change
    // later.
    m_lastDark = effectiveDark();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qGuiApp)
        connect(qGuiApp->styleHints(), &QStyleHints::colorSchemeChanged, this,
                [this] { systemSchemeMaybeChanged(); });
#endif
}

void ThemeController::load()
{
    // A missing or unknown value falls through to light.
    const QString stored = QSettings().value(QLatin1String(settingsKey)).toString();
    if (stored == QLatin1String("dark"))
        m_mode = ThemeMode::dark;
    else if (stored == QLatin1String("system"))
        m_mode = ThemeMode::system;
    else
        m_mode = ThemeMode::light;
}

void ThemeController::setMode(ThemeMode mode)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    // Listeners run before the new theme is applied: mode() is already new, while
    // AppTheme::current() can still be the old one.
    if (changed)
        emit modeChanged(mode);
    QSettings settings;
    settings.setValue(QLatin1String(settingsKey), themeModeName(mode));
    settings.sync();
    reapply(true);
}

void ThemeController::toggle() { setMode(m_mode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark); }

bool ThemeController::effectiveDark() const
{
    switch (m_mode) {
    case ThemeMode::light: return false;
    case ThemeMode::dark: return true;
    case ThemeMode::system: return systemPrefersDark();
    }
    return false;
}

void ThemeController::setAutoApply(bool on)
{
    m_autoApply = on;
    if (on) {
        m_lastDark = effectiveDark();
        applyTheme(effectiveTheme());
    }
}

void ThemeController::reapply(bool animate)
{
    const bool dark = effectiveDark();
    const bool changed = dark != m_lastDark;
    m_lastDark = dark;
    // Compared with the theme in use, not with m_lastDark, so a theme applied elsewhere is
    // corrected too. Going from light to system on a light desktop applies nothing.
    if (m_autoApply && AppTheme::current().isDarkMode != dark) {
        // Must come before applyTheme(), or the veils would show the new look.
        if (animate)
            crossFadeWindows();
        applyTheme(effectiveTheme());
    }
    if (changed)
        emit effectiveThemeChanged(dark);
}

void ThemeController::systemSchemeMaybeChanged()
{
    if (m_mode == ThemeMode::system)
        reapply(true);
}

bool ThemeController::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        || (event->type() == QEvent::ThemeChange && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())) {
        // One change can send many events; the flag folds them into one queued check, which runs
        // after the current event is delivered.
        if (!m_recheckQueued) {
            m_recheckQueued = true;
            QMetaObject::invokeMethod(
                this, [this] {
                    m_recheckQueued = false;
                    systemSchemeMaybeChanged();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ThemeController::systemPrefersDark()
{
    if (darkOverride())
        return *darkOverride();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qGuiApp)
        return qGuiApp->styleHints()->colorScheme() == Qt::ColorScheme::Dark;
    return false;
#else
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant lightApps = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // 0 means dark; without the value, the palette below decides.
    if (lightApps.isValid())
        return lightApps.toInt() == 0;
#endif
    if (!qGuiApp)
        return false;
    // The platform palette: a window darker than its text means a dark scheme.
    const QPalette pal = QGuiApplication::palette();
    // Window lightness 30 under text at 220 gives dark; equal values give light.
    return pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
#endif
}

void ThemeController::setSystemDarkOverride(std::optional<bool> dark)
{
    // Only stores the answer; the theme follows at the next reapply() or setAutoApply(true).
    darkOverride() = dark;
}

} // namespace dersova
