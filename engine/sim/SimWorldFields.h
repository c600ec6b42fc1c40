#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <rapidjson/document.h>

#include <atomic>
#include <cstdint>
#include <limits>

namespace zelsim {

// Where a read looks whether it is to stop: in the text (once every MiB), or in the fields read from it.
enum class ReadPart { Text, Fields };

// One object of the world file with its place in the text ("zones[1].groups[0]", lists counted from 0), read field
// by field. A field of the wrong kind, or a number the field cannot hold, is the world's fault, named with its
// place; only the first fault is kept, and once there is one every read answers its fallback. A place is put into
// words only for a fault: a world of a million users is read without a text per user. A field left out, or null,
// reads as its fallback.
class SimWorldFields
{
public:
    using Json = rapidjson::Value;

    // The world's own object, which outlives every object read from it; the first fault goes into `fault`. Once
    // `stop` is set every read answers its fallback, as after a fault, so that a large world's read ends soon.
    SimWorldFields(const Json &object, QString *fault, const std::atomic<bool> *stop = nullptr);

    // What kind of value it is, in words ("a text", "a list" ...).
    static QString kindOf(const Json &value);

    bool ok() const { return m_fault->isEmpty() && !stopped(); }
    bool stopped() const
    {
        if (!m_stop)
            return false;
        probeStop(ReadPart::Fields);
        return m_stop->load(std::memory_order_relaxed);
    }

    // Called, when set, each time a read that can be stopped is about to look at its flag, on the reading thread:
    // a test puts the stop at a chosen place of a read through it. Unset in the program.
    using StopProbe = void (*)(ReadPart part);
    static void setStopProbe(StopProbe probe) { s_stopProbe.store(probe, std::memory_order_relaxed); }
    static void probeStop(ReadPart part)
    {
        if (const StopProbe probe = s_stopProbe.load(std::memory_order_relaxed))
            probe(part);
    }

    // The object's place, or the place of one of its fields (and an item of that field's list); "" for the world.
    QString place(const char *key = nullptr, int index = -1) const;
    // Keeps the fault, at the object's place or at one of its fields; false, for the caller to return.
    bool fail(const QString &what, const char *key = nullptr, int index = -1) const;

    // The field's value; null when the object has no such field.
    const Json *value(const char *key) const;
    bool has(const char *key) const;

    QString text(const char *key) const;
    bool flag(const char *key, bool fallback) const;
    // An id or a count: a whole number from 0 up to the most the field holds, or its decimal text.
    uint64_t number(const char *key, uint64_t fallback = 0, uint64_t most = UINT64_MAX) const;
    uint32_t u32(const char *key, uint32_t fallback = 0) const { return uint32_t(number(key, fallback, UINT32_MAX)); }
    // A whole number of either sign, held to its bounds as delays and ports are.
    int integer(const char *key, int fallback, int low, int high) const;

    // A list of ids. 0 is no id and is left out, and so is an id that comes again: the first keeps its place.
    template <typename T> QList<T> ids(const char *key) const;
    // A list of numbers as they are, zeros and repeats kept.
    QList<uint32_t> u32List(const char *key) const;
    QStringList texts(const char *key) const;
    // A list field; null when it is left out (or is not a list, which is the fault).
    const Json *list(const char *key) const;
    // A list of objects, each read with its place. The list refers to this object, which outlives it.
    QList<SimWorldFields> objects(const char *key) const;
    // An object field; left out, it reads as an empty object.
    SimWorldFields object(const char *key) const;
    // A list of pairs of numbers ([[1, 2], [3, 4]]).
    QList<QPair<uint32_t, uint32_t>> pairs(const char *key) const;
    // This object's fields as numbers, where each key is a number too ({"4": 2}).
    QHash<uint32_t, uint32_t> numberMap() const;
    // A field as its JSON text, compact; empty when it is left out.
    QByteArray jsonText(const char *key) const;

private:
    SimWorldFields(const Json &object, const SimWorldFields *parent, const char *key, int index);

    uint64_t toNumber(const Json *value, uint64_t fallback, uint64_t most, const char *key, int index = -1) const;

    static inline std::atomic<StopProbe> s_stopProbe { nullptr };

    const Json *m_object;
    QString *m_fault;
    const std::atomic<bool> *m_stop = nullptr;
    const SimWorldFields *m_parent = nullptr;
    const char *m_key = nullptr;
    int m_index = -1;
};

template <typename T> QList<T> SimWorldFields::ids(const char *key) const
{
    QList<T> ids;
    const Json *items = list(key);
    if (!items || items->Empty())
        return ids;
    QSet<T> seen;
    seen.reserve(int(items->Size()));
    ids.reserve(int(items->Size()));
    for (rapidjson::SizeType i = 0; i < items->Size() && ok(); ++i) {
        const T id = T(toNumber(&(*items)[i], 0, std::numeric_limits<T>::max(), key, int(i)));
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

} // namespace zelsim
