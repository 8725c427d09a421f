// Subjects: the centre's list of what is taught. Administrators and teachers read the whole
// list; administrators change it. Names are unique among live subjects, ignoring case.

#include "routes.h"

#include "validation.h"

namespace dersova::devserver {

namespace {

// Describes the subjects table to the shared crud handlers instead of handling requests itself.
// subjectsResource() bundles the table name, the search and sort columns, the body reader and the
// removal check into one record, and addSubjectRoutes() hands that record to the list, create,
// update and remove handlers. The field list below drives subjectJson, which the sync pull uses
// too, so a field added here changes both answers.
const Fields kSubjectFields = {{"name", Kind::text}, {"description", Kind::text}};

}  // namespace

QJsonObject subjectJson(const QVariantMap &row) { return recordJson(row, kSubjectFields); }

namespace {

QVariantMap readSubject(Ctx &c, BodyReader &in, const QVariantMap &current)
{
    const QString name = in.requiredText(QStringLiteral("name"), 100, QStringLiteral("Ad mütləqdir."), 2);
    // The name is looked up only after it passed its own check, so a missing name keeps its first
    // message. The current id goes along so that a subject saved under its own name does not clash
    // with itself.
    if (!in.failed(QStringLiteral("name"))
        && valueTaken(c, QStringLiteral("subjects"), QStringLiteral("name"), name, current.value(QStringLiteral("id"))))
        in.fail(QStringLiteral("name"), QStringLiteral("Bu adla fənn artıq mövcuddur"));
    // The map is returned even after a failed check: failure is carried by `in`, not by the return
    // value.
    return {{QStringLiteral("name"), name}, {QStringLiteral("description"), in.text(QStringLiteral("description"), 500)}};
}

RecordResource subjectsResource()
{
    RecordResource r;
    r.list.table = QStringLiteral("subjects");
    r.list.toJson = subjectJson;
    r.list.searchColumns = {QStringLiteral("name"), QStringLiteral("description")};
    r.list.sortColumns = {QStringLiteral("name"), QStringLiteral("created_at"), QStringLiteral("updated_at")};
    r.list.descendingByDefault = false;
    r.list.paged = false;
    r.removed = QStringLiteral("Fənn silindi.");
    r.readBody = readSubject;
    // A subject still taught or given to a group stays: their rows would lose its name.
    r.beforeRemove = [](Ctx &c, const QVariantMap &row) {
        // Each query takes the subject's id as its one parameter. Links to removed teachers and
        // removed groups do not count: two live teachers and one removed give n = 2. A group
        // counts whatever its status, as long as it is not removed.
        refuseWhileUsed(c, QStringLiteral("Bu fənn"),
                        {{QStringLiteral("SELECT COUNT(DISTINCT ts.teacher_id) AS n FROM teacher_subjects ts JOIN teachers t "
                                         "ON t.id = ts.teacher_id WHERE ts.subject_id = ? AND t.deleted_at IS NULL"),
                          QStringLiteral("müəllim")},
                         {QStringLiteral("SELECT COUNT(*) AS n FROM groups WHERE subject_id = ? AND deleted_at IS NULL"),
                          QStringLiteral("qrup")}},
                        row.value(QStringLiteral("id")));
    };
    return r;
}

}  // namespace

void addSubjectRoutes(RouteTable &t)
{
    const RecordResource subjects = subjectsResource();
    const Roles staff{Role::admin, Role::teacher};
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/subjects", staff, crud::list(subjects.list)},
        {Method::Post, "/subjects", admin, crud::create(subjects)},
        {Method::Put, "/subjects/*", admin, crud::update(subjects)},
        {Method::Delete, "/subjects/*", admin, crud::remove(subjects)},
    });
}

}  // namespace dersova::devserver
