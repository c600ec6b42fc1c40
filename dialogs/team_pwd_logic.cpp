/*
 * Hands a team's password to the application object from set_team and shows the verdict that comes
 * back; set_team has to run before a password is submitted.
 */
#include "dialogs/team_pwd_logic.h"

#include "framework/GetString.h"
#include "framework/IOstraApp.h"

#include <QVariantMap>

#include <string>

team_pwd_logic::team_pwd_logic(QObject *parent)
    : pws_logic(parent)
{ }

void team_pwd_logic::set_team(const QString &teamName, int teamId, IOstraApp *callback)
{
    m_teamName = teamName;
    m_teamId = teamId;
    m_callback = callback;
}

void team_pwd_logic::submitPassword(const QString &password)
{
    if (!m_callback)
        return;
    const std::u16string text = password.toStdU16String();
    // Reported before the call: a verdict given from inside teamPassword would otherwise be
    // followed by the loading state it had just ended.
    submitted(true);
    m_callback->teamPassword(m_teamId, text.c_str());
}

QVariant team_pwd_logic::groupInfo()
{
    QVariantMap map;
    map.insert(QStringLiteral("groupname"), m_teamName);
    return map;
}

QString team_pwd_logic::captionText()
{
    return GetString(QStringLiteral("JOININ_ROOM"));
}

void team_pwd_logic::passwordResult(bool wrong, int)
{
    showVerdict(wrong);
}
