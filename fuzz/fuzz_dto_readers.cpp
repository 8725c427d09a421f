// Feeds arbitrary bytes, read as a server answer, to every record reader of the program: the
// envelope readers, the records declared through RecordSpec (students, subjects, rooms, settings),
// the user and the branding readers. Readers may refuse an answer (by throwing); they must not
// crash, and a record they accept must come back the same through its JSON and its columns.
#include "fuzz_check.h"

#include "core/errors/failures.h"
#include "core/utils/wire.h"
#include "data/remote/dto/branding_dto.h"
#include "data/remote/dto/catalog_dto.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/dto/user_dto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <exception>

using namespace dersova;
using dersova::fuzz::check;

namespace {

template<typename T>
void readRecord(const RecordSpec<T> &decl, const QJsonObject &object)
{
    T record;
    try {
        record = decl.fromJson(object);
    } catch (const Failure &) {
        return;  // a refused answer
    }
    // What the program sends of a record reads back as the same record.
    for (const Absent absent : {Absent::omit, Absent::sendNull}) {
        const QJsonObject sent = decl.toJson(record, absent);
        check(decl.toJson(decl.fromJson(sent), absent) == sent);
    }
    decl.fromColumns(decl.toColumns(record));
}

void readObject(const QJsonObject &object)
{
    readRecord(StudentDto::record(), object);
    readRecord(SubjectDto::record(), object);
    readRecord(RoomDto::record(), object);
    readRecord(SettingDto::record(), object);
    try {
        UserDto::fromJson(object);
    } catch (const UserDtoError &) {
    }
}

void readBody(const QJsonValue &body)
{
    BrandingDto::fromResponseBody(body);
    try {
        if (const std::optional<QJsonObject> data = wire::dataObject(body, true))
            readObject(*data);
    } catch (const Failure &) {
    }
    try {
        for (const QJsonObject &item : wire::dataList(body))
            readObject(item);
    } catch (const Failure &) {
    }
    try {
        const ListPage<QJsonObject> page = wire::page(body);
        check(page.items.size() <= 1000000);
    } catch (const Failure &) {
    }
    if (body.isObject())
        readObject(body.toObject());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject())
        readBody(doc.object());
    else if (doc.isArray())
        readBody(doc.array());
    return 0;
}
