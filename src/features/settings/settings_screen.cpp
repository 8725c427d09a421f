/*
 * Builds the centre settings page, a scrolling card with the centre's form, the theme choice and
 * the user's account tiles, and keeps it in step with the settings controller. The controller's
 * state comes in through render(), which shows a loading mark, an error or the form; saves and
 * logo changes go out as coroutines that await the controller and then report in a snack bar. The
 * fields hold the typed text, and render() refills them only when another record or version of it
 * arrives, which m_filledFrom tracks. Theme-dependent colours of the form and tiles are set by
 * closures in m_restylers, run again on a theme change.
 */
#include "features/settings/settings_screen.h"

#include "app/app_container.h"
#include "core/errors/outcome.h"
#include "core/validators/app_validators.h"
#include "data/remote/endpoints/branding_api.h"
#include "features/account/change_password_dialog.h"
#include "features/account/edit_profile_dialog.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_providers.h"
#include "ui/forms/submit_result.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/icons/icons.h"
#include "ui/lists/async_state_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/wheel_guard.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// One picker for the whole process, kept in a function-local static so that it is made at first
// use and setFilePicker() can replace it through the returned reference. An empty string means
// that nothing was chosen, which is what QFileDialog gives on cancel.
SettingsScreen::FilePicker &filePicker()
{
    static SettingsScreen::FilePicker picker = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Logo seç"), QString(),
                                            QStringLiteral("Şəkillər (*.png *.jpg *.jpeg *.webp)"));
    };
    return picker;
}

QLabel *caption(const QString &text)
{
    auto *l = new QLabel(text.toUpper());
    l->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: 700; letter-spacing: 0.5px;"));
    setTextTone(l, TextTone::muted);
    l->setContentsMargins(0, 12, 0, 0);
    return l;
}

// Both colours are fixed ones, so a badge needs no entry in m_restylers.
QLabel *greenBadge(const QString &text)
{
    auto *badge = new QLabel(text);
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 2px 8px; font-size: 11px;")
                             .arg(fixedColor(FixedColors::success).name()));
    return badge;
}

