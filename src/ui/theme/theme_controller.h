#pragma once
// The user's theme mode (light, dark or follow the system), kept in the preferences under
// "app_theme_mode", and the applying of the matching theme to the whole program.
#include "ui/theme/app_theme.h"

#include <QObject>
#include <QString>

#include <optional>

namespace dersova {

enum class ThemeMode { light, dark, system };

QString themeModeName(ThemeMode mode);  // "light", "dark", "system"

class ThemeController : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *settingsKey = "app_theme_mode";

    // Starts in light, then reads the stored mode.
    explicit ThemeController(QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    // Sets the mode at once, then stores it.
    void setMode(ThemeMode mode);
    // dark -> light; light or system -> dark.
    void toggle();

    // Whether the theme in effect is dark (system mode follows the operating system).
    bool effectiveDark() const;
    AppTheme effectiveTheme() const { return effectiveDark() ? AppTheme::dark() : AppTheme::light(); }

    // When on, every change of the effective theme is applied to the program (palette and
    // stylesheet) with a short cross-fade of the visible windows; turning it on applies now.
    void setAutoApply(bool on);

    // Whether the operating system is in dark mode.
    static bool systemPrefersDark();
    // Fixes what systemPrefersDark() answers (tests); nullopt restores the real answer.
    static void setSystemDarkOverride(std::optional<bool> dark);

signals:
    void modeChanged(dersova::ThemeMode mode);
    // The effective theme changed (mode change, or the system's scheme in system mode).
    void effectiveThemeChanged(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void reapply(bool animate);
    void systemSchemeMaybeChanged();

    ThemeMode m_mode = ThemeMode::light;
    bool m_autoApply = false;
    bool m_lastDark = false;
    bool m_recheckQueued = false;
};

} // namespace dersova

Q_DECLARE_METATYPE(dersova::ThemeMode)
