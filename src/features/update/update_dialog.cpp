/*
 * Builds the update dialog from one AppUpdateInfo and opens the download address on request. The
 * constructor lays out title, version chips, notes, warning and buttons from top to bottom,
 * leaving out the parts that have no content. The download button leads to download(), which lets
 * downloadAddress() check the address and passes the result to a replaceable opener function. That
 * opener is shared by all dialogs of the process.
 */
#include "features/update/update_dialog.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {
// The function is held in a local static, made on first use, so it is ready however early
// setUrlOpener() or a dialog needs it. The reference returned lets setUrlOpener() replace it in
// place.
UpdateDialog::UrlOpener &opener()
{
    static UpdateDialog::UrlOpener o = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return o;
}

// Writes a colour in the form style sheets take: red 255, green 0, blue 0 with alpha 0.12 gives
// "rgba(255,0,0,0.12)".
QString rgba(const QColor &c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The chip is made without a parent; the caller must add it to a layout, which gives it an owner.
QFrame *versionChip(const QString &caption, const QString &version, const QColor &color, const QString &name)
{
    auto *chip = new QFrame;
    chip->setObjectName(name);
    // The selector names the chip itself, so the rounded background does not spread to the labels
    // inside it. The name must therefore be usable as a style sheet id and differ between chips.
    chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }").arg(name, rgba(color, 0.12)));
    auto *v = new QVBoxLayout(chip);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(2);
    auto *cap = new QLabel(caption);
    QFont cf = cap->font();
    cf.setPixelSize(9);
    cf.setWeight(QFont::DemiBold);
    cap->setFont(cf);
    cap->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    auto *ver = new QLabel(version);
    // Gives the number a name of its own to be found by: "updateCurrentChip" leads to
    // "updateCurrentChipVersion".
    ver->setObjectName(name + QStringLiteral("Version"));
    QFont vf = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    vf.setPixelSize(14);
    vf.setBold(true);
    ver->setFont(vf);
    ver->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-family: monospace;").arg(color.name()));
    v->addWidget(cap);
    v->addWidget(ver);
    return chip;
}
} // namespace

