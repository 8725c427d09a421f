/*
 * Draws the sign-in page and drives it from the controller's state. The constructor builds the
 * widgets first, because the apply methods use them without null checks, and then applies theme,
 * branding and state. On submit both fields are validated and the login goes to the controller;
 * its stateChanged signal comes back into applyState, which locks the form, shows the ring or
 * shows the error. Branding arrives separately through two coroutines, first the texts and then
 * the logo. Both layouts are filled from the same stored branding and logo, so switching between
 * them needs no reload.
 */
#include "features/auth/login_screen.h"

#include "core/validators/app_validators.h"
#include "data/remote/endpoints/branding_api.h"
#include "features/auth/auth_controller.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/support_footer.h"

#include <QAction>
#include <QCoro/QCoroNetworkReply>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dersova {

namespace {

// Colours are written as AARRGGBB; the leading FF makes both ends of the gradient opaque, so the
// panel covers whatever lies behind it.
constexpr QRgb kPanelTop = 0xFF141517;
constexpr QRgb kPanelBottom = 0xFF08090A;

} // namespace

// The white rounded badge that holds the centre's logo (or the school icon).
class LogoBadge : public QWidget {
public:
    // Everything scales from size, in logical pixels: 96 gives a blur of 32, a shadow offset of 6
    // and a corner radius of 24; 64 gives an offset of 4 and a radius of 16.
    LogoBadge(int size, QWidget *parent) : QWidget(parent), m_size(size)
    {
        setFixedSize(size, size);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(size / 3.0);
        shadow->setOffset(0, size / 16.0);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
    }
    // A null pixmap is allowed and brings the school icon back. The repaint is only scheduled
    // here, so several calls in a row cost one paint.
    void setLogo(const QPixmap &logo)
    {
        m_logo = logo;
        update();
    }
    bool showsLogo() const { return !m_logo.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal radius = m_size * 0.25;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, fixedColor(FixedColors::white));
        if (!m_logo.isNull()) {
            // The logo gets 80% of the badge: for size 96 that is 76.8, rounded to 77 logical
            // pixels.
            const int inner = qRound(m_size * 0.8);
            // Scaled in device pixels to stay sharp on dense screens: at a ratio of 2 the 77 px
            // box becomes 154 px, and a 200x100 logo becomes 154x77.
            QPixmap scaled = m_logo.scaled(QSize(inner, inner) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation);
            // Without the ratio set on the pixmap it would be drawn at its device size, twice too
            // large at a ratio of 2.
            scaled.setDevicePixelRatio(devicePixelRatioF());
            // Centring needs the logical size: 154x77 at a ratio of 2 is 77x38.5, so in a 96 px
            // badge the logo starts at x 9.5 and y 28.75.
            const QSizeF s = scaled.deviceIndependentSize();
            p.setClipPath(path);
            p.drawPixmap(QPointF((m_size - s.width()) / 2.0, (m_size - s.height()) / 2.0), scaled);
        } else {
            // For size 96 the icon is 53 px and starts at 21, since (96 - 53) / 2 is an integer
            // division.
            const int iconSize = qRound(m_size * 0.55);
            const QPixmap icon = Icons::pixmap(QStringLiteral("school"), fixedColor(FixedColors::sidebar), iconSize);
            p.drawPixmap((m_size - iconSize) / 2, (m_size - iconSize) / 2, icon);
        }
    }

private:
    int m_size;
    QPixmap m_logo;
};

