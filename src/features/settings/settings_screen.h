#pragma once
// The centre's own record: logo, name, contacts, finance, the administrator's messaging key,
// the appearance and the user's own account.
#include "domain/entities/setting.h"
#include "ui/forms/field_error_binder.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace dersova {

class AppContainer;
class AsyncStateView;
class BusyButton;
class FormComboField;
class FormField;
class FormTextArea;
class NetworkImageLoader;
class SettingsController;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(AppContainer &container, QWidget *parent = nullptr);

    // Opens the system's file chooser for one image; empty when cancelled. Tests replace it.
    using FilePicker = std::function<QString(QWidget *)>;
    static void setFilePicker(FilePicker picker);

    // The phone field's text split at commas, each part trimmed, empty parts dropped.
    static QStringList splitPhones(const QString &text);

    QCoro::Task<void> save();
    QCoro::Task<void> pickLogo();
    QCoro::Task<void> removeLogo();

private:
    void render();
    void fill(const Setting &setting);
    void setBusy(bool busy);
    void updateLogo(const Setting &setting);
    void showLogo();
    void restyle();
    void focusFirstError();
    void invalidateBranding();
    QWidget *buildForm();
    QWidget *buildAppearance();
    QWidget *buildAccount();

    AppContainer &m_container;
    SettingsController *m_controller;
    qint64 m_cacheBust;
    std::optional<std::pair<QString, std::optional<QDateTime>>> m_filledFrom;  // uuid, updatedAt

    AsyncStateView *m_state;
    QScrollArea *m_scroll;
    QLabel *m_logo;
    NetworkImageLoader *m_logoLoader;
    QPushButton *m_pickLogo, *m_removeLogo, *m_reload;
    BusyButton *m_save;
    QLabel *m_keyBadge;
    FormField *m_name, *m_email, *m_phones, *m_taxId, *m_adminPhone, *m_apiKey;
    FormTextArea *m_address;
    FormComboField *m_currency;
    FieldErrorBinder m_errors;
    QList<std::function<void()>> m_restylers;  // parts that paint with the theme's colours
};

} // namespace dersova
