#pragma once

#include "plugins/WebKitPluginInterface.h"

#include <QObject>

// The entry object of the video library: it serves "application/zelvo-widget" with a ZelVoWidget.
class Q_DECL_EXPORT ZelVoPluginWidget : public QObject, public WebKitPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebKitPluginInterface_iid)
    Q_INTERFACES(WebKitPluginInterface)

public:
    QList<QWebPluginFactory::Plugin> plugins() const override;
    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
        const QStringList &argumentValues) const override;
};
