/*
 * Supplies the light and dark palettes, keeps the one current theme of the program and derives
 * text styles and element colours from a theme's tokens. The element getters read the tokens of
 * their own object, not the current theme, so they also work on a theme that is not applied. A
 * change of theme goes through setCurrent, which compares, stores and then signals through a
 * notifier shared by the whole program. Sizes and paddings not set here keep the defaults of the
 * element structs.
 */
#include "ui/theme/app_theme.h"

#include <QCoreApplication>

namespace dersova {

namespace {

// Token values of the two themes.
namespace Light {
inline constexpr QRgb brand = 0xFF141517;
inline constexpr QRgb onBrand = 0xFFFFFFFF;
inline constexpr QRgb text = 0xFF141517;
inline constexpr QRgb mutedText = 0xFF71727A;
inline constexpr QRgb tertiaryText = 0xFFA5A6AD;
inline constexpr QRgb bg = 0xFFF7F7F8;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb surfaceVariant = 0xFFF2F2F4;
inline constexpr QRgb border = 0xFFEFEFF1;
} // namespace Light

namespace Dark {
inline constexpr QRgb brand = 0xFFD2F34C;
inline constexpr QRgb onBrand = 0xFF141517;
inline constexpr QRgb text = 0xFFFFFFFF;
inline constexpr QRgb mutedText = 0xFFCBD5E1;
inline constexpr QRgb tertiaryText = 0xFF94A3B8;
inline constexpr QRgb bg = 0xFF0E0F11;
inline constexpr QRgb surface = 0xFF1A1B1E;
inline constexpr QRgb surfaceVariant = 0xFF26272B;
inline constexpr QRgb border = 0xFF34353A;
} // namespace Dark

// The static is built on the first call, so it does not depend on the initialisation order of
// other globals. The reference is writable, which is how setCurrent replaces the theme in place.
AppTheme &currentTheme()
{
    static AppTheme theme = AppTheme::light();
    return theme;
}

} // namespace

AppTheme AppTheme::light()
{
    AppTheme t;
    t.isDarkMode = false;
    t.brandColor = QColor::fromRgba(Light::brand);
    t.onBrandColor = QColor::fromRgba(Light::onBrand);
    t.textColor = QColor::fromRgba(Light::text);
    t.mutedTextColor = QColor::fromRgba(Light::mutedText);
    t.tertiaryTextColor = QColor::fromRgba(Light::tertiaryText);
    t.bgColor = QColor::fromRgba(Light::bg);
    t.surfaceColor = QColor::fromRgba(Light::surface);
    t.surfaceVariantColor = QColor::fromRgba(Light::surfaceVariant);
    t.borderColor = QColor::fromRgba(Light::border);
    return t;
}

AppTheme AppTheme::dark()
{
    AppTheme t;
    t.isDarkMode = true;
    t.brandColor = QColor::fromRgba(Dark::brand);
    t.onBrandColor = QColor::fromRgba(Dark::onBrand);
    t.textColor = QColor::fromRgba(Dark::text);
    t.mutedTextColor = QColor::fromRgba(Dark::mutedText);
    t.tertiaryTextColor = QColor::fromRgba(Dark::tertiaryText);
    t.bgColor = QColor::fromRgba(Dark::bg);
    t.surfaceColor = QColor::fromRgba(Dark::surface);
    t.surfaceVariantColor = QColor::fromRgba(Dark::surfaceVariant);
    t.borderColor = QColor::fromRgba(Dark::border);
    return t;
}

const AppTheme &AppTheme::current() { return currentTheme(); }

// An equal theme is dropped without a signal. As the program starts with light(), a first
// setCurrent(light()) emits nothing, while a following setCurrent(dark()) does.
void AppTheme::setCurrent(const AppTheme &theme)
{
    if (currentTheme() == theme)
        return;
    // Stored before the signal, so a slot that calls current() already reads the new colours.
    // References returned earlier by current() stay valid and show the new values too.
    currentTheme() = theme;
    emit notifier()->changed();
}

ThemeNotifier *AppTheme::notifier()
{
    // Lives for the whole run; parented to nothing so it survives any widget.
    static ThemeNotifier *n = new ThemeNotifier();
    return n;
}

// The sizes are pixels. The three roles with true (bodySmall, labelMedium, labelSmall) take the
// muted colour in color(); titleSmall is also 12 px but keeps the main one.
TextStyleSpec AppTheme::textSpec(TextRole role)
{
    switch (role) {
    case TextRole::displayLarge: return {32, QFont::Bold, false};
    case TextRole::displayMedium: return {28, QFont::Bold, false};
    case TextRole::headlineLarge: return {24, QFont::DemiBold, false};
    case TextRole::headlineMedium: return {20, QFont::DemiBold, false};
    case TextRole::headlineSmall: return {18, QFont::DemiBold, false};
    case TextRole::titleLarge: return {16, QFont::DemiBold, false};
    case TextRole::titleMedium: return {14, QFont::DemiBold, false};
    case TextRole::titleSmall: return {12, QFont::DemiBold, false};
    case TextRole::bodyLarge: return {16, QFont::Normal, false};
    case TextRole::bodyMedium: return {14, QFont::Normal, false};
    case TextRole::bodySmall: return {12, QFont::Normal, true};
    case TextRole::labelLarge: return {14, QFont::Medium, false};
    case TextRole::labelMedium: return {12, QFont::Medium, true};
    case TextRole::labelSmall: return {11, QFont::Medium, true};
    }
    // Reached for a value outside the enum and gives the bodyMedium style. With no default case
    // above, a compiler can warn when a new role is not handled.
    return {14, QFont::Normal, false};
}

// These strings are both the "textStyle" property value and the selector text in the style sheet,
// so a changed name changes both sides together.
const char *AppTheme::textRoleName(TextRole role)
{
    switch (role) {
    case TextRole::displayLarge: return "displayLarge";
    case TextRole::displayMedium: return "displayMedium";
    case TextRole::headlineLarge: return "headlineLarge";
    case TextRole::headlineMedium: return "headlineMedium";
    case TextRole::headlineSmall: return "headlineSmall";
    case TextRole::titleLarge: return "titleLarge";
    case TextRole::titleMedium: return "titleMedium";
    case TextRole::titleSmall: return "titleSmall";
    case TextRole::bodyLarge: return "bodyLarge";
    case TextRole::bodyMedium: return "bodyMedium";
    case TextRole::bodySmall: return "bodySmall";
    case TextRole::labelLarge: return "labelLarge";
    case TextRole::labelMedium: return "labelMedium";
    case TextRole::labelSmall: return "labelSmall";
    }
    // The same fallback role as in textSpec, so size and name agree.
    return "bodyMedium";
}

// A pixel size keeps the text in step with the style sheet, which gives the same roles in px.
QFont AppTheme::font(TextRole role) const
{
    const TextStyleSpec s = textSpec(role);
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(s.pixelSize);
    f.setWeight(s.weight);
    return f;
}

QColor AppTheme::color(TextRole role) const
{
    return textSpec(role).secondary ? mutedTextColor : textColor;
}

AppTheme::Input AppTheme::input() const
{
    Input i;
    i.fill = surfaceColor;
    i.border = borderColor;
    i.focusBorder = brandColor;
    // The error border is a fixed colour, so it does not follow the theme as the other input
    // colours do.
    i.errorBorder = fixedColor(FixedColors::danger);
    i.text = textColor;
    i.label = mutedTextColor;
    i.placeholder = tertiaryTextColor;
    return i;
}

AppTheme::Button AppTheme::filledButton() const
{
    Button b;
    b.background = fixedColor(FixedColors::accentLime);
    b.text = fixedColor(FixedColors::onAccent);
    // Border and background must stay equal here: the style sheet takes that as a button without a
    // visible border and hides the border in the disabled state too.
    b.border = b.background;
    b.disabledBackground = fixedColor(FixedColors::disabledButtonBg);
    b.disabledText = fixedColor(FixedColors::disabledButtonText);
    return b;
}

AppTheme::Button AppTheme::outlinedButton() const
{
    Button b;
    b.background = Qt::transparent;
    b.text = textColor;
    b.border = borderColor;
    b.disabledBackground = Qt::transparent;
    b.disabledText = tertiaryTextColor;
    b.radius = 10;
    return b;
}

// Without fill or border the button needs less room around its text: 16 by 10 instead of the
// default 24 by 14.
AppTheme::Button AppTheme::textButton() const
{
    Button b;
    b.background = Qt::transparent;
    b.text = textColor;
    b.border = Qt::transparent;
    b.disabledBackground = Qt::transparent;
    b.disabledText = tertiaryTextColor;
    b.paddingH = 16;
    b.paddingV = 10;
    return b;
}

// The braces set just the colours; radius 16 and border width 1 come from the struct's defaults.
AppTheme::Card AppTheme::card() const { return {surfaceColor, borderColor}; }
AppTheme::Divider AppTheme::divider() const { return {borderColor}; }
AppTheme::AppBar AppTheme::appBar() const { return {surfaceColor, textColor}; }

// Compares the tokens alone, since the element table is derived from them. A new token has to be
// added here, or setCurrent would take two themes that differ only in it for equal and drop the
// change.
bool AppTheme::operator==(const AppTheme &o) const
{
    return isDarkMode == o.isDarkMode && brandColor == o.brandColor && onBrandColor == o.onBrandColor
        && textColor == o.textColor && mutedTextColor == o.mutedTextColor && tertiaryTextColor == o.tertiaryTextColor
        && bgColor == o.bgColor && surfaceColor == o.surfaceColor && surfaceVariantColor == o.surfaceVariantColor
        && borderColor == o.borderColor;
}

} // namespace dersova
