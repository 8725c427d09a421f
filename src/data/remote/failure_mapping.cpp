/*
 * Turns a TransportError into the Failure a repository shows to its user. Each ErrorMapping has an
 * ordered list of rules; mapTransportError walks it, holds() tests a rule's conditions, and the
 * first match decides both the Failure class, through make(), and its text, through textOf().
 * Order is therefore part of the meaning: narrow rules stand before broad ones and a catch-all
 * closes each list. An oversized answer skips the table. The other functions read the error's body
 * or unpack an exception_ptr for the guarded() and remoteFirst() templates.
 */
#include "data/remote/failure_mapping.h"

#include "core/utils/wire.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <algorithm>

namespace dersova {

namespace {

// Names the Failure class as plain data, so that the table can hold it; make() turns it into the
// real exception.
enum class FailureType { Auth, Forbidden, NotFound, Validation, Network, Server, Unknown };

enum class Text {
    BodyOr,          // the body message, else the rule's text
    Fixed,           // the rule's text as it stands
    FixedWithStatus, // the rule's text followed by the status
    TransportOr,     // the transport error's own message, else the rule's text
};

using K = TransportErrorKind;

// A rule applies when every condition it sets holds; a rule that sets none always applies.
struct When {
    std::optional<int> status;
    bool status500OrMore = false;
    // Also holds when there is no status at all, as with an error that never got an answer; it
    // fails only from 500 up.
    bool noStatusOrBelow500 = false;
    QList<TransportErrorKind> kinds;  // empty: any kind
    QString takenField;               // set: the body's errors say this field's value is taken
};

// One line of a row: when it applies, which Failure it gives, and where the text comes from.
struct Rule {
    When when;
    FailureType type;
    Text text;
    QString fallback;
};

When status(int s) { return When{s, false, false, {}, {}}; }
When kinds(QList<TransportErrorKind> k) { return When{std::nullopt, false, false, std::move(k), {}}; }
When fiveHundredOrMore() { return When{std::nullopt, true, false, {}, {}}; }
When noStatusOrBelow500() { return When{std::nullopt, false, true, {}, {}}; }
// Both conditions must hold: the kind must be k, and a status, if there is one, must be below 500.
When noStatusOrBelow500With(TransportErrorKind k) { return When{std::nullopt, false, true, {k}, {}}; }
When always() { return When{}; }
// Needs a 422 as well as a matching message, so a 409 with the same words does not fit.
When refusedAsTaken(const char *field) { return When{422, false, false, {}, QString::fromLatin1(field)}; }

// How servers say a value is already in use: "The name has already been taken.", a unique
// constraint, or the Azerbaijani "artıq ... mövcuddur / istifadə olunur".
bool saysTaken(const QString &message)
{
    // Lower-casing lets "Taken" or "UNIQUE" match too. The words are looked for anywhere in the
    // message.
    const QString m = message.toLower();
    return m.contains(QLatin1String("taken")) || m.contains(QLatin1String("unique")) || m.contains(QStringLiteral("artıq"));
}

const QList<TransportErrorKind> kUnreachable{K::ConnectionError, K::ConnectTimeout, K::SendTimeout, K::ReceiveTimeout};

Rule rule(When when, FailureType type, Text text, const char *fallback)
{
    // The texts hold Azerbaijani letters, so they are decoded as UTF-8; Latin-1 would garble them.
    return Rule{std::move(when), type, text, QString::fromUtf8(fallback)};
}

using Table = QHash<ErrorMapping, QList<Rule>>;

// Builds every row once. Rows made from other rows (SubjectsWrite, RoomsWrite) copy them as they
// are at that moment, so the row they extend must be filled in first; otherwise t[...] would
// supply an empty list.
Table buildTable()
{
    using F = FailureType;
    using T = Text;
    Table t;
    // The login row is the one that adds the status to its server text: a 503 gives "Server
    // xətası: 503". Its network text is fixed, so a body message cannot replace it.
    t[ErrorMapping::Auth] = {
        rule(kinds(kUnreachable), F::Network, T::Fixed, "Server ilə əlaqə qurula bilmir. İnternet bağlantınızı yoxlayın."),
        rule(status(401), F::Auth, T::BodyOr, "Giriş məlumatları yanlışdır."),
        rule(status(403), F::Forbidden, T::BodyOr, "İcazə yoxdur."),
        rule(status(422), F::Validation, T::BodyOr, "Daxil edilən məlumatlar yanlışdır."),
        rule(fiveHundredOrMore(), F::Server, T::FixedWithStatus, "Server xətası: "),
        rule(always(), F::Unknown, T::BodyOr, "Naməlum xəta baş verdi."),
    };
    t[ErrorMapping::Settings] = {
        rule(kinds(kUnreachable), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(status(401), F::Auth, T::BodyOr, "İcazə yoxdur"),
        rule(status(403), F::Forbidden, T::BodyOr, "Yalnız müdriyyət edə bilər"),
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(fiveHundredOrMore(), F::Server, T::Fixed, "Server xətası"),
        rule(always(), F::Unknown, T::BodyOr, "Naməlum xəta"),
    };
    t[ErrorMapping::Students] = {
        rule(kinds(kUnreachable), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(status(401), F::Auth, T::BodyOr, "İcazə yoxdur"),
        rule(status(403), F::Forbidden, T::BodyOr, "Bu əməliyyat üçün icazə yoxdur"),
        rule(status(404), F::NotFound, T::BodyOr, "Tələbə tapılmadı"),
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(fiveHundredOrMore(), F::Server, T::Fixed, "Server xətası"),
        rule(always(), F::Unknown, T::BodyOr, "Naməlum xəta"),
    };
    // Here send and receive timeouts are not network failures: without a status they reach the "no
    // status or below 500" rule and become Unknown. That rule takes everything except 500 and up,
    // so the closing always() stands for server faults: a 409 gives Unknown with the body's
    // message, a 502 gives Server with the fixed text.
    t[ErrorMapping::Teachers] = {
        rule(kinds({K::ConnectionError, K::ConnectTimeout}), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(status(401), F::Auth, T::BodyOr, "İcazə yoxdur"),
        rule(status(403), F::Forbidden, T::BodyOr, "Bu əməliyyat üçün icazə yoxdur"),
        rule(status(404), F::NotFound, T::BodyOr, "Müəllim tapılmadı"),
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(noStatusOrBelow500(), F::Unknown, T::BodyOr, "Naməlum xəta"),
        rule(always(), F::Server, T::Fixed, "Server xətası"),
    };
    // Only a connection error counts as Network, and only without a status of 500 or more. All
    // timeouts without a status end as Unknown.
    t[ErrorMapping::Groups] = {
        rule(status(401), F::Auth, T::BodyOr, "İcazə yoxdur"),
        rule(status(403), F::Forbidden, T::BodyOr, "İcazə yoxdur"),
        rule(status(404), F::NotFound, T::BodyOr, "Tapılmadı"),
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(noStatusOrBelow500With(K::ConnectionError), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(noStatusOrBelow500(), F::Unknown, T::BodyOr, "Xəta"),
        rule(always(), F::Server, T::Fixed, "Server xətası"),
    };
    // 401 and 403 have no rule of their own, so they become Unknown, still with the body's message
    // when there is one.
    t[ErrorMapping::Schedules] = {
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(status(404), F::NotFound, T::BodyOr, "Cədvəl tapılmadı"),
        rule(noStatusOrBelow500With(K::ConnectionError), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(noStatusOrBelow500(), F::Unknown, T::BodyOr, "Xəta"),
        rule(always(), F::Server, T::Fixed, "Server xətası"),
    };
    // Shared by payments and salaries, so an edit here changes both. A 401 has no rule and falls
    // to Unknown.
    const QList<Rule> money = {
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(status(403), F::Forbidden, T::BodyOr, "İcazə yoxdur"),
        rule(status(404), F::NotFound, T::BodyOr, "Tapılmadı"),
        rule(kinds({K::ConnectionError}), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(noStatusOrBelow500(), F::Unknown, T::BodyOr, "Xəta"),
        rule(always(), F::Server, T::Fixed, "Server xətası"),
    };
    t[ErrorMapping::Payments] = money;
    t[ErrorMapping::Salaries] = money;
    // Differs from the money rules in having no 403 rule: a forbidden call gives Unknown, not
    // Forbidden.
    t[ErrorMapping::Attendance] = {
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(status(404), F::NotFound, T::BodyOr, "Tapılmadı"),
        rule(kinds({K::ConnectionError}), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(noStatusOrBelow500(), F::Unknown, T::BodyOr, "Xəta"),
        rule(always(), F::Server, T::Fixed, "Server xətası"),
    };
    t[ErrorMapping::Exams] = {
        rule(kinds(kUnreachable), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(status(403), F::Forbidden, T::BodyOr, "İcazə yoxdur"),
        rule(status(404), F::NotFound, T::BodyOr, "Tapılmadı"),
        rule(fiveHundredOrMore(), F::Server, T::Fixed, "Server xətası"),
        rule(always(), F::Unknown, T::BodyOr, "Xəta"),
    };
    // Any status below 500 other than 401, such as 403, 404 or 422, becomes Unknown here unless
    // the error is a connection error.
    t[ErrorMapping::Reports] = {
        rule(status(401), F::Auth, T::BodyOr, "İcazə yoxdur"),
        rule(kinds({K::ConnectionError}), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(noStatusOrBelow500(), F::Unknown, T::BodyOr, "Xəta"),
        rule(always(), F::Server, T::Fixed, "Server xətası"),
    };
    // There is no server rule: a 500 ends in the catch-all as Unknown and may show the body's
    // message.
    t[ErrorMapping::Notifications] = {
        rule(status(403), F::Forbidden, T::BodyOr, "İcazə yoxdur"),
        rule(status(401), F::Auth, T::BodyOr, "İcazə yoxdur"),
        rule(kinds({K::ConnectionError}), F::Network, T::BodyOr, "Şəbəkə xətası"),
        rule(always(), F::Unknown, T::BodyOr, "Xəta"),
    };
    t[ErrorMapping::Subjects] = {
        // An unreachable server says so instead of the bare "Xəta".
        rule(kinds(kUnreachable), F::Network, T::TransportOr, "Şəbəkə xətası"),
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(status(404), F::NotFound, T::BodyOr, "Tapılmadı"),
        rule(always(), F::Unknown, T::BodyOr, "Xəta"),
    };
    // The extra rule goes in front because the first match wins; after the general 422 rule it
    // would never be reached. A 422 about another field passes on to the Subjects rules.
    t[ErrorMapping::SubjectsWrite] = QList<Rule>{
        rule(refusedAsTaken("name"), F::Validation, T::Fixed, "Bu adla fənn artıq mövcuddur"),
    } + t[ErrorMapping::Subjects];
    // Anything but a 422 becomes Unknown, so a lost connection without a body message reads just
    // "Xəta".
    const QList<Rule> content = {
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
        rule(always(), F::Unknown, T::BodyOr, "Xəta"),
    };
    t[ErrorMapping::Assignments] = content;
    t[ErrorMapping::Materials] = content;
    t[ErrorMapping::Announcements] = content;
    // The cash book: an unreachable server says so instead of the bare "Xəta".
    t[ErrorMapping::Transactions] = QList<Rule>{
        rule(kinds(kUnreachable), F::Network, T::BodyOr, "Şəbəkə xətası"),
    } + content;
    // Both rules give Unknown; a 403 differs only in its fallback text.
    t[ErrorMapping::Parent] = {
        rule(status(403), F::Unknown, T::BodyOr, "Bu tələbəyə girişiniz yoxdur"),
        rule(always(), F::Unknown, T::BodyOr, "Xəta"),
    };
    // The bare status ("HTTP 409") says nothing to the user: a refusal gives the server's own
    // words, a server fault says so, and what never reached the server keeps the transport's text.
    t[ErrorMapping::Rooms] = {
        rule(fiveHundredOrMore(), F::Unknown, T::Fixed, "Server xətası"),
        rule(kinds({K::BadResponse}), F::Unknown, T::BodyOr, "Xəta"),
        rule(always(), F::Unknown, T::TransportOr, "Xəta"),
    };
    // Put in front so that a 422 becomes a ValidationFailure, which carries the field errors; the
    // Rooms rules alone would make it Unknown.
    t[ErrorMapping::RoomsWrite] = QList<Rule>{
        rule(status(422), F::Validation, T::BodyOr, "Yanlış məlumat"),
    } + t[ErrorMapping::Rooms];
    t[ErrorMapping::Import] = {
        rule(always(), F::Unknown, T::BodyOr, "İdxal alınmadı"),
    };
    t[ErrorMapping::ImportTemplate] = {
        rule(always(), F::Unknown, T::BodyOr, "Şablon endirilmədi"),
    };
    return t;
}

// The table is built on the first call, which C++ guarantees happens once even with several
// threads, and is read-only afterwards.
const Table &table()
{
    static const Table t = buildTable();
    return t;
}

// Each condition that is set can only rule the error out; what survives them all matches.
bool holds(const When &when, const TransportError &error)
{
    const std::optional<int> s = error.status();
    // A missing status is unequal to any number, so a status rule never matches an error without
    // one.
    if (when.status && s != when.status)
        return false;
    if (when.status500OrMore && !(s && *s >= 500))
        return false;
    // The border is exact: 499 or no status passes, 500 does not.
    if (when.noStatusOrBelow500 && s && *s >= 500)
        return false;
    if (!when.kinds.isEmpty() && !when.kinds.contains(error.kind()))
        return false;
    // This test returns its result directly, so it has to stay after the other conditions. A field
    // without messages gives false.
    if (!when.takenField.isEmpty()) {
        const QStringList messages = bodyValidationErrors(error).value(when.takenField);
        return std::any_of(messages.begin(), messages.end(), saysTaken);
    }
    return true;
}

QString textOf(const Rule &rule, const TransportError &error)
{
    switch (rule.text) {
    case Text::BodyOr:
        // The server's own words win; the rule's text is used when the body has no usable message.
        return bodyMessage(error).value_or(rule.fallback);
    case Text::Fixed:
        return rule.fallback;
    case Text::FixedWithStatus:
        // In the table this choice is paired only with fiveHundredOrMore(), so a status is present
        // and the 0 does not show.
        return rule.fallback + QString::number(error.status().value_or(0));
    case Text::TransportOr:
        return error.message().isEmpty() ? rule.fallback : error.message();
    }
    return rule.fallback;
}

// Each exception_ptr is made from the concrete class, so callers can catch that exact type after
// the rethrow.
std::exception_ptr make(FailureType type, QString message, const TransportError &error)
{
    switch (type) {
    case FailureType::Auth:
        return std::make_exception_ptr(AuthFailure(std::move(message)));
    case FailureType::Forbidden:
        return std::make_exception_ptr(ForbiddenFailure(std::move(message)));
    case FailureType::NotFound:
        return std::make_exception_ptr(NotFoundFailure(std::move(message)));
    case FailureType::Validation:
        // The only Failure built with the field errors; a rule of any other type drops them and
        // keeps the text alone.
        return std::make_exception_ptr(ValidationFailure(std::move(message), bodyValidationErrors(error)));
    case FailureType::Network:
        return std::make_exception_ptr(NetworkFailure(std::move(message)));
    case FailureType::Server:
        return std::make_exception_ptr(ServerFailure(std::move(message)));
    case FailureType::Unknown:
        break;
    }
    return std::make_exception_ptr(UnknownFailure(std::move(message)));
}

} // namespace

std::optional<QString> bodyMessage(const TransportError &error)
{
    // An error without an answer, or with a body that is not a JSON object, has no message to
    // offer.
    if (!error.response() || !error.response()->body.isObject())
        return std::nullopt;
    const QJsonValue message = error.response()->body.toObject().value(QStringLiteral("message"));
    // A message of spaces counts as missing, so the fallback is used; a real one is returned
    // untrimmed.
    if (!message.isString() || message.toString().trimmed().isEmpty())
        return std::nullopt;
    return message.toString();
}

// Accepts both shapes of a field's value. For {"name": ["a", "b"], "phone": "c", "note": null} it
// gives two messages for name, one for phone and an empty list for note.
FieldErrors bodyValidationErrors(const TransportError &error)
{
    FieldErrors out;
    if (!error.response() || !error.response()->body.isObject())
        return out;
    const QJsonValue errors = error.response()->body.toObject().value(QStringLiteral("errors"));
    if (!errors.isObject())
        return out;
    const QJsonObject object = errors.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList messages;
        if (it.value().isArray()) {
            for (const QJsonValue &element : it.value().toArray())
                messages.append(wire::asText(element));
        } else if (!it.value().isNull() && !it.value().isUndefined()) {
            messages.append(wire::asText(it.value()));
        }
        // The field is kept even when its list is empty, so a key in the result does not prove
        // there is a message.
        out.insert(it.key(), messages);
    }
    return out;
}

std::exception_ptr mapTransportError(ErrorMapping mapping, const TransportError &error)
{
    // The same for every row: the answer was refused before it was read, so only its size is known.
    if (error.kind() == TransportErrorKind::TooLarge)
        return std::make_exception_ptr(ServerFailure(error.message()));
    // Rules are tried in table order and the first that holds ends the search.
    for (const Rule &rule : table().value(mapping)) {
        if (holds(rule.when, error))
            return make(rule.type, textOf(rule, error), error);
    }
    // Every current row ends in always(), so this is reached only by a mapping that has no row,
    // for example a new enumerator not yet added to buildTable().
    return std::make_exception_ptr(UnknownFailure(bodyMessage(error).value_or(QStringLiteral("Xəta"))));
}

void throwMapped(ErrorMapping mapping, const TransportError &error)
{
    std::rethrow_exception(mapTransportError(mapping, error));
}

// Lists the same four kinds as kUnreachable, but separately: this one decides the fall back to a
// local copy, the other the table's Network rules. A change to one does not reach the other.
bool isUnreachable(const TransportError &error)
{
    switch (error.kind()) {
    case TransportErrorKind::ConnectionError:
    case TransportErrorKind::ConnectTimeout:
    case TransportErrorKind::SendTimeout:
    case TransportErrorKind::ReceiveTimeout:
        return true;
    default:
        return false;
    }
}

// The names are fixed strings, used only when the error brings no message of its own.
QString transportErrorText(const TransportError &error)
{
    if (!error.message().isEmpty())
        return error.message();
    switch (error.kind()) {
    case TransportErrorKind::ConnectionError: return QStringLiteral("connectionError");
    case TransportErrorKind::ConnectTimeout: return QStringLiteral("connectionTimeout");
    case TransportErrorKind::SendTimeout: return QStringLiteral("sendTimeout");
    case TransportErrorKind::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case TransportErrorKind::BadResponse: return QStringLiteral("badResponse");
    case TransportErrorKind::Cancelled: return QStringLiteral("cancel");
    case TransportErrorKind::BadCertificate: return QStringLiteral("badCertificate");
    case TransportErrorKind::TooLarge: return QStringLiteral("tooLarge");
    case TransportErrorKind::Other: break;
    }
    return QStringLiteral("unknown");
}

std::optional<TransportError> transportError(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so no error is answered here first.
    if (!error)
        return std::nullopt;
    // An exception_ptr cannot be inspected directly; rethrowing and catching it is how its type is
    // found out.
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &e) {
        // Returned as a copy, which stays valid after the handler ends.
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

// No error, or one that is not a TransportError, gives false, so remoteFirst() does not try the
// local copy for it.
bool unreachable(std::exception_ptr error)
{
    const std::optional<TransportError> e = transportError(error);
    return e && isUnreachable(*e);
}

// The error must not be null; guarded() and remoteFirst() call this only after checking that there
// is one.
void rethrowMapped(ErrorMapping mapping, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &e) {
        // Thrown from inside the handler, so the new Failure leaves the function. An error of
        // another type matches no handler and passes through unchanged.
        throwMapped(mapping, e);
    }
}

} // namespace dersova
