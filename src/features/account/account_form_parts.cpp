/*
 * Supplies the building blocks from which the account dialogs are put together: inputs with their
 * own helper and error lines, an error box, a header, a button row, notes and a timed message bar.
 * The free functions create widgets without a parent and hand them to the caller's layout or
 * return them, so ownership passes to the dialog once they are laid out there. Submit and cancel
 * are left for the caller to connect, while the header's cross is already wired to close the
 * dialog. Styles for framed boxes are tied to object names, so those names are part of how the
 * boxes look.
 */
#include "features/account/account_form_parts.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova::account {

namespace {
// Writes a colour in style sheet form: pure red with alpha 0.10 becomes rgba(255,0,0,0.1).
QString rgba(const QColor &c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace

// The object name goes to the line edit, not to this widget, and the error label adds a suffix:
// accountEmail gives accountEmailError. Helper and error start hidden, so they take no room until
// they have text.
LabeledInput::LabeledInput(const QString &label, const QString &objectName, QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto *l = new QLabel(label);
    setTextStyle(l, TextRole::labelLarge);
    m_edit = new QLineEdit;
    m_edit->setObjectName(objectName);
    m_edit->setMinimumHeight(44);
    m_helper = new QLabel;
    setTextStyle(m_helper, TextRole::bodySmall);
    m_helper->hide();
    m_error = new QLabel;
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setWordWrap(true);
    setTextStyle(m_error, TextRole::bodySmall);
    setTextTone(m_error, TextTone::danger);
    m_error->hide();
    l->setBuddy(m_edit);
    v->addWidget(l);
    v->addWidget(m_edit);
    v->addWidget(m_helper);
    v->addWidget(m_error);
}

// An error on screen takes precedence: the new helper text is stored but stays hidden until
// setError clears the error.
void LabeledInput::setHelper(const QString &text)
{
    m_helper->setText(text);
    m_helper->setVisible(!text.isEmpty() && !m_error->isVisible());
}

// Helper and error swap places, so at most one is shown after this call. For a field with the
// helper "Minimum 8 simvol", an error hides that line and an empty text brings it back. The edit's
// error state is switched along with the label.
void LabeledInput::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_helper->setVisible(text.isEmpty() && !m_helper->text().isEmpty());
    setErrorState(m_edit, !text.isEmpty());
}

// Call it once per input, since each call adds another eye. The input is masked straight away,
// even if it already holds text.
QAction *LabeledInput::addVisibilityToggle()
{
    m_edit->setEchoMode(QLineEdit::Password);
    auto *eye = new QAction(m_edit);
    eye->setObjectName(m_edit->objectName() + QStringLiteral("Eye"));
    // The same picture as every other password field: the crossed-out eye while hidden.
    auto refresh = [this, eye] {
        const bool hidden = m_edit->echoMode() == QLineEdit::Password;
        const QColor c = AppTheme::current().mutedTextColor;
        eye->setIcon(Icons::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), c, 20));
        eye->setToolTip(hidden ? QStringLiteral("Göstər") : QStringLiteral("Gizlət"));
    };
    refresh();
    // The mode has to flip before refresh runs, because refresh reads it to choose the picture.
    connect(eye, &QAction::triggered, this, [this, refresh] {
        m_edit->setEchoMode(m_edit->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        refresh();
    });
    m_edit->addAction(eye, QLineEdit::TrailingPosition);
    return eye;
}

// Nothing is connected to the action here, so the icon does nothing when clicked unless the caller
// uses the returned action.
QAction *LabeledInput::addLeadingIcon(const QString &iconName)
{
    auto *a = new QAction(Icons::icon(iconName, AppTheme::current().mutedTextColor, 20), QString(), m_edit);
    m_edit->addAction(a, QLineEdit::LeadingPosition);
    return a;
}

// The style applies through the object name, which therefore must not be empty or changed later.
// It also keeps the border off the labels inside, as QLabel is itself a QFrame.
ErrorBox::ErrorBox(const QString &objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
    const QColor red = fixedColor(FixedColors::danger);
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                      .arg(objectName, rgba(red, 0.10), rgba(red, 0.30)));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), red, 18));
    m_text = new QLabel;
    m_text->setObjectName(objectName + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    // Messages can come from a server, so characters such as < are shown literally and not read as
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(red.name()));
    h->addWidget(icon, 0, Qt::AlignTop);
    h->addWidget(m_text, 1);
    hide();
}

