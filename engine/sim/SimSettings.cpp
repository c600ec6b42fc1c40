#include "engine/sim/SimSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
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
    m_values = QJsonObject();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20));
    if (document.isObject())
        m_values = document.object();
}

bool SimSettings::flag(const QString &key, bool fallback) const
{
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

void SimSettings::setFlag(const QString &key, bool value)
{
    m_values.insert(key, value);
    save();
}

void SimSettings::setInteger(const QString &key, int value)
{
    m_values.insert(key, value);
    save();
}

void SimSettings::setText(const QString &key, const QString &text)
{
    m_values.insert(key, text);
    save();
}

void SimSettings::save() const
{
    if (m_path.isEmpty())
        return;
    const QString folder = QFileInfo(m_path).absolutePath();
    // The folder holds the user's own files only.
    if (!QDir().mkpath(folder))
        return;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (file.commit())
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace zelsim