// Light, dark or system: a palette tile with a three-part segmented control. Re-styles itself
// in place when the theme changes (its own buttons change the theme).
class ThemeSelector : public QFrame {
public:
    // Works without a controller too: no segment is then checked and a click changes no mode. With
    // one, a click sets the controller's mode, and modeChanged checks the matching segment, so a
    // change made elsewhere shows here as well.
    explicit ThemeSelector(ThemeController *controller, QWidget *parent = nullptr) : QFrame(parent)
    {
        setObjectName(QStringLiteral("_ThemeSelector"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        m_icon = new QLabel;
        m_icon->setFixedSize(40, 40);
        m_icon->setAlignment(Qt::AlignCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(QStringLiteral("Tema"));
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto *line = new QLabel(QStringLiteral("Açıq, qaranlıq və ya sistem rejimi"));
        setTextStyle(line, TextRole::bodySmall);
        texts->addWidget(title);
        texts->addWidget(line);
        row->addWidget(m_icon);
        row->addLayout(texts, 1);

        m_segments = new QFrame;
        m_segments->setObjectName(QStringLiteral("themeSegments"));
        auto *sl = new QHBoxLayout(m_segments);
        sl->setContentsMargins(3, 3, 3, 3);
        sl->setSpacing(2);
        auto *group = new QButtonGroup(this);
        const struct {
            ThemeMode mode;
            const char *icon;
            const char *tip;
            const char *name;
        } parts[] = {{ThemeMode::light, "light_mode", "Açıq", "themeLight"},
                     {ThemeMode::dark, "dark_mode", "Qaranlıq", "themeDark"},
                     {ThemeMode::system, "brightness_auto", "Sistem", "themeSystem"}};
        for (const auto &part : parts) {
            auto *b = new QToolButton;
            b->setObjectName(QLatin1String(part.name));
            b->setCheckable(true);
            // The tips hold letters outside Latin-1, such as "ı" and "ğ", so they are read as
            // UTF-8; the object and icon names are plain ASCII.
            b->setToolTip(QString::fromUtf8(part.tip));
            // Kept on the button because restyle() draws the icon again in another colour and
            // needs its name then.
            b->setProperty("iconName", QLatin1String(part.icon));
            b->setChecked(controller && controller->mode() == part.mode);
            // The mode's number is the button's id, which lets the two connections below turn an
            // id into a mode and a mode into a button.
            group->addButton(b, int(part.mode));
            sl->addWidget(b);
            m_buttons << b;
        }
        group->setExclusive(true);
        row->addWidget(m_segments);
        if (controller) {
            // idClicked comes from user clicks only, not from setChecked(), so the modeChanged
            // handler below cannot send the mode back in a loop.
            connect(group, &QButtonGroup::idClicked, controller, [controller](int id) { controller->setMode(ThemeMode(id)); });
            connect(controller, &ThemeController::modeChanged, this, [group](ThemeMode mode) {
                if (auto *b = group->button(int(mode)))
                    b->setChecked(true);
            });
        }
        connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] { restyle(); });
        // The icon colour depends on the checked state, which a style sheet rule cannot change in
        // a ready-made pixmap, so a toggle redraws the icons.
        connect(group, &QButtonGroup::buttonToggled, this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle()
    {
        const AppTheme &t = AppTheme::current();
        // The class has no Q_OBJECT, so style sheets know it as a QFrame; the object name keeps
        // the rule from reaching the frames inside it.
        setStyleSheet(QStringLiteral("QFrame#_ThemeSelector { background: %1; border-radius: 10px; }").arg(t.bgColor.name()));
        QColor tint = t.brandColor;
        tint.setAlphaF(0.12);
        m_icon->setPixmap(Icons::pixmap(QStringLiteral("palette"), t.brandColor, 22));
        // HexArgb keeps the alpha set above; the plain name() would drop it and give a solid
        // brand-coloured square.
        m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
        m_segments->setStyleSheet(QStringLiteral(
            "QFrame#themeSegments { border: 1px solid %1; border-radius: 10px; background: %2; }"
            " QFrame#themeSegments QToolButton { border: none; border-radius: 8px; padding: 6px 12px; }"
            " QFrame#themeSegments QToolButton:checked { background: %3; }")
                                      .arg(t.borderColor.name(), t.surfaceColor.name(), fixedColor(FixedColors::accentLime).name()));
        for (QToolButton *b : std::as_const(m_buttons)) {
            // The checked segment sits on the lime accent: its icon keeps the dark accent text.
            const QColor c = b->isChecked() ? fixedColor(FixedColors::onAccent) : t.textColor;
            b->setIcon(Icons::icon(b->property("iconName").toString(), c, 18));
        }
    }

    QLabel *m_icon;
    QFrame *m_segments;
    QList<QToolButton *> m_buttons;
};

// A tile that opens one of the user's own dialogs; `restylers` gets how to re-colour its icon.
QPushButton *accountTile(const QString &icon, const QString &title, const QString &line, const QString &name,
                         QList<std::function<void()>> &restylers)
{
    auto *tile = new QPushButton;
    tile->setObjectName(name);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(64);
    setButtonVariant(tile, ButtonVariant::tonal);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 10, 14, 10);
    auto *i = new QLabel;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title);
    t->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *l = new QLabel(line);
    setTextStyle(l, TextRole::bodySmall);
    texts->addWidget(t);
    texts->addWidget(l);
    row->addWidget(i);
    row->addSpacing(8);
    row->addLayout(texts, 1);
    // The labels lie over the button and would take the mouse from it; made transparent, they let
    // clicks and hover reach the tile.
    for (QWidget *w : {static_cast<QWidget *>(i), static_cast<QWidget *>(t), static_cast<QWidget *>(l)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The closure holds a bare pointer to the icon label, so the list must not be run after the
    // tile is gone. The tile gets its icon at the first run, not here.
    restylers << [i, icon] { i->setPixmap(Icons::pixmap(icon, AppTheme::current().textColor, 22)); };
    return tile;
}

} // namespace

void SettingsScreen::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

// Undoes the join in fill() and tolerates spaces and stray commas: "a, ,b," splits into "a", " ",
// "b" and "", of which a and b remain. Empty text gives an empty list. The numbers are neither
// checked nor made unique.
QStringList SettingsScreen::splitPhones(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}

// Order matters here: the sections are built before restyle() and render(), which use the widgets
// and closures made in them. The controller comes from the container and may be loaded already,
// with no stateChanged to come, so render() is called once by hand.
SettingsScreen::SettingsScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(settingsController(container)),
      m_cacheBust(QDateTime::currentMSecsSinceEpoch())
{
    setObjectName(QStringLiteral("settingsScreen"));
    setProperty("page", true);

    // The form: one centred card at most 720 wide, scrolling.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("formView"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setProperty("page", true);
    auto *pl = new QHBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("settingsCard"));
    makeCard(card);
    card->setMaximumWidth(720);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(28, 24, 28, 24);
    cl->setSpacing(12);
    cl->addWidget(buildForm());
    cl->addWidget(caption(QStringLiteral("Görünüş")));
    cl->addWidget(buildAppearance());
    cl->addWidget(caption(QStringLiteral("Hesabım")));
    cl->addWidget(buildAccount());
    pl->addStretch();
    // The stretch of 100 against the spacers' 0 lets the card take the width first, up to its
    // maximum: on a page 1000 wide it gets 720 and the spacers 140 each; on one 600 wide it gets
    // all 600.
    pl->addWidget(card, 100, Qt::AlignTop);
    pl->addStretch();
    m_scroll->setWidget(page);

    m_state = new AsyncStateView;
    m_state->setContent(m_scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    // Comes after the layouts are in place, when the form's inputs are already children of this
    // screen.
    guardWheelInChildren(this);

    // The returned task is dropped: the coroutine runs on without it, and its result arrives as
    // stateChanged.
    connect(m_state, &AsyncStateView::retryRequested, this, [this] { m_controller->load(); });
    connect(m_controller, &SettingsController::stateChanged, this, &SettingsScreen::render);
    // A theme change re-colours the page in place: what was typed and where it was scrolled stay.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SettingsScreen::restyle);
    restyle();
    render();
}

// Leaves the fields empty, as render() fills them from the loaded record. Of the fields here only
// the name and the email have a validator, and save() runs both.
QWidget *SettingsScreen::buildForm()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("settingsForm"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Mərkəz Məlumatları"));
    setTextStyle(title, TextRole::headlineSmall);
    auto *note = new QLabel(QStringLiteral("Bu məlumatlar qəbz, hesabat və sertifikatlarda istifadə olunur."));
    setTextTone(note, TextTone::muted);
    l->addWidget(title);
    l->addWidget(note);

    // Logo.
    l->addWidget(caption(QStringLiteral("Mərkəz Loqosu")));
    auto *logoRow = new QHBoxLayout;
    logoRow->setSpacing(16);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("logoFrame"));
    m_logo->setFixedSize(120, 120);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logoLoader = new NetworkImageLoader(this);
    // The image arrives later than the record, so the frame is redrawn by the loader's signal and
    // not only by render().
    connect(m_logoLoader, &NetworkImageLoader::changed, this, &SettingsScreen::showLogo);
    auto *logoTexts = new QVBoxLayout;
    logoTexts->setSpacing(6);
    auto *logoNote = new QLabel(QStringLiteral("Logo login ekranında, qəbz və hesabatlarda istifadə olunur."));
    logoNote->setWordWrap(true);
    auto *logoFormats = new QLabel(QStringLiteral("PNG / JPG / WebP • maksimum 2 MB"));
    setTextStyle(logoFormats, TextRole::bodySmall);
    m_pickLogo = new QPushButton(QStringLiteral("Logo seç"));
    m_pickLogo->setObjectName(QStringLiteral("pickLogoButton"));
    setButtonVariant(m_pickLogo, ButtonVariant::outlined);
    m_removeLogo = new QPushButton(QStringLiteral("Sil"));
    m_removeLogo->setObjectName(QStringLiteral("removeLogoButton"));
    setButtonVariant(m_removeLogo, ButtonVariant::dangerOutlined);
    // Reads the theme when it is run, not when it is registered. showLogo() belongs to it because
    // the placeholder marks are pixmaps drawn in a theme colour.
    m_restylers << [this] {
        const AppTheme &t = AppTheme::current();
        m_logo->setStyleSheet(QStringLiteral("QLabel#logoFrame { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                  .arg(t.surfaceVariantColor.name(), t.borderColor.name()));
        m_pickLogo->setIcon(Icons::icon(QStringLiteral("upload"), t.textColor, 18));
        m_removeLogo->setIcon(Icons::icon(QStringLiteral("delete"), t.error(), 18));
        showLogo();
    };
    auto *logoButtons = new QHBoxLayout;
    logoButtons->addWidget(m_pickLogo);
    logoButtons->addWidget(m_removeLogo);
    logoButtons->addStretch();
    logoTexts->addWidget(logoNote);
    logoTexts->addWidget(logoFormats);
    logoTexts->addLayout(logoButtons);
    logoRow->addWidget(m_logo);
    logoRow->addLayout(logoTexts, 1);
    logoRow->setAlignment(logoTexts, Qt::AlignVCenter);
    l->addLayout(logoRow);
    connect(m_pickLogo, &QPushButton::clicked, this, [this] { pickLogo(); });
    connect(m_removeLogo, &QPushButton::clicked, this, [this] { removeLogo(); });

    // Main.
    l->addWidget(caption(QStringLiteral("Əsas məlumatlar")));
    m_name = new FormField(QStringLiteral("Mərkəzin adı *"));
    m_name->setObjectName(QStringLiteral("centerNameField"));
    m_name->setValidator([](const QString &v) { return AppValidators::required(v, QStringLiteral("Mərkəz adı")); });
    m_address = new FormTextArea(QStringLiteral("Ünvan"), 2);
    m_address->setObjectName(QStringLiteral("addressField"));
    l->addWidget(m_name);
    l->addWidget(m_address);

    l->addWidget(caption(QStringLiteral("Əlaqə")));
    m_email = new FormField(QStringLiteral("Email"));
    m_email->setObjectName(QStringLiteral("emailField"));
    // The email is optional: empty text or only spaces gives no error, and other text has to pass
    // the email rule.
    m_email->setValidator([](const QString &v) { return v.trimmed().isEmpty() ? std::nullopt : AppValidators::email(v); });
    m_phones = new FormField(QStringLiteral("Telefon nömrələri (vergüllə ayır)"));
    m_phones->setObjectName(QStringLiteral("phonesField"));
    m_phones->setPlaceholder(QStringLiteral("+994501234567, +994551234567"));
    l->addWidget(m_email);
    l->addWidget(m_phones);

    l->addWidget(caption(QStringLiteral("Maliyyə")));
    m_currency = new FormComboField(QStringLiteral("Valyuta"));
    m_currency->setObjectName(QStringLiteral("currencyField"));
    // The second argument is the value that is stored and matched: with "AZN — Manat" chosen,
    // save() sends AZN, and fill() looks the entry up by AZN.
    m_currency->addItem(QStringLiteral("AZN — Manat"), QStringLiteral("AZN"));
    m_currency->addItem(QStringLiteral("USD — Dollar"), QStringLiteral("USD"));
    m_currency->addItem(QStringLiteral("EUR — Euro"), QStringLiteral("EUR"));
    m_currency->addItem(QStringLiteral("TRY — Türk Lirəsi"), QStringLiteral("TRY"));
    m_taxId = new FormField(QStringLiteral("VÖEN"));
    m_taxId->setObjectName(QStringLiteral("taxIdField"));
    auto *finance = new QHBoxLayout;
    finance->setSpacing(12);
    finance->addWidget(m_currency, 1);
    finance->addWidget(m_taxId, 1);
    l->addLayout(finance);

    auto *keyHeader = new QHBoxLayout;
    keyHeader->addWidget(caption(QStringLiteral("CallMeBot (Müdriyyət WhatsApp)")));
    keyHeader->addStretch();
    // Made once here; render() shows or hides it by whether the record has a key.
    m_keyBadge = greenBadge(QStringLiteral("Açar təyin olunub"));
    m_keyBadge->setObjectName(QStringLiteral("keySetBadge"));
    keyHeader->addWidget(m_keyBadge, 0, Qt::AlignBottom);
    l->addLayout(keyHeader);
    m_adminPhone = new FormField(QStringLiteral("Müdir WhatsApp nömrəsi"));
    m_adminPhone->setObjectName(QStringLiteral("adminPhoneField"));
    m_adminPhone->setPlaceholder(QStringLiteral("+994501234567"));
    m_adminPhone->setHelperText(QStringLiteral("CallMeBot mesajları bu nömrəyə göndəriləcək"));
    m_apiKey = new FormField(QStringLiteral("CallMeBot API açarı"));
    m_apiKey->setObjectName(QStringLiteral("apiKeyField"));
    m_apiKey->setPasswordMode(true);
    l->addWidget(m_adminPhone);
    l->addWidget(m_apiKey);

    // The server's field errors go under these fields, by its keys, in the order of the form.
    const QList<QPair<const char *, FormFieldBase *>> fields{
        {"center_name", m_name},   {"address", m_address},  {"email", m_email},
        {"phones", m_phones},      {"currency", m_currency}, {"tax_id", m_taxId},
        {"callmebot_admin_phone", m_adminPhone}, {"callmebot_admin_apikey", m_apiKey}};
    for (const auto &[key, field] : fields)
        m_errors.bind(QLatin1String(key), field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_reload = new QPushButton(QStringLiteral("Yenidən yüklə"));
    m_reload->setObjectName(QStringLiteral("reloadButton"));
    setButtonVariant(m_reload, ButtonVariant::text);
    m_save = new BusyButton(Icons::icon(QStringLiteral("save"), fixedColor(FixedColors::onAccent), 18), QStringLiteral("Yadda saxla"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    setButtonVariant(m_save, ButtonVariant::filled);
    buttons->addWidget(m_reload);
    buttons->addWidget(m_save);
    l->addLayout(buttons);
    connect(m_reload, &QPushButton::clicked, this, [this] {
        // Without the reset, a reload that brings the same version of the record would leave the
        // typed text in the fields, since render() refills only on a new identity. The retry after
        // an error needs no such step, as render() has reset it by then.
        m_filledFrom.reset();
        m_controller->load();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    return w;
}

QWidget *SettingsScreen::buildAppearance()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(new ThemeSelector(m_container.themeController()));
    auto *note = new QFrame;
    note->setObjectName(QStringLiteral("darkModeNote"));
    makeBox(note, BoxTone::info);
    auto *nl = new QHBoxLayout(note);
    nl->setContentsMargins(12, 10, 12, 10);
    auto *icon = new QLabel;
    // A fixed colour, the same in light and dark, so this pixmap is drawn once and has no closure
    // in m_restylers.
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), fixedColor(FixedColors::indigo), 20));
    auto *text = new QLabel(QStringLiteral(
        "Qaranlıq rejim hələ qismən dəstəklənir. Sidebar, kart fonları və başlıqlar avtomatik dəyişir, amma bəzi "
        "səhifələrdə tam dəstək gələcək yenilənmədə."));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(fixedColor(FixedColors::indigo).name()));
    nl->addWidget(icon, 0, Qt::AlignTop);
    nl->addWidget(text, 1);
    l->addWidget(note);
    return w;
}

// The two tiles share the width equally. Their dialogs get their own objects from the container
// and do not pass through m_controller, so the settings form and its busy state play no part in
// them.
QWidget *SettingsScreen::buildAccount()
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *profile = accountTile(QStringLiteral("person"), QStringLiteral("Profilim"),
                                QStringLiteral("Ad, email və telefon məlumatlarını yenilə"), QStringLiteral("profileTile"),
                                m_restylers);
    auto *password = accountTile(QStringLiteral("lock"), QStringLiteral("Şifrəni dəyiş"),
                                 QStringLiteral("Cari şifrəni daxil edib yenisini təyin et"), QStringLiteral("passwordTile"),
                                 m_restylers);
    l->addWidget(profile, 1);
    l->addWidget(password, 1);
    connect(profile, &QPushButton::clicked, this,
            [this] { showEditProfileDialog(this, m_container.authController(), m_container.baseUrl()); });
    connect(password, &QPushButton::clicked, this, [this] { showChangePasswordDialog(this, m_container.authRepository()); });
    return w;
}

// Each closure reads the current theme by itself, so running the list again, or in another order,
// gives the same look.
void SettingsScreen::restyle()
{
    for (const auto &restyle : std::as_const(m_restylers))
        restyle();
}

// Runs on each stateChanged, so at least twice in a save or logo change, once when busy goes on
// and once when it goes off. It must therefore leave the typed text alone while the record stays
// the same.
void SettingsScreen::render()
{
    const SettingsState &state = m_controller->state();
    if (std::holds_alternative<SettingsLoading>(state)) {
        m_state->showLoading();
    } else if (auto *error = std::get_if<SettingsError>(&state)) {
        // The error view replaces the form; forgetting what the form was filled from makes the
        // next successful load fill it anew.
        m_filledFrom.reset();
        m_state->showError(error->failure->message());
    } else if (auto *loaded = std::get_if<SettingsLoaded>(&state)) {
        // The uuid and updatedAt together stand for one version of the record. In a refused save
        // the state goes to busy and back with the record it had before: the pair is equal both
        // times, fill() is skipped and the typed text stays. A reload that brings a later
        // updatedAt differs and fills the form.
        const auto identity = std::make_pair(loaded->setting.uuid, loaded->setting.updatedAt);
        if (!m_filledFrom || *m_filledFrom != identity) {
            fill(loaded->setting);
            m_filledFrom = identity;
        }
        updateLogo(loaded->setting);
        const bool hasKey = loaded->setting.hasCallmebotApikey;
        m_keyBadge->setVisible(hasKey);
        // The stored key itself is not put into the form. Only whether there is one shows, in the
        // badge and these texts, and the field is there for typing a new key.
        m_apiKey->setLabel(hasKey ? QStringLiteral("Yeni API açar (dəyişmək üçün)") : QStringLiteral("CallMeBot API açarı"));
        m_apiKey->setPlaceholder(hasKey ? QStringLiteral("Boş saxla — köhnə açar qalsın")
                                        : QStringLiteral("7-rəqəmli açar (CallMeBot-dan al)"));
        m_apiKey->setHelperText(hasKey ? QStringLiteral("Boş saxlasanız mövcud açar dəyişdirilməyəcək")
                                       : QStringLiteral("CallMeBot xidmətinin WhatsApp nömrəsinə \"I allow callmebot to send me "
                                                        "messages\" mesajını göndərin; açar cavab mesajında gələcək."));
        setBusy(loaded->busy);
        m_state->showContent();
    }
}

// Overwrites the fields with the record, so whatever was typed is lost; the callers decide when
// that is right. Missing optional values become empty text.
void SettingsScreen::fill(const Setting &s)
{
    m_name->setText(s.centerName);
    m_address->setText(s.address.value_or(QString()));
    m_email->setText(s.email.value_or(QString()));
    m_phones->setText(s.phones.join(QStringLiteral(", ")));
    m_taxId->setText(s.taxId.value_or(QString()));
    m_adminPhone->setText(s.callmebotAdminPhone.value_or(QString()));
    m_apiKey->setText(QString());
    // When the list has no entry for the stored currency, the first one, AZN, is selected instead.
    if (!m_currency->setCurrentData(s.currency))
        m_currency->setCurrentIndex(0);
    // Messages of an earlier attempt belong to the text that was just replaced.
    m_errors.clear();
}

void SettingsScreen::updateLogo(const Setting &setting)
{
    // A path that is set but empty counts as no logo too. The path only decides whether there is a
    // logo; the image is loaded from the branding API's URL.
    const bool hasLogo = setting.logoPath && !setting.logoPath->isEmpty();
    m_pickLogo->setText(hasLogo ? QStringLiteral("Yenisini seç") : QStringLiteral("Logo seç"));
    m_removeLogo->setVisible(hasLogo);
    const QUrl url = hasLogo ? QUrl(m_container.brandingApi()->logoUrl(m_cacheBust)) : QUrl();
    // Since render() comes here on each state change, an unchanged URL is not set again, and the
    // logo is not reloaded just because busy went on or off. An empty URL is passed on even when
    // it equals the loader's.
    if (m_logoLoader->url() != url || url.isEmpty())
        m_logoLoader->setUrl(url);
}

// The frame by the loader's state: the logo, a broken image, a loading mark or the empty image.
void SettingsScreen::showLogo()
{
    const AppTheme &t = AppTheme::current();
    switch (m_logoLoader->state()) {
    case NetworkImageLoader::State::Loaded: {
        // The frame is 120 wide with a border of 1, so 116 leaves 2 on each side. The radius
        // shrinks by the same 2, from 16 to 14, which keeps the image's corners parallel to the
        // frame's.
        QPixmap pm(116, 116);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 116, 116), 14, 14);
        p.setClipPath(clip);
        NetworkImageLoader::drawCover(p, QRectF(0, 0, 116, 116), m_logoLoader->image(), false);
        // The painter has to let go of the pixmap before it is handed to the label.
        p.end();
        m_logo->setPixmap(pm);
        break;
    }
    case NetworkImageLoader::State::Failed:
        m_logo->setPixmap(Icons::pixmap(QStringLiteral("broken_image"), t.tertiaryTextColor, 40));
        break;
    case NetworkImageLoader::State::Loading:
        m_logo->setPixmap(Icons::pixmap(QStringLiteral("sync"), t.tertiaryTextColor, 24));
        break;
    case NetworkImageLoader::State::Empty:
        m_logo->setPixmap(Icons::pixmap(QStringLiteral("image"), t.tertiaryTextColor, 40));
        break;
    }
}

