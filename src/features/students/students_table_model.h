#pragma once
// The students list as a table: one row per student, in the order the server gave.
#include "domain/entities/student.h"

#include <QAbstractTableModel>
#include <QColor>

namespace dersova {

class StudentsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Phone, Parent, School, Status, Actions, ColumnCount };
    enum Role { SecondLineRole = Qt::UserRole + 1, StatusColorRole };

    using QAbstractTableModel::QAbstractTableModel;

    void setStudents(QList<Student> students);
    const QList<Student> &students() const { return m_students; }
    const Student &studentAt(int row) const { return m_students.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The chip colour of a status (left: the theme's tertiary text colour).
    static QColor statusColor(StudentStatus status);

private:
    QList<Student> m_students;
};

} // namespace dersova
