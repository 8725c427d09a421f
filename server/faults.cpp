/*
 * Turns the text form of the fault mode into a FaultSpec in one pass: an item is cut at its first
 * '=', and its key picks the range check and the field to fill. The first bad item ends the parse
 * with a message; the status shares are summed on the way for a last check.
 */
#include "faults.h"

#include <QStringList>

namespace dersova::devserver {

namespace {

// A number from 0 to 1 ("nan" is none: it fails every comparison).
bool isShare(double share) { return share >= 0.0 && share <= 1.0; }

}  // namespace

std::optional<FaultSpec> FaultSpec::parse(const QString &text, QString *error)
{
    FaultSpec parsed;
    auto fail = [error](const QString &why) -> std::optional<FaultSpec> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    double statusShares = 0.0;
    // Empty text gives no items, so the default, inactive spec comes back. A blank item, as after
    // the comma in "drop=0.1, ", is not empty before trimming and fails below for want of '='.
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(QStringLiteral("fault item without '=': %1").arg(item));
        const QString key = item.left(eq).trimmed().toLower();
        const QString value = item.mid(eq + 1).trimmed();
        bool ok = false;
        if (key == QLatin1String("delay")) {
            const int ms = value.toInt(&ok);
            if (!ok || ms < 0 || ms > 60000)
                return fail(QStringLiteral("delay must be 0..60000 ms: %1").arg(value));
            // A repeated delay overwrites the earlier one; a repeated status is appended and
            // counted again.
            parsed.delayMs = ms;
        } else if (key == QLatin1String("drop")) {
            const double share = value.toDouble(&ok);
            if (!ok || !isShare(share))
                return fail(QStringLiteral("drop share must be 0..1: %1").arg(value));
            parsed.dropShare = share;
        } else {
            const int status = key.toInt(&ok);
            if (!ok || status < 500 || status > 599)
                return fail(QStringLiteral("unknown fault item: %1").arg(key));
            const double share = value.toDouble(&ok);
            if (!ok || !isShare(share))
                return fail(QStringLiteral("status share must be 0..1: %1").arg(value));
            statusShares += share;
            parsed.statuses.append({status, share});
        }
    }
    // The drop share stays out of this sum: "503=0.6,500=0.5" is refused at 1.1,
    // "503=0.6,drop=0.5" passes.
    if (statusShares > 1.0)
        return fail(QStringLiteral("status shares add up to more than 1"));
    return parsed;
}

}  // namespace dersova::devserver
