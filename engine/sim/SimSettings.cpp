/*
 * Keeps named options in memory as one JSON object and mirrors each change to a file. load fixes
 * the path and replaces the values, the typed readers look only at memory, and the typed setters
 * all go through set, which writes the file before it takes the change into memory.
 */
#include "engine/sim/SimSettings.h"

#include "platform/files/OutsideFile.h"
#include "platform/files/StoreFile.h"

#include <QJsonDocument>
#include <QStandardPaths>

namespace zelsim {

QString SimSettings::defaultPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QStringLiteral("/Tarvo/zelsim-options.json");
}

void SimSettings::load(const QString &path)
{
    m_path = path;
    // Cleared before the read, so that options of an earlier load do not survive a missing,
    // refused or damaged file.
    m_values = QJsonObject();
    // The options of a user fit well within a megabyte; anything else there gives the defaults.
    const OutsideFile::Result file = OutsideFile::read(path, 1 << 20);
    if (file.status == OutsideFile::Status::Refused)
        qWarning("simulated engine: the options in %s are not read: %s", qPrintable(path), qPrintable(file.why));
    if (file.status != OutsideFile::Status::Read)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.data);
    if (document.isObject())
        m_values = document.object();
}

bool SimSettings::flag(const QString &key, bool fallback) const
{
    // Nothing is converted: a value of another type, such as the number 1, gives the fallback just
    // as a missing key does.
    return m_values.value(key).toBool(fallback);
}

int SimSettings::integer(const QString &key, int fallback) const
{
    return m_values.value(key).toInt(fallback);
}

QString SimSettings::text(const QString &key) const
{
    return m_values.value(key).toString();
}

bool SimSettings::setFlag(const QString &key, bool value, QString *why)
{
    return set(key, value, why);
}

bool SimSettings::setInteger(const QString &key, int value, QString *why)
{
    return set(key, value, why);
}

bool SimSettings::setText(const QString &key, const QString &text, QString *why)
{
    return set(key, text, why);
}

bool SimSettings::set(const QString &key, const QJsonValue &value, QString *why)
{
    // The change goes into a copy, so a failed write leaves m_values as it was.
    QJsonObject values = m_values;
    values.insert(key, value);
    // Not loaded from a file: the options live for this run only.
    // The options are the user's alone.
    if (!m_path.isEmpty()
        && !StoreFile::write(m_path, QJsonDocument(values).toJson(QJsonDocument::Indented), why,
            StoreFile::Link::Follow, StoreFile::Access::OwnerOnly))
        return false;
    m_values = values;
    return true;
}

} // namespace zelsim
