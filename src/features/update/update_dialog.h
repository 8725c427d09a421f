#pragma once
// The dialog behind the update badge: versions, release notes, the critical warning and the
// button that opens the download address in the system's browser.
#include "features/update/app_update_info.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace dersova {

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateDialog(const AppUpdateInfo &info, QWidget *parent = nullptr);

    // The address "Yüklə" opens: a valid http or https address, or an empty URL.
    static QUrl downloadAddress(const AppUpdateInfo &info);
    // How an address is handed to the system (QDesktopServices by default; tests replace it).
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

    QPushButton *downloadButton() const { return m_download; }

private:
    void download();

    AppUpdateInfo m_info;
    QPushButton *m_download = nullptr;
};

} // namespace dersova
