#pragma once

#include "plugins/WebKitPluginInterface.h"

#include <QObject>

// The entry object of the text box library: it serves "application/zelvo-richedit" with a ZelRichedit.
class Q_DECL_EXPORT ZelVoPluginTextBox : public QObject, public WebKitPluginInterface
{
    Q_OBJECT
    // The interface's host-name part with the text box library's own version.
    Q_PLUGIN_METADATA(IID "plugins.halvi.example/2.0")
    Q_INTERFACES(WebKitPluginInterface)

public:
    QList<QWebPluginFactory::Plugin> plugins() const override;
    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
        const QStringList &argumentValues) const override;
};
