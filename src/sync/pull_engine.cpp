/*
 * Fetches the changes since the last pull and writes them to the local database. pullNow() turns
 * away overlapping, offline and signed-out runs, waits for the push engine and lets pullOnce()
 * make the request. The answer stays raw text until applyAnswer() has it on a database session,
 * where Skim checks it whole and then hands out spans, so that records are parsed one by one on
 * request. Each table is committed by itself with its new pull time, so a failure keeps the tables
 * applied before it.
 */
#include "sync/pull_engine.h"

#include "core/errors/outcome.h"
#include "core/utils/json_helpers.h"
#include "core/utils/wire.h"
#include "data/local/app_database.h"
#include "data/remote/api_client.h"
#include "data/remote/failure_mapping.h"
#include "sync/sync_engine.h"
#include "sync/sync_tables.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace dersova {

namespace {

// A pull answer that does not have the expected shape or types.
class PullFormatError : public std::runtime_error {
public:
    explicit PullFormatError(const QString &message)
        : std::runtime_error((QStringLiteral("Yanlış sinxronizasiya cavabı: ") + message).toStdString()) {}
};

// Puts the key in quotes before the expected type: "tables" and "obyekt" give the text "tables"
// obyekt olmalıdır. The expected type is decoded as Latin-1, so it must not hold letters outside
// that set.
QString typeError(const QString &key, const char *expected)
{
    return QStringLiteral("\"%1\" %2 olmalıdır").arg(key, QString::fromLatin1(expected));
}

// A strict reader of JSON text that only finds where values lie: the pull's answer is checked
// whole, then read one table, and one changed record, at a time (QJsonDocument would hold the
// whole answer as parsed values next to its text). Members are listed in the order the text
// gives them, which is the order the server wants its tables applied in.
class Skim {
public:
    // Byte offsets into the text, with the end one past the last byte. The span of a string
    // includes its quotes.
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Member {
        QString key;
        Span value;
    };

    // Keeps a bare pointer to the text, so the byte array must outlive the reader and stay
    // unchanged.
    explicit Skim(const QByteArray &text) : m_text(text.constData()), m_size(text.size()) {}

    // The first character of a value: its JSON type.
    char first(Span span) const { return m_text[span.begin]; }

    // The whole text is one JSON value and nothing else.
    bool wholeIsValid(Span &span)
    {
        // This check must succeed before the other methods are used: the walks over members and
        // elements test no bounds and rely on well-formed text. It also fills m_ends for them.
        qsizetype at = 0;
        space(at);
        span.begin = at;
        if (!value(at, 0))
            return false;
        span.end = at;
        space(at);
        // Anything but white space after the value, such as a second value, makes the text
        // invalid.
        return at == m_size;
    }
    // The members of a valid object, in text order; a repeated key keeps its first place and its
    // last value, as a decoded object keeps the last.
    QList<Member> members(Span object) const
    {
        // For example {"a":1,"b":2,"a":3} gives a with the span of 3, then b with the span of 2.
        // Keys are compared decoded, so an escaped spelling of a key counts as the same key.
        QList<Member> out;
        items(object, [&](Span keySpan, Span v) {
            const QString key = decodeString(keySpan);
            const auto same = std::find_if(out.begin(), out.end(), [&](const Member &m) { return m.key == key; });
            if (same != out.end())
                same->value = v;
            else
                out.append(Member{key, v});
        });
        return out;
    }
    // The elements of a valid array.
    QList<Span> elements(Span array) const
    {
        QList<Span> out;
        items(array, [&](Span, Span v) { out.append(v); });
        return out;
    }
    // The array is not a copy but points into the text, so it is valid only as long as the text
    // is.
    QByteArray bytes(Span span) const { return QByteArray::fromRawData(m_text + span.begin, span.end - span.begin); }
    QString decodeString(Span span) const
    {
        const QByteArray raw = bytes(span);
        if (!raw.contains('\\'))
            return QString::fromUtf8(raw.constData() + 1, raw.size() - 2);
        // Qt decodes the escapes. The string is wrapped in an array because a JSON document in Qt
        // has an object or an array at its top.
        return QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString();
    }

private:
    // Bounds the recursion of value(), so that deeply nested text is refused instead of using up
    // the stack.
    static constexpr int kMaxDepth = 512;
    // Containers down to the records of a table's "changed" (the answer, tables, a table, its
    // lists, their elements) have their ends noted by the check.
    static constexpr int kNotedDepth = 4;