// The dark branding side of the wide layout.
class BrandingPanel : public QWidget {
public:
    explicit BrandingPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("brandingPanel"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(56, 48, 56, 40);
        outer->setSpacing(0);
        // This stretch and the one after the feature list centre the main block in the space above
        // the contacts, which stay at the bottom edge.
        outer->addStretch(1);

        badge = new LogoBadge(96, this);
        badge->setObjectName(QStringLiteral("brandingLogo"));
        outer->addWidget(badge, 0, Qt::AlignLeft);
        outer->addSpacing(28);

        name = new QLabel(this);
        name->setObjectName(QStringLiteral("brandingName"));
        name->setWordWrap(true);
        QFont nf = name->font();
        nf.setPixelSize(34);
        nf.setWeight(QFont::Bold);
        name->setFont(nf);
        // Text colours are fixed because the painted background is dark in every theme;
        // LoginScreen::applyTheme does not touch this panel.
        name->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
        outer->addWidget(name);
        outer->addSpacing(6);

        auto *subtitle = new QLabel(QStringLiteral("İdarəetmə Sistemi"), this);
        QFont sf = subtitle->font();
        sf.setPixelSize(17);
        subtitle->setFont(sf);
        subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.70); background: transparent;"));
        outer->addWidget(subtitle);
        outer->addSpacing(40);

        const QList<QPair<QString, QString>> features = {
            {QStringLiteral("groups"), QStringLiteral("Tələbə və müəllimləri idarə et")},
            {QStringLiteral("calendar_month"), QStringLiteral("Dərs cədvəli və davamiyyət")},
            {QStringLiteral("payments"), QStringLiteral("Ödəniş və maaş izləməsi")},
            {QStringLiteral("bar_chart"), QStringLiteral("Real vaxt hesabatlar və statistika")},
        };
        for (const auto &[icon, text] : features) {
            auto *row = new QHBoxLayout;
            row->setSpacing(14);
            auto *square = new QLabel(this);
            square->setFixedSize(40, 40);
            square->setAlignment(Qt::AlignCenter);
            square->setPixmap(Icons::pixmap(icon, fixedColor(FixedColors::white), 20));
            square->setStyleSheet(
                QStringLiteral("background: rgba(255,255,255,0.10); border-radius: 10px;"));
            auto *label = new QLabel(text, this);
            QFont lf = label->font();
            lf.setPixelSize(15);
            label->setFont(lf);
            label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.88); background: transparent;"));
            row->addWidget(square);
            row->addWidget(label, 1);
            outer->addLayout(row);
            outer->addSpacing(14);
        }
        outer->addStretch(1);

        contacts = new QWidget(this);
        contacts->setObjectName(QStringLiteral("brandingContacts"));
        auto *cl = new QVBoxLayout(contacts);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(8);
        auto *line = new QWidget(contacts);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.12);"));
        cl->addWidget(line);
        cl->addSpacing(8);
        // contactRow returns the row and stores its text label through the second argument. Both
        // rows must exist before setBranding runs, as it writes to them unchecked.
        phoneRow = contactRow(QStringLiteral("phone"), &phoneText);
        emailRow = contactRow(QStringLiteral("email"), &emailText);
        // Adding the row to this layout moves it from the panel to the contacts widget, so hiding
        // contacts hides the rows too.
        cl->addWidget(phoneRow);
        cl->addWidget(emailRow);
        outer->addWidget(contacts);
    }

    // Fills the texts and hides what has no value. Blank text counts as missing, but trimming is
    // used only for the test: the value is shown as it came.
    void setBranding(const BrandingInfo &b)
    {
        name->setText(b.centerName);
        // The emptiness test must come first, since first() may not be called on an empty list.
        // Only the first phone is looked at, so a blank first entry hides the row whatever follows
        // it.
        const bool hasPhone = !b.phones.isEmpty() && !b.phones.first().trimmed().isEmpty();
        const bool hasEmail = b.email && !b.email->trimmed().isEmpty();
        phoneText->setText(hasPhone ? b.phones.first() : QString());
        emailText->setText(hasEmail ? *b.email : QString());
        phoneRow->setVisible(hasPhone);
        emailRow->setVisible(hasEmail);
        // The container holds the dividing line as well, so with neither phone nor email the line
        // disappears along with the rows.
        contacts->setVisible(hasPhone || hasEmail);
    }

    // Public so that LoginScreen can hand the logo straight to the badge. The widgets belong to
    // the Qt parent tree and are not deleted by hand.
    LogoBadge *badge = nullptr;
    QLabel *name = nullptr;
    QWidget *contacts = nullptr;
    QWidget *phoneRow = nullptr;
    QWidget *emailRow = nullptr;
    QLabel *phoneText = nullptr;
    QLabel *emailText = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Runs from corner to corner and is built again on each paint, so it follows the current
        // size.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor::fromRgba(kPanelTop));
        g.setColorAt(1, QColor::fromRgba(kPanelBottom));
        p.fillRect(rect(), g);

        // Faint decorative circles and icons.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 10));
        const qreal w = width(), h = height();
        // Centres are fractions of the panel, and radii come from the width alone, so the shapes
        // stay round at any height. At 1000x800 this circle sits at 920,64 with radius 320 and is
        // cut off by the panel's edges.
        p.drawEllipse(QPointF(w * 0.92, h * 0.08), w * 0.32, w * 0.32);
        p.drawEllipse(QPointF(w * 0.05, h * 0.98), w * 0.26, w * 0.26);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 14), 2));
        p.drawEllipse(QPointF(w * 0.80, h * 0.70), w * 0.12, w * 0.12);
        // Applies to everything painted after it, so the two icons must stay last. The painter
        // ends with this method, so nothing has to be reset.
        p.setOpacity(0.045);
        const QPixmap book = Icons::pixmap(QStringLiteral("menu_book"), fixedColor(FixedColors::white), 120);
        const QPixmap cap = Icons::pixmap(QStringLiteral("school"), fixedColor(FixedColors::white), 150);
        // An offset of 170 for an icon of 120 leaves 50 px to the right edge; below, 190 for an
        // icon of 150 leaves 40 px at the bottom.
        p.drawPixmap(QPointF(w - 170, h * 0.40), book);
        p.drawPixmap(QPointF(w * 0.55, h - 190), cap);
    }