// Locks the inputs while a change runs, because its result may refill the form and the controller
// turns down a second change meanwhile. The save button gets its own busy look. The theme segments
// and account tiles are not in the list and stay usable.
void SettingsScreen::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_address, m_email, m_phones, m_currency, m_taxId,
                                                       m_adminPhone, m_apiKey, m_pickLogo, m_removeLogo, m_reload})
        w->setEnabled(!busy);
    m_save->setBusy(busy);
}

// The topmost field showing an error comes into view and takes the focus.
void SettingsScreen::focusFirstError()
{
    // Serves both the validators' messages and those the server sent back; when no field shows an
    // error, scroll position and focus stay as they are.
    const QList<FormFieldBase *> failed = m_errors.fieldsWithErrors();
    if (failed.isEmpty())
        return;
    m_scroll->ensureWidgetVisible(failed.first(), 0, 48);
    if (QWidget *input = failed.first()->input())
        input->setFocus(Qt::OtherFocusReason);
}

// Run after a successful save, upload or removal, so that branding data held by the container does
// not outlive the change. The check limits it to an entry that is already alive.
void SettingsScreen::invalidateBranding()
{
    if (m_container.isAlive("brandingInfo"))
        m_container.invalidate("brandingInfo");
}

// Validates, copies the record, awaits the controller and then reports. The button's handler drops
// the task, so nobody waits for the outcome and everything the user should learn has to be shown
// from in here.
QCoro::Task<void> SettingsScreen::save()
{
    m_errors.clear();
    bool valid = m_name->validate();
    // The validate() call stands on the left of the && so that it runs even when the name has
    // failed: with both fields wrong, both messages show at once.
    valid = m_email->validate() && valid;
    if (!valid) {
        focusFirstError();
        co_return;
    }
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    auto *loaded = std::get_if<SettingsLoaded>(&m_controller->state());
    if (!loaded)
        co_return;
    // Working on a copy sends back what the form does not show, such as uuid and logoPath, as it
    // was. The controller replaces its state during the save, so the loaded pointer must not be
    // used after the co_await.
    Setting s = loaded->setting;
    s.centerName = m_name->text().trimmed();
    // A cleared field goes as an empty string, not as none; that holds for the optional texts
    // below too.
    s.address = m_address->text().trimmed();
    s.email = m_email->text().trimmed();
    s.taxId = m_taxId->text().trimmed();
    s.callmebotAdminPhone = m_adminPhone->text().trimmed();
    s.phones = splitPhones(m_phones->text());
    s.currency = m_currency->currentData().toString();
    const QString key = m_apiKey->text().trimmed();
    // Here blank does mean none, unlike the fields above: the helper text promises that an empty
    // field keeps the existing key, so it must not be sent as an empty new one.
    s.callmebotAdminApikey = key.isEmpty() ? std::nullopt : std::optional<QString>(key);

    // The screen can be deleted while the answer is awaited. The pointer is null then, and no
    // member may be touched after that.
    QPointer<SettingsScreen> self(this);
    const bool saved = co_await m_controller->save(s);
    if (!self)
        co_return;
    if (saved) {
        invalidateBranding();
        // The form shows what is stored now (the phones as the list they became), not what was typed.
        if (const auto *stored = std::get_if<SettingsLoaded>(&m_controller->state()))
            fill(stored->setting);
        // Also covers the case where the state is no longer loaded and fill() was skipped, so a
        // key already sent does not stay in the field.
        m_apiKey->setText(QString());
        SnackBar::success(this, QStringLiteral("Mərkəz məlumatları yenilədi"), 2000);
        co_return;
    }
    // The typed values stay; the reason is shown, with a refused field's message under it.
    const std::shared_ptr<const Failure> failure = m_controller->lastError();
    if (!failure)
        co_return;
    // Field messages go under their fields and the first of them takes the focus; the failure's
    // own text follows in the snack bar in either case.
    if (const SubmitResult refused = SubmitResult::fromFailure(*failure); !refused.fieldErrors.isEmpty()) {
        m_errors.apply(refused.fieldErrors);
        focusFirstError();
    }
    SnackBar::error(this, failure->message());
}

