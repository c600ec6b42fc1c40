/*
 * Reads typed fields out of one object of a parsed JSON document, checking kind and range as it
 * goes. A reader hands back an empty value or the caller's fallback on a fault rather than
 * stopping, so a result counts only while ok() still holds after the read. Nested objects get
 * child readers that write to the same fault text and point back to their parent, from which the
 * place of a fault is built. A key that is absent and one that holds null read alike, without a
 * fault.
 */
#include "engine/sim/SimWorldFields.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace zelsim {

namespace {

using Json = SimWorldFields::Json;

// The value must be a string. Its stored length is passed along, so a text with a NUL character
// inside is not cut there.
QString textOf(const Json &value)
{
    return QString::fromUtf8(value.GetString(), int(value.GetStringLength()));
}

// A value as a fault names it: numbers and short texts as they are, anything else by its kind.
QString shown(const Json &value)
{
    if (value.IsUint64())
        return QString::number(value.GetUint64());
    if (value.IsInt64())
        return QString::number(value.GetInt64());
    // Seventeen significant digits tell any two doubles apart, so 0.1 shows as
    // 0.10000000000000001.
    if (value.IsNumber())
        return QString::number(value.GetDouble(), 'g', 17);
    if (value.IsString())
        return QLatin1Char('"') + textOf(value).left(40) + QLatin1Char('"');
    return SimWorldFields::kindOf(value);
}

} // namespace

// Only pointers are kept: the JSON object and the fault text must outlive this reader and its
// children.
SimWorldFields::SimWorldFields(const Json &object, QString *fault, const std::atomic<bool> *stop)
    : m_object(&object)
    , m_fault(fault)
    , m_stop(stop)
{ }

// The child keeps the parent's address and the key's, not copies, so both must stay where they are
// for as long as the child may report a fault.
SimWorldFields::SimWorldFields(const Json &object, const SimWorldFields *parent, const char *key, int index)
    : m_object(&object)
    , m_fault(parent->m_fault)
    , m_stop(parent->m_stop)
    , m_parent(parent)
    , m_key(key)
    , m_index(index)
{ }

QString SimWorldFields::kindOf(const Json &value)
{
    if (value.IsBool())
        return QStringLiteral("true or false");
    if (value.IsNumber())
        return QStringLiteral("a number");
    if (value.IsString())
        return QStringLiteral("a text");
    if (value.IsArray())
        return QStringLiteral("a list");
    if (value.IsObject())
        return QStringLiteral("an object");
    return QStringLiteral("null");
}

// Built from the outside in by recursion. For "groupId" in a reader made with key "groups" and
// index 0, whose parent was made with "zones" and 1, the parents give "zones[1]", then
// "zones[1].groups[0]", and this call adds ".groupId". A negative index adds no brackets.
QString SimWorldFields::place(const char *key, int index) const
{
    QString text = m_parent ? m_parent->place(m_key, m_index) : QString();
    if (key) {
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += QString::fromUtf8(key);
    }
    if (index >= 0)
        text += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    return text;
}

bool SimWorldFields::fail(const QString &what, const char *key, int index) const
{
    // The first fault stays: later ones may just follow from it. The result is false either way.
    if (ok()) {
        const QString where = place(key, index);
        *m_fault = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
    }
    return false;
}

const SimWorldFields::Json *SimWorldFields::value(const char *key) const
{
    const auto it = m_object->FindMember(key);
    return it == m_object->MemberEnd() ? nullptr : &it->value;
}

bool SimWorldFields::has(const char *key) const
{
    const Json *field = value(key);
    return field && !field->IsNull();
}

QString SimWorldFields::text(const char *key) const
{
    const Json *field = value(key);
    if (field && field->IsString())
        return textOf(*field);
    if (field && !field->IsNull())
        fail(QStringLiteral("a text is expected, not %1").arg(kindOf(*field)), key);
    return QString();
}

bool SimWorldFields::flag(const char *key, bool fallback) const
{
    const Json *field = value(key);
    if (field && field->IsBool())
        return field->GetBool();
    if (field && !field->IsNull())
        fail(QStringLiteral("true or false is expected, not %1").arg(kindOf(*field)), key);
    return fallback;
}

uint64_t SimWorldFields::number(const char *key, uint64_t fallback, uint64_t most) const
{
    return toNumber(value(key), fallback, most, key);
}

// Unlike number(), this takes no decimal texts, and a value out of range is pulled to the nearer
// bound without a fault: 5000 with a high of 1000 gives 1000.
int SimWorldFields::integer(const char *key, int fallback, int low, int high) const
{
    const Json *field = value(key);
    if (!field || field->IsNull())
        return fallback;
    // Anything but a number reads as a fraction, which no whole number is.
    const double number = field->IsNumber() ? field->GetDouble() : 0.5;
    if (number != std::floor(number)) {
        fail(QStringLiteral("a whole number is expected, not %1").arg(shown(*field)), key);
        return fallback;
    }
    // Bounded while still a double, because converting a double beyond the range of int is
    // undefined.
    return int(qBound(double(low), number, double(high)));
}

QList<uint32_t> SimWorldFields::u32List(const char *key) const
{
    QList<uint32_t> numbers;
    const Json *items = list(key);
    // An item at fault still adds a 0 before ok() ends the loop, so the list is not to be used
    // after a fault.
    for (rapidjson::SizeType i = 0; items && i < items->Size() && ok(); ++i)
        numbers.append(uint32_t(toNumber(&(*items)[i], 0, UINT32_MAX, key, int(i))));
    return numbers;
}

