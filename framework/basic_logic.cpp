/*
 * Gives page scripts a common set of properties and slots, and lets windows find each other's page
 * objects by name. Start-up switches are read from the platform configuration on each access,
 * while log lines and message boxes go to the application's own services. The registry holds plain
 * pointers, so the destructor has to take the object out.
 */
#include "framework/basic_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"

QMap<QString, basic_logic *> &logicRegistry()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static QMap<QString, basic_logic *> registry;
    return registry;
}

basic_logic::basic_logic(QObject *parent)
    : QObject(parent)
{ }

basic_logic::~basic_logic()
{
    QMap<QString, basic_logic *> &registry = logicRegistry();
    for (auto it = registry.begin(); it != registry.end(); ++it) {
        // The object does not keep its registered name, so the entry is found by value. If a newer
        // object has taken over the name, the value differs and the newer entry stays.
        if (it.value() == this) {
            registry.erase(it);
            // erase() invalidates the iterator, so the loop must not advance it.
            break;
        }
    }
}

bool basic_logic::internal() const
{
    return CPlatformConfig::instance().GetStartParam()->internal != 0;
}

bool basic_logic::inaddress() const
{
    return CPlatformConfig::instance().GetStartParam()->inaddress != 0;
}

bool basic_logic::enable_view() const
{
    // The owning window sets view after construction, so a script or window may ask while it is
    // still null.
    return view ? view->isEnabled() : true;
}

void basic_logic::set_enable_view(bool enabled)
{
    if (view)
        view->setEnabled(enabled);
}

void basic_logic::registerLogic(const QString &name)
{
    logicRegistry().insert(name, this);
}

basic_logic *basic_logic::findLogic(const QString &name)
{
    return logicRegistry().value(name, nullptr);
}

QString basic_logic::web_replace(QString repstr, QString srcstr, QString deststr)
{
    // An empty text occurs nowhere; QString would otherwise put deststr between every two characters.
    if (srcstr.isEmpty())
        return repstr;
    // repstr is this call's own copy, so replacing in place leaves the caller's text alone.
    // Replacing "ab" by "x" in "abAB" gives "xAB".
    return repstr.replace(srcstr, deststr, Qt::CaseSensitive);
}

void basic_logic::log_trace(QString log)
{
    // The page's text is data: it goes in as the argument of a fixed format, never as the format itself.
    CLogManager::Log_Main_Append(0, u"%s", log);
}

void basic_logic::infomations(QString text)
{
    // Without an application object there is no window manager to ask, so the text is dropped
    // silently.
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    app->getWndManager()->showMainMessageBox(
        text, GetString(QStringLiteral("IDS_HALL")), 1, 0, false, 318, 143, QString(), QString());
}