QCoro::Task<void> SettingsScreen::pickLogo()
{
    QString path;
    // The picker can be replaced and may throw. Uncaught, the exception would end in the dropped
    // task and the user would see nothing.
    try {
        path = filePicker()(this);
    } catch (...) {
        SnackBar::error(this, QStringLiteral("Fayl seçilərkən xəta: ") + failureText(std::current_exception()));
        co_return;
    }
    // Cancelling is not an error, so it ends without a message.
    if (path.isEmpty())
        co_return;
    QPointer<SettingsScreen> self(this);
    const bool uploaded = co_await m_controller->uploadLogo(path);
    if (!self)
        co_return;
    if (uploaded) {
        // The controller's stateChanged has already rendered the new record, but with the old
        // number. Replacing one logo by another would then leave the URL as it was and the old
        // image on screen; the new number changes the URL, and the render() below makes the loader
        // take it. It must be set before that call.
        m_cacheBust = QDateTime::currentMSecsSinceEpoch();
        invalidateBranding();
        render();
        SnackBar::success(this, QStringLiteral("Logo uğurla yükləndi"), 2000);
    } else {
        // There may be no failure to show: the controller also answers false, without setting one,
        // when nothing is loaded or another change is running.
        const auto failure = m_controller->lastError();
        SnackBar::error(this, QStringLiteral("Yükləmə alınmadı: ") + (failure ? failure->message() : QStringLiteral("naməlum xəta")));
    }
}

QCoro::Task<void> SettingsScreen::removeLogo()
{
    // Made before the question, because the screen can go away while the dialog is open as well as
    // during the deletion; hence a test after each co_await.
    QPointer<SettingsScreen> self(this);
    const QString title = QStringLiteral("Logonu sil");
    const QString text = QStringLiteral("Mərkəz logosunu silmək istədiyinizə əminsiniz?");
    const QString back = QStringLiteral("Geri");
    const bool confirmed = co_await confirmDestructive(this, title, text, back);
    if (!self || !confirmed)
        co_return;
    const bool removed = co_await m_controller->deleteLogo();
    if (!self)
        co_return;
    if (!removed) {
        const auto failure = m_controller->lastError();
        SnackBar::error(this, failure ? failure->message() : unknownErrorText(QString()));
        co_return;
    }
    // The same order as after an upload, number first and render() last. With the path gone,
    // updateLogo() hides the remove button and passes an empty URL to the loader.
    m_cacheBust = QDateTime::currentMSecsSinceEpoch();
    invalidateBranding();
    render();
    SnackBar::success(this, QStringLiteral("Logo silindi"), 2000);
}

} // namespace dersova