    // Steps over a value of the checked text.
    void skip(qsizetype &at) const
    {
        // A noted container is passed with one lookup, while plain values and deeper containers
        // are scanned again. The depth given to value() lies above the noted ones, so this scan
        // adds nothing to m_ends.
        if (const auto end = m_ends.constFind(at); end != m_ends.constEnd())
            at = *end;
        else
            value(at, kNotedDepth + 1);
    }

    // Calls f(key, value) for each item of a valid object or array (the key empty in an array).
    template<typename F>
    void items(Span container, F f) const
    {
        const bool object = m_text[container.begin] == '{';
        qsizetype at = container.begin + 1;
        for (;;) {
            space(at);
            // skip() steps over whole values, so a closing bracket met here is the container's
            // own.
            if (m_text[at] == '}' || m_text[at] == ']')
                return;
            if (m_text[at] == ',') {
                ++at;
                space(at);
            }
            Span key;
            if (object) {
                key.begin = at;
                string(at);
                key.end = at;
                space(at);
                ++at;  // ':'
                space(at);
            }
            Span v{at, 0};
            skip(at);
            v.end = at;
            f(key, v);
        }
    }

    bool at_end(qsizetype at) const { return at >= m_size; }
    void space(qsizetype &at) const
    {
        const char *p = m_text + at;
        const char *const end = m_text + m_size;
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        at = p - m_text;
    }
    bool literal(qsizetype &at, const char *word) const
    {
        const qsizetype n = qsizetype(std::strlen(word));
        if (m_size - at < n || std::memcmp(m_text + at, word, size_t(n)) != 0)
            return false;
        // What follows the word is not looked at: in "truex" the caller finds the x where a comma,
        // a closing bracket or the end belongs.
        at += n;
        return true;
    }
    bool digits(qsizetype &at) const
    {
        const qsizetype from = at;
        while (at < m_size && m_text[at] >= '0' && m_text[at] <= '9')
            ++at;
        return at > from;
    }
    bool number(qsizetype &at) const
    {
        if (m_text[at] == '-')
            ++at;
        if (at_end(at))
            return false;
        // A leading zero stands alone: in "012" the number ends after the 0, and the caller then
        // refuses the 1.
        if (m_text[at] == '0')
            ++at;
        else if (!digits(at))
            return false;
        if (at < m_size && m_text[at] == '.') {
            ++at;
            if (!digits(at))
                return false;
        }
        if (at < m_size && (m_text[at] == 'e' || m_text[at] == 'E')) {
            ++at;
            if (at < m_size && (m_text[at] == '+' || m_text[at] == '-'))
                ++at;
            if (!digits(at))
                return false;
        }
        return true;
    }
    bool string(qsizetype &at) const
    {
        // Local pointers: the compiler need not reload the position after each byte read.
        const char *p = m_text + at + 1;  // past the opening quote
        const char *const end = m_text + m_size;
        while (p < end) {
            // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and pass for
            // control characters below.
            const auto c = uchar(*p);
            if (c == '"') {
                at = p + 1 - m_text;
                return true;
            }
            // JSON allows these control characters in a string only in escaped form.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++p == end)
                    return false;
                if (*p == 'u') {
                    // The distance to the end still counts the u itself, so four digits after it
                    // need at least 5 bytes.
                    if (end - p <= 4)
                        return false;
                    for (int i = 1; i <= 4; ++i)
                        if (!std::isxdigit(uchar(p[i])))
                            return false;
                    // Lands on the last digit; the common step at the end of the loop moves past
                    // it.
                    p += 4;
                } else if (*p == 0 || !std::strchr("\"\\/bfnrt", *p)) {
                    // The zero byte has its own test because strchr() would find it as the end of
                    // its list.
                    return false;
                }
            }
            ++p;
        }
        return false;
    }
    bool value(qsizetype &at, int depth) const
    {
        if (at_end(at) || depth > kMaxDepth)
            return false;
        switch (m_text[at]) {
        case '{':
        case '[': {
            const qsizetype begin = at;
            const bool object = m_text[at] == '{';
            const char close = object ? '}' : ']';
            // Noted for the walks after the check, which then step over the container at once.
            auto closed = [&] {
                ++at;
                // Depths 0 to 4 are the answer, "tables", a table, its "changed" list and a record
                // in that list. Noting every deeper container would only make the hash grow.
                if (depth <= kNotedDepth)
                    m_ends.insert(begin, at);
                return true;
            };
            ++at;
            space(at);
            if (at < m_size && m_text[at] == close)
                return closed();
            // An empty container has already returned, so each pass needs an item. That also
            // refuses a trailing comma: in [1,] the bracket is read as a value and fails.
            for (;;) {
                if (object) {
                    if (at_end(at) || m_text[at] != '"' || !string(at))
                        return false;
                    space(at);
                    if (at_end(at) || m_text[at] != ':')
                        return false;
                    ++at;
                    space(at);
                }
                if (!value(at, depth + 1))
                    return false;
                space(at);
                if (at_end(at))
                    return false;
                if (m_text[at] == close)
                    return closed();
                if (m_text[at] != ',')
                    return false;
                ++at;
                space(at);
            }
        }
        case '"':
            return string(at);
        case 't':
            return literal(at, "true");
        case 'f':
            return literal(at, "false");
        case 'n':
            return literal(at, "null");
        default:
            // Characters that begin no JSON value come here too; number() finds no digit in them
            // and fails.
            return number(at);
        }
    }

