/*
 * Turns teacher records into the texts, avatars and status chips of the table. The column
 * functions run when a cell is asked for and read the model's current subject names and the shared
 * image cache, so late data needs only a dataChanged signal, not new columns. setSubjects() sends
 * it for the subject column. avatarOf() starts a photo download and photoArrived() sends the
 * signal for the name column when the image comes in.
 */
#include "features/teachers/teachers_table_model.h"

#include "core/format/formatters.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/network_image.h"

#include <QGuiApplication>

namespace dersova {

namespace {

const QString kDash = QStringLiteral("—");

QList<RowAction<Teacher>> actions()
{
    const RowAction<Teacher> account = signInAccountAction<Teacher>(TeachersTableModel::kAccount);
    return {account, makeAction<Teacher>(TeachersTableModel::kEdit, QStringLiteral("edit"), QStringLiteral("Redaktə")),
            makeAction<Teacher>(TeachersTableModel::kDelete, QStringLiteral("delete"), QStringLiteral("Sil"), ActionTone::danger)};
}

} // namespace

// makeColumns(this) runs while the base class is being built, before m_baseUrl and m_subjectNames
// exist. It may store the pointer in its lambdas but must not read a member through it.
TeachersTableModel::TeachersTableModel(const QUrl &baseUrl, QObject *parent)
    : RecordTableModel<Teacher>(makeColumns(this), actions(), parent), m_baseUrl(baseUrl)
{
    connect(&NetworkImageCache::instance(), &NetworkImageCache::loaded, this, [this](const QUrl &url) { photoArrived(url); });
}

// The order of the returned list must match the Column enum, because Name and Subjects are used as
// column indexes when cells are reported as changed.
QList<RecordColumn<Teacher>> TeachersTableModel::makeColumns(const TeachersTableModel *self)
{
    RecordColumn<Teacher> name = makeColumn<Teacher>(QStringLiteral("Ad Soyad"), [](const Teacher &t) { return t.fullName(); },
                                                     ColumnWidth::stretch(190));
    name.secondLine = [](const Teacher &t) { return t.email.value_or(QString()); };
    name.decoration = [self](const Teacher &t) { return self->avatarOf(t); };
    name.emphasised = true;
    // A phone that is present but empty shows the dash too, like a missing one.
    RecordColumn<Teacher> phone = makeColumn<Teacher>(QStringLiteral("Telefon"),
                                                      [](const Teacher &t) { return t.phone && !t.phone->isEmpty() ? *t.phone : kDash; },
                                                      ColumnWidth::fixed(150));
    RecordColumn<Teacher> subjects = makeColumn<Teacher>(QStringLiteral("Fənn(lər)"),
                                                         [self](const Teacher &t) { return subjectNames(t, self->m_subjectNames); },
                                                         ColumnWidth::stretch(150));
    RecordColumn<Teacher> salary = makeColumn<Teacher>(QStringLiteral("Maaş"), [](const Teacher &t) { return salaryTypeLabel(t.salaryType); },
                                                       ColumnWidth::fixed(150));
    salary.secondLine = salaryAmounts;
    RecordColumn<Teacher> status = makeColumn<Teacher>(QStringLiteral("Status"), {}, ColumnWidth::fixed(130));
    status.chip = [](const Teacher &t) {
        const QColor colour = t.status == TeacherStatus::active ? fixedColor(FixedColors::success)
                                                                : AppTheme::current().tertiaryTextColor;
        return std::optional<TableChip>(TableChip{teacherStatusLabel(t.status), colour});
    };
    return {name, phone, subjects, salary, status};
}

void TeachersTableModel::setSubjects(std::optional<QList<Subject>> subjects)
{
    // No value and an empty table differ: without a value a teacher with subjects shows the dash,
    // with an empty table each of the ids shows "?".
    std::optional<QHash<qint64, QString>> names;
    if (subjects) {
        names.emplace();
        for (const Subject &s : *subjects) {
            // A subject without an id cannot be looked up and is left out; if an id occurs twice,
            // the later name wins.
            if (s.id)
                names->insert(*s.id, s.name);
        }
    }
    // An unchanged list, such as after a plain refresh, causes no repaint.
    if (names == m_subjectNames)
        return;
    m_subjectNames = std::move(names);
    // With no rows the last index would be row -1, so nothing is reported.
    if (rowCount() > 0)
        emit dataChanged(index(0, Subjects), index(rowCount() - 1, Subjects));
}

QString TeachersTableModel::subjectNames(const Teacher &teacher, const std::optional<QHash<qint64, QString>> &names)
{
    if (!names || teacher.subjectIds.isEmpty())
        return kDash;
    QStringList out;
    // Ids 3 and 9 with only 3 known as "Fizika" give "Fizika, ?".
    for (qint64 id : teacher.subjectIds)
        out << names->value(id, QStringLiteral("?"));
    return out.join(QStringLiteral(", "));
}

// The mixed form puts the hourly rate first and the monthly salary second, without units. The
// empty text at the end serves a value outside the three listed types.
QString TeachersTableModel::salaryAmounts(const Teacher &t)
{
    switch (t.salaryType) {
    case SalaryType::hourly: return formatAmount(t.hourlyRate) + QStringLiteral(" AZN/saat");
    case SalaryType::monthly: return formatAmount(t.monthlySalary) + QStringLiteral(" AZN/ay");
    case SalaryType::mixed: return formatAmount(t.hourlyRate) + QStringLiteral(" + ") + formatAmount(t.monthlySalary);
    }
    return {};
}

// Gives the photo if it is cached, otherwise a drawing made from the name alone, so painting does
// not wait for the network.
QPixmap TeachersTableModel::avatarOf(const Teacher &t) const
{
    QImage photo;
    if (t.photoPath && !t.photoPath->isEmpty()) {
        const QUrl url = storagePhotoUrl(m_baseUrl, *t.photoPath);
        photo = NetworkImageCache::instance().cached(url);
        // Painting asks for the avatar again and again; the set lets each address be fetched once
        // per model, also when the download fails. It is mutable because this method is const.
        if (photo.isNull() && !m_requested.contains(url)) {
            m_requested.insert(url);
            NetworkImageCache::instance().fetch(url);
        }
    }
    return AvatarWithFallback::render(t.fullName(), photo, 16, AppTheme::current().brandColor, qApp->devicePixelRatio());
}

void TeachersTableModel::photoArrived(const QUrl &url)
{
    // The image cache is shared, so addresses this model did not ask for are ignored.
    if (!m_requested.contains(url) || rowCount() == 0)
        return;
    // The set does not record which row wanted the photo, so the whole name column is repainted,
    // but only its decoration.
    emit dataChanged(index(0, Name), index(rowCount() - 1, Name), {Qt::DecorationRole});
}

} // namespace dersova