private:
    // The label starts empty and reaches the caller through text, which must not be null. The row
    // is only created here; the caller puts it into a layout.
    QWidget *contactRow(const QString &icon, QLabel **text)
    {
        auto *row = new QWidget(this);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(10);
        auto *ic = new QLabel(row);
        ic->setPixmap(Icons::pixmap(icon, QColor(255, 255, 255, 170), 16));
        *text = new QLabel(row);
        (*text)->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.70); background: transparent;"));
        l->addWidget(ic);
        l->addWidget(*text, 1);
        return row;
    }
};

LoginScreen::LoginScreen(AuthController *controller, BrandingApi *branding, bool sessionPersistent, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_brandingApi(branding), m_sessionPersistent(sessionPersistent)
{
    setObjectName(QStringLiteral("loginScreen"));
    // Must come before the apply calls below and before any signal is connected, since all of
    // those reach into the widgets made here.
    buildUi();
    applyTheme();
    applyBranding();
    // The signal connected below reports later changes only, so the state the controller already
    // has is read once by hand.
    applyState();
    // Back here because the server stopped accepting the session: the login stays filled in.
    if (m_controller && std::holds_alternative<AuthError>(m_controller->state()) && !m_controller->loginHint().isEmpty())
        m_login->setText(m_controller->loginHint());
    if (m_controller)
        connect(m_controller, &AuthController::stateChanged, this, &LoginScreen::applyState);
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &LoginScreen::applyTheme);
    // Comes last because the result may change widgets. Until it arrives the page shows the
    // default-constructed branding applied above.
    loadBranding();
}

