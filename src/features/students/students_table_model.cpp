#include "features/students/students_table_model.h"

#include "ui/theme/app_theme.h"

namespace dersova {

static const QString kDash = QStringLiteral("—");

void StudentsTableModel::setStudents(QList<Student> students)
{
    beginResetModel();
    m_students = std::move(students);
    endResetModel();
}

int StudentsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_students.size());
}

int StudentsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor StudentsTableModel::statusColor(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active: return fixedColor(FixedColors::success);
    case StudentStatus::frozen: return fixedColor(FixedColors::warning);
    case StudentStatus::graduated: return fixedColor(FixedColors::indigo);
    case StudentStatus::left: return AppTheme::current().tertiaryTextColor;
    }
    return {};
}

QVariant StudentsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_students.size())
        return {};
    const Student &s = m_students.at(index.row());
    const bool hasParentPhone = s.parentPhone && !s.parentPhone->isEmpty();
    const bool hasSchool = s.schoolName && !s.schoolName->isEmpty();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name: return s.fullName();
        case Phone: return s.phone && !s.phone->isEmpty() ? *s.phone : kDash;
        case Parent: return hasParentPhone ? s.parentName.value_or(kDash) : kDash;
        case School:
            if (!hasSchool)
                return kDash;
            return s.schoolGrade && !s.schoolGrade->isEmpty() ? *s.schoolName + QStringLiteral(", ") + *s.schoolGrade
                                                              : *s.schoolName;
        case Status: return studentStatusLabel(s.status);
        default: return {};
        }
    }
    if (role == SecondLineRole) {
        if (index.column() == Name)
            return s.fatherName.value_or(QString());
        if (index.column() == Parent && hasParentPhone)
            return *s.parentPhone;
        return QString();
    }
    if (role == StatusColorRole && index.column() == Status)
        return statusColor(s.status);
    return {};
}

QVariant StudentsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name: return QStringLiteral("Ad Soyad");
    case Phone: return QStringLiteral("Telefon");
    case Parent: return QStringLiteral("Valideyn");
    case School: return QStringLiteral("Məktəb / Sinif");
    case Status: return QStringLiteral("Status");
    default: return QString();
    }
}

} // namespace dersova
