#pragma once
// The exam record and the grade rows as the server sends them, and the bodies of their writes.
//
// Exam: "id", "uuid", "title", "type", "exam_date" (kept as text too), "max_score" (a number or a
// numeric text), "grades_count", "description", "group" {"id", "name"} (else "group_id"),
// "subject" {"name"}. The ids and "grades_count" are read leniently (numeric text too; anything
// unusable is none, or 0 grades); another member of the wrong JSON type throws wire::malformed.
#include "data/records/record_spec.h"
#include "domain/entities/exam.h"

#include <QJsonObject>

namespace dersova {

namespace ExamDto {
const RecordSpec<Exam> &record();
Exam fromJson(const QJsonObject &json);
// "group_id" (only when creating), "title" (trimmed), "type", "exam_date" (yyyy-MM-dd),
// "max_score" (a real), "description" (trimmed, null when empty; always present).
QJsonObject toJson(const Exam &exam, bool creating);
} // namespace ExamDto

namespace GradeRowDto {
// "student_id" (required; a number or a numeric text, else malformed), "full_name", "score" (a
// number or a numeric text, else malformed: a score misread as none would be cleared on the next
// save), "feedback", "grade_id" (read leniently; unusable is none).
GradeRow fromJson(const QJsonObject &json);
// {"exam_uuid", "grades": [{"student_id", "score" (null when none; always present),
// "feedback" only when its trimmed text is not empty}]}.
QJsonObject bulkBody(const QString &examUuid, const QList<GradeEntry> &grades);
} // namespace GradeRowDto

} // namespace dersova