LoginScreen::~LoginScreen()
{
    // A logo still loading ends now as cancelled, so its coroutine resumes and finishes here
    // instead of waiting for ever on a reply that goes with the network manager.
    if (!m_imageLoader)
        return;
    // The manager is the parent of its replies, so they are found as its children. This body runs
    // before Qt deletes the child objects, so the manager is still alive here.
    const QList<QNetworkReply *> replies = m_imageLoader->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        // Finished replies that merely wait for deletion are skipped. abort() resumes the
        // coroutine at once, but its deleteLater() is deferred, so the pointers in the list stay
        // valid during the loop.
        if (reply->isRunning())
            reply->abort();
    }
}

// Returns the message to show, or an empty string when accepted. Length is counted after trimming:
// " ab " counts as 2 and is refused, "abc" passes.
QString LoginScreen::validateLogin(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Login daxil edin");
    if (t.size() < 3)
        return QStringLiteral("Login ən az 3 simvol olmalıdır");
    return {};
}

QString LoginScreen::validatePassword(const QString &text)
{
    // The validator reports success as no value, which becomes an empty string here. The 6 must
    // stay equal to the one given to the password field in buildUi, or the two checks would
    // disagree.
    return AppValidators::password(text, 6).value_or(QString());
}

void LoginScreen::buildUi()
{
    // Panel and form share the width 5 to 4, roughly 500 and 400 at 900 px. When the panel is
    // hidden the form takes everything.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_panel = new BrandingPanel(this);
    root->addWidget(m_panel, 5);

    m_formArea = new QScrollArea(this);
    m_formArea->setObjectName(QStringLiteral("loginFormArea"));
    // Lets the page follow the width of the viewport, which is why the horizontal bar can be off;
    // a window that is too low still scrolls vertically.
    m_formArea->setWidgetResizable(true);
    m_formArea->setFrameShape(QFrame::NoFrame);
    // The scroll area itself takes no keyboard focus: Tab goes login -> password -> "Daxil ol".
    m_formArea->setFocusPolicy(Qt::NoFocus);
    m_formArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_formArea, 4);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("loginFormPage"));
    // The scroll area takes ownership of the page, which was made without a parent. It also brings
    // the fields into this window, as setTabOrder requires below.
    m_formArea->setWidget(page);
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(40, 40, 40, 40);
    pageRow->addStretch(1);
    auto *column = new QWidget(page);
    column->setObjectName(QStringLiteral("loginFormColumn"));
    column->setMaximumWidth(420);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The weight of 100 against 1 on each side gives the column nearly all the width until it
    // reaches its limit of 420. With 720 px inside the margins it stays at 420 and each side gets
    // 150.
    pageRow->addWidget(column, 100);
    pageRow->addStretch(1);

    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);

    // Compact branding block (narrow layout only).
    m_compact = new QWidget(column);
    m_compact->setObjectName(QStringLiteral("compactBranding"));
    auto *cb = new QVBoxLayout(m_compact);
    // The gap of 28 below the block is its own margin, so it vanishes together with the block in
    // the wide layout.
    cb->setContentsMargins(0, 0, 0, 28);
    cb->setSpacing(8);
    m_compactBadge = new LogoBadge(64, m_compact);
    cb->addWidget(m_compactBadge, 0, Qt::AlignHCenter);
    cb->addSpacing(6);
    m_compactName = new QLabel(m_compact);
    m_compactName->setAlignment(Qt::AlignCenter);
    m_compactName->setWordWrap(true);
    setTextStyle(m_compactName, TextRole::titleLarge);
    QFont cnf = m_compactName->font();
    cnf.setWeight(QFont::Bold);
    m_compactName->setFont(cnf);
    cb->addWidget(m_compactName);
    m_compactSubtitle = new QLabel(QStringLiteral("İdarəetmə Sistemi"), m_compact);
    m_compactSubtitle->setAlignment(Qt::AlignCenter);
    setTextTone(m_compactSubtitle, TextTone::muted);
    cb->addWidget(m_compactSubtitle);
    col->addWidget(m_compact);

    m_title = new QLabel(QStringLiteral("Xoş gəlmisiniz"), column);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    setTextStyle(m_title, TextRole::headlineLarge);
    col->addWidget(m_title);
    col->addSpacing(6);
    m_subtitle = new QLabel(QStringLiteral("Hesabınıza daxil olun"), column);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    setTextTone(m_subtitle, TextTone::muted);
    col->addWidget(m_subtitle);
    col->addSpacing(32);

    // Login field.
    m_login = new FormField(QStringLiteral("Login"), column);
    m_login->setObjectName(QStringLiteral("loginField"));
    m_login->setPlaceholder(QStringLiteral("İstifadəçi adı"));
    m_login->setLeadingIcon(QStringLiteral("account_circle"));
    m_login->lineEdit()->setAccessibleName(QStringLiteral("Login"));
    m_login->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Translates the empty string of validateLogin into the "no error" value that the field
    // expects. It captures nothing, because the rule is static.
    m_login->setValidator([](const QString &text) -> std::optional<QString> {
        const QString message = validateLogin(text);
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    });
    col->addWidget(m_login);
    col->addSpacing(14);

    // Password field, hidden at start, with the eye button at its end.
    m_password = new FormField(QStringLiteral("Şifrə"), column);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setLeadingIcon(QStringLiteral("lock"));
    m_password->setPasswordMode(true);
    m_password->lineEdit()->setAccessibleName(QStringLiteral("Şifrə"));
    m_password->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_password->setValidator([](const QString &text) { return AppValidators::password(text, 6); });
    col->addWidget(m_password);
    col->addSpacing(20);

    // Error box (AuthError only).
    m_errorBox = new QFrame(column);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    makeBox(m_errorBox, BoxTone::danger);
    auto *eb = new QHBoxLayout(m_errorBox);
    eb->setContentsMargins(14, 12, 14, 12);
    eb->setSpacing(10);
    m_errorIcon = new QLabel(m_errorBox);
    // Matches the 20 px pixmap that applyTheme draws into it.
    m_errorIcon->setFixedSize(20, 20);
    eb->addWidget(m_errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorBox);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextTone(m_errorText, TextTone::danger);
    eb->addWidget(m_errorText, 1);
    m_errorBox->hide();
    col->addWidget(m_errorBox);
    col->addSpacing(20);

    // The sign-in button, with a progress ring in place of its text while loading.
    m_button = new QPushButton(QStringLiteral("Daxil ol"), column);
    m_button->setObjectName(QStringLiteral("loginButton"));
    // A fixed height keeps the button from changing size when applyState swaps its text for the
    // ring.
    m_button->setFixedHeight(48);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setCursor(Qt::PointingHandCursor);
    setButtonVariant(m_button, ButtonVariant::filled);
    // A layout inside the button keeps the ring centred at any button width.
    auto *bl = new QHBoxLayout(m_button);
    bl->setContentsMargins(0, 0, 0, 0);
    m_ring = new ProgressRing(22, m_button);
    m_ring->setObjectName(QStringLiteral("loginProgress"));
    m_ring->setStrokeWidth(2.5);
    m_ring->setColor(fixedColor(FixedColors::onAccent));
    m_ring->hide();
    bl->addWidget(m_ring, 0, Qt::AlignCenter);
    col->addWidget(m_button);

    // Built only when the session will not survive this run; otherwise m_sessionNote stays null
    // and must be checked before use.
    if (!m_sessionPersistent) {
        col->addSpacing(12);
        m_sessionNote = new QLabel(
            QStringLiteral("Təhlükəsiz yaddaş əlçatan deyil: sessiya yalnız bu işləmə müddətində saxlanılır."), column);
        m_sessionNote->setObjectName(QStringLiteral("sessionNote"));
        m_sessionNote->setWordWrap(true);
        m_sessionNote->setAlignment(Qt::AlignCenter);
        setTextStyle(m_sessionNote, TextRole::bodySmall);
        setTextTone(m_sessionNote, TextTone::muted);
        col->addWidget(m_sessionNote);
    }

    col->addSpacing(32);
    m_footer = new SupportFooter(column);
    col->addWidget(m_footer);
    col->addStretch(1);

    // Enter in the login field goes on to the password instead of submitting. The Tab reason makes
    // QLineEdit select any text already there, as the Tab key does.
    connect(m_login, &FormField::returnPressed, this, [this] { m_password->lineEdit()->setFocus(Qt::TabFocusReason); });
    connect(m_password, &FormField::returnPressed, this, &LoginScreen::submit);
    connect(m_button, &QPushButton::clicked, this, &LoginScreen::submit);
    // Outside a dialog a focused button takes only Space: Enter on "Daxil ol" signs in as well.
    m_button->installEventFilter(this);

    setTabOrder(m_login->lineEdit(), m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_button);
    // Picks one of the two branding blocks before the first resize. A layoutModeChanged sent from
    // here goes out before the caller can connect, so the starting mode has to be read from
    // isWideLayout().
    updateLayoutMode(width());
}

