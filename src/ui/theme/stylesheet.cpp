/*
 * Turns a theme into one style sheet for the whole application and gives widgets the dynamic
 * properties by which its rules find them. applyTheme stores the theme and installs the sheet; the
 * helpers then set a property on a widget and repolish it, because Qt does not re-evaluate
 * property selectors by itself. The property values and the selector strings are two halves of one
 * contract and must match letter for letter. Rules of equal weight are decided by their order in
 * the sheet, so moving a rule can change the look. The fonts are loaded separately and need the
 * application object first.
 */
#include "ui/theme/stylesheet.h"

#include "ui/icons/icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QStyle>
#include <QWidget>

namespace dersova {

namespace {

// An opaque colour is written as #rrggbb, which has no room for alpha; other colours become rgba()
// with alpha from 0 to 255. Qt::transparent gives rgba(0, 0, 0, 0).
QString css(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Works on a copy, so the theme's token keeps its own alpha. The new alpha replaces the old one
// and is not multiplied with it.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// The colour goes into the request for the icon file, so each tint has to be asked for by itself.
// An empty path becomes "none", which leaves the image out and keeps the rule around it well
// formed.
QString url(const QString &iconName, const QColor &color)
{
    const QString path = Icons::tintedSvgFile(iconName, color);
    return path.isEmpty() ? QStringLiteral("none") : QStringLiteral("url(\"%1\")").arg(path);
}

// Writes the enum's own number, so the rules rely on QFont's weights being on the CSS scale.
QString weightCss(QFont::Weight w) { return QString::number(int(w)); }

} // namespace

// Appends the rules from general to special. Colours come from t and the fixed colours, not from
// AppTheme::current(), so the sheet can be built for a theme that is not applied.
QString buildStyleSheet(const AppTheme &t)
{
    const AppTheme::Input in = t.input();
    const AppTheme::Button filled = t.filledButton();
    const AppTheme::Button outlined = t.outlinedButton();
    const AppTheme::Button text = t.textButton();
    const AppTheme::Card card = t.card();
    const QColor danger = fixedColor(FixedColors::danger);
    const QColor white = fixedColor(FixedColors::white);
    const QColor scrollHandle = withAlpha(t.tertiaryTextColor, 0.45);
    const QColor scrollHandleHover = withAlpha(t.tertiaryTextColor, 0.75);
    // The brand colour is lime in the dark theme and nearly black in the light one, hence the
    // different strengths of the tint.
    const QColor selection = withAlpha(t.brandColor, t.isDarkMode ? 0.16 : 0.07);
    // Focused inputs get a thicker border; the inner margin shrinks by the same amount so the
    // text does not move.
    const int focusW = qRound(in.focusBorderWidth + 0.25);  // 1.5 px drawn as 2 px
    // With the default widths 1.5 + 0.25 = 1.75 rounds to 2, and less the normal border of 1 that
    // leaves 1. A focused input therefore goes from 14 by 16 padding to 13 by 15.
    const int shrink = focusW - int(in.borderWidth);

    QString s;
    // Reserves room to avoid repeated growth while appending; it is no limit on the length.
    s.reserve(16000);
    auto add = [&s](const QString &rule) { s += rule; s += QLatin1Char('\n'); };

    // Base.
    add(QStringLiteral("QWidget { font-family: \"Inter\"; color: %1; }").arg(css(t.textColor)));
    add(QStringLiteral("QMainWindow, QWidget#mainWindow, QStackedWidget#router, QWidget[page=\"true\"] { background: %1; }")
            .arg(css(t.bgColor)));
    // The viewport is a widget of its own, found by the object name Qt gives it. Without the
    // second rule it could still cover the page background.
    add(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                       " QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    add(QStringLiteral("QDialog, QMessageBox { background: %1; }").arg(css(t.surfaceColor)));
    // Lets the card or box behind a label show through. The total pill gets its fill back through
    // its id, which outweighs this rule.
    add(QStringLiteral("QLabel { background: transparent; }"));

    // Text styles and tones.
    for (int r = int(TextRole::displayLarge); r <= int(TextRole::labelSmall); ++r) {
        // The loop runs over the enum's numbers, so displayLarge must stay first and labelSmall
        // last, with no gaps. A role declared after labelSmall would get no rule.
        const auto role = TextRole(r);
        const TextStyleSpec ts = AppTheme::textSpec(role);
        // Each arg() call fills the lowest markers still open, so the calls must follow the order
        // of the numbers: name, size, weight, colour.
        add(QStringLiteral("QWidget[textStyle=\"%1\"] { font-size: %2px; font-weight: %3; color: %4; }")
                .arg(QLatin1String(AppTheme::textRoleName(role)))
                .arg(ts.pixelSize)
                .arg(weightCss(ts.weight), css(t.color(role))));
    }
    // The names must match those in setTextTone. The tone rules weigh the same as the text style
    // rules and come after them, so a tone replaces the colour of a text style and leaves its size
    // and weight.
    const std::pair<const char *, QColor> tones[] = {
        {"main", t.textColor},
        {"muted", t.mutedTextColor},
        {"tertiary", t.tertiaryTextColor},
        {"brand", t.brandColor},
        {"success", fixedColor(FixedColors::success)},
        {"warning", fixedColor(FixedColors::warning)},
        {"danger", danger},
        {"indigo", fixedColor(FixedColors::indigo)},
    };
    for (const auto &[name, color] : tones)
        add(QStringLiteral("QWidget[tone=\"%1\"] { color: %2; }").arg(QLatin1String(name), css(color)));

    // The figure of a summary card (a month's income, expense, profit): extra bold.
    add(QStringLiteral("QLabel[summaryValue=\"true\"] { font-weight: 800; }"));

    // The total pill of a list toolbar: on the surface variant, or tinted by its tone.
    add(QStringLiteral("QLabel#totalPill { background: %1; border-radius: 14px; padding: 4px 12px; font-weight: 600; }")
            .arg(css(t.surfaceVariantColor)));
    for (const auto &[name, color] : tones) {
        // The tone "main" keeps the plain pill on the surface variant set above. The names are
        // char pointers, so their text has to be compared, not the pointers.
        if (qstrcmp(name, "main") == 0)
            continue;
        add(QStringLiteral("QLabel#totalPill[tone=\"%1\"] { background: %2; color: %3; }")
                .arg(QLatin1String(name), css(withAlpha(color, t.isDarkMode ? 0.18 : 0.12)), css(color)));
    }

    // Cards, boxes, dividers.
    add(QStringLiteral("QFrame[card=\"true\"], QFrame#card { background: %1; border: %2px solid %3; border-radius: %4px; }")
            .arg(css(card.background))
            .arg(card.borderWidth)
            .arg(css(card.border))
            .arg(card.radius));
    // For success and warning these are the darker snack bar shades, not the colours of the tones
    // with the same names.
    const std::pair<const char *, QColor> boxes[] = {
        {"info", fixedColor(FixedColors::indigo)},
        {"success", fixedColor(FixedColors::successBar)},
        {"warning", fixedColor(FixedColors::amberBar)},
        {"danger", danger},
    };
    for (const auto &[name, color] : boxes) {
        // One colour gives the faint fill, the 35 percent border and the full text colour. The
        // label selector outweighs a tone rule, so a tone set on a label inside such a box does
        // not show.
        add(QStringLiteral("QFrame[box=\"%1\"] { background: %2; border: 1px solid %3; border-radius: 12px; }"
                           " QFrame[box=\"%1\"] QLabel { color: %4; border: none; }")
                .arg(QLatin1String(name), css(withAlpha(color, t.isDarkMode ? 0.16 : 0.08)),
                     css(withAlpha(color, 0.35)), css(color)));
    }
    // Sets no text colour, unlike the four boxes above, so labels in it keep their own text style
    // and tone.
    add(QStringLiteral("QFrame[box=\"shaded\"] { background: %1; border: none; border-radius: 12px; }"
                       " QFrame[box=\"shaded\"] QLabel { border: none; background: transparent; }")
            .arg(css(t.surfaceVariantColor)));
    add(QStringLiteral("QFrame[box=\"brand\"] { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       " QFrame[box=\"brand\"] QLabel { border: none; background: transparent; }")
            .arg(css(withAlpha(t.brandColor, t.isDarkMode ? 0.16 : 0.10)), css(withAlpha(t.brandColor, 0.35))));
    add(QStringLiteral("QFrame[divider=\"true\"] { background: %1; border: none; }").arg(css(t.divider().color)));

    // Inputs.
    const QString inputs = QStringLiteral(
        "QLineEdit, QComboBox, QDateEdit, QTimeEdit, QDateTimeEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox");
    // The ten markers are filled in ascending order; a marker added in the middle means
    // renumbering those after it and placing its arg() call to match.
    add(QStringLiteral("%1 { background: %2; color: %3; border: %4px solid %5; border-radius: %6px;"
                       " padding: %7px %8px; selection-background-color: %9; selection-color: %10; }")
            .arg(inputs, css(in.fill), css(in.text))
            .arg(int(in.borderWidth))
            .arg(css(in.border))
            .arg(in.radius)
            .arg(in.paddingV)
            .arg(in.paddingH)
            .arg(css(fixedColor(FixedColors::accentLime)), css(fixedColor(FixedColors::onAccent))));
    // The text document has a margin of its own, 4 px by default. Taking 4 off the padding, so 10
    // by 12, lines the text up with that of the single-line inputs.
    add(QStringLiteral("QTextEdit, QPlainTextEdit { padding: %1px %2px; }").arg(in.paddingV - 4).arg(in.paddingH - 4));
    // The floating label of a form field sits in the upper part of the field.
    add(QStringLiteral("QLineEdit[floatingLabel=\"true\"], QComboBox[floatingLabel=\"true\"] { padding-top: %1px; padding-bottom: %2px; }")
            .arg(in.paddingV + 8)
            .arg(in.paddingV - 8));
    // A state such as ":focus" belongs to one selector. Added to the end of the joined list it
    // would apply to the last class alone, so each class gets its own copy.
    QStringList focusSel, errorSel, errorFocusSel, hoverSel;
    // The separator must be exactly the one used in the list above, comma and space, or the names
    // would not come apart correctly.
    for (const QString &w : inputs.split(QStringLiteral(", "))) {
        focusSel << w + QStringLiteral(":focus");
        errorSel << w + QStringLiteral("[error=\"true\"]");
        errorFocusSel << w + QStringLiteral("[error=\"true\"]:focus");
        hoverSel << w + QStringLiteral(":hover");
    }
    // Comes before the focus and error rules, which weigh the same, so that they win on an input
    // that is also under the mouse.
    add(QStringLiteral("%1 { border-color: %2; }").arg(hoverSel.join(u','), css(withAlpha(t.mutedTextColor, 0.5))));
    add(QStringLiteral("%1 { border: %2px solid %3; padding: %4px %5px; }")
            .arg(focusSel.join(u','))
            .arg(focusW)
            .arg(css(in.focusBorder))
            .arg(in.paddingV - shrink)
            .arg(in.paddingH - shrink));
    // The general focus rule just above would reset the padding to 13 and move the text under the
    // label. Here 14 + 8 and 14 - 8, so 22 and 6, become 21 and 5, which makes up for the thicker
    // border.
    add(QStringLiteral("QLineEdit[floatingLabel=\"true\"]:focus, QComboBox[floatingLabel=\"true\"]:focus { padding-top: %1px; padding-bottom: %2px; }")
            .arg(in.paddingV + 8 - shrink)
            .arg(in.paddingV - 8 - shrink));
    // Needed for the same reason: the general focus rule would otherwise replace the reduced
    // padding. 10 by 12 becomes 9 by 11.
    add(QStringLiteral("QTextEdit:focus, QPlainTextEdit:focus { padding: %1px %2px; }")
            .arg(in.paddingV - 4 - shrink)
            .arg(in.paddingH - 4 - shrink));
    // Stands after hover and focus so that the error colour wins over both.
    add(QStringLiteral("%1 { border-color: %2; }").arg(errorSel.join(u','), css(in.errorBorder)));
    // Sets the colour alone, so a focused input with an error keeps the 2 px border and the
    // reduced padding of the focus rule.
    add(QStringLiteral("%1 { border-color: %2; }").arg(errorFocusSel.join(u','), css(in.errorBorder)));
    add(QStringLiteral("QLineEdit:read-only { background: %1; }").arg(css(t.surfaceVariantColor)));
    add(QStringLiteral("QLineEdit:disabled, QComboBox:disabled, QDateEdit:disabled, QTextEdit:disabled, QSpinBox:disabled,"
                       " QDoubleSpinBox:disabled, QPlainTextEdit:disabled { color: %1; background: %2; }")
            .arg(css(t.tertiaryTextColor), css(t.surfaceVariantColor)));
    // combobox-popup: 0 makes the popup a list that scrolls below the field instead of a menu laid
    // over it, so the limit on visible items is respected.
    add(QStringLiteral("QComboBox { combobox-popup: 0; }"
                       " QComboBox::drop-down, QDateEdit::drop-down, QDateTimeEdit::drop-down { subcontrol-origin: padding;"
                       " subcontrol-position: center right; border: none; width: 28px; }"
                       " QComboBox::down-arrow, QDateEdit::down-arrow, QDateTimeEdit::down-arrow { image: %1; width: 20px; height: 20px; }"
                       " QComboBox::down-arrow:disabled { image: %2; }")
            .arg(url(QStringLiteral("expand_more"), t.mutedTextColor), url(QStringLiteral("expand_more"), t.tertiaryTextColor)));
    add(QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; outline: 0;"
                       " padding: 4px; selection-background-color: %4; selection-color: %2; }"
                       " QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 8px; }")
            .arg(css(t.surfaceColor), css(t.textColor), css(t.borderColor), css(t.surfaceVariantColor)));
    add(QStringLiteral("QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button { subcontrol-position: top right;"
                       " border: none; width: 24px; margin: 4px 4px 0 0; }"
                       " QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button { subcontrol-position: bottom right;"
                       " border: none; width: 24px; margin: 0 4px 4px 0; }"
                       " QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow { image: %1; width: 16px; height: 16px; }"
                       " QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow { image: %2; width: 16px; height: 16px; }")
            .arg(url(QStringLiteral("expand_less"), t.mutedTextColor), url(QStringLiteral("expand_more"), t.mutedTextColor)));

    // Calendar pop-up.
    add(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                       " QCalendarWidget QToolButton { color: %2; background: transparent; border: none; padding: 6px; font-weight: 600; }"
                       " QCalendarWidget QToolButton:hover { background: %3; border-radius: 8px; }"
                       " QCalendarWidget QAbstractItemView { background: %1; color: %2; selection-background-color: %4;"
                       " selection-color: %5; alternate-background-color: %3; outline: 0; }"
                       " QCalendarWidget QAbstractItemView:disabled { color: %6; }")
            .arg(css(t.surfaceColor), css(t.textColor), css(t.surfaceVariantColor),
                 css(fixedColor(FixedColors::accentLime)), css(fixedColor(FixedColors::onAccent)), css(t.tertiaryTextColor)));

    // Buttons. A push button without a variant looks outlined.
    auto buttonRule = [&](const QString &sel, const AppTheme::Button &b, const QColor &hoverBg, const QColor &pressedBg) {
        // Qt adds the border outside the padding, so 1 px is taken off each side. A padding of 14
        // by 24 is written as 13 by 23 and the button keeps its intended size.
        add(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: %5px; padding: %6px %7px;"
                           " font-size: %8px; font-weight: %9; }")
                .arg(sel, css(b.background), css(b.text), css(b.border))
                .arg(b.radius)
                .arg(b.paddingV - 1)
                .arg(b.paddingH - 1)
                .arg(b.pixelSize)
                .arg(weightCss(b.weight)));
        // Pressed comes after hover because a button pressed with the mouse is in both states and
        // the later rule wins.
        add(QStringLiteral("%1:hover { background: %2; } %1:pressed { background: %3; }")
                .arg(sel, css(hoverBg), css(pressedBg)));
        // A button whose border is transparent or equal to its fill must not gain an outline when
        // disabled, so its border takes the disabled fill. Filled (lime on lime) and text
        // (transparent) go this way; outlined gets the theme's border colour.
        add(QStringLiteral("%1:disabled { background: %2; color: %3; border-color: %4; }")
                .arg(sel, css(b.disabledBackground), css(b.disabledText),
                     css(b.border == Qt::transparent || b.border == b.background ? b.disabledBackground : t.borderColor)));
    };
    // The plain selector comes first as the fallback for buttons without a variant. The variant
    // selectors carry an attribute as well and so outweigh it.
    buttonRule(QStringLiteral("QPushButton"), outlined, t.surfaceVariantColor, t.borderColor);
    buttonRule(QStringLiteral("QPushButton[variant=\"outlined\"]"), outlined, t.surfaceVariantColor, t.borderColor);
    // darker(106) divides the brightness by 1.06, so pressed at 114 is a step darker than hover.
    buttonRule(QStringLiteral("QPushButton[variant=\"filled\"]"), filled, filled.background.darker(106),
               filled.background.darker(114));
    buttonRule(QStringLiteral("QPushButton[variant=\"text\"]"), text, t.surfaceVariantColor, t.borderColor);
    {
        // Starts from the filled button to keep its padding and font. Border and background are
        // set to the same colour, so the disabled state shows no outline either.
        AppTheme::Button tonal = filled;
        tonal.background = t.surfaceVariantColor;
        tonal.border = t.surfaceVariantColor;
        tonal.text = t.textColor;
        tonal.radius = 12;
        buttonRule(QStringLiteral("QPushButton[variant=\"tonal\"]"), tonal, t.borderColor, t.borderColor.darker(110));
    }
    {
        AppTheme::Button red = filled;
        // Background and border must change together; a border left lime would frame the red
        // button.
        red.background = danger;
        red.border = danger;
        red.text = white;
        buttonRule(QStringLiteral("QPushButton[variant=\"danger\"]"), red, danger.darker(108), danger.darker(118));
        AppTheme::Button redOutlined = outlined;
        redOutlined.text = danger;
        // A half transparent red is not the same as Qt::transparent, so the disabled button still
        // shows an outline, in the theme's border colour.
        redOutlined.border = withAlpha(danger, 0.5);
        buttonRule(QStringLiteral("QPushButton[variant=\"dangerOutlined\"]"), redOutlined, withAlpha(danger, 0.08),
                   withAlpha(danger, 0.16));
        // The border stays transparent from the text button, so only the label and the faint hover
        // and pressed fills are red.
        AppTheme::Button redText = text;
        redText.text = danger;
        buttonRule(QStringLiteral("QPushButton[variant=\"dangerText\"]"), redText, withAlpha(danger, 0.08),
                   withAlpha(danger, 0.16));
    }
    // Tool buttons share the look of the icon variant. There is no border here, so the 6 px
    // padding is the whole room around the icon.
    add(QStringLiteral("QPushButton[variant=\"icon\"], QToolButton { background: transparent; border: none; border-radius: 8px;"
                       " padding: 6px; color: %1; }"
                       " QPushButton[variant=\"icon\"]:hover, QToolButton:hover { background: %2; }"
                       " QPushButton[variant=\"icon\"]:pressed, QToolButton:pressed { background: %3; }"
                       " QPushButton[variant=\"icon\"]:disabled { background: transparent; }")
            .arg(css(t.mutedTextColor), css(t.surfaceVariantColor), css(t.borderColor)));
    // Zero width also gives back the space of the arrow, so a button with a menu looks like one
    // without.
    add(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0; }"));
    // A small button beside an input (the amount steps "−10" / "+10"): the variant's look with
    // little room around its text.
    add(QStringLiteral("QPushButton[variant][compact=\"true\"] { padding: 8px 4px; }"));
    // Selectable chips (checkable buttons with the "chip" property): a pill, tinted when chosen.
    add(QStringLiteral("QPushButton[chip=\"true\"] { background: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: 15px; padding: 5px 12px; font-size: 13px; font-weight: 500; min-height: 18px; }"
                       " QPushButton[chip=\"true\"]:hover { background: %3; }"
                       " QPushButton[chip=\"true\"]:checked { background: %4; color: %5; border-color: %5; }"
                       " QPushButton[chip=\"true\"]:disabled { color: %6; }")
            .arg(css(t.textColor), css(t.borderColor), css(t.surfaceVariantColor), css(withAlpha(t.brandColor, 0.14)),
                 css(t.brandColor), css(t.tertiaryTextColor)));

