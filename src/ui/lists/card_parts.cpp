/*
 * Draws cut-off text and tinted icons for cards, and builds their action buttons. The label works
 * out its lines when its text, width, font or style changes and keeps them, so painting only draws
 * the stored result; its height queries run the same line breaking for a given width. Icons and
 * buttons listen to the theme notifier and take their colours anew on a change.
 */
#include "ui/lists/card_parts.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>

namespace dersova {

namespace {

constexpr int kHintWidthCap = 480;  // a long text does not ask its parents to be wider than this

// Makes text fit for measuring or drawing on one line by turning both kinds of line break into
// spaces.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text;
}

} // namespace

// ---------------------------------------------------------------- ElidedLabel

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_maxLines(qMax(1, maxLines))
{
    // One line has a fixed height; with more lines the height depends on the width, so the policy
    // must say so.
    QSizePolicy policy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    relayout();
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size hint is computed from the text, so the parent layout has to ask again.
    updateGeometry();
    relayout();
}

// The lines shown at `width`: words wrap; the last allowed line takes the rest of the text and
// ends in "…" when it does not fit.
QStringList ElidedLabel::linesFor(int width, bool *elided) const
{
    *elided = false;
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics fm(font());
    QString text = m_text;
    // QTextLayout breaks at the line separator and not at a newline. The swap is one character for
    // one, so positions stay the same.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // True at the last allowed line: at once when the maximum is 1, after one wrapped line
        // when it is 2. That line takes all text from its start, later paragraphs included, and
        // lets elidedText() cut it.
        if (lines.size() == m_maxLines - 1) {
            const QString rest = oneLine(text.mid(line.textStart())).trimmed();
            const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
            *elided = shown != rest;
            lines << shown;
            break;
        }
        lines << oneLine(text.mid(line.textStart(), line.textLength())).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Must run after each change that moves line breaks, as paintEvent() and isElided() rely on what
// it stores.
void ElidedLabel::relayout()
{
    bool elided = false;
    m_lines = linesFor(width(), &elided);
    m_elided = elided;
    setToolTip(elided ? m_text : QString());
    // Screen readers get the whole text even when the shown lines are cut.
    setAccessibleName(m_text);
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    // A text 600 pixels wide asks for 480, one of 200 asks for 201.
    const int w = qMin(kHintWidthCap, fm.horizontalAdvance(oneLine(m_text)) + 1);
    return {w, hasHeightForWidth() ? heightForWidth(w) : fm.height()};
}

// Lets a layout squeeze the label down to a couple of letters and the ellipsis.
QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("Ab…")), fm.height()};
}

int ElidedLabel::heightForWidth(int width) const
{
    bool elided = false;
    // An empty text has no lines but still counts as one, so the label keeps its height.
    const qsizetype lines = qMax<qsizetype>(1, linesFor(width, &elided).size());
    const QFontMetrics fm(font());
    // The last line adds no leading: 3 lines with line spacing 18 and font height 16 take 2 * 18 +
    // 16 = 52.
    return int(lines - 1) * fm.lineSpacing() + fm.height();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(font());
    int y = 0;
    for (const QString &line : std::as_const(m_lines)) {
        p.drawText(QRect(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        // The same step that heightForWidth() counts with; the two must stay equal or lines get
        // cut off.
        y += fm.lineSpacing();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font or stylesheet changes the text's measures, so both the hint and the stored lines
    // are out of date.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        relayout();
    }
}

// ---------------------------------------------------------------- CardIcon

CardIcon::CardIcon(const QString &iconName, std::function<QColor()> color, int size, QWidget *parent)
    : QWidget(parent), m_iconName(iconName), m_color(std::move(color)), m_size(size)
{
    setFixedSize(size, size);
    // A repaint is enough, because paintEvent() asks for the colour each time.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void CardIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The function must not be empty: calling an empty std::function throws.
    const QColor c = m_color();
    QColor fill = c;
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect(), m_size / 4.0, m_size / 4.0);
    // At size 40 the icon is 40 * 11 / 20 = 22 pixels with an offset of 9, and the square's corner
    // radius is 10.
    const int iconSize = m_size * 11 / 20;
    const QPixmap pm = Icons::pixmap(m_iconName, c, iconSize, devicePixelRatioF());
    p.drawPixmap(QPoint((m_size - iconSize) / 2, (m_size - iconSize) / 2), pm);
}

// ---------------------------------------------------------------- cardActionButton

QToolButton *cardActionButton(const QString &text, const QString &iconName, CardAction kind)
{
    // Created without a parent; the layout or widget it is added to takes it over.
    auto *button = new QToolButton;
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    const bool danger = kind == CardAction::danger;
    setTextTone(button, danger ? TextTone::danger : TextTone::muted);
    auto restyle = [button, iconName, danger] {
        const QColor color = danger ? AppTheme::current().error() : AppTheme::current().mutedTextColor;
        button->setIcon(Icons::icon(iconName, color, 18));
    };
    // With the button as context the connection ends when the button is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, button, restyle);
    // The notifier reports changes only, so the first icon is set here.
    restyle();
    return button;
}

EditDeleteButtons editDeleteButtons(std::function<void()> onEdit, std::function<void()> onDelete)
{
    QToolButton *edit = cardActionButton(QStringLiteral("Redaktə"), QStringLiteral("edit"));
    edit->setObjectName(QStringLiteral("editButton"));
    QToolButton *remove = cardActionButton(QStringLiteral("Sil"), QStringLiteral("delete"), CardAction::danger);
    remove->setObjectName(QStringLiteral("deleteButton"));
    // The button is the context here too, so the action lives no longer than the button.
    QObject::connect(edit, &QToolButton::clicked, edit, std::move(onEdit));
    QObject::connect(remove, &QToolButton::clicked, remove, std::move(onDelete));
    return {edit, remove};
}

} // namespace dersova
