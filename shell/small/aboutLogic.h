#pragma once

#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

// The page object of the about window, "aboutwnd" on the page "about": the version, owner and rights texts
// and the link to the maker's web site.
class aboutLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit aboutLogic(QObject *parent = nullptr);

public slots:
    // Closes the window registered as "aboutWidget".
    void btn_ok_click();
    // "version", "company", "name" and "link", as texts.
    QVariant get_version_info();

private:
    QString version;
    QString company;
    QString name;
    QString link;
};