QStringList SimWorldFields::texts(const char *key) const
{
    QStringList texts;
    const Json *items = list(key);
    for (rapidjson::SizeType i = 0; items && i < items->Size() && ok(); ++i) {
        const Json &item = (*items)[i];
        if (item.IsString())
            texts.append(textOf(item));
        else
            fail(QStringLiteral("a text is expected, not %1").arg(kindOf(item)), key, int(i));
    }
    return texts;
}

const SimWorldFields::Json *SimWorldFields::list(const char *key) const
{
    const Json *field = value(key);
    if (field && field->IsArray())
        return field;
    if (field && !field->IsNull())
        fail(QStringLiteral("a list is expected, not %1").arg(kindOf(*field)), key);
    return nullptr;
}

QList<SimWorldFields> SimWorldFields::objects(const char *key) const
{
    QList<SimWorldFields> objects;
    const Json *items = list(key);
    if (!items)
        return objects;
    objects.reserve(int(items->Size()));
    for (rapidjson::SizeType i = 0; i < items->Size() && ok(); ++i) {
        const Json &item = (*items)[i];
        if (item.IsObject())
            objects.append(SimWorldFields(item, this, key, int(i)));
        else
            fail(QStringLiteral("an object is expected, not %1").arg(kindOf(item)), key, int(i));
    }
    return objects;
}

SimWorldFields SimWorldFields::object(const char *key) const
{
    // Stands in for a missing object, so that each read from the child gives its fallback. It is
    // static because the returned reader points to it after this call ends.
    static const Json empty(rapidjson::kObjectType);
    const Json *field = value(key);
    if (field && field->IsObject())
        return SimWorldFields(*field, this, key, -1);
    if (field && !field->IsNull())
        fail(QStringLiteral("an object is expected, not %1").arg(kindOf(*field)), key);
    return SimWorldFields(empty, this, key, -1);
}

QList<QPair<uint32_t, uint32_t>> SimWorldFields::pairs(const char *key) const
{
    QList<QPair<uint32_t, uint32_t>> pairs;
    const Json *items = list(key);
    for (rapidjson::SizeType i = 0; items && i < items->Size() && ok(); ++i) {
        const Json &pair = (*items)[i];
        // The size is checked before indexing, as RapidJSON asserts on an index past the end. A
        // fault in either number is placed at the pair.
        if (!pair.IsArray() || pair.Size() != 2) {
            fail(QStringLiteral("a list of two numbers is expected, not %1").arg(kindOf(pair)), key, int(i));
            break;
        }
        const uint32_t first = uint32_t(toNumber(&pair[0], 0, UINT32_MAX, key, int(i)));
        pairs.append(qMakePair(first, uint32_t(toNumber(&pair[1], 0, UINT32_MAX, key, int(i)))));
    }
    return pairs;
}

// Takes the object's own names as keys: {"4": 2} maps 4 to 2. A name too big for 32 bits counts as
// no number, and of names with the same value, such as "4" and "04", the later one wins.
QHash<uint32_t, uint32_t> SimWorldFields::numberMap() const
{
    QHash<uint32_t, uint32_t> map;
    for (auto it = m_object->MemberBegin(); it != m_object->MemberEnd() && ok(); ++it) {
        bool isNumber = false;
        const QString name = textOf(it->name);
        const uint key = name.toUInt(&isNumber);
        if (!isNumber) {
            fail(QStringLiteral("\"%1\" is not a number").arg(name.left(40)));
            break;
        }
        map.insert(key, uint32_t(toNumber(&it->value, 0, UINT32_MAX, it->name.GetString())));
    }
    return map;
}

// Writes the value back as compact JSON whatever its kind, so a text comes out with its quotes and
// escapes.
QByteArray SimWorldFields::jsonText(const char *key) const
{
    const Json *field = value(key);
    if (!field || field->IsNull())
        return QByteArray();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    field->Accept(writer);
    return QByteArray(buffer.GetString(), int(buffer.GetSize()));
}

uint64_t SimWorldFields::toNumber(const Json *value, uint64_t fallback, uint64_t most, const char *key, int index) const
{
    // After a fault nothing more is examined, so the first report stands.
    if (!ok() || !value || value->IsNull())
        return fallback;
    bool whole = false;
    uint64_t number = 0;
    if (value->IsString()) {
        number = textOf(*value).trimmed().toULongLong(&whole);
    } else if (value->IsUint64()) {
        number = value->GetUint64();
        whole = true;
    } else if (value->IsDouble()) {
        const double d = value->GetDouble();
        // The bound is 2 to the 64th, the first double too big for uint64_t; converting it would
        // be undefined. So 3.0 and 1e3 pass, 1.5 and -2.0 do not.
        whole = d >= 0 && d < 18446744073709551616.0 && d == std::floor(d);
        number = whole ? uint64_t(d) : 0;
    } else if (!value->IsNumber()) {
        fail(QStringLiteral("a number is expected, not %1").arg(kindOf(*value)), key, index);
        return fallback;
    }
    // Negative integers arrive here too, since no branch above takes them, as do texts that are
    // empty or not decimal.
    if (!whole) {
        fail(QStringLiteral("%1 is not a whole number from 0 up").arg(shown(*value)), key, index);
        return fallback;
    }
    // Callers that narrow the result to 32 bits rely on this check with UINT32_MAX.
    if (number > most) {
        fail(QStringLiteral("%1 is more than the %2 it may be").arg(shown(*value)).arg(most), key, index);
        return fallback;
    }
    return number;
}

} // namespace zelsim
