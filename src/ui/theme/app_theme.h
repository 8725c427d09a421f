#pragma once
// The program's palette: colour tokens per theme, the fixed colours that carry a meaning,
// the text styles and the element table (inputs, buttons, cards, dividers).
// Every colour the program paints comes from here.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRgb>

namespace dersova {

// Colours that are the same in both themes.
namespace FixedColors {
inline constexpr QRgb accentLime = 0xFFD2F34C;   // selected sidebar entry, filled buttons
inline constexpr QRgb sidebar = 0xFF141517;      // the dark sidebar
inline constexpr QRgb sidebarMuted = 0xFF8E8F96; // unselected sidebar entries
inline constexpr QRgb sidebarDivider = 0xFF34353A;
inline constexpr QRgb success = 0xFF22C55E;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb danger = 0xFFEF4444;
inline constexpr QRgb indigo = 0xFF6366F1;
inline constexpr QRgb teal = 0xFF10B981;
inline constexpr QRgb successBar = 0xFF15803D;   // green snack bar
inline constexpr QRgb errorBar = 0xFFDC2626;     // red snack bar
inline constexpr QRgb amberBar = 0xFFB45309;     // amber snack bar and amber notes
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb disabledButtonBg = 0xFFF2F2F4;
inline constexpr QRgb disabledButtonText = 0xFFA5A6AD;
inline constexpr QRgb onAccent = 0xFF141517;     // text on the lime accent
} // namespace FixedColors

inline QColor fixedColor(QRgb rgb) { return QColor::fromRgba(rgb); }

// The text styles of both themes.
enum class TextRole {
    displayLarge, displayMedium,
    headlineLarge, headlineMedium, headlineSmall,
    titleLarge, titleMedium, titleSmall,
    bodyLarge, bodyMedium, bodySmall,
    labelLarge, labelMedium, labelSmall,
};

struct TextStyleSpec {
    int pixelSize;
    QFont::Weight weight;
    bool secondary;  // secondary colour instead of the main one
};

struct TextStyle {
    QFont font;
    QColor color;
};

// One theme: its colour tokens and the element table derived from them.
class AppTheme
{
public:
    static AppTheme light();
    static AppTheme dark();

    // The theme currently applied to the program (light until told otherwise).
    static const AppTheme &current();
    static void setCurrent(const AppTheme &theme);
    // Emits changed() after every setCurrent that changes the theme.
    static class ThemeNotifier *notifier();

    // Colour tokens.
    bool isDarkMode = false;
    QColor brandColor;
    QColor onBrandColor;
    QColor textColor;
    QColor mutedTextColor;
    QColor tertiaryTextColor;
    QColor bgColor;              // page background
    QColor surfaceColor;         // cards, top bar, dialogs
    QColor surfaceVariantColor;
    QColor borderColor;

    // Scheme colours.
    QColor primary() const { return brandColor; }
    QColor onPrimary() const { return onBrandColor; }
    QColor secondary() const { return fixedColor(FixedColors::accentLime); }
    QColor onSecondary() const { return fixedColor(FixedColors::onAccent); }
    QColor error() const { return fixedColor(FixedColors::danger); }
    QColor onError() const { return isDarkMode ? fixedColor(FixedColors::black) : fixedColor(FixedColors::white); }
    QColor surface() const { return surfaceColor; }
    QColor onSurface() const { return textColor; }

    // Text styles.
    static TextStyleSpec textSpec(TextRole role);
    static const char *textRoleName(TextRole role);  // "titleLarge", ...
    QFont font(TextRole role) const;
    QColor color(TextRole role) const;
    TextStyle textStyle(TextRole role) const { return {font(role), color(role)}; }

    // Element table.
    struct Input {
        QColor fill, border, focusBorder, errorBorder, text, label, placeholder;
        int paddingH = 16, paddingV = 14, radius = 12;
        qreal borderWidth = 1.0, focusBorderWidth = 1.5;
    };
    struct Button {
        QColor background, text, border, disabledBackground, disabledText;
        int paddingH = 24, paddingV = 14, radius = 12, pixelSize = 14;
        QFont::Weight weight = QFont::DemiBold;
    };
    struct Card {
        QColor background, border;
        int radius = 16, borderWidth = 1;
    };
    struct Divider {
        QColor color;
        int thickness = 1;
    };
    struct AppBar {
        QColor background, text;
    };

    Input input() const;
    Button filledButton() const;
    Button outlinedButton() const;
    Button textButton() const;
    Card card() const;
    Divider divider() const;
    AppBar appBar() const;

    bool operator==(const AppTheme &o) const;
};

class ThemeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

} // namespace dersova
