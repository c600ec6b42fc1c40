/*
 * Forwards a text lookup to the application object, when there is one.
 */
#include "framework/GetString.h"

#include "app/AudioApplication.h"

QString GetString(const QString &key)
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->GetString(key) : QString();
}
