// Students: everyone signed in lists and reads the students he may see (scopeStudents);
// administrators change them. A removed student's sign-in stops working.

#include "routes.h"

#include "dev_server.h"
#include "storage.h"
#include "validation.h"

namespace dersova::devserver {

namespace {

// Shared by the record routes and the photo and account handlers, so an unknown student gets the
// same text from each.
const QString kNotFound = QStringLiteral("Tələbə tapılmadı.");

// The columns copied into a student's JSON. callmebot_apikey is absent on purpose: adding it here
// would send the key to readers, who should see just the flag studentJson adds.
const Fields kStudentFields = {
    {"user_id", Kind::integer},       {"first_name", Kind::text},      {"last_name", Kind::text},
    {"father_name", Kind::text},      {"birth_date", Kind::text},      {"gender", Kind::text},
    {"phone", Kind::text},            {"email", Kind::text},           {"address", Kind::text},
    {"photo_path", Kind::text},       {"parent_name", Kind::text},     {"parent_phone", Kind::text},
    {"parent_relation", Kind::text},  {"school_name", Kind::text},     {"school_grade", Kind::text},
    {"status", Kind::text},           {"registration_date", Kind::text}, {"leave_date", Kind::text},
    {"leave_reason", Kind::text},     {"id_card_number", Kind::text},  {"discount_percent", Kind::number},
    {"discount_reason", Kind::text},  {"whatsapp_phone", Kind::text},  {"notify_parent", Kind::boolean},
};

// Used both to check the status in a body and to narrow the list by status, so a new status added
// here is accepted in both places.
const QStringList kStatuses = {QStringLiteral("active"), QStringLiteral("frozen"), QStringLiteral("graduated"),
                               QStringLiteral("left")};

// Uses scopeStudents and not filterStudents, so the list's status filter plays no part in whether
// a single record may be read.
bool canReadStudent(Ctx &c, const QVariantMap &student)
{
    return scopeAdmits(c, QStringLiteral("students"), scopeStudents, student.value(QStringLiteral("id")));
}

// The whole record from the body. The messaging key is write-only: without one in the body the
// stored key stays.
QVariantMap readStudent(Ctx &, BodyReader &in, const QVariantMap &current)
{
    // user_id and photo_path are not taken from the body, so a save cannot attach another account
    // or point at another file. The photo handlers write photo_path themselves.
    QVariantMap v;
    v[QStringLiteral("first_name")] = in.requiredText(QStringLiteral("first_name"), 150, QStringLiteral("Ad mütləqdir."));
    v[QStringLiteral("last_name")] = in.requiredText(QStringLiteral("last_name"), 150, QStringLiteral("Soyad mütləqdir."));
    // In these loops one literal is both the body's field and the column, so the two names must
    // stay equal.
    for (const char *key : {"father_name", "parent_name", "parent_relation", "school_name", "school_grade", "id_card_number"})
        v[QString::fromLatin1(key)] = in.text(QString::fromLatin1(key), 150);
    for (const char *key : {"address", "leave_reason", "discount_reason"})
        v[QString::fromLatin1(key)] = in.text(QString::fromLatin1(key), 500);
    for (const char *key : {"phone", "parent_phone", "whatsapp_phone"})
        v[QString::fromLatin1(key)] = in.phone(QString::fromLatin1(key));
    v[QStringLiteral("email")] = in.email(QStringLiteral("email"));
    v[QStringLiteral("birth_date")] = in.pastDate(QStringLiteral("birth_date"));
    for (const char *key : {"registration_date", "leave_date"})
        v[QString::fromLatin1(key)] = in.date(QString::fromLatin1(key));
    // Gender may stay unset and falls back to null, while status falls back to "active". That
    // holds for an update too, since `current` is not consulted: a body without a status does not
    // keep a stored "frozen".
    v[QStringLiteral("gender")] = in.oneOf(QStringLiteral("gender"), {QStringLiteral("male"), QStringLiteral("female")},
                                           QVariant(), QStringLiteral("Cins yanlışdır."));
    v[QStringLiteral("status")] = in.oneOf(QStringLiteral("status"), kStatuses, QStringLiteral("active"),
                                           QStringLiteral("Status yanlışdır."));
    // Falls back to 0.0, no discount, and not to the stored percentage.
    v[QStringLiteral("discount_percent")] = in.number(QStringLiteral("discount_percent"), 0.0, 100.0, 0.0,
                                                      QStringLiteral("Endirim 0 ilə 100 arasında olmalıdır."));
    v[QStringLiteral("notify_parent")] = in.boolean(QStringLiteral("notify_parent"), true);
    const QVariant key = in.text(QStringLiteral("callmebot_apikey"), 100);
    v[QStringLiteral("callmebot_apikey")] = key.isNull() ? current.value(QStringLiteral("callmebot_apikey")) : key;
    return v;
}

// The role's scope comes first and the status filter is added to it, so the filter narrows what
// the user may see and cannot widen it.
void filterStudents(Ctx &c, Where &where)
{
    scopeStudents(c, where);
    narrowByStatus(c, where, kStatuses);
}

RecordResource studentsResource()
{
    RecordResource r;
    r.list.table = QStringLiteral("students");
    r.list.toJson = studentJson;
    // The third entry is an SQL expression joining both names with a space, so a search for a
    // first and last name typed together can match, which neither column alone would allow.
    r.list.searchColumns = {QStringLiteral("first_name"), QStringLiteral("last_name"),
                            QStringLiteral("first_name || ' ' || last_name"), QStringLiteral("phone"),
                            QStringLiteral("email")};
    r.list.sortColumns = {QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("first_name"),
                          QStringLiteral("last_name"), QStringLiteral("status"), QStringLiteral("registration_date"),
                          QStringLiteral("birth_date")};
    r.list.scope = filterStudents;
    r.notFound = kNotFound;
    r.removed = QStringLiteral("Tələbə silindi.");
    r.readBody = readStudent;
    r.canRead = canReadStudent;
    // Runs endRecordAccount once the student is removed; without it the student's sign-in would go
    // on working.
    r.afterRemove = endRecordAccount;
    return r;
}

// The common last step of upload and delete; a null path clears the photo. It writes by the row's
// id but reads the record back by the uuid in the path, so it suits only routes whose first
// argument is the student.
HttpResponse setPhoto(Ctx &c, const QVariantMap &student, const QVariant &path)
{
    requireWritten(c.db.exec(QStringLiteral("UPDATE students SET photo_path = ?, updated_at = ? WHERE id = ?"),
                             {path, nowMs(), student.value(QStringLiteral("id"))}));
    return data(200, studentJson(requireRecord(c, QStringLiteral("students"), c.arg(0), kNotFound)));
}

// The student is looked up first, so an unknown uuid is refused before an image is stored. The old
// path is passed along for replacement, and the limit of 5 * 1024 * 1024 is 5,242,880 bytes.
HttpResponse uploadPhoto(Ctx &c)
{
    const QVariantMap s = requireRecord(c, QStringLiteral("students"), c.arg(0), kNotFound);
    return setPhoto(c, s, replaceStoredImage(c, QStringLiteral("photo"), 5 * 1024 * 1024,
                                             QStringLiteral("Şəkil 5 MB-dan böyük ola bilməz."), QStringLiteral("students"),
                                             s.value(QStringLiteral("photo_path"))));
}

// The path is read from the row and used to remove the file before setPhoto clears the column that
// holds it.
HttpResponse deletePhoto(Ctx &c)
{
    const QVariantMap s = requireRecord(c, QStringLiteral("students"), c.arg(0), kNotFound);
    removeStored(c.storageRoot, s.value(QStringLiteral("photo_path")).toString());
    return setPhoto(c, s, QVariant());
}

// The fixed texts describe a student's kind of account and are built once, on the first call. The
// shared createRecordAccount does the work, with the student row found from the path.
HttpResponse createAccount(Ctx &c)
{
    static const RecordAccount kind{QStringLiteral("students"), QStringLiteral("student"),
                                    QStringLiteral("Bu tələbənin artıq hesabı var."), QStringLiteral("student_uuid")};
    return createRecordAccount(c, kind, requireRecord(c, QStringLiteral("students"), c.arg(0), kNotFound));
}

}  // namespace

QJsonObject studentJson(const QVariantMap &row)
{
    QJsonObject o = recordJson(row, kStudentFields);
    // Tells that a key is stored without showing it, so a client can see its state although the
    // key is write-only.
    o.insert(QStringLiteral("has_callmebot_apikey"), !row.value(QStringLiteral("callmebot_apikey")).toString().isEmpty());
    return o;
}

// Adds the condition that limits a query to the students this user may see. Admins and teachers
// get no condition and so see the whole table, a student sees the row tied to the account, and a
// parent the children linked in parent_children. Any other role gets the clause "0", false for
// each row, so a role added later sees nothing until it is given a branch here.
void scopeStudents(Ctx &c, Where &where)
{
    const QString &role = c.user.role;
    if (role == QLatin1String("admin") || role == QLatin1String("teacher"))
        return;
    if (role == QLatin1String("student"))
        where.add(QStringLiteral("user_id = ?"), {c.user.id});
    else if (role == QLatin1String("parent"))
        where.add(QStringLiteral("id IN (SELECT student_id FROM parent_children WHERE parent_user_id = ?)"), {c.user.id});
    else
        where.add(QStringLiteral("0"));
}

// Two different refusals: an unknown uuid is answered as not found, an existing student outside
// the user's scope as forbidden. A caller that gets a row back needs no further scope check.
QVariantMap requireReadableStudent(Ctx &c, const QString &uuid)
{
    const QVariantMap s = requireRecord(c, QStringLiteral("students"), uuid, kNotFound);
    if (!canReadStudent(c, s))
        refuse(forbiddenRecord());
    return s;
}

// Reading is open to signed-in users and limited by scope; changes, photos and accounts are for
// administrators. The empty braces on the photo upload fill the place of the refusal text, so that
// the body limit lands in the right position.
void addStudentRoutes(RouteTable &t)
{
    const RecordResource students = studentsResource();
    const Roles anyUser = Roles::signedIn();
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/students", anyUser, crud::list(students.list)},
        {Method::Post, "/students", admin, crud::create(students)},
        {Method::Get, "/students/*", anyUser, crud::get(students)},
        {Method::Put, "/students/*", admin, crud::update(students)},
        {Method::Delete, "/students/*", admin, crud::remove(students)},
        {Method::Post, "/students/*/photo", admin, uploadPhoto, {}, kImageUploadBodyBytes},
        {Method::Delete, "/students/*/photo", admin, deletePhoto},
        {Method::Post, "/students/*/account", admin, createAccount},
    });
}

}  // namespace dersova::devserver