// Runs once at start and on each theme change. The selectors name two objects, so the background
// does not spread to the fields inside the page.
void LoginScreen::applyTheme()
{
    const AppTheme &t = AppTheme::current();
    m_formArea->setStyleSheet(QStringLiteral("QScrollArea#loginFormArea, QWidget#loginFormPage { background: %1; }")
                                  .arg(t.bgColor.name()));
    // The colour is baked into the pixmap, so a new theme needs a new icon.
    m_errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), t.error(), 20));
}

// Rebuilds the form from the current state alone, so it can be called at any time and repeatedly.
// Without a controller the form looks signed out.
void LoginScreen::applyState()
{
    const AuthState state = m_controller ? m_controller->state() : AuthState{AuthUnauthenticated{}};
    const bool loading = std::holds_alternative<AuthLoading>(state);
    m_login->setEnabled(!loading);
    m_password->setEnabled(!loading);
    m_button->setEnabled(!loading);
    m_button->setText(loading ? QString() : QStringLiteral("Daxil ol"));
    m_ring->setVisible(loading);
    // err points into the local copy of the state, so it stays valid even if the controller moves
    // on.
    if (auto *err = std::get_if<AuthError>(&state)) {
        m_errorText->setText(err->failure ? err->failure->message() : QStringLiteral("Naməlum xəta baş verdi."));
        m_errorBox->show();
    } else {
        // Every state but an error ends here, loading included, so an old message disappears as
        // soon as a new attempt starts.
        m_errorBox->hide();
    }
}

