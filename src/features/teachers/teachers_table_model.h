#pragma once
// The teachers list as record table columns: name with avatar and e-mail, phone, subjects,
// salary terms, the status chip, and the row actions (account, edit, delete).
#include "domain/entities/subject.h"
#include "domain/entities/teacher.h"
#include "ui/lists/record_table_model.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <optional>

namespace dersova {

class TeachersTableModel : public RecordTableModel<Teacher> {
    Q_OBJECT
public:
    enum Column { Name, Phone, Subjects, Salary, Status, Actions };

    static inline const QString kAccount = QStringLiteral("accountButton");
    static inline const QString kEdit = QStringLiteral("editButton");
    static inline const QString kDelete = QStringLiteral("deleteButton");

    explicit TeachersTableModel(const QUrl &baseUrl, QObject *parent = nullptr);

    // The subjects the subject column names (none: not loaded, the column shows "—").
    void setSubjects(std::optional<QList<Subject>> subjects);

    // "Riyaziyyat, Fizika" in the order of the ids; an unknown id is "?"; "—" without subjects or
    // without the subject list.
    static QString subjectNames(const Teacher &teacher, const std::optional<QHash<qint64, QString>> &names);
    // The amounts under the salary type, without decimals: "12 AZN/saat", "800 AZN/ay", "13 + 800".
    static QString salaryAmounts(const Teacher &teacher);

private:
    static QList<RecordColumn<Teacher>> makeColumns(const TeachersTableModel *self);
    QPixmap avatarOf(const Teacher &teacher) const;
    void photoArrived(const QUrl &url);

    QUrl m_baseUrl;
    std::optional<QHash<qint64, QString>> m_subjectNames;
    mutable QSet<QUrl> m_requested;
};

} // namespace dersova
