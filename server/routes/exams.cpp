// Exams of a group and their grades. Administrators work on every group's exams, a teacher on
// those of the groups he teaches; students and parents read the exams of their own groups (or
// their children's) and, on an exam's grade sheet, only their own rows (or their children's).
// A delete of an exam that has grades must be forced; the grades go with it. Grades are saved
// in one bulk request that upserts per student (no score removes the grade), so sending the same
// save again changes nothing.

#include "routes.h"

#include "validation.h"

#include <cmath>

namespace dersova::devserver {

namespace {

// readExam accepts only these types. The filter in listExams does not consult the list, so an
// unknown type there is no error and simply matches whatever rows hold that text.
const QStringList kTypes = {QStringLiteral("midterm"), QStringLiteral("final"), QStringLiteral("quiz"),
                            QStringLiteral("homework")};
constexpr int kMaxGrades = 500;
// The error text for max_score in readExam spells out 1000 as well, so change both together.
constexpr double kMaxScoreLimit = 1000.0;
const QString kNotFound = QStringLiteral("İmtahan tapılmadı");

// The same six names that readExam fills in. A new exam field belongs in both places, or it is
// stored without being described here for the JSON.
const Fields kExamFields = {{"group_id", Kind::integer}, {"title", Kind::text},      {"type", Kind::text},
                            {"exam_date", Kind::text},   {"max_score", Kind::number}, {"description", Kind::text}};

// Works from the row alone, without a query. examJson starts from this and adds what has to be
// looked up.
QJsonObject examRowJson(const QVariantMap &row) { return recordJson(row, kExamFields); }

// The exam with its group, subject and number of grades.
QJsonObject examJson(Ctx &c, const QVariantMap &row)
{
    QJsonObject o = examRowJson(row);
    // The first placeholder is the exam id, inside the subselect, and the second is the group id.
    // The LEFT JOIN keeps the group's row when it has no subject; an inner join would lose the
    // group name and the count with it.
    const QVariantMap more = c.db.one(
        QStringLiteral("SELECT g.name AS group_name, sub.name AS subject_name, "
                       "(SELECT COUNT(*) FROM grades gr WHERE gr.exam_id = ?) AS grades_count "
                       "FROM groups g LEFT JOIN subjects sub ON sub.id = g.subject_id WHERE g.id = ?"),
        {row.value(QStringLiteral("id")), row.value(QStringLiteral("group_id"))});
    o.insert(QStringLiteral("grades_count"), more.value(QStringLiteral("grades_count")).toLongLong());
    o.insert(QStringLiteral("group"), QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("group_id")).toLongLong()},
                                                  {QStringLiteral("name"), textOrNull(more.value(QStringLiteral("group_name")))}});
    // Without a subject the whole value is null, not an object with a null name, while "group" is
    // an object in either case.
    o.insert(QStringLiteral("subject"), more.value(QStringLiteral("subject_name")).isNull()
                                            ? QJsonValue()
                                            : QJsonValue(QJsonObject{{QStringLiteral("name"),
                                                                      more.value(QStringLiteral("subject_name")).toString()}}));
    return o;
}

// Serves both create and update: an empty current means a new exam. On an update only group_id is
// taken from current, and a group_id in the body is not read. The other fields come from the body
// or from the fallbacks below, so an update has to carry the whole exam.
QVariantMap readExam(Ctx &c, BodyReader &in, const QVariantMap &current)
{
    QVariant groupId = current.value(QStringLiteral("group_id"));
    if (current.isEmpty()) {  // a new exam names its group; an exam never moves to another
        const qint64 id = in.integer(QStringLiteral("group_id"), 1, std::numeric_limits<qint64>::max(), 0,
                                     QStringLiteral("Qrup seçilməlidir."));
        // Real ids start at 1, so 0 can only be the fallback. The failed() test keeps a value that
        // was already refused from getting a second message.
        if (id == 0 && !in.failed(QStringLiteral("group_id")))
            in.fail(QStringLiteral("group_id"), QStringLiteral("Qrup seçilməlidir."));
        groupId = id;
    }
    QVariantMap v;
    v[QStringLiteral("group_id")] = groupId;
    v[QStringLiteral("title")] = in.requiredText(QStringLiteral("title"), 200, QStringLiteral("Başlıq mütləqdir."));
    v[QStringLiteral("type")] = in.oneOf(QStringLiteral("type"), kTypes, QStringLiteral("midterm"), QStringLiteral("Növ yanlışdır."));
    v[QStringLiteral("exam_date")] = in.date(QStringLiteral("exam_date"));
    // A date that was given but could not be read has already failed; only a missing one gets this
    // message.
    if (v.value(QStringLiteral("exam_date")).isNull() && !in.failed(QStringLiteral("exam_date")))
        in.fail(QStringLiteral("exam_date"), QStringLiteral("İmtahan tarixi mütləqdir."));
    // The lower bound of 0.01 keeps the maximum above zero, which saveGrades relies on when it
    // uses it as the upper limit for scores.
    v[QStringLiteral("max_score")] = in.number(QStringLiteral("max_score"), 0.01, kMaxScoreLimit, 100.0,
                                               QStringLiteral("Max bal 0 ilə 1000 arasında olmalıdır."));
    v[QStringLiteral("description")] = in.text(QStringLiteral("description"), 1000);
    in.check();
    // Runs after the body check, so field errors are answered first and the group id is known to
    // be usable. For a new exam this is where the user's right to the group is tested.
    requireWorkableGroup(c, groupId.toLongLong());
    return v;
}