    const char *m_text;
    qsizetype m_size;
    // Keyed by the offset of the opening bracket, and mutable because value() is const yet fills
    // it during the check.
    mutable QHash<qsizetype, qsizetype> m_ends;  // where each noted container ends
};

// A member that is missing and one given as null are treated alike, as an empty list.
bool absentSpan(const std::optional<Skim::Span> &span, const Skim &skim)
{
    return !span || skim.bytes(*span) == "null";
}

} // namespace

// Lists the table names in the order applyAnswer() follows. Invalid text, or an answer without a
// "tables" object, gives an empty list and no exception.
QStringList PullEngine::tableOrder(const QByteArray &answer)
{
    Skim skim(answer);
    Skim::Span whole;
    if (!skim.wholeIsValid(whole) || skim.first(whole) != '{')
        return {};
    QStringList order;
    for (const Skim::Member &m : skim.members(whole)) {
        if (m.key != QLatin1String("tables") || skim.first(m.value) != '{')
            continue;
        for (const Skim::Member &table : skim.members(m.value))
            order.append(table.key);
    }
    return order;
}

// The syntax of the whole text, the server time and the "tables" object are checked before the
// first write. The shape of a table is checked only when its turn comes, so an error there throws
// after earlier tables were committed; the failed table keeps its old pull time.
PullResult PullEngine::applyAnswer(DatabaseSession &session, const QByteArray &text)
{
    Skim skim(text);
    Skim::Span whole;
    if (!skim.wholeIsValid(whole) || skim.first(whole) != '{')
        throw PullFormatError(QStringLiteral("JSON obyekt deyil"));
    std::optional<Skim::Span> serverTimeSpan, tablesSpan;
    for (const Skim::Member &m : skim.members(whole)) {
        if (m.key == QLatin1String("server_time"))
            serverTimeSpan = m.value;
        else if (m.key == QLatin1String("tables"))
            tablesSpan = m.value;
    }
    // decodeString() expects quotes, so a value of another type is not passed to it and counts as
    // no time.
    const std::optional<QDateTime> serverTime = serverTimeSpan && skim.first(*serverTimeSpan) == '"'
        ? parseDateTime(skim.decodeString(*serverTimeSpan)) : std::nullopt;
    if (!serverTime)
        throw PullFormatError(typeError(QStringLiteral("server_time"), "tarix-vaxt"));
    // The server's time is what gets stored as the pull time, so the next "since" does not depend
    // on this machine's clock.
    const qint64 serverTimeMs = serverTime->toMSecsSinceEpoch();
    if (!tablesSpan || skim.first(*tablesSpan) != '{')
        throw PullFormatError(typeError(QStringLiteral("tables"), "obyekt"));

    PullResult result;
    for (const Skim::Member &entry : skim.members(*tablesSpan)) {
        const QString &name = entry.key;
        if (skim.first(entry.value) != '{')
            throw PullFormatError(typeError(QStringLiteral("tables.") + name, "obyekt"));
        std::optional<Skim::Span> changedSpan, deletedSpan;
        for (const Skim::Member &m : skim.members(entry.value)) {
            if (m.key == QLatin1String("changed"))
                changedSpan = m.value;
            else if (m.key == QLatin1String("deleted"))
                deletedSpan = m.value;
        }
        if (!absentSpan(changedSpan, skim) && skim.first(*changedSpan) != '[')
            throw PullFormatError(typeError(name + QStringLiteral(".changed"), "massiv"));
        if (!absentSpan(deletedSpan, skim) && skim.first(*deletedSpan) != '[')
            throw PullFormatError(typeError(name + QStringLiteral(".deleted"), "massiv"));
        const QList<Skim::Span> changed = absentSpan(changedSpan, skim) ? QList<Skim::Span>() : skim.elements(*changedSpan);
        // All elements are looked at before the transaction opens, so a list with a non-object in
        // it writes nothing for this table.
        for (const Skim::Span &item : changed)
            if (skim.first(item) != '{')
                throw PullFormatError(typeError(name + QStringLiteral(".changed[]"), "obyekt"));
        QStringList deleted;
        if (!absentSpan(deletedSpan, skim))
            for (const QJsonValue &item : QJsonDocument::fromJson(skim.bytes(*deletedSpan)).array())
                deleted.append(wire::asText(item));

        // Record i is parsed only when it is asked for. The function refers to locals of this loop
        // pass, so the rows must not be kept beyond applyChanges().
        const PulledRows rows{changed.size(), [&skim, &changed, &name](qsizetype i) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(skim.bytes(changed.at(i)), &error);
            // Skim does not check strings for valid UTF-8, which Qt's parser does, so a record can
            // still fail here, inside the table's transaction.
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw PullFormatError(typeError(name + QStringLiteral(".changed[]"), "obyekt"));
            return doc.object();
        }};
        // The table's changes and its new pull time are committed together or not at all.
        SqliteTransaction guard(session.connection());
        PullEngine::applyChanges(session, name, rows, deleted);
        session.setLastPullAt(name, serverTimeMs);
        guard.commit();
        // Counts what the answer held, including entries of a table that applyChanges() has no
        // handler for.
        result.changed += int(changed.size());
        result.deleted += int(deleted.size());
    }
    result.success = true;
    return result;
}

