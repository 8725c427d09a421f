#pragma once
// An exam of a group, the grade sheet of its students, and the lines of a grade save.
#include "core/lists/list_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dersova {

// The exam types the dialog offers, in its order: "midterm", "final", "quiz", "homework".
QStringList examTypeValues();
// "Aralıq", "Final", "Quiz", "Tapşırıq"; any other text as it stands.
QString examTypeLabel(const QString &type);
// A score or maximum without needless decimals and never rounded: 100 -> "100", 87.5 -> "87.5".
QString scoreText(double score);

struct Exam {
    std::optional<qint64> id;
    QString uuid;
    QString title;
    QString type;  // the wire text, kept as it came
    std::optional<QDate> examDate;
    QString examDateText;  // "exam_date" as it came, for a date that does not read
    double maxScore = 0;   // as stored; 0 when missing
    int gradesCount = 0;
    std::optional<QString> description;
    std::optional<qint64> groupId;  // "group"."id", else "group_id"
    std::optional<QString> groupName;
    std::optional<QString> subjectName;

    // The upper bound of a score: the maximum, 100 when it is 0 or missing.
    double effectiveMaxScore() const { return maxScore > 0 ? maxScore : 100.0; }

    bool operator==(const Exam &) const = default;
};

struct ExamsQuery {
    std::optional<qint64> groupId;
    std::optional<QString> type;
    int perPage = 100;

    bool operator==(const ExamsQuery &) const = default;
};

using ExamsPage = ListPage<Exam>;

// One student of the exam's group with the grade given so far.
struct GradeRow {
    qint64 studentId = 0;
    QString fullName;
    std::optional<double> score;
    std::optional<QString> feedback;
    std::optional<qint64> gradeId;  // set when the student already has a grade

    bool operator==(const GradeRow &) const = default;
};

// One line of a grade save; no score clears it.
struct GradeEntry {
    qint64 studentId = 0;
    std::optional<double> score;
    std::optional<QString> feedback;

    bool operator==(const GradeEntry &) const = default;
};

} // namespace dersova