// An empty function puts the system default back, so opener() always holds something that can be
// called.
void UpdateDialog::setUrlOpener(UrlOpener o)
{
    opener() = o ? std::move(o) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QUrl UpdateDialog::downloadAddress(const AppUpdateInfo &info)
{
    if (!info.downloadUrl || info.downloadUrl->trimmed().isEmpty())
        return {};
    // Spaces around the address are cut first, since strict parsing does not repair a malformed
    // address.
    const QUrl url(info.downloadUrl->trimmed(), QUrl::StrictMode);
    // Only web addresses go to the system: another scheme could start a program.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}

// The information is copied into m_info, so the dialog does not depend on the caller's object
// while it is open. Colours are read from the theme once, here.
UpdateDialog::UpdateDialog(const AppUpdateInfo &info, QWidget *parent) : QDialog(parent), m_info(info)
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(QStringLiteral("Yenilənmə mövcuddur"));
    setModal(true);
    const AppTheme &theme = AppTheme::current();
    const QColor badge = fixedColor(info.isCritical ? FixedColors::danger : FixedColors::warning);

    // Setting the layout on the dialog makes the dialog the parent of the widgets added below,
    // including those in nested layouts, so none of them is deleted by hand.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 18);
    root->setSpacing(16);

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(info.isCritical ? QStringLiteral("priority_high") : QStringLiteral("system_update"), badge, 24));
    auto *titleText = new QLabel(QStringLiteral("Yenilənmə mövcuddur"));
    titleText->setObjectName(QStringLiteral("updateDialogTitle"));
    setTextStyle(titleText, TextRole::headlineSmall);
    title->addWidget(icon);
    title->addWidget(titleText, 1);
    root->addLayout(title);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(12);
    chips->addWidget(versionChip(QStringLiteral("İndi"), QStringLiteral("v") + info.currentVersion, theme.mutedTextColor,
                                 QStringLiteral("updateCurrentChip")));
    auto *arrow = new QLabel;
    arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow_forward"), theme.mutedTextColor, 20));
    chips->addWidget(arrow);
    // A missing version appears as "v?", so the chip is not left with a bare "v".
    chips->addWidget(versionChip(QStringLiteral("Yeni"), QStringLiteral("v") + info.latest.value_or(QStringLiteral("?")),
                                 theme.brandColor, QStringLiteral("updateLatestChip")));
    // The stretch takes the spare width and keeps the chips together on the left.
    chips->addStretch(1);
    root->addLayout(chips);

    // Missing and empty notes are treated alike: neither the heading nor the box is made.
    if (info.releaseNotes && !info.releaseNotes->isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("YENİLİKLƏR"));
        QFont f = caption->font();
        f.setPixelSize(11);
        f.setBold(true);
        caption->setFont(f);
        setTextTone(caption, TextTone::tertiary);
        root->addWidget(caption);
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("updateNotesBox"));
        box->setStyleSheet(QStringLiteral("QFrame#updateNotesBox { border: 1px solid %1; border-radius: 10px; }")
                               .arg(theme.borderColor.name()));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        auto *notes = new QLabel(*info.releaseNotes);
        notes->setObjectName(QStringLiteral("updateNotes"));
        notes->setWordWrap(true);
        // The notes come from the server; as plain text, any markup in them is shown as written
        // and not interpreted.
        notes->setTextFormat(Qt::PlainText);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont nf = notes->font();
        nf.setPixelSize(12);
        notes->setFont(nf);
        bl->addWidget(notes);
        root->addWidget(box);
    }

    // A critical update adds this warning and changes the icon and its colour, but the button for
    // later stays, so the user can still put it off.
    if (info.isCritical) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("updateCriticalBox"));
        const QColor red = fixedColor(FixedColors::danger);
        // Fill and border use the same red at different strengths, 0.10 and 0.30, so the box stays
        // pale with a visible edge.
        box->setStyleSheet(QStringLiteral("QFrame#updateCriticalBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                               .arg(rgba(red, 0.10), rgba(red, 0.30)));
        auto *bl = new QHBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        bl->setSpacing(10);
        auto *wi = new QLabel;
        wi->setPixmap(Icons::pixmap(QStringLiteral("warning"), red, 20));
        auto *wt = new QLabel(QStringLiteral("Bu yenilənmə vacibdir — təcili tətbiq etmənizi tövsiyə edirik."));
        wt->setWordWrap(true);
        wt->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(red.name()));
        bl->addWidget(wi, 0, Qt::AlignTop);
        bl->addWidget(wt, 1);
        root->addWidget(box);
    }

    auto *buttons = new QHBoxLayout;
    // The stretch comes before the buttons and pushes both to the right.
    buttons->addStretch(1);
    auto *later = new QPushButton(QStringLiteral("Sonra"));
    later->setObjectName(QStringLiteral("updateLaterButton"));
    setButtonVariant(later, ButtonVariant::text);
    m_download = new QPushButton(QStringLiteral("Yüklə"));
    m_download->setObjectName(QStringLiteral("updateDownloadButton"));
    m_download->setIcon(Icons::icon(QStringLiteral("download"), fixedColor(FixedColors::onAccent), 18));
    setButtonVariant(m_download, ButtonVariant::filled);
    m_download->setEnabled(info.downloadUrl.has_value());
    buttons->addWidget(later);
    buttons->addWidget(m_download);
    root->addLayout(buttons);

    // Closing with "Sonra" rejects the dialog, while a download that was opened accepts it, so the
    // dialog's result tells the two apart.
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_download, &QPushButton::clicked, this, &UpdateDialog::download);
    // The notes and the warning wrap, so within these limits long text makes the dialog taller,
    // not wider than 480.
    setMaximumWidth(480);
    setMinimumWidth(400);
}

// The address is checked at the click, from the dialog's own copy of the information.
void UpdateDialog::download()
{
    const QUrl url = downloadAddress(m_info);
    if (url.isEmpty())
        return;  // an address that does not parse does nothing
    // The dialog closes only if the opener reports success; otherwise it stays open and the user
    // can try again.
    if (opener()(url))
        accept();
}

} // namespace dersova
