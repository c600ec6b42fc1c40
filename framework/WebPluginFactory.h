#pragma once

#include <QList>
#include <QString>
#include <QWebPluginFactory>

class WebKitPluginInterface;

// The one plug-in factory of the client's pages: it finds the plug-in libraries in the application
// directory's "plugins/zelvoplugin" folder on first use, asks each for the MIME types it serves and creates a
// library's widget when a local page asks for one of them. Created once at start-up and never deleted, since
// pages keep a pointer to it and the libraries stay loaded for the whole run.
class WebPluginFactory : public QWebPluginFactory
{
    Q_OBJECT

public:
    explicit WebPluginFactory(QObject *parent = nullptr);
    // A factory that scans another folder; the tests use it to keep their plug-ins out of the client's folder.
    explicit WebPluginFactory(const QString &folder, QObject *parent = nullptr);

    // The process's one factory, created on the first call (the entry point makes that call before the engine
    // starts) and never deleted.
    static WebPluginFactory *instance();

    // The folder the client's plug-in libraries live in.
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // Scans the folder on the first call only; every call answers the plug-ins of every library loaded then.
    QList<Plugin> plugins() const override;
    // The widget of the first library that serves the MIME type (compared exactly, case included), or null.
    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
        const QStringList &argumentValues) const override;

private:
    void scan() const;

    QString m_folder;
    // Filled by the first scan, which the const plugins() call starts; the lists run in load order.
    mutable bool m_scanPending = true;
    mutable QList<QList<Plugin>> m_libraryPlugins;
    mutable QList<WebKitPluginInterface *> m_interfaces;
    mutable QList<Plugin> m_allPlugins;
};
