#pragma once
// The sign-in page: the centre's branding and the sign-in form. It never navigates by itself:
// the router follows the controller's state.
#include "domain/entities/auth_state.h"
#include "domain/entities/branding_info.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QScrollArea;
class QNetworkAccessManager;
class QAction;

namespace dersova {

class AuthController;
class BrandingApi;
class ProgressRing;
class SupportFooter;
class FormField;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBreakpoint = 880;

    // branding may be null (the default branding is shown). sessionPersistent false adds a note
    // that the session lives only for this run.
    LoginScreen(AuthController *controller, BrandingApi *branding, bool sessionPersistent = true,
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    bool isWideLayout() const { return m_wide; }
    const BrandingInfo &branding() const { return m_branding; }
    void setBranding(const BrandingInfo &branding);

    // Validation rules of the form; empty when the value is accepted.
    static QString validateLogin(const QString &text);
    static QString validatePassword(const QString &text);

    // Validates; when valid, hands the trimmed login and the password as typed to the controller.
    void submit();

Q_SIGNALS:
    void layoutModeChanged(bool wide);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void applyTheme();
    void applyState();
    void applyBranding();
    void updateLayoutMode(int width);
    void setLogo(const QPixmap &logo);
    void loadBranding();
    void loadLogo();

    QPointer<AuthController> m_controller;
    BrandingApi *m_brandingApi;
    bool m_sessionPersistent;
    BrandingInfo m_branding;
    QPixmap m_logo;
    bool m_wide = true;

    QNetworkAccessManager *m_imageLoader = nullptr;

    class BrandingPanel *m_panel = nullptr;
    QScrollArea *m_formArea = nullptr;
    QWidget *m_compact = nullptr;
    class LogoBadge *m_compactBadge = nullptr;
    QLabel *m_compactName = nullptr;
    QLabel *m_compactSubtitle = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    FormField *m_login = nullptr;
    FormField *m_password = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_button = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_sessionNote = nullptr;
    SupportFooter *m_footer = nullptr;
};

} // namespace dersova
