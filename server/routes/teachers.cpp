// Teachers: administrators list, read and change them; a teacher reaches only his own record
// (the one linked to his sign-in account). A teacher's subjects are kept in teacher_subjects in
// the order given; the photo and the CV are changed only through their own endpoints.

#include "routes.h"

#include "storage.h"
#include "validation.h"

#include <QSet>

namespace dersova::devserver {

namespace {

// Serves teacher records through the shared crud handlers, with hooks for what is special to
// teachers. teachersResource() wires them in: filterTeachers narrows the list, canReadTeacher
// guards a single record, readTeacher turns a body into column values plus the subject ids, and
// writeSubjects then stores those ids as link rows. The photo, CV and account handlers stand
// beside the crud ones and look the record up by the route's uuid first; the file handlers all end
// in setFile. teacherJson builds the answer for the crud handlers, the file handlers and the sync
// pull, and queries the subjects for each record.
const QString kTable = QStringLiteral("teachers");
const QString kNotFound = QStringLiteral("Müəllim tapılmadı.");
const QString kSubjectIds = QStringLiteral("subject_ids");
constexpr int kMaxSubjects = 50;
// 10 * 1024 * 1024 = 10485760 bytes. The message in uploadCv says 10 MB in words, so the two
// change together.
constexpr qsizetype kMaxCvBytes = 10 * 1024 * 1024;

// The messaging key is left out on purpose: a column listed here is sent to clients, and
// teacherJson tells them only whether a key is stored. The rating is missing too because
// teacherJson adds it by hand.
const Fields kTeacherFields = {
    {"user_id", Kind::integer},     {"first_name", Kind::text},      {"last_name", Kind::text},
    {"father_name", Kind::text},    {"birth_date", Kind::text},      {"gender", Kind::text},
    {"phone", Kind::text},          {"email", Kind::text},           {"address", Kind::text},
    {"photo_path", Kind::text},     {"hire_date", Kind::text},       {"status", Kind::text},
    {"leave_date", Kind::text},     {"salary_type", Kind::text},     {"hourly_rate", Kind::number},
    {"monthly_salary", Kind::number}, {"bank_card", Kind::text},     {"id_card_number", Kind::text},
    {"cv_path", Kind::text},        {"whatsapp_phone", Kind::text},
};

// Used both for the list's filter and for the body. The status and salary_type columns of teachers
// have no CHECK, so these two lists are what limits their values when a body is read.
const QStringList kStatuses = {QStringLiteral("active"), QStringLiteral("left")};
const QStringList kSalaryTypes = {QStringLiteral("hourly"), QStringLiteral("monthly"), QStringLiteral("mixed")};

bool isAdmin(const Ctx &c) { return c.user.role == QLatin1String("admin"); }

// Administrators see every teacher; a teacher only the record linked to his account.
void scopeTeachers(Ctx &c, Where &where)
{
    // Any role other than admin is narrowed, so a role added later starts with its own record
    // only. user_id is UNIQUE in teachers, so at most one row matches.
    if (!isAdmin(c))
        where.add(QStringLiteral("user_id = ?"), {c.user.id});
}

// The scope goes in before the status is looked at, so the early return for a request without a
// status still leaves a teacher limited to his own record.
void filterTeachers(Ctx &c, Where &where)
{
    scopeTeachers(c, where);
    const QString status = c.query(QStringLiteral("status"));
    if (status.isEmpty())
        return;
    // An unknown status is refused with a field error rather than answered with an empty list,
    // which would look like a valid result.
    if (!kStatuses.contains(status))
        refuse(invalidField(QStringLiteral("status"), QStringLiteral("Status yanlışdır.")));
    where.add(QStringLiteral("status = ?"), {status});
}

// The single-record counterpart of scopeTeachers; the two must agree, or a record could be listed
// but not opened, or the reverse. A teacher without an account has a null user_id, which reads as
// 0 here and so matches no account as long as ids start at 1.
bool canReadTeacher(Ctx &c, const QVariantMap &teacher)
{
    return isAdmin(c) || teacher.value(QStringLiteral("user_id")).toLongLong() == c.user.id;
}

// The body's subject ids: whole numbers of live subjects, each once, in the order given.
QVariantList readSubjectIds(Ctx &c, BodyReader &in)
{
    // An empty array is valid: it gives an empty list, and writeSubjects then leaves the teacher
    // without subjects.
    const QJsonArray given = in.array(kSubjectIds, kMaxSubjects, QStringLiteral("Fənlər siyahı şəklində olmalıdır."));
    QVariantList ids;
    QSet<qint64> seen;
    for (const QJsonValue &v : given) {
        const double d = v.toDouble(-1);
        const qint64 id = qint64(d);
        // Three cases are turned away: a value that is not a JSON number, such as "3" in quotes; a
        // fraction, since 2.5 becomes id 2 and 2.0 differs from 2.5; and anything below 1. A
        // number written as 3.0 passes as 3.
        if (!v.isDouble() || d != double(id) || id < 1) {
            in.fail(kSubjectIds, QStringLiteral("Fənn id-si tam ədəd olmalıdır."));
            return {};
        }
        // A repeated id is dropped, not refused: [3, 1, 3] gives [3, 1]. Kept, it would break the
        // primary key (teacher_id, subject_id) when writeSubjects inserts the second 3.
        if (seen.contains(id))
            continue;
        // A removed subject counts as not found. Reading stops at the first bad id, so the message
        // names that one only, and the empty list returned goes with a failure recorded in `in`.
        if (c.db.one(QStringLiteral("SELECT 1 AS x FROM subjects WHERE id = ? AND deleted_at IS NULL"), {id}).isEmpty()) {
            in.fail(kSubjectIds, QStringLiteral("Fənn tapılmadı (id %1).").arg(id));
            return {};
        }
        seen.insert(id);
        ids.append(id);
    }
    return ids;
}

// The whole record from the body, and its subjects under "subject_ids". The messaging key is
// write-only (without one in the body the stored key stays); "photo_path" and "cv_path" are
// ignored, their endpoints manage them; "rating" and "user_id" are never taken from a body.
QVariantMap readTeacher(Ctx &c, BodyReader &in, const QVariantMap &current)
{
    QVariantMap v;
    v[QStringLiteral("first_name")] = in.requiredText(QStringLiteral("first_name"), 150, QStringLiteral("Ad mütləqdir."));
    v[QStringLiteral("last_name")] = in.requiredText(QStringLiteral("last_name"), 150, QStringLiteral("Soyad mütləqdir."));
    for (const char *key : {"father_name", "id_card_number"})
        v[QString::fromLatin1(key)] = in.text(QString::fromLatin1(key), 150);
    v[QStringLiteral("bank_card")] = in.text(QStringLiteral("bank_card"), 50);
    v[QStringLiteral("address")] = in.text(QStringLiteral("address"), 500);
    for (const char *key : {"phone", "whatsapp_phone"})
        v[QString::fromLatin1(key)] = in.phone(QString::fromLatin1(key));
    v[QStringLiteral("email")] = in.email(QStringLiteral("email"));
    v[QStringLiteral("birth_date")] = in.pastDate(QStringLiteral("birth_date"));
    for (const char *key : {"hire_date", "leave_date"})
        v[QString::fromLatin1(key)] = in.date(QString::fromLatin1(key));
    // Gender has no default: the fallback is a null value, which its column allows.
    v[QStringLiteral("gender")] = in.oneOf(QStringLiteral("gender"), {QStringLiteral("male"), QStringLiteral("female")},
                                           QVariant(), QStringLiteral("Cins yanlışdır."));
    // Status and salary_type need a real fallback because their columns are NOT NULL. The defaults
    // in the table do not help here: SQLite applies a default only when an insert leaves the
    // column out, not when it is given null.
    v[QStringLiteral("status")] = in.oneOf(QStringLiteral("status"), kStatuses, QStringLiteral("active"),
                                           QStringLiteral("Status yanlışdır."));
    v[QStringLiteral("salary_type")] = in.oneOf(QStringLiteral("salary_type"), kSalaryTypes, QStringLiteral("hourly"),
                                                QStringLiteral("Maaş tipi yanlışdır."));
    // Both pay columns are NOT NULL, hence the 0.0 fallback. The amounts are in AZN and may have a
    // fraction, while the salaries table counts whole qəpik: a rate of 12.5 here is 1250 there.
    // The limits are repeated in the messages and must change with them.
    v[QStringLiteral("hourly_rate")] = in.number(QStringLiteral("hourly_rate"), 0.0, 10000.0, 0.0,
                                                 QStringLiteral("Saatlıq dərəcə 0 ilə 10000 AZN arasında olmalıdır."));
    v[QStringLiteral("monthly_salary")] = in.number(QStringLiteral("monthly_salary"), 0.0, 1000000.0, 0.0,
                                                    QStringLiteral("Aylıq maaş 0 ilə 1000000 AZN arasında olmalıdır."));
    const QVariant key = in.text(QStringLiteral("callmebot_apikey"), 100);
    // Clients never get the key back, only has_callmebot_apikey, so an edit form cannot send it
    // again; keeping the stored one stops an ordinary save from wiping it. With an empty `current`
    // the result is null.
    v[QStringLiteral("callmebot_apikey")] = key.isNull() ? current.value(QStringLiteral("callmebot_apikey")) : key;
    v[kSubjectIds] = readSubjectIds(c, in);
    return v;
}

// Replaces all links instead of comparing old and new. The delete must come first, because a
// subject that stays would otherwise collide with its old row on the primary key. Positions
// restart at 0 in list order: ids [7, 3] are written as (7, 0) and (3, 1), and teacherJson sorts
// by them. The ids must be free of duplicates, as readSubjectIds leaves them.
void writeSubjects(Ctx &c, const QVariant &teacherId, const QVariantMap &links)
{
    requireWritten(c.db.exec(QStringLiteral("DELETE FROM teacher_subjects WHERE teacher_id = ?"), {teacherId}));
    int position = 0;
    for (const QVariant &subjectId : links.value(kSubjectIds).toList())
        requireWritten(c.db.exec(QStringLiteral("INSERT INTO teacher_subjects(teacher_id, subject_id, position) VALUES(?,?,?)"),
                                 {teacherId, subjectId, position++}));
}

RecordResource teachersResource()
{
    RecordResource r;
    r.list.table = kTable;
    // toJsonIn is set where subjects set toJson, because teacherJson needs the request's context
    // to query the subjects.
    r.list.toJsonIn = teacherJson;
    // Entries are SQL expressions, not just column names. The joined one lets a search for first
    // and last name together match, which neither column alone would. Both names are NOT NULL;
    // with a null part, || would give null and never match.
    r.list.searchColumns = {QStringLiteral("first_name"), QStringLiteral("last_name"),
                            QStringLiteral("first_name || ' ' || last_name"), QStringLiteral("phone"),
                            QStringLiteral("email")};
    r.list.sortColumns = {QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("first_name"),
                          QStringLiteral("last_name"), QStringLiteral("status"), QStringLiteral("hire_date")};
    // filterTeachers rather than scopeTeachers, since it applies both the role's limit and the
    // optional status filter.
    r.list.scope = filterTeachers;
    r.notFound = kNotFound;
    r.removed = QStringLiteral("Müəllim silindi.");
    r.readBody = readTeacher;
    r.canRead = canReadTeacher;
    r.afterRemove = endRecordAccount;
    // "subject_ids" travels in the map from readTeacher but is no column of teachers; it is named
    // here as a link key, and writeSubjects stores it in teacher_subjects.
    r.linkKeys = {kSubjectIds};
    r.afterWrite = writeSubjects;
    return r;
}

// Stores a file path in `column` of the teacher of the route and answers the record.
HttpResponse setFile(Ctx &c, const QVariantMap &teacher, const QString &column, const QVariant &path)
{
    // A column name cannot be bound to a ?, so it is put into the SQL text. It must therefore be a
    // constant of this code, never request data; the callers pass "photo_path" or "cv_path".
    // Moving updated_at is what makes the next sync pull report the change.
    requireWritten(c.db.exec(QStringLiteral("UPDATE teachers SET %1 = ?, updated_at = ? WHERE id = ?").arg(column),
                             {path, nowMs(), teacher.value(QStringLiteral("id"))}));
    // The record is read again because `teacher` still holds the old path and the old updated_at.
    return data(200, teacherJson(c, requireRecord(c, kTable, c.arg(0), kNotFound)));
}

HttpResponse uploadPhoto(Ctx &c)
{
    // The record is needed before the upload is handled: its present photo_path is passed on as
    // the file being replaced.
    const QVariantMap t = requireRecord(c, kTable, c.arg(0), kNotFound);
    // Arguments are evaluated before the call, so the new file is handled first and the row is
    // updated with its path afterwards. The size limit is 5242880 bytes, the 5 MB named in the
    // message.
    return setFile(c, t, QStringLiteral("photo_path"),
                   replaceStoredImage(c, QStringLiteral("photo"), 5 * 1024 * 1024,
                                      QStringLiteral("Şəkil 5 MB-dan böyük ola bilməz."), QStringLiteral("teachers"),
                                      t.value(QStringLiteral("photo_path"))));
}

HttpResponse uploadCv(Ctx &c)
{
    // Same order as uploadPhoto: find the record, handle the file with the old path at hand, then
    // update the row through setFile.
    const QVariantMap t = requireRecord(c, kTable, c.arg(0), kNotFound);
    return setFile(c, t, QStringLiteral("cv_path"),
                   replaceStoredDocument(c, QStringLiteral("cv"), kMaxCvBytes,
                                         QStringLiteral("CV faylı 10 MB-dan böyük ola bilməz."),
                                         QStringLiteral("Yalnız PDF, DOC və ya DOCX faylı yükləyin."), QStringLiteral("cv"),
                                         t.value(QStringLiteral("cv_path"))));
}

// Removes the file in `column` (a record without one answers as it is).
Handler removeFile(const QString &column)
{
    // The column is captured by value because the handler lives on in the route table after
    // removeFile has returned; a reference would dangle.
    return [column](Ctx &c) {
        const QVariantMap t = requireRecord(c, kTable, c.arg(0), kNotFound);
        // The path is taken from the row read above, before setFile clears it; afterwards nothing
        // in the record would say which file to remove. A null column gives an empty path.
        removeStored(c.storageRoot, t.value(column).toString());
        // A null QVariant writes NULL to the column, and updated_at moves even when there was no
        // file.
        return setFile(c, t, column, QVariant());
    };
}

HttpResponse createAccount(Ctx &c)
{
    // Built on the first call and shared by later ones, as it holds nothing that depends on the
    // request.
    static const RecordAccount kind{kTable, QStringLiteral("teacher"), QStringLiteral("Bu müəllimin artıq hesabı var."),
                                    QStringLiteral("teacher_uuid")};
    return createRecordAccount(c, kind, requireRecord(c, kTable, c.arg(0), kNotFound));
}

}  // namespace

// Starts from the plain columns and adds what they cannot give: whether a key is stored, the
// rating and the subjects. It runs one subject query for each record, so a list of 50 teachers
// costs 50 extra queries.
QJsonObject teacherJson(Ctx &c, const QVariantMap &row)
{
    QJsonObject o = recordJson(row, kTeacherFields);
    o.insert(QStringLiteral("has_callmebot_apikey"), !row.value(QStringLiteral("callmebot_apikey")).toString().isEmpty());
    const QVariant rating = row.value(QStringLiteral("rating"));
    o.insert(QStringLiteral("rating"), rating.isNull() ? QJsonValue() : QJsonValue(rating.toDouble()));
    QJsonArray subjects;
    // Links to removed subjects are skipped but may still be in the table, so positions can have
    // gaps: with positions 0, 1, 2 and the middle subject removed, the answer lists 0 and 2 in
    // that order.
    for (const QVariantMap &s : c.db.query(QStringLiteral("SELECT s.id, s.uuid, s.name FROM teacher_subjects ts "
                                                          "JOIN subjects s ON s.id = ts.subject_id "
                                                          "WHERE ts.teacher_id = ? AND s.deleted_at IS NULL "
                                                          "ORDER BY ts.position"),
                                           {row.value(QStringLiteral("id"))}))
        subjects.append(QJsonObject{{QStringLiteral("id"), s.value(QStringLiteral("id")).toLongLong()},
                                    {QStringLiteral("uuid"), s.value(QStringLiteral("uuid")).toString()},
                                    {QStringLiteral("name"), s.value(QStringLiteral("name")).toString()}});
    o.insert(QStringLiteral("subjects"), subjects);
    return o;
}

// Gives 0 both for a user who is not a teacher and for a teacher account without a live record:
// the empty row's null id converts to 0. Callers must treat 0 as "no teacher", not as an id.
qint64 ownTeacherId(Ctx &c)
{
    if (c.user.role != QLatin1String("teacher"))
        return 0;
    return c.db.one(QStringLiteral("SELECT id FROM teachers WHERE user_id = ? AND deleted_at IS NULL"), {c.user.id})
        .value(QStringLiteral("id"))
        .toLongLong();
}

void addTeacherRoutes(RouteTable &t)
{
    const RecordResource teachers = teachersResource();
    // The role only opens the route. Which records a teacher then gets is decided by
    // filterTeachers for the list and by canReadTeacher for a single record.
    const Roles staff{Role::admin, Role::teacher};
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/teachers", staff, crud::list(teachers.list)},
        {Method::Post, "/teachers", admin, crud::create(teachers)},
        {Method::Get, "/teachers/*", staff, crud::get(teachers)},
        {Method::Put, "/teachers/*", admin, crud::update(teachers)},
        {Method::Delete, "/teachers/*", admin, crud::remove(teachers)},
        {Method::Post, "/teachers/*/photo", admin, uploadPhoto, {}, kImageUploadBodyBytes},
        {Method::Delete, "/teachers/*/photo", admin, removeFile(QStringLiteral("photo_path"))},
        {Method::Post, "/teachers/*/cv", admin, uploadCv, {}, kDocumentUploadBodyBytes},
        {Method::Delete, "/teachers/*/cv", admin, removeFile(QStringLiteral("cv_path"))},
        {Method::Post, "/teachers/*/account", admin, createAccount},
    });
}

}  // namespace dersova::devserver
