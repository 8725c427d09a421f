#pragma once
// The one stylesheet of the program, generated from a theme, and the small helpers that mark
// standard widgets for it (button variants, cards, tinted boxes, text styles).
#include "ui/theme/app_theme.h"

#include <QString>
#include <Qt>

class QAbstractButton;
class QFrame;
class QWidget;

namespace dersova {

enum class ButtonVariant {
    filled,          // lime background, dark text: the main action
    outlined,        // bordered, transparent
    text,            // no border, no background
    tonal,           // soft surface-variant background
    danger,          // red background, white text
    dangerOutlined,  // red border and text
    dangerText,      // red text only
    icon,            // square icon-only button
};

// shaded: the surface-variant background of a quiet group of facts; brand: a brand-tinted box
// (a total).
enum class BoxTone { info, success, warning, danger, shaded, brand };

// Tones for plain labels: the colour tokens by name.
enum class TextTone { main, muted, tertiary, brand, success, warning, danger, indigo };

QString buildStyleSheet(const AppTheme &theme);

// Makes `theme` current: sets AppTheme::current() and, in a widget application, the stylesheet.
void applyTheme(const AppTheme &theme);

void setButtonVariant(QAbstractButton *button, ButtonVariant variant);
const char *buttonVariantName(ButtonVariant variant);
// Marks a QFrame as a card (surface background, 1 px border, radius 16).
void makeCard(QFrame *frame);
// A 1 px divider line in the border colour.
QFrame *makeDivider(Qt::Orientation orientation, QWidget *parent = nullptr);
// Marks a QFrame as a tinted, bordered note box of a tone.
void makeBox(QFrame *frame, BoxTone tone);
void setTextStyle(QWidget *label, TextRole role);
void setTextTone(QWidget *label, TextTone tone);
// Sets or clears the "error" state of an input (red border).
void setErrorState(QWidget *input, bool error);
// Re-applies the stylesheet to a widget after one of its dynamic properties changed.
void repolish(QWidget *widget);

// Registers the bundled Inter font files and makes Inter the application font.
// Returns false when the font files could not be loaded (the platform font is used then).
bool loadAppFonts();

} // namespace dersova