QStringList PullEngine::trackedTables()
{
    // The pull times of these tables decide the "since" of a request. Tables in an answer are
    // applied whether or not they are listed here.
    return {QStringLiteral("settings"), QStringLiteral("subjects"), QStringLiteral("rooms"),
            QStringLiteral("students"), QStringLiteral("teachers"), QStringLiteral("groups")};
}

PullEngine::PullEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_connectivity(connectivity)
    , m_database(database)
{
    m_timer.setInterval(std::chrono::seconds(60));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_connectivity->status() == ConnectivityStatus::online)
            pullNow();
    });
}

void PullEngine::setPushEngine(SyncEngine *pushEngine)
{
    m_pushEngine = pushEngine;
}

void PullEngine::setPullInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

QCoro::Task<void> PullEngine::start()
{
    // A second start() replaces the earlier subscription; otherwise each change to online would
    // call pullNow() twice.
    disconnect(m_subscription);
    m_subscription = connect(m_connectivity, &ConnectivityService::statusChanged, this, [this](ConnectivityStatus s) {
        if (s == ConnectivityStatus::online)
            pullNow();
    });
    m_timer.start();
    // When the service is already online no status change will announce it, so the first pull is
    // made here.
    if (m_connectivity->status() == ConnectivityStatus::online)
        co_await pullNow();
}

// Stops new pulls from being triggered by the timer or the status. One already under way is not
// cancelled and still sets the status at its end.
void PullEngine::stop()
{
    m_timer.stop();
    disconnect(m_subscription);
}

void PullEngine::setStatus(PullStatus status)
{
    if (status != m_status) {
        m_status = status;
        emit statusChanged(status);
    }
}

// One request serves all tables, so it must reach back to the table furthest behind: times of 500,
// 300 and 900 give 300. A single table at 0 makes the pull start at the epoch.
QCoro::Task<qint64> PullEngine::minPullTime()
{
    const QStringList names = trackedTables();
    return m_database->run([names](DatabaseSession &s) {
        qint64 least = 0;
        bool first = true;
        for (const QString &name : names) {
            const qint64 t = s.getLastPullAt(name);
            // The first time replaces the initial 0, which std::min would otherwise keep as the
            // least.
            least = first ? t : std::min(least, t);
            first = false;
        }
        return least;
    });
}

