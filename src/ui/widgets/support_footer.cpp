/*
 * Builds the block of support contacts and turns gestures on them into actions. Each ContactLine
 * only detects a click, key press or long press and calls the callback set by
 * SupportFooter::build(), which opens a URL or copies the value. Copying fills the clipboard,
 * shows a snack bar and emits copied with the same text. Colours are set apart from the layout, in
 * applyColors(), which runs once after build() and again at each theme change.
 */
#include "ui/widgets/support_footer.h"

#include "build_config.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace dersova {

namespace {

// One contact line: icon and text. A click and a long press are told apart by a timer.
class ContactLine : public QWidget {
public:
    // A line that is not interactive gets no hand cursor and no Tab stop, and its mouse and key
    // events go to the QWidget handlers.
    ContactLine(QString iconName, QString text, bool interactive, QWidget *parent)
        : QWidget(parent), m_iconName(std::move(iconName)), m_interactive(interactive)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(6);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(13, 13);
        m_text = new QLabel(text, this);
        row->addStretch(1);
        row->addWidget(m_icon);
        row->addWidget(m_text);
        row->addStretch(1);
        m_timer.setSingleShot(true);
        m_timer.setInterval(SupportFooter::longPressMs);
        // Fires while the button is still held down, so the long press acts without waiting for
        // the release.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longPressed = true;
            if (onLongPress)
                onLongPress();
        });
        if (interactive) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::TabFocus);
        }
    }

    void applyColor(const QColor &color)
    {
        // A pixmap has its colour painted in, so the icon is made anew for each colour, while the
        // text takes its colour from the style sheet.
        m_icon->setPixmap(Icons::pixmap(m_iconName, color, 13));
        QFont f = m_text->font();
        f.setPointSizeF(11);
        m_text->setFont(f);
        m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    }

    // Both callbacks may stay empty, as for the person line; they are tested before each call.
    std::function<void()> onClick;
    std::function<void()> onLongPress;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!m_interactive || e->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(e);
        m_longPressed = false;
        m_timer.start();
        // The widget that takes the press also gets the release, even when the pointer has left it
        // by then. That is why the release handler checks rect().
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!m_interactive || e->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(e);
        // A running timer means the press was shorter than longPressMs. Released after 300 ms it
        // is a click; after 700 ms the timer has already fired at 500 and the release does nothing
        // more.
        const bool wasPending = m_timer.isActive();
        m_timer.stop();
        if (wasPending && !m_longPressed && rect().contains(e->position().toPoint()) && onClick)
            onClick();
        e->accept();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // The keyboard reaches the click action alone; the long press has no key. Other keys go on
        // to the base class.
        if (m_interactive && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            && onClick) {
            onClick();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    QString m_iconName;
    bool m_interactive;
    QLabel *m_icon;
    QLabel *m_text;
    QTimer m_timer;
    bool m_longPressed = false;
};

} // namespace

SupportFooter::SupportFooter(QWidget *parent)
    : SupportFooter(QString::fromUtf8(build::supportPhone), QString::fromUtf8(build::supportEmail),
                    QString::fromUtf8(build::supportPerson), parent)
{
}

SupportFooter::SupportFooter(QString phone, QString email, QString person, QWidget *parent)
    : QWidget(parent), m_phone(std::move(phone)), m_email(std::move(email)), m_person(std::move(person))
{
    setObjectName(QStringLiteral("supportFooter"));
    // applyColors() uses the line, caption and rows that build() creates, so build() has to come
    // first.
    build();
    applyColors();
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SupportFooter::applyColors);
}

QUrl SupportFooter::phoneUrl() const
{
    QString digits = m_phone;
    // Blanks are for reading only: "012 345 67" becomes "tel:01234567".
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    return QUrl(QStringLiteral("tel:") + digits);
}

QUrl SupportFooter::emailUrl() const
{
    return QUrl(QStringLiteral("mailto:") + m_email);
}

void SupportFooter::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    m_line = new QWidget(this);
    m_line->setFixedHeight(1);
    col->addWidget(m_line);
    col->addSpacing(12);

    m_caption = new QLabel(QStringLiteral("DƏSTƏK XİDMƏTİ"), this);
    m_caption->setAlignment(Qt::AlignCenter);
    QFont cf = m_caption->font();
    cf.setPointSizeF(9);
    cf.setBold(true);
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_caption->setFont(cf);
    col->addWidget(m_caption);
    col->addSpacing(4);

    auto *phone = new ContactLine(QStringLiteral("phone"), m_phone, true, this);
    phone->setObjectName(QStringLiteral("supportPhone"));
    phone->onClick = [this] { onPhoneClicked(); };
    // The line displays the number as given, but the copied one has its blanks removed, the same
    // as in phoneUrl().
    phone->onLongPress = [this] {
        QString digits = m_phone;
        digits.remove(QRegularExpression(QStringLiteral("\\s")));
        copy(digits, QStringLiteral("Telefon"));
    };
    auto *email = new ContactLine(QStringLiteral("email"), m_email, true, this);
    email->setObjectName(QStringLiteral("supportEmail"));
    email->onClick = [this] { onEmailClicked(); };
    email->onLongPress = [this] { copy(m_email, QStringLiteral("Email")); };
    // Passed as not interactive: the person's name is plain information, with nothing to open or
    // copy.
    auto *person = new ContactLine(QStringLiteral("person"), QStringLiteral("Layihə rəhbəri: ") + m_person, false, this);
    person->setObjectName(QStringLiteral("supportPerson"));
    // The header can't name ContactLine, which is local to this source, so the list holds QWidget
    // pointers. Add nothing but ContactLine objects, because applyColors() casts them back
    // unchecked.
    m_rows = {phone, email, person};
    for (QWidget *w : m_rows)
        col->addWidget(w);
}

void SupportFooter::applyColors()
{
    // Read afresh on each call, so a theme change brings in the new colours.
    const AppTheme &t = AppTheme::current();
    m_line->setStyleSheet(QStringLiteral("background: %1;").arg(t.borderColor.name()));
    m_caption->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.tertiaryTextColor.name()));
    for (QWidget *w : m_rows)
        static_cast<ContactLine *>(w)->applyColor(t.mutedTextColor);
}

void SupportFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void SupportFooter::onPhoneClicked()
{
    QDesktopServices::openUrl(phoneUrl());
}

void SupportFooter::onEmailClicked()
{
    QDesktopServices::openUrl(emailUrl());
}

void SupportFooter::copy(const QString &value, const QString &what)
{
    QGuiApplication::clipboard()->setText(value);
    const QString text = what + QStringLiteral(" kopyalandı");
    // The footer passes itself; the snack bar finds the window from it and appears there for 2
    // seconds instead of the default 3.
    SnackBar::success(this, text, 2000);
    Q_EMIT copied(text);
}

} // namespace dersova