RecordResource examsResource()
{
    // Shared by the create, update and delete routes. The list route goes through listExams
    // instead, which needs the group scope and its own paging.
    RecordResource r;
    r.list.table = QStringLiteral("exams");
    r.list.toJson = examRowJson;
    r.notFound = kNotFound;
    r.removed = QStringLiteral("İmtahan silindi.");
    r.readBody = readExam;
    // Grades are deleted outright by exam id. removeExam has already asked for the force flag by
    // the time this hook can run.
    r.afterRemove = [](Ctx &c, const QVariantMap &exam) {
        requireWritten(c.db.exec(QStringLiteral("DELETE FROM grades WHERE exam_id = ?"), {exam.value(QStringLiteral("id"))}));
    };
    return r;
}

// The live exam of a group the user may work with.
QVariantMap requireWorkableExam(Ctx &c, const QString &uuid)
{
    // The group comes from the stored exam, not from the request, so a caller cannot name a group
    // of his own to reach another group's exam.
    const QVariantMap exam = requireRecord(c, QStringLiteral("exams"), uuid, kNotFound);
    requireWorkableGroup(c, exam.value(QStringLiteral("group_id")).toLongLong());
    return exam;
}

HttpResponse listExams(Ctx &c)
{
    Where where;
    where.add(QStringLiteral("deleted_at IS NULL"));
    // The scope is built in a Where of its own because its clauses speak of columns of groups.
    // They are wrapped in a subselect, and their parameters are added together with it so that
    // placeholders and values stay in step. No clauses means the user is not limited to certain
    // groups.
    Where groups;
    scopeGroups(c, groups);
    if (!groups.clauses.isEmpty())
        where.add(QStringLiteral("group_id IN (SELECT id FROM groups WHERE ") + groups.sql() + QLatin1Char(')'), groups.params);
    // Both filters are joined to the scope, so they can narrow the list but not widen it. Text
    // that is not a number becomes 0.
    if (const QString group = c.query(QStringLiteral("group_id")); !group.isEmpty())
        where.add(QStringLiteral("group_id = ?"), {group.toLongLong()});
    if (const QString type = c.query(QStringLiteral("type")); !type.isEmpty())
        where.add(QStringLiteral("type = ?"), {type});
    int perPage = c.query(QStringLiteral("per_page")).toInt();
    // A missing, zero, negative or non-numeric per_page gives 15, and anything above 200 is cut to
    // 200. It is at least 1 from here on, so the division for last_page cannot be by zero.
    perPage = perPage >= 1 ? qMin(perPage, 200) : 15;
    const qint64 page = pageNumber(c);
    const qint64 total = c.db.one(QStringLiteral("SELECT COUNT(*) AS n FROM exams WHERE ") + where.sql(), where.params)
                             .value(QStringLiteral("n"))
                             .toLongLong();
    // A copy, because the count above takes the filter values alone, while the page query needs
    // LIMIT and OFFSET after them. Page 3 with 15 per page skips 30 rows.
    QVariantList params = where.params;
    params << perPage << qint64(page - 1) * perPage;
    QJsonArray items;
    // The id settles the order of exams on the same day; without it a row could show up on two
    // pages or on none. examJson runs one more query per row, so a full page of 200 costs 200
    // lookups.
    for (const QVariantMap &row : c.db.query(QStringLiteral("SELECT * FROM exams WHERE ") + where.sql()
                                                 + QStringLiteral(" ORDER BY exam_date DESC, id DESC LIMIT ? OFFSET ?"),
                                             params))
        items.append(examJson(c, row));
    // last_page rounds up: 31 exams at 15 per page give (31 + 14) / 15 = 3. An empty list still
    // reports one page.
    return jsonResponse(200, QJsonObject{
                                 {QStringLiteral("data"), items},
                                 {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), total},
                                                                      {QStringLiteral("current_page"), page},
                                                                      {QStringLiteral("last_page"), qMax<qint64>(1, (total + perPage - 1) / perPage)},
                                                                      {QStringLiteral("per_page"), perPage}}},
                             });
}

