#pragma once
// The CV panel of the teacher form: the stored CV's kind, and choosing, uploading (with its
// progress), opening, copying the address of and removing it. It always shows what the server
// answered last, and hands that record to onChanged.
// Object names: "cvTitle", "cvCaption", "cvOpen", "cvCopyLink", "cvRemove", "cvUpload", "cvProgress".
#include "domain/entities/teacher.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dersova {

class TeachersRepository;

class CvUploadWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString uuid;                   // empty: the teacher is not saved yet
        std::optional<QString> cvPath;  // the stored CV
        std::function<void(const Teacher &stored)> onChanged;  // after an upload or removal
    };

    // baseUrl: the server's base URL, for the CV's address.
    CvUploadWidget(TeachersRepository *repository, const QUrl &baseUrl, Options options, QWidget *parent = nullptr);

    std::optional<QString> cvPath() const { return m_options.cvPath; }
    bool hasCv() const { return m_options.cvPath && !m_options.cvPath->isEmpty(); }
    bool isBusy() const { return m_busy; }
    // The stored CV's address: base URL without "/api/v1", "/storage/", the path.
    QUrl cvUrl() const;
    // "PDF faylı yüklənib" ("FAYL" without an extension), or the accepted kinds without a CV.
    static QString caption(const std::optional<QString> &cvPath);

    // The file chooser and the opener of addresses; tests replace them (empty: the system's).
    using FilePicker = std::function<QString(QWidget *)>;
    static void setFilePicker(FilePicker picker);
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

    QCoro::Task<void> upload();
    QCoro::Task<void> remove();
    void open();
    void copyLink();

private:
    void setBusy(bool busy);
    void refresh();
    void accept(const Teacher &stored);

    TeachersRepository *m_repository;
    QUrl m_baseUrl;
    Options m_options;
    bool m_busy = false;
    QLabel *m_icon;
    QLabel *m_caption;
    QProgressBar *m_progress;
    QPushButton *m_open;
    QPushButton *m_copy;
    QPushButton *m_remove;
    QPushButton *m_upload;
};

} // namespace dersova
