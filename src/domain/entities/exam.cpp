/*
 * Lists the exam type words, labels them, and formats scores with the shared wire helper.
 */
#include "domain/entities/exam.h"

#include "core/utils/wire.h"

#include <QJsonValue>

namespace dersova {

QStringList examTypeValues()
{
    return {QStringLiteral("midterm"), QStringLiteral("final"), QStringLiteral("quiz"), QStringLiteral("homework")};
}

QString examTypeLabel(const QString &type)
{
    if (type == QLatin1String("midterm"))
        return QStringLiteral("Aralıq");
    if (type == QLatin1String("final"))
        return QStringLiteral("Final");
    if (type == QLatin1String("quiz"))
        return QStringLiteral("Quiz");
    if (type == QLatin1String("homework"))
        return QStringLiteral("Tapşırıq");
    // A word outside the four stays visible to the user instead of turning into a blank.
    return type;
}

QString scoreText(double score)
{
    // Wrapped as a JSON number because the helper works on JSON values.
    return wire::asText(QJsonValue(score));
}

} // namespace dersova