// Reports refusals and failed pulls as a result with success false and a short text instead of
// throwing. After each wait the engine may be gone, so self is tested before members are used.
QCoro::Task<PullResult> PullEngine::pullNow()
{
    if (m_busy)
        co_return PullResult{false, 0, 0, QStringLiteral("skipped")};
    if (m_connectivity->status() != ConnectivityStatus::online)
        co_return PullResult{false, 0, 0, QStringLiteral("offline")};
    QPointer<PullEngine> self(this);
    // Set before the first wait, so that a call arriving meanwhile is skipped. Every later exit on
    // which the engine still exists has to clear it, or no further pull would run.
    m_busy = true;
    // Signed out: nothing to pull (the server would refuse it), and the engine stays idle.
    QCoro::Task<bool> checking = m_apiClient->hasToken();
    // A failed token lookup arrives as a value here and is handled like being signed out, so the
    // busy flag is cleared in that case too.
    const Settled<bool> signedIn = co_await settle(std::move(checking));
    if (!self)
        co_return PullResult{false, 0, 0, QStringLiteral("signedOut")};
    if (!signedIn.ok() || !*signedIn.value) {
        m_busy = false;
        co_return PullResult{false, 0, 0, QStringLiteral("signedOut")};
    }
    setStatus(PullStatus::pulling);

    if (m_pushEngine) {
        // Handlers of the same event (the push engine's own, the coordinator's) run first.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        // Looks again after each signal, because the push engine may still be busy and either
        // engine may have been destroyed.
        while (self && m_pushEngine && m_pushEngine->isBusy()) {
            SyncEngine *push = m_pushEngine.data();
            co_await qCoro(push, &SyncEngine::busyChanged);
        }
        if (!self)
            co_return PullResult{false, 0, 0, QStringLiteral("skipped")};
    }

    QCoro::Task<PullResult> pull = pullOnce();
    const Settled<PullResult> done = co_await settle(std::move(pull));
    QString failure;
    if (const std::optional<TransportError> e = transportError(done.error))
        failure = QStringLiteral("Pull xətası: ") + transportErrorText(*e);
    else if (done.error)
        failure = errorTextForm(done.error);
    // The database may have taken the changes although the engine is gone, so the real result is
    // still returned, without touching members.
    if (!self)
        co_return done.ok() ? *done.value : PullResult{false, 0, 0, failure};
    m_busy = false;
    if (!done.ok()) {
        setStatus(PullStatus::error);
        co_return PullResult{false, 0, 0, failure};
    }
    setStatus(PullStatus::idle);
    co_return *done.value;
}

QCoro::Task<PullResult> PullEngine::pullOnce()
{
    const qint64 since = co_await minPullTime();
    QUrlQuery query;
    // Sent as UTC with milliseconds: 1500 becomes 1970-01-01T00:00:01.500Z.
    query.addQueryItem(QStringLiteral("since"), QDateTime::fromMSecsSinceEpoch(since, Qt::UTC).toString(Qt::ISODateWithMs));
    const QString path = QStringLiteral("/sync/pull");
    // The answer stays text here: it is read and applied on the database worker, so a large pull
    // never holds up the UI thread.
    RequestOptions options;
    options.decodeBody = false;
    options.maxBodyBytes = kMaxAnswerBytes;
    HttpResponse response = co_await m_apiClient->get(path, query, options);
    ensureSuccess(response);
    // The text moves into the function object, which keeps it alive while Skim's pointers and
    // spans refer to it.
    auto apply = [text = std::move(response.rawBody)](DatabaseSession &s) { return PullEngine::applyAnswer(s, text); };
    QCoro::Task<PullResult> applied = m_database->run(std::move(apply));
    co_return co_await std::move(applied);
}

void PullEngine::applyChanges(DatabaseSession &session, const QString &tableName, const QJsonArray &changed, const QStringList &deleted)
{
    applyChanges(session, tableName, PulledRows::of(changed), deleted);
}

void PullEngine::applyChanges(DatabaseSession &session, const QString &tableName, const PulledRows &changed, const QStringList &deleted)
{
    // Nothing to write, but applyAnswer() still stores the new pull time for the table.
    if (changed.isEmpty() && deleted.isEmpty())
        return;
    // A table without a handler is passed over without an error, so an unknown name in the answer
    // does not stop the tables after it.
    if (const SyncTable table = syncTable(tableName); table.applyPull)
        table.applyPull(session, changed, deleted);
}

} // namespace dersova
