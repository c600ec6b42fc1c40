#pragma once

#include "dialogs/pws_logic.h"

#include <QString>

class IOstraApp;

// The password of a game plug-in's team: the dialog names the team the plug-in asked about and hands the
// password to the plug-in's application object, which answers through the registry. The password goes to
// the plug-in only, never to a log or a script.
class team_pwd_logic : public pws_logic
{
    Q_OBJECT

public:
    explicit team_pwd_logic(QObject *parent = nullptr);

    void set_team(const QString &teamName, int teamId, IOstraApp *callback);

    void submitPassword(const QString &password) override;
    QVariant groupInfo() override;
    QString captionText() override;
    void passwordResult(bool wrong, int extra) override;

    QString teamName() const { return m_teamName; }
    int teamId() const { return m_teamId; }

private:
    QString m_teamName;
    int m_teamId = 0;
    IOstraApp *m_callback = nullptr;
};