void ErrorBox::setText(const QString &text)
{
    m_text->setText(text);
    setVisible(!text.isEmpty());
}

// isVisible() is also false while a parent is hidden, so this returns an empty string until the
// dialog is on screen, even if a text has been set.
QString ErrorBox::text() const { return isVisible() ? m_text->text() : QString(); }

QToolButton *addDialogHeader(QWidget *dialog, QBoxLayout *layout, const QString &iconName, const QString &title,
                             const QString &subtitle, const QString &subtitleObjectName)
{
    const AppTheme &theme = AppTheme::current();
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *square = new QLabel;
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(Icons::pixmap(iconName, theme.brandColor, 22));
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(rgba(theme.brandColor, 0.12)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title);
    t->setObjectName(QStringLiteral("dialogTitle"));
    setTextStyle(t, TextRole::titleLarge);
    auto *s = new QLabel(subtitle);
    // Without a name from the caller, the subtitle label keeps an empty object name.
    if (!subtitleObjectName.isEmpty())
        s->setObjectName(subtitleObjectName);
    s->setWordWrap(true);
    setTextStyle(s, TextRole::bodySmall);
    setTextTone(s, TextTone::muted);
    texts->addWidget(t);
    texts->addWidget(s);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("dialogCloseButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), theme.mutedTextColor, 20));
    close->setToolTip(QStringLiteral("Bağla"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    row->addWidget(square, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(row);
    // Calls close() and not reject() because dialog is a plain QWidget. For a visible QDialog the
    // close event leads to its reject(), so an override that refuses to close is respected here as
    // well.
    QObject::connect(close, &QToolButton::clicked, dialog, [dialog] { dialog->close(); });
    return close;
}

// The leading stretch pushes the row to the right. The ring starts hidden between the two buttons,
// and the caller shows it while busy.
DialogButtons addDialogButtons(QBoxLayout *layout, const QString &submitText, const QString &submitIcon,
                               const QString &cancelObjectName, const QString &submitObjectName)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Ləğv et"));
    cancel->setObjectName(cancelObjectName);
    setButtonVariant(cancel, ButtonVariant::text);
    auto *submit = new QPushButton(submitText);
    submit->setObjectName(submitObjectName);
    submit->setIcon(Icons::icon(submitIcon, fixedColor(FixedColors::onAccent), 18));
    setButtonVariant(submit, ButtonVariant::filled);
    auto *ring = new ProgressRing(16);
    ring->setColor(fixedColor(FixedColors::onAccent));
    ring->hide();
    row->addWidget(cancel);
    row->addWidget(ring);
    row->addWidget(submit);
    layout->addLayout(row);
    // The values follow the field order of DialogButtons; reordering the struct means reordering
    // this line.
    return {cancel, ring, submit};
}

// The box has no parent yet, so the caller has to add it to a layout. One colour serves the whole
// note: at 0.10 for the background, 0.30 for the border and full strength for icon and text.
QFrame *makeNote(const QString &iconName, const QString &text, const QColor &color, const QString &objectName)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                           .arg(objectName, rgba(color, 0.10), rgba(color, 0.30)));
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(iconName, color, 18));
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
    h->addWidget(icon, 0, Qt::AlignTop);
    h->addWidget(label, 1);
    return box;
}

// The colour only selects the kind of message and is not passed on. The match is exact, alpha
// included, and a colour outside the four tested ones counts as success.
void showBar(QWidget *anchor, const QString &text, const QColor &color, int durationMs)
{
    SnackKind kind = SnackKind::success;
    if (color.rgba() == FixedColors::errorBar || color.rgba() == FixedColors::danger)
        kind = SnackKind::error;
    else if (color.rgba() == FixedColors::amberBar || color.rgba() == FixedColors::warning)
        kind = SnackKind::warning;
    SnackBar::showMessage(anchor, kind, text, durationMs);
}

} // namespace dersova::account