    // Segmented controls (SegmentedControl): a bordered row, the chosen segment on the lime accent.
    add(QStringLiteral("QFrame[segmented=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       " QFrame[segmented=\"true\"] QPushButton[segment=\"true\"] { background: transparent; color: %3; border: none;"
                       " border-radius: 9px; padding: 8px 14px; font-size: 14px; font-weight: 500; }"
                       " QFrame[segmented=\"true\"] QPushButton[segment=\"true\"]:hover { background: %4; }"
                       " QFrame[segmented=\"true\"] QPushButton[segment=\"true\"]:checked { background: %5; color: %6; font-weight: 600; }"
                       " QFrame[segmented=\"true\"] QPushButton[segment=\"true\"]:focus { border: 2px solid %7; padding: 6px 12px; }"
                       " QFrame[segmented=\"true\"] QPushButton[segment=\"true\"]:disabled { color: %8; }")
            .arg(css(in.fill), css(in.border), css(t.textColor), css(t.surfaceVariantColor),
                 css(fixedColor(FixedColors::accentLime)), css(fixedColor(FixedColors::onAccent)), css(withAlpha(t.brandColor, 0.7)),
                 css(t.tertiaryTextColor)));

    // Check boxes and radio buttons.
    add(QStringLiteral("QCheckBox, QRadioButton { spacing: 10px; background: transparent; }"
                       " QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid %1;"
                       " background: transparent; }"
                       " QCheckBox::indicator { border-radius: 5px; } QRadioButton::indicator { border-radius: 10px; }"
                       " QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: %2; }"
                       " QCheckBox::indicator:checked { background: %2; border-color: %2; image: %3; }"
                       " QRadioButton::indicator:checked { background: %4; border: 5px solid %2; width: 10px; height: 10px; }"
                       " QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %5; }"
                       " QCheckBox:disabled, QRadioButton:disabled { color: %5; }")
            .arg(css(t.mutedTextColor), css(t.brandColor), url(QStringLiteral("check"), t.onBrandColor),
                 css(t.surfaceColor), css(t.tertiaryTextColor)));

    // Tables and lists.
    add(QStringLiteral("QTableView, QTreeView, QListView { background: %1; color: %2; border: none; gridline-color: %3;"
                       " selection-background-color: %4; selection-color: %2; alternate-background-color: %5; outline: 0; }"
                       " QTableView::item { padding: 0 12px; border-bottom: 1px solid %3; }"
                       " QListView::item, QTreeView::item { padding: 8px; border-radius: 8px; }"
                       " QListView::item:hover, QTreeView::item:hover, QTableView::item:hover { background: %5; }"
                       " QTableView::item:selected, QListView::item:selected, QTreeView::item:selected { background: %4; color: %2; }")
            .arg(css(t.surfaceColor), css(t.textColor), css(t.borderColor), css(selection),
                 css(withAlpha(t.surfaceVariantColor, 0.6))));
    // The 12 px at the sides equal the padding of the table items above, so a heading starts in
    // line with its cells.
    add(QStringLiteral("QHeaderView { background: %1; border: none; }"
                       " QHeaderView::section { background: %1; color: %2; padding: 10px 12px; border: none;"
                       " border-bottom: 1px solid %3; font-size: 12px; font-weight: 600; }"
                       " QTableCornerButton::section { background: %1; border: none; }")
            .arg(css(t.surfaceVariantColor), css(t.mutedTextColor), css(t.borderColor)));

    // Scroll bars.
    add(QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                       " QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"
                       " QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                       " QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }"
                       " QScrollBar::handle:hover { background: %2; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(css(scrollHandle), css(scrollHandleHover)));

    // Tooltips, menus, tabs, progress bars.
    add(QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 10px; font-size: 12px; }")
            .arg(css(t.textColor), css(t.surfaceColor)));
    add(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 6px; }"
                       " QMenu::item { padding: 8px 20px 8px 12px; border-radius: 6px; background: transparent; }"
                       " QMenu::item:selected { background: %4; }"
                       " QMenu::item:disabled { color: %5; }"
                       " QMenu::icon { padding-left: 10px; }"
                       " QMenu::separator { height: 1px; background: %3; margin: 6px 8px; }")
            .arg(css(t.surfaceColor), css(t.textColor), css(t.borderColor), css(t.surfaceVariantColor),
                 css(t.tertiaryTextColor)));
    // An unselected tab already has the 2 px bottom border, in transparent. Selecting it changes
    // the colour alone and the text does not jump.
    add(QStringLiteral("QTabWidget::pane { border: none; } QTabBar::tab { background: transparent; color: %1; padding: 10px 16px;"
                       " border: none; border-bottom: 2px solid transparent; font-weight: 600; }"
                       " QTabBar::tab:selected { color: %2; border-bottom-color: %2; } QTabBar::tab:hover { color: %2; }")
            .arg(css(t.mutedTextColor), css(t.brandColor)));
    // The bar is at most 4 px high, too low for the percentage text, so that text is made
    // transparent.
    add(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; max-height: 4px; text-align: center; color: transparent; }"
                       " QProgressBar::chunk { background: %2; border-radius: 2px; }")
            .arg(css(t.surfaceVariantColor), css(t.brandColor)));

    // Snack bars (fixed colours, the same in both themes).
    const std::pair<const char *, QRgb> bars[] = {
        {"success", FixedColors::successBar}, {"error", FixedColors::errorBar}, {"warning", FixedColors::amberBar},
        {"info", FixedColors::indigo}};
    // The names are values of the "kind" property on the frame called snackBar; another value gets
    // no background from these rules.
    for (const auto &[name, rgb] : bars)
        add(QStringLiteral("QFrame#snackBar[kind=\"%1\"] { background: %2; border: none; border-radius: 10px; }")
                .arg(QLatin1String(name), css(fixedColor(rgb))));
    // The id in the selector outweighs text style and tone rules, so labels on a snack bar stay
    // white in both themes.
    add(QStringLiteral("QFrame#snackBar QLabel { color: %1; font-size: 14px; font-weight: 500; }").arg(css(white)));
    return s;
}

