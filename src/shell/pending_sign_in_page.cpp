/*
 * Lays out a fixed-width card in the middle of the page, with an icon above the title. The icon is
 * a pixmap drawn in the theme's colour, so it is made at construction and again on each theme
 * change.
 */
#include "shell/pending_sign_in_page.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace dersova {

PendingSignInPage::PendingSignInPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingSignInPage"));
    setProperty("page", true);
    // A QWidget subclass paints a stylesheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);

    auto *outer = new QVBoxLayout(this);
    // This stretch and the equal one after the card share the spare height.
    outer->addStretch(1);
    auto *card = new QFrame(this);
    makeCard(card);
    card->setFixedWidth(360);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(12);
    m_icon = new QLabel(card);
    m_icon->setFixedSize(48, 48);
    col->addWidget(m_icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Dersova"), card);
    setTextStyle(title, TextRole::headlineMedium);
    col->addWidget(title, 0, Qt::AlignHCenter);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    refreshIcon();
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &PendingSignInPage::refreshIcon);
}

void PendingSignInPage::refreshIcon()
{
    m_icon->setPixmap(Icons::pixmap(QStringLiteral("school"), AppTheme::current().brandColor, 48));
}

} // namespace dersova
