#pragma once
// The students list as record table columns: name with avatar and patronymic, phone, parent,
// school and grade, the status chip, and the row actions (account, PDF, edit, delete).
#include "domain/entities/student.h"
#include "ui/lists/record_table_model.h"

#include <QSet>
#include <QUrl>

namespace dersova {

class StudentsTableModel : public RecordTableModel<Student> {
    Q_OBJECT
public:
    enum Column { Name, Phone, Parent, School, Status, Actions };

    // Ids of the row actions, as RecordTableView::actionTriggered reports them.
    static inline const QString kAccount = QStringLiteral("accountButton");
    static inline const QString kPdf = QStringLiteral("pdfButton");
    static inline const QString kEdit = QStringLiteral("editButton");
    static inline const QString kDelete = QStringLiteral("deleteButton");

    // baseUrl: the server's base URL, for the photo addresses.
    explicit StudentsTableModel(const QUrl &baseUrl, QObject *parent = nullptr);

    // The chip colour of a status (left: the theme's tertiary text colour).
    static QColor statusColor(StudentStatus status);

private:
    // The avatar: the photo once the shared image cache has it, the initial until then.
    QPixmap avatarOf(const Student &student) const;
    void photoArrived(const QUrl &url);

    QUrl m_baseUrl;
    mutable QSet<QUrl> m_requested;
};

} // namespace dersova
