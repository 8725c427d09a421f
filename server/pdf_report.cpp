/*
 * Draws the centre's printed documents as one-page PDFs held in memory. Each public function
 * prepares its texts and passes renderPage a lambda for the body; renderPage paints the
 * letterhead, calls the lambda with the page width and the first free y, and adds the footer.
 * Positions are device pixels at 300 dpi, about 118 to the centimetre. The row, total and title
 * helpers take y by reference and move it down, so the order of the calls is the order on the
 * page. Pen and font stay as the last step left them, so a step that needs others sets them first.
 */
#include "pdf_report.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace dersova::devserver {

namespace {

// A missing map key gives an invalid QVariant, whose text is empty, so absent, empty and blank
// values all print as a dash.
QString dash(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? QStringLiteral("—") : s;
}

// Expects an ISO date: 2024-03-05 prints as 05.03.2024. Anything that does not parse, an empty
// value included, prints as a dash.
QString azDate(const QVariant &v)
{
    const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

QString statusLabel(const QString &status)
{
    if (status == QLatin1String("frozen"))
        return QStringLiteral("Dondurulmuş");
    if (status == QLatin1String("graduated"))
        return QStringLiteral("Məzun");
    if (status == QLatin1String("left"))
        return QStringLiteral("Ayrılıb");
    // Any other status, an empty or unknown one too, is shown as active.
    return QStringLiteral("Aktiv");
}

// Sizes are in pixels, not points, because the row heights they must fit are pixels as well: 40 in
// a row of 80. Heading is copied from title and so is bold too; muted differs from body only in
// size, its grey comes from the pen.
struct Fonts {
    QFont title, heading, body, muted;
    Fonts()
    {
        title = QFont(QStringLiteral("Inter"));
        title.setPixelSize(70);
        title.setBold(true);
        heading = title;
        heading.setPixelSize(50);
        body = QFont(QStringLiteral("Inter"));
        body.setPixelSize(40);
        muted = body;
        muted.setPixelSize(34);
    }
};

// Label and value rows on alternate shading, from y down (y is left under the last row).
void drawRows(QPainter &p, int width, int &y, const QList<QPair<QString, QString>> &rows, const Fonts &f)
{
    const int labelWidth = width / 3;
    for (int i = 0; i < rows.size(); ++i) {
        // The shading goes down before the texts, which it would otherwise cover. Counting
        // restarts with each call, so the first row of every table is shaded.
        if (i % 2 == 0)
            p.fillRect(QRect(0, y, width, 80), QColor(0xF3, 0xF4, 0xF6));
        p.setFont(f.muted);
        p.setPen(QColor(0x4B, 0x55, 0x63));
        // The metrics are those of the font set just before, so setFont has to come first. The
        // text is cut to the same width as its rectangle, which keeps a long label out of the
        // value column.
        p.drawText(QRect(20, y, labelWidth - 20, 80), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(rows[i].first, Qt::ElideRight, labelWidth - 20));
        p.setFont(f.body);
        p.setPen(QColor(0x14, 0x15, 0x17));
        p.drawText(QRect(labelWidth, y, width - labelWidth - 20, 80), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(rows[i].second, Qt::ElideRight, width - labelWidth - 20));
        y += 80;
    }
}

// A rule, then the label and the amount large (y is left under them).
void drawTotal(QPainter &p, int width, int &y, const QString &label, const QString &amount, const Fonts &f)
{
    const int labelWidth = width / 3;
    // The block takes 220 pixels in all: 40 above the rule, 30 below it and 150 for the line with
    // the amount.
    y += 40;
    p.setPen(QPen(QColor(0xD1, 0xD5, 0xDB), 3));
    p.drawLine(0, y, width, y);
    y += 30;
    p.setFont(f.heading);
    p.setPen(QColor(0x14, 0x15, 0x17));
    p.drawText(QRect(20, y, labelWidth, 90), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.drawText(QRect(labelWidth, y, width - labelWidth - 20, 90), Qt::AlignLeft | Qt::AlignVCenter, amount);
    y += 150;
}

// The document's title at the left and `aside` at the right (y is left under them).
void drawTitle(QPainter &p, int width, int &y, const QString &title, const QString &aside, const Fonts &f)
{
    p.setFont(f.heading);
    p.setPen(QColor(0x14, 0x15, 0x17));
    p.drawText(QRect(0, y, width, 80), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Title and aside share one rectangle and differ only in alignment, so both stand on the same
    // line.
    if (!aside.isEmpty())
        p.drawText(QRect(0, y, width, 80), Qt::AlignRight | Qt::AlignVCenter, aside);
    y += 110;
}

// One A4 page at 300 dpi: the centre's name and contacts at the top, then draw(painter, width, y
// under the header, fonts). Empty without a GUI application or when painting fails.
QByteArray renderPage(const QString &title, const QVariantMap &settings, QPageLayout::Orientation orientation,
                      const std::function<void(QPainter &, int, int, const Fonts &)> &draw)
{
    // The cast gives null both for no application at all and for one without GUI support; fonts
    // and text drawing need the GUI kind.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and the writer before the buffer they write to is
        // closed and its bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(orientation);
        writer.setResolution(300);
        // Size, orientation, resolution and margins must be set before painting begins, since they
        // fix the page the painter gets. Portrait A4 keeps 210 - 36 = 174 mm between the margins,
        // about 2055 pixels; landscape keeps 261 mm, about 3082.
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Dersova"));

        QPainter p;
        if (!p.begin(&writer))
            return {};
        const int width = writer.width();
        const Fonts f;
        int y = 0;
        // The fallback name is used only when the key is missing; a name stored as empty text
        // prints as empty.
        const QString center = settings.value(QStringLiteral("center_name"), QStringLiteral("Dersova")).toString();
        p.setFont(f.title);
        p.setPen(QColor(0x14, 0x15, 0x17));
        p.drawText(QRect(0, y, width, 100), Qt::AlignLeft | Qt::AlignVCenter, center);
        y += 100;
        p.setFont(f.muted);
        p.setPen(QColor(0x6B, 0x72, 0x80));
        QStringList contact;
        if (!settings.value(QStringLiteral("address")).toString().isEmpty())
            contact << settings.value(QStringLiteral("address")).toString();
        // The setting holds a JSON array as text, of which only the first number is printed. Text
        // that is not a JSON array gives an empty array, and the line simply has no phone.
        const QJsonArray phones = QJsonDocument::fromJson(settings.value(QStringLiteral("phones")).toString().toUtf8()).array();
        if (!phones.isEmpty())
            contact << phones.first().toString();
        if (!settings.value(QStringLiteral("email")).toString().isEmpty())
            contact << settings.value(QStringLiteral("email")).toString();
        p.drawText(QRect(0, y, width, 60), Qt::AlignLeft | Qt::AlignVCenter, contact.join(QStringLiteral(" • ")));
        y += 90;
        p.setPen(QPen(QColor(0x15, 0x80, 0x3D), 6));
        p.drawLine(0, y, width, y);
        y += 60;
        // The body starts at y = 250, after steps of 100, 90 and 60. It gets y by value, so how
        // far it draws has no effect on the footer, which is placed from the bottom edge.
        draw(p, width, y, f);
        p.setFont(f.muted);
        p.setPen(QColor(0x6B, 0x72, 0x80));
        p.drawText(QRect(0, writer.height() - 60, width, 60), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Hazırlanma tarixi: ")
                       + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        // Ending the painter finishes the PDF; it has to happen while writer and buffer still
        // exist.
        p.end();
    }
    buffer.close();
    return bytes;
}

}  // namespace

QByteArray renderStudentReport(const QVariantMap &s, const QVariantMap &settings)
{
    // Trimming removes the space that is left over when one of the two names is missing.
    const QString fullName = (s.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                              + s.value(QStringLiteral("last_name")).toString()).trimmed();
    // The lambda captures by reference. That holds because renderPage calls it before returning
    // and does not keep it.
    return renderPage(QStringLiteral("Tələbə hesabatı — ") + fullName, settings, QPageLayout::Portrait,
                      [&](QPainter &p, int width, int y, const Fonts &f) {
        p.setFont(f.heading);
        p.setPen(QColor(0x14, 0x15, 0x17));
        p.drawText(QRect(0, y, width, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tələbə hesabatı"));
        y += 110;

        const QString gender = s.value(QStringLiteral("gender")).toString() == QLatin1String("male")
                                   ? QStringLiteral("Kişi")
                                   : s.value(QStringLiteral("gender")).toString() == QLatin1String("female")
                                         ? QStringLiteral("Qadın")
                                         : QStringLiteral("—");
        // The grade is added only to a known school; without a school name the row is a dash even
        // if a grade is stored.
        const QString school = s.value(QStringLiteral("school_name")).toString().isEmpty()
                                   ? QStringLiteral("—")
                                   : s.value(QStringLiteral("school_name")).toString()
                                         + (s.value(QStringLiteral("school_grade")).toString().isEmpty()
                                                ? QString()
                                                : QStringLiteral(", ") + s.value(QStringLiteral("school_grade")).toString()
                                                      + QStringLiteral(" sinif"));
        // The discount is printed with up to four significant digits and no trailing zeros: 12.5
        // gives "12.5 %", 10 gives "10 %", and a missing value counts as 0.
        const QList<QPair<QString, QString>> rows = {
            {QStringLiteral("Ad Soyad"), fullName},
            {QStringLiteral("Ata adı"), dash(s.value(QStringLiteral("father_name")))},
            {QStringLiteral("Doğum tarixi"), azDate(s.value(QStringLiteral("birth_date")))},
            {QStringLiteral("Cins"), gender},
            {QStringLiteral("Telefon"), dash(s.value(QStringLiteral("phone")))},
            {QStringLiteral("Email"), dash(s.value(QStringLiteral("email")))},
            {QStringLiteral("Ünvan"), dash(s.value(QStringLiteral("address")))},
            {QStringLiteral("Valideyn"), dash(s.value(QStringLiteral("parent_name")))
                                            + (s.value(QStringLiteral("parent_relation")).toString().isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(" (") + s.value(QStringLiteral("parent_relation")).toString() + QLatin1Char(')'))},
            {QStringLiteral("Valideyn telefonu"), dash(s.value(QStringLiteral("parent_phone")))},
            {QStringLiteral("Məktəb / Sinif"), school},
            {QStringLiteral("Status"), statusLabel(s.value(QStringLiteral("status")).toString())},
            {QStringLiteral("Qeydiyyat tarixi"), azDate(s.value(QStringLiteral("registration_date")))},
            {QStringLiteral("Endirim"), QString::number(s.value(QStringLiteral("discount_percent")).toDouble(), 'g', 4)
                                            + QStringLiteral(" %")},
        };
        drawRows(p, width, y, rows, f);
    });
}

QByteArray renderGroupAttendance(const QVariantMap &group, const QStringList &subjectAndTeacher, const QList<int> &weekdays,
                                 const QStringList &students, const QVariantMap &settings)
{
    const QString name = group.value(QStringLiteral("name")).toString();
    const QDate today = QDate::currentDate();
    // The month's lesson days, from the group's weekly lesson times.
    QList<QDate> days;
    // Runs from the first until addDays crosses into the next month, so the month's length needs
    // no table. dayOfWeek() counts Monday as 1, as weekdays does. In a 30-day month starting on a
    // Monday, the weekdays 1 and 3 give five Mondays and four Wednesdays, nine columns.
    for (QDate d(today.year(), today.month(), 1); d.month() == today.month(); d = d.addDays(1)) {
        if (weekdays.contains(d.dayOfWeek()))
            days.append(d);
    }
    return renderPage(QStringLiteral("Davamiyyət — ") + name, settings, QPageLayout::Landscape,
                      [&](QPainter &p, int width, int y, const Fonts &f) {
        p.setFont(f.heading);
        p.setPen(QColor(0x14, 0x15, 0x17));
        p.drawText(QRect(0, y, width, 80), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(QStringLiteral("Davamiyyət cədvəli — ") + name, Qt::ElideRight, width));
        y += 90;
        p.setFont(f.muted);
        p.setPen(QColor(0x4B, 0x55, 0x63));
        const QString line = subjectAndTeacher.join(QStringLiteral(" • ")) + QStringLiteral(" • ")
                             + today.toString(QStringLiteral("MM.yyyy"));
        p.drawText(QRect(0, y, width, 60), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 90;

        const int rowHeight = 70, numberWidth = 90, nameWidth = width / 3;
        // The test avoids a division by zero for a group without lesson days. The division rounds
        // down: with a width of 3000 and nine days, (3000 - 90 - 1000) / 9 is 212, and the 2
        // pixels left over stay blank at the right.
        const int dayWidth = days.isEmpty() ? 0 : (width - numberWidth - nameWidth) / int(days.size());
        // Captures y by reference, so a cell lands in the current row; y may move only after the
        // row's last cell. The text keeps 12 pixels clear of the border on either side and is cut
        // to that width.
        auto cell = [&](int x, int w, const QString &text, bool head) {
            p.setPen(QPen(QColor(0xD1, 0xD5, 0xDB), 3));
            p.drawRect(QRect(x, y, w, rowHeight));
            p.setFont(head ? f.muted : f.body);
            p.setPen(QColor(0x14, 0x15, 0x17));
            p.drawText(QRect(x + 12, y, w - 24, rowHeight), Qt::AlignVCenter | (head ? Qt::AlignHCenter : Qt::AlignLeft),
                       p.fontMetrics().elidedText(text, Qt::ElideRight, w - 24));
        };
        // The header's shading is painted first, as it would otherwise hide the cell borders.
        p.fillRect(QRect(0, y, width, rowHeight), QColor(0xF3, 0xF4, 0xF6));
        cell(0, numberWidth, QStringLiteral("№"), true);
        cell(numberWidth, nameWidth, QStringLiteral("Ad Soyad"), true);
        for (int i = 0; i < days.size(); ++i)
            cell(numberWidth + nameWidth + i * dayWidth, dayWidth, days[i].toString(QStringLiteral("dd.MM")), true);
        y += rowHeight;
        // Rows stop 120 pixels above the bottom edge, which leaves the 60-pixel footer and a gap
        // free. The page is never continued on a second one, so the names beyond that point are
        // not printed.
        for (int r = 0; r < students.size() && y + rowHeight < p.device()->height() - 120; ++r) {
            cell(0, numberWidth, QString::number(r + 1), false);
            cell(numberWidth, nameWidth, students[r], false);
            // The day cells are drawn empty on purpose of the sheet: they are the boxes to be
            // marked by hand.
            for (int i = 0; i < days.size(); ++i)
                cell(numberWidth + nameWidth + i * dayWidth, dayWidth, QString(), false);
            y += rowHeight;
        }
        if (students.isEmpty()) {
            p.setFont(f.body);
            p.drawText(QRect(0, y + 20, width, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Qrupda tələbə yoxdur."));
        }
    });
}

QByteArray renderReceipt(const ReceiptDocument &receipt, const QVariantMap &settings)
{
    return renderPage(QStringLiteral("Ödəniş qəbzi ") + receipt.number, settings, QPageLayout::Portrait,
                      [&](QPainter &p, int width, int y, const Fonts &f) {
        drawTitle(p, width, y, QStringLiteral("Ödəniş qəbzi"), QStringLiteral("№ ") + receipt.number, f);
        drawRows(p, width, y, receipt.rows, f);
        drawTotal(p, width, y, QStringLiteral("Yekun"), receipt.total, f);
        // The reason is used only for a cancelled receipt; otherwise the signature lines follow
        // the total directly.
        if (receipt.cancelled) {
            // A stamp across the page, and the reason under it.
            const QColor red(0xDC, 0x26, 0x26);
            // A copy is enlarged, because the fonts are shared by the whole page and the footer
            // still uses them.
            QFont stamp = f.title;
            stamp.setPixelSize(110);
            p.setFont(stamp);
            p.setPen(QPen(red, 10));
            // Reaching 620 pixels to either side of the middle centres the box of 1240. The step
            // of 230 below is its height of 190 and a gap of 40.
            const QRect box(width / 2 - 620, y, 1240, 190);
            p.drawRect(box);
            p.drawText(box, Qt::AlignCenter, QStringLiteral("LƏĞV EDİLİB"));
            y += 230;
            p.setFont(f.body);
            p.setPen(red);
            // Measures the wrapped reason with the same font, rectangle, flags and text as the
            // drawing below. If one of the two calls changes, the other must too, or the signature
            // lines end up at the wrong height.
            const QRect reason = p.boundingRect(QRect(0, y, width, 400), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                                QStringLiteral("Səbəb: ") + receipt.cancelReason);
            p.drawText(QRect(0, y, width, 400), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       QStringLiteral("Səbəb: ") + receipt.cancelReason);
            // The reason is drawn into at most 400 pixels, so y moves no further than that plus
            // the gap: a reason 96 high moves it by 136.
            y += qMin(400, reason.height()) + 40;
        }
        // After a stamp the pen is still red, so the signature lines set their own colour.
        p.setFont(f.body);
        p.setPen(QColor(0x14, 0x15, 0x17));
        p.drawText(QRect(0, y + 60, width / 2, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Qəbul edən: ________________"));
        p.drawText(QRect(width / 2, y + 60, width / 2, 80), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Ödəyən: ________________"));
    });
}

QByteArray renderSalarySlip(const SalarySlipDocument &slip, const QVariantMap &settings)
{
    // The teacher's name goes into the PDF's title here; on the page itself it appears only if the
    // rows contain it.
    return renderPage(QStringLiteral("Maaş bordrosu — ") + slip.teacher + QStringLiteral(", ") + slip.period, settings,
                      QPageLayout::Portrait, [&](QPainter &p, int width, int y, const Fonts &f) {
        drawTitle(p, width, y, QStringLiteral("Maaş bordrosu"), slip.period, f);
        drawRows(p, width, y, slip.rows, f);
        drawTotal(p, width, y, QStringLiteral("Yekun"), slip.total, f);
        p.setFont(f.body);
        p.setPen(QColor(0x14, 0x15, 0x17));
        // The two signature lines share one height and take half the width each, the payer's at
        // the left and the receiver's at the right.
        p.drawText(QRect(0, y + 60, width / 2, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ödəyən: ________________"));
        p.drawText(QRect(width / 2, y + 60, width / 2, 80), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Alan: ________________"));
    });
}

QByteArray renderFinancialSummary(const FinancialSummaryDocument &summary, const QVariantMap &settings)
{
    return renderPage(QStringLiteral("Maliyyə hesabatı — ") + summary.period, settings, QPageLayout::Portrait,
                      [&](QPainter &p, int width, int y, const Fonts &f) {
        drawTitle(p, width, y, QStringLiteral("Maliyyə hesabatı"), summary.period, f);
        drawRows(p, width, y, summary.totals, f);
        y += 60;
        p.setFont(f.heading);
        p.setPen(QColor(0x14, 0x15, 0x17));
        p.drawText(QRect(0, y, width, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kateqoriyalar üzrə"));
        y += 100;
        // As many categories as the page holds, the last row saying how many more there are.
        const int room = qMax(1, (p.device()->height() - 160 - y) / 80);
        QList<QPair<QString, QString>> rows = summary.breakdown;
        if (rows.size() > room) {
            // The note itself takes a row, so one category more gives way to it. Of 30 categories
            // with room for 26, the first 25 are kept and the note counts 30 - 26 + 1 = 5.
            const qsizetype more = rows.size() - room + 1;
            rows = rows.mid(0, room - 1);
            rows.append({QStringLiteral("…"), QStringLiteral("daha %1 kateqoriya").arg(more)});
        }
        // A period without entries gets one row saying so, instead of a heading with nothing under
        // it.
        if (rows.isEmpty())
            rows.append({QStringLiteral("—"), QStringLiteral("Bu dövr üçün qeyd yoxdur")});
        drawRows(p, width, y, rows, f);
    });
}

}  // namespace dersova::devserver
