#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zelsim {

// The options the engine keeps for the user between runs (automatic login, saved-password flag, hot key,
// volumes, devices, skin, exit choice, tip flags ...), as one JSON file in the user's own folder.
// Every change is written at once, through a temporary file that replaces the old one; a missing or damaged file
// gives the defaults. A change that cannot be written is not taken: what the store reports is always what the
// next run reads, so a caller learns of a lost change by reading the value back.
class SimSettings
{
public:
    // The file: the user's data folder, "Tarvo", then the file name.
    static QString defaultPath();

    void load(const QString &path);
    const QString &path() const { return m_path; }

    bool flag(const QString &key, bool fallback = false) const;
    int integer(const QString &key, int fallback = 0) const;
    QString text(const QString &key) const;

    // False, with the reason in `why` and the old value kept, when the file could not be written.
    bool setFlag(const QString &key, bool value, QString *why = nullptr);
    bool setInteger(const QString &key, int value, QString *why = nullptr);
    bool setText(const QString &key, const QString &text, QString *why = nullptr);

private:
    bool set(const QString &key, const QJsonValue &value, QString *why);

    QString m_path;
    QJsonObject m_values;
};

} // namespace zelsim