// The button, Enter on the button and Enter in the password field all end here. While a login is
// running the call does nothing, so a second one cannot start.
void LoginScreen::submit()
{
    if (!m_controller || std::holds_alternative<AuthLoading>(m_controller->state()))
        return;
    // Both fields show their message; nothing is validated while typing.
    const bool loginOk = m_login->validate();
    // Stored separately rather than joined with &&, which would skip the password check when the
    // login fails and leave its message unshown.
    const bool passwordOk = m_password->validate();
    if (!loginOk || !passwordOk)
        return;

    // Done before login(), because disabling a focused field makes Qt pass the focus on to another
    // widget.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The login is sent as the validator measured it: " abc " goes out as "abc". Spaces in the
    // password are part of it and stay.
    m_controller->login(m_login->text().trimmed(), m_password->text());
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Uses the size carried by the event, so the mode is decided for the new width.
    updateLayoutMode(event->size().width());
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateLayoutMode(width());
    // The keyboard path into the program starts in the login field (in the password field when
    // the login is already there).
    if (!m_login->lineEdit()->hasFocus() && !m_password->lineEdit()->hasFocus()) {
        // The password comes first when the constructor filled in the login from the hint. When
        // either field already has the focus, showing the page again leaves it alone.
        FormField *first = m_login->text().isEmpty() ? m_login : m_password;
        first->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

// Handles both the main Enter key and the one on the keypad. Returning true stops the event, so
// the button does not see the key as well; other events pass through.
bool LoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_button->isEnabled()) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::updateLayoutMode(int width)
{
    // The limit itself is wide: 880 shows the panel, 879 the compact block.
    const bool wide = width >= wideBreakpoint;
    // Set on every call, not just on a change: m_wide starts as true, so a first call with a wide
    // width sees no change but must still hide the compact block.
    m_panel->setVisible(wide);
    m_compact->setVisible(!wide);
    if (wide != m_wide) {
        // Updated before the signal, so a slot that asks isWideLayout() gets the new mode.
        m_wide = wide;
        Q_EMIT layoutModeChanged(wide);
    }
}

void LoginScreen::setBranding(const BrandingInfo &branding)
{
    m_branding = branding;
    applyBranding();
}

// Brings both layouts in line with m_branding. Branding without a logo drops the old picture; with
// one, the present picture stays until loadLogo delivers another.
void LoginScreen::applyBranding()
{
    m_panel->setBranding(m_branding);
    m_compactName->setText(m_branding.centerName);
    if (!m_branding.hasLogo)
        m_logo = QPixmap();
    m_panel->badge->setLogo(m_logo);
    m_compactBadge->setLogo(m_logo);
}

// Does not look at hasLogo: the picture stays until the next call or until branding without a logo
// is applied.
void LoginScreen::setLogo(const QPixmap &logo)
{
    m_logo = logo;
    m_panel->badge->setLogo(m_logo);
    m_compactBadge->setLogo(m_logo);
}

// Starts the fetch and returns at once. The api pointer is not guarded, so the object must outlive
// the request.
void LoginScreen::loadBranding()
{
    if (!m_brandingApi)
        return;
    QPointer<LoginScreen> self(this);
    BrandingApi *api = m_brandingApi;
    // Passed as parameters, not captured: parameters are kept in the coroutine's frame, while
    // captures would die with the lambda at the end of this statement.
    [](QPointer<LoginScreen> self, BrandingApi *api) -> QCoro::Task<void> {
        // The screen may be destroyed during this wait, so self has to be checked before anything
        // else is touched.
        const BrandingInfo info = co_await api->fetch();
        if (!self)
            co_return;
        self->setBranding(info);
        if (info.hasLogo)
            self->loadLogo();
    }(self, api);
}

void LoginScreen::loadLogo()
{
    if (!m_brandingApi)
        return;
    // Created on the first logo and kept for later ones. The destructor looks for running replies
    // under this manager, so requests for the logo must go through it.
    if (!m_imageLoader)
        m_imageLoader = new QNetworkAccessManager(this);
    // A plain request: the logo is public and never gets the bearer token.
    QNetworkRequest request{QUrl(m_brandingApi->logoUrl())};
    // In milliseconds: a transfer that stalls for 15 seconds is ended, so the coroutine does not
    // wait on a silent server.
    request.setTransferTimeout(15000);
    QPointer<LoginScreen> self(this);
    [](QPointer<LoginScreen> self, QNetworkAccessManager *nam, QNetworkRequest request) -> QCoro::Task<void> {
        QNetworkReply *reply = nam->get(request);
        co_await reply;
        // Placed before the checks so that each way out releases the reply. Deletion waits for the
        // event loop, so the reply can still be read below.
        reply->deleteLater();
        // Cancelled: the screen is being destroyed (its pointer is not cleared yet at that point).
        if (!self || reply->error() == QNetworkReply::OperationCanceledError)
            co_return;
        QPixmap logo;
        // Without an HTTP response the attribute is missing and becomes 0, which the range test
        // below refuses.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            logo.loadFromData(reply->readAll());
        // A logo that fails to load leaves the school icon.
        self->setLogo(logo);
    }(self, m_imageLoader, request);
}

} // namespace dersova
