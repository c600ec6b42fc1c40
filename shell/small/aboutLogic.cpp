/*
 * Gives the about page its four texts and closes the window on request. The owner and rights texts
 * are looked up once, in the constructor, and each later call returns those same strings.
 */
#include "shell/small/aboutLogic.h"

#include "app/AudioApplication.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"

#include <QVariantMap>

namespace {

const QString kVersion = QStringLiteral("2.1.2.0120");
const QString kMakerSite = QStringLiteral("https://www.halvi.example");

} // namespace

aboutLogic::aboutLogic(QObject *parent)
    : basic_logic(parent)
    , version(kVersion)
    , company(GetString(QStringLiteral("SOFTWARE_OWNER")))
    , name(GetString(QStringLiteral("ALL_RIGHT_RESERVED")))
    , link(kMakerSite)
{ }

void aboutLogic::btn_ok_click()
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    // Found by its registered name, since this object holds no pointer to the window; a null
    // result means there is nothing to close.
    if (QWidget *window = app->getWndManager()->getWnd(QStringLiteral("aboutWidget")))
        window->close();
}

QVariant aboutLogic::get_version_info()
{
    version = kVersion;
    QVariantMap info;
    info.insert(QStringLiteral("version"), version);
    info.insert(QStringLiteral("company"), company);
    info.insert(QStringLiteral("name"), name);
    info.insert(QStringLiteral("link"), link);
    return info;
}