// Slots connected directly to changed() run inside setCurrent, before the new sheet is installed;
// they can read the new theme but not yet count on the new style.
void applyTheme(const AppTheme &theme)
{
    AppTheme::setCurrent(theme);
    // The sheet is set even when setCurrent found the theme unchanged. That is what styles the
    // program on a first call with the light theme. Without a QApplication the cast gives null and
    // the theme is just stored.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(buildStyleSheet(theme));
}

// The strings must match the variant selectors in buildStyleSheet; a new variant needs a case here
// and a rule there.
const char *buttonVariantName(ButtonVariant variant)
{
    switch (variant) {
    case ButtonVariant::filled: return "filled";
    case ButtonVariant::outlined: return "outlined";
    case ButtonVariant::text: return "text";
    case ButtonVariant::tonal: return "tonal";
    case ButtonVariant::danger: return "danger";
    case ButtonVariant::dangerOutlined: return "dangerOutlined";
    case ButtonVariant::dangerText: return "dangerText";
    case ButtonVariant::icon: return "icon";
    }
    // The fallback is the look that a button without a variant has anyway.
    return "outlined";
}

// Makes a changed property take effect: the style sheet's property selectors are matched when a
// widget is polished, not when a property is set. A null widget is ignored, so callers need not
// check.
void repolish(QWidget *widget)
{
    if (!widget)
        return;
    // Unpolish has to come first to drop the old styling; polish then matches the rules again with
    // the current property values.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setButtonVariant(QAbstractButton *button, ButtonVariant variant)
{
    if (!button)
        return;
    // Set before repolish, which reads the property to pick the rule.
    button->setProperty("variant", QString::fromLatin1(buttonVariantName(variant)));
    button->setCursor(Qt::PointingHandCursor);
    repolish(button);
}

void makeCard(QFrame *frame)
{
    if (!frame)
        return;
    frame->setProperty("card", true);
    // Asks Qt to fill the background from the style sheet, which a custom widget class may
    // otherwise not do.
    frame->setAttribute(Qt::WA_StyledBackground, true);
    repolish(frame);
}

// Fixes just the thickness and leaves the length to the layout. There is no repolish, since a new
// widget is polished before it is first shown and the property is set by then. Without a parent,
// the caller or the layout has to take the line over.
QFrame *makeDivider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setAttribute(Qt::WA_StyledBackground, true);
    // Stops QFrame from drawing a line of its own over the coloured background.
    line->setFrameShape(QFrame::NoFrame);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

void makeBox(QFrame *frame, BoxTone tone)
{
    if (!frame)
        return;
    // Indexed by the enumerator's number, so the order must follow the declaration of BoxTone, and
    // a new tone needs a name here and a rule in buildStyleSheet.
    static const char *names[] = {"info", "success", "warning", "danger", "shaded", "brand"};
    frame->setProperty("box", QString::fromLatin1(names[int(tone)]));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    repolish(frame);
}

// Stores the role's name rather than a font or colour, so after a change of theme the new sheet
// restyles the label without another call.
void setTextStyle(QWidget *label, TextRole role)
{
    if (!label)
        return;
    label->setProperty("textStyle", QString::fromLatin1(AppTheme::textRoleName(role)));
    repolish(label);
}

void setTextTone(QWidget *label, TextTone tone)
{
    if (!label)
        return;
    // The order must follow the declaration of TextTone, as the number picks the name, and the
    // names must be those of the tone table in buildStyleSheet.
    static const char *names[] = {"main", "muted", "tertiary", "brand", "success", "warning", "danger", "indigo"};
    label->setProperty("tone", QString::fromLatin1(names[int(tone)]));
    repolish(label);
}

void setErrorState(QWidget *input, bool error)
{
    // Skips the costly repolish when nothing changes, for instance when a field is checked on each
    // keystroke. A property never set reads as false, so clearing an input that had no error does
    // nothing.
    if (!input || input->property("error").toBool() == error)
        return;
    input->setProperty("error", error);
    repolish(input);
}

// Registers the four font files once and makes Inter the application font. Returns true if at
// least one file loaded, so a missing weight is no failure; with none loaded the application font
// is left alone.
bool loadAppFonts()
{
    // -1 means not tried yet. From then on it holds the number of files loaded, and 0 is
    // remembered as well, so a failed load is not repeated on later calls.
    static int loaded = -1;
    if (loaded < 0) {
        loaded = 0;
        for (const char *file : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf"}) {
            // addApplicationFont returns -1 on failure and an id from 0 up otherwise. The ":/"
            // path points into the program's own resources.
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file)) >= 0)
                ++loaded;
        }
    }
    if (loaded == 0)
        return false;
    // 14 px at normal weight is the bodyMedium style, so text without a role of its own matches
    // it.
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(14);
    QGuiApplication::setFont(f);
    return true;
}

} // namespace dersova