HttpResponse removeExam(Ctx &c, const RecordResource &r)
{
    // Comes before the count, so a user who may not work with the group is refused without
    // learning how many grades there are.
    const QVariantMap exam = requireWorkableExam(c, c.arg(0));
    const qint64 grades = c.db.one(QStringLiteral("SELECT COUNT(*) AS n FROM grades WHERE exam_id = ?"),
                                   {exam.value(QStringLiteral("id"))})
                              .value(QStringLiteral("n"))
                              .toLongLong();
    // Only force=1 confirms; "true" or "yes" gets the 409 again. An exam without grades needs no
    // confirmation.
    if (grades > 0 && c.query(QStringLiteral("force")) != QLatin1String("1"))
        return message(409, QStringLiteral("Bu imtahanda %1 qiymət var. Silmək üçün təsdiq lazımdır.").arg(grades));
    // The grades are removed by the resource's afterRemove hook, not here.
    return removeRecord(c, r, c.arg(0));
}

// The students of the exam's group with their grades; a student or parent sees only his own rows.
HttpResponse examStudents(Ctx &c)
{
    // requireWorkableExam would not fit, as students and parents may read this sheet too. Reading
    // is decided by the group scope that listExams also uses.
    const QVariantMap exam = requireRecord(c, QStringLiteral("exams"), c.arg(0), kNotFound);
    const qint64 groupId = exam.value(QStringLiteral("group_id")).toLongLong();
    if (!scopeAdmits(c, QStringLiteral("groups"), scopeGroups, groupId))
        return forbiddenRecord();
    Where own;
    scopeStudents(c, own);
    QSet<qint64> ownIds;
    // An empty scope means no limit on students, which is different from a scope that matches
    // nobody: then ownIds stays empty and every row is skipped.
    const bool everyone = own.clauses.isEmpty();
    if (!everyone) {
        for (const QVariantMap &s : c.db.query(QStringLiteral("SELECT id FROM students WHERE ") + own.sql(), own.params))
            ownIds.insert(s.value(QStringLiteral("id")).toLongLong());
    }
    QJsonArray rows;
    // The sheet is built from the group's members, not from the grades, so a member without a
    // grade still has a row, and a grade of someone who is no longer listed as a member does not
    // appear.
    for (const QVariantMap &s : groupMembers(c, groupId)) {
        const qint64 id = s.value(QStringLiteral("id")).toLongLong();
        if (!everyone && !ownIds.contains(id))
            continue;
        const QVariantMap grade = c.db.one(QStringLiteral("SELECT id, score, feedback FROM grades WHERE exam_id = ? AND student_id = ?"),
                                           {exam.value(QStringLiteral("id")), id});
        // A student without a grade gets a null score, so that it is not mistaken for a real 0.
        // The grade_id key is then left out altogether.
        QJsonObject row{{QStringLiteral("student_id"), id},
                        {QStringLiteral("full_name"), (s.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                                                       + s.value(QStringLiteral("last_name")).toString()).trimmed()},
                        {QStringLiteral("score"), grade.isEmpty() ? QJsonValue() : QJsonValue(grade.value(QStringLiteral("score")).toDouble())},
                        {QStringLiteral("feedback"), textOrNull(grade.value(QStringLiteral("feedback")))}};
        if (!grade.isEmpty())
            row.insert(QStringLiteral("grade_id"), grade.value(QStringLiteral("id")).toLongLong());
        rows.append(row);
    }
    return data(200, QJsonObject{{QStringLiteral("exam"), examJson(c, exam)}, {QStringLiteral("students"), rows}});
}

