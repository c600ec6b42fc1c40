/*
 * Describes the video plugin and builds a parentless widget for its exact MIME type, null for
 * others.
 */
#include "plugins/widget/ZelVoPluginWidget.h"

#include "plugins/widget/ZelVoWidget.h"

QList<QWebPluginFactory::Plugin> ZelVoPluginWidget::plugins() const
{
    return WebKitPluginHelpers::describe(
        QStringLiteral("ZelVoPlugin"), QStringLiteral("application/zelvo-widget"), QStringLiteral("ZelVoWidget"));
}

QObject *ZelVoPluginWidget::create(
    const QString &mimeType, const QUrl &url, const QStringList &argumentNames, const QStringList &argumentValues) const
{
    Q_UNUSED(url)
    if (mimeType != QLatin1String("application/zelvo-widget"))
        return nullptr;
    auto *widget = new ZelVoWidget();
    // The parameters only switch modes on here; the proxy and play bar are built once set_parent
    // names a host.
    widget->set_params(argumentNames, argumentValues);
    return widget;
}
