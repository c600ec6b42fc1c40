#pragma once

#include <QJsonObject>
#include <QString>

namespace zelsim {

// The options the engine keeps for the user between runs (automatic login, saved-password flag, hot key,
// volumes, devices, skin, exit choice, tip flags ...), as one JSON file in the user's own folder.
// Every change is written at once, atomically; a missing or damaged file gives the defaults.
class SimSettings
{
public:
    // The file: the user's data folder, "Tarvo", then the file name.
    static QString defaultPath();

    void load(const QString &path);

    bool flag(const QString &key, bool fallback = false) const;
    int integer(const QString &key, int fallback = 0) const;
    QString text(const QString &key) const;

    void setFlag(const QString &key, bool value);
    void setInteger(const QString &key, int value);
    void setText(const QString &key, const QString &text);

private:
    void save() const;

    QString m_path;
    QJsonObject m_values;
};

} // namespace zelsim