// Works in two passes: the first checks each row and collects errors under keys such as
// "grades.3", the second writes. One bad row therefore stops the whole save before anything is
// changed.
HttpResponse saveGrades(Ctx &c)
{
    BodyReader in(c.body);
    const QString uuid = in.requiredText(QStringLiteral("exam_uuid"), 36, QStringLiteral("İmtahan seçilməlidir."));
    const QJsonArray grades = in.requiredArray(QStringLiteral("grades"), kMaxGrades, QStringLiteral("Qiymətlər siyahı olmalıdır."),
                                               QStringLiteral("Qiymətlər siyahısı mütləqdir."));
    in.check();
    const QVariantMap exam = requireWorkableExam(c, uuid);
    // A stored maximum of zero or less, or none, counts as 100.
    const double maxScore = exam.value(QStringLiteral("max_score")).toDouble() > 0 ? exam.value(QStringLiteral("max_score")).toDouble() : 100.0;
    QSet<qint64> members;
    for (const QVariantMap &s : groupMembers(c, exam.value(QStringLiteral("group_id")).toLongLong()))
        members.insert(s.value(QStringLiteral("id")).toLongLong());

    // A row that passed the checks. A null score means that the student's grade is to be removed.
    struct Line {
        qint64 studentId;
        QVariant score;
        QVariant feedback;
    };
    QList<Line> lines;
    const QString outOfRange = QStringLiteral("Bal 0 ilə %1 arasında olmalıdır.").arg(maxScore);
    for (int i = 0; i < grades.size(); ++i) {
        const QString key = QStringLiteral("grades.%1").arg(i);
        if (!grades.at(i).isObject()) {
            in.fail(key, QStringLiteral("Qiymət obyekt olmalıdır."));
            continue;
        }
        // Each row has its own reader, so its errors can be gathered under the row's key and do
        // not mix with those of the request.
        BodyReader line(grades.at(i).toObject());
        const qint64 studentId = line.integer(QStringLiteral("student_id"), 1, std::numeric_limits<qint64>::max(), 0,
                                              QStringLiteral("Tələbə yanlışdır."));
        // Has to be read apart from the number, because a missing score falls back to 0.0, and a 0
        // is a valid grade that must be saved, not deleted.
        const bool noScore = line.value(QStringLiteral("score")).isNull() || line.value(QStringLiteral("score")).isUndefined();
        const double score = line.number(QStringLiteral("score"), 0.0, maxScore, 0.0, outOfRange);
        const QVariant feedback = line.text(QStringLiteral("feedback"), 1000);
        if (!line.errors().isEmpty()) {
            // Only the first message of a row is passed on, even if several of its fields failed.
            in.fail(key, line.errors().first().first());
            continue;
        }
        // A missing student_id has the fallback 0 and is caught here too, since no member has that
        // id.
        if (!members.contains(studentId)) {
            in.fail(key, QStringLiteral("Tələbə bu qrupda deyil."));
            continue;
        }
        lines.append(Line{studentId, noScore || !std::isfinite(score) ? QVariant() : QVariant(score), feedback});
    }
    // Nothing may be written before this point; the loop below assumes that each line is valid.
    in.check();

    const qint64 now = nowMs();
    const QVariant examId = exam.value(QStringLiteral("id"));
    int saved = 0;
    // Lines are applied in the order sent. If a student appears twice, with 80 and then 90, the
    // grade ends up as 90 and saved counts both.
    for (const Line &l : std::as_const(lines)) {
        // Feedback sent without a score is dropped along with the grade. Removals are not counted
        // in saved, and deleting a grade that does not exist does no harm.
        if (l.score.isNull()) {
            requireWritten(c.db.exec(QStringLiteral("DELETE FROM grades WHERE exam_id = ? AND student_id = ?"), {examId, l.studentId}));
            continue;
        }
        // The conflict clause needs a unique index on (exam_id, student_id). An existing grade
        // keeps its id, uuid and created_at, as they are not in the SET list; graded_by becomes
        // the user who saved last.
        requireWritten(c.db.exec(
            QStringLiteral("INSERT INTO grades(uuid, exam_id, student_id, score, feedback, graded_by, created_at, updated_at) "
                           "VALUES(lower(hex(randomblob(16))), ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(exam_id, student_id) DO UPDATE "
                           "SET score = excluded.score, feedback = excluded.feedback, graded_by = excluded.graded_by, "
                           "updated_at = excluded.updated_at"),
            {examId, l.studentId, l.score, l.feedback, c.user.id, now, now}));
        ++saved;
    }
    return jsonResponse(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("%1 qiymət yadda saxlandı").arg(saved)},
                                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("saved"), saved}}}});
}

}  // namespace

void addExamRoutes(RouteTable &t)
{
    // The lambdas below capture this by value, since they are called long after this function has
    // returned.
    const RecordResource exams = examsResource();
    // The roles only decide who may call a route. Which groups a teacher may touch is checked in
    // the handlers.
    const Roles staff{Role::admin, Role::teacher};
    const Roles anyUser = Roles::signedIn();
    t.add({
        {Method::Get, "/exams", anyUser, listExams},
        {Method::Post, "/exams", staff, crud::create(exams)},
        {Method::Put, "/exams/*", staff,
         [exams](Ctx &c) {
             // Tests the group of the stored exam before updateRecord is given the request.
             requireWorkableExam(c, c.arg(0));
             return updateRecord(c, exams, c.arg(0));
         }},
        {Method::Delete, "/exams/*", staff, [exams](Ctx &c) { return removeExam(c, exams); }},
        {Method::Get, "/exams/*/students", anyUser, examStudents},
        {Method::Post, "/grades/bulk", staff, saveGrades},
    });
}

}  // namespace dersova::devserver
