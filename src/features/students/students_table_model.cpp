/*
 * Describes how a student becomes a table row: the texts, second lines, status chip, avatar and
 * row buttons, all handed to the RecordTableModel base as columns and actions. The cell functions
 * read the student they are given, except the avatar, which calls back into the model for the base
 * URL and the shared image cache. A missing photo is requested while the cell is being drawn; when
 * the cache reports it, photoArrived() has the name column drawn again, and this time avatarOf()
 * finds the picture.
 */
#include "features/students/students_table_model.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/network_image.h"

#include <QGuiApplication>

namespace dersova {

namespace {

const QString kDash = QStringLiteral("—");

// A null and an empty text count as the same absence, so neither leaves a blank cell where a dash
// belongs.
bool present(const std::optional<QString> &text) { return text && !text->isEmpty(); }

QString orDash(const std::optional<QString> &text) { return present(text) ? *text : kDash; }

QList<RecordColumn<Student>> columns(std::function<QPixmap(const Student &)> avatar)
{
    RecordColumn<Student> name = makeColumn<Student>(QStringLiteral("Ad Soyad"), [](const Student &s) { return s.fullName(); },
                                                     ColumnWidth::stretch(190));
    name.secondLine = [](const Student &s) { return s.fatherName.value_or(QString()); };
    name.decoration = std::move(avatar);
    name.emphasised = true;

    RecordColumn<Student> phone = makeColumn<Student>(QStringLiteral("Telefon"), [](const Student &s) { return orDash(s.phone); },
                                                      ColumnWidth::fixed(150));

    // The phone decides whether a parent is shown at all: a name without a phone gives just the
    // dash, while a phone without a name gives the dash with the phone under it.
    RecordColumn<Student> parent = makeColumn<Student>(
        QStringLiteral("Valideyn"), [](const Student &s) { return present(s.parentPhone) ? orDash(s.parentName) : kDash; },
        ColumnWidth::stretch(150));
    parent.secondLine = [](const Student &s) { return present(s.parentPhone) ? *s.parentPhone : QString(); };

    RecordColumn<Student> school = makeColumn<Student>(
        QStringLiteral("Məktəb / Sinif"),
        [](const Student &s) {
            // The grade counts only beside a school: "Lisey" with "7" reads "Lisey, 7", "Lisey"
            // alone stays "Lisey", and a lone "7" gives the dash.
            if (!present(s.schoolName))
                return kDash;
            return present(s.schoolGrade) ? *s.schoolName + QStringLiteral(", ") + *s.schoolGrade : *s.schoolName;
        },
        // Left out in the narrowest window (as the parent), where name, phone, status and the actions fit.
        ColumnWidth::stretch(150));

    // No text function is given, as the chip set below carries the label and its colour.
    RecordColumn<Student> status = makeColumn<Student>(QStringLiteral("Status"), {}, ColumnWidth::fixed(130));
    status.chip = [](const Student &s) {
        return std::optional<TableChip>(TableChip{studentStatusLabel(s.status), StudentsTableModel::statusColor(s.status)});
    };
    // The order must match StudentsTableModel::Column, since photoArrived() addresses the name
    // column by its enum value.
    return {name, phone, parent, school, status};
}

// StudentsScreen::runAction() compares these ids, so an action added here needs a branch there to
// have an effect.
QList<RowAction<Student>> actions()
{
    const RowAction<Student> account = signInAccountAction<Student>(StudentsTableModel::kAccount);
    return {account,
            makeAction<Student>(StudentsTableModel::kPdf, QStringLiteral("picture_as_pdf"), QStringLiteral("PDF hesabat")),
            makeAction<Student>(StudentsTableModel::kEdit, QStringLiteral("edit"), QStringLiteral("Redaktə")),
            makeAction<Student>(StudentsTableModel::kDelete, QStringLiteral("delete"), QStringLiteral("Sil"), ActionTone::danger)};
}

} // namespace

StudentsTableModel::StudentsTableModel(const QUrl &baseUrl, QObject *parent)
    : RecordTableModel<Student>(columns([this](const Student &s) { return avatarOf(s); }), actions(), parent),
      m_baseUrl(baseUrl)
{
    connect(&NetworkImageCache::instance(), &NetworkImageCache::loaded, this,
            [this](const QUrl &url) { photoArrived(url); });
}

QColor StudentsTableModel::statusColor(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active: return fixedColor(FixedColors::success);
    case StudentStatus::frozen: return fixedColor(FixedColors::warning);
    case StudentStatus::graduated: return fixedColor(FixedColors::indigo);
    case StudentStatus::left: return AppTheme::current().tertiaryTextColor;
    }
    // Reached only by a value outside the enum; the answer is then an invalid QColor.
    return {};
}

QPixmap StudentsTableModel::avatarOf(const Student &s) const
{
    QImage photo;
    if (present(s.photoPath)) {
        const QUrl url = storagePhotoUrl(m_baseUrl, *s.photoPath);
        photo = NetworkImageCache::instance().cached(url);
        // Asked once: a photo that fails keeps the initial without asking again on every paint.
        if (photo.isNull() && !m_requested.contains(url)) {
            // Noted before the fetch, so that photoArrived() recognises the URL even if the answer
            // were to come at once. The set is mutable because this const method runs during
            // painting.
            m_requested.insert(url);
            NetworkImageCache::instance().fetch(url);
        }
    }
    return AvatarWithFallback::render(s.fullName(), photo, 16, AppTheme::current().brandColor, qApp->devicePixelRatio());
}

void StudentsTableModel::photoArrived(const QUrl &url)
{
    // The cache is shared and also reports pictures asked for elsewhere, which are ignored here.
    // With no rows the last index below would be row -1.
    if (!m_requested.contains(url) || rowCount() == 0)
        return;
    // The URL is not traced back to its row, so the whole name column is redrawn, limited to its
    // decoration.
    emit dataChanged(index(0, Name), index(rowCount() - 1, Name), {Qt::DecorationRole});
}

} // namespace dersova
