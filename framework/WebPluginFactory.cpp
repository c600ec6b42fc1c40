/*
 * Loads plug-in libraries from one folder and routes a page's request for a MIME type to the
 * library that serves it. The first plugins() call runs scan(), which fills a flat list for the
 * answer and two parallel lists for create(). create() searches those lists without scanning, so
 * plugins() has to have run before it can find anything.
 */
#include "framework/WebPluginFactory.h"

#include "plugins/WebKitPluginInterface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QPluginLoader>

WebPluginFactory::WebPluginFactory(QObject *parent)
    : WebPluginFactory(defaultFolder(), parent)
{ }

WebPluginFactory::WebPluginFactory(const QString &folder, QObject *parent)
    : QWebPluginFactory(parent)
    , m_folder(folder)
{ }

WebPluginFactory *WebPluginFactory::instance()
{
    static WebPluginFactory *factory = new WebPluginFactory();
    return factory;
}

QString WebPluginFactory::defaultFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/zelvoplugin");
}

QList<QWebPluginFactory::Plugin> WebPluginFactory::plugins() const
{
    if (m_scanPending)
        scan();
    return m_allPlugins;
}

void WebPluginFactory::scan() const
{
    m_allPlugins.clear();
    // Cleared before any library is loaded, so a scan that finds nothing is not repeated either.
    m_scanPending = false;

    const QDir dir(m_folder);
    qDebug() << dir.absolutePath();
    // QDir sorts by name unless told otherwise, so load order follows file names: if a.so and b.so
    // serve the same type, a.so gets the request.
    const QStringList files = dir.entryList(QStringList() << QStringLiteral("*.so"));
    qDebug() << "files: " << files;
    for (const QString &name : files) {
        qDebug() << name << "is library:" << QLibrary::isLibrary(name);
        const QString path = dir.absoluteFilePath(name);
        qDebug() << "path: " << path;
        QPluginLoader loader(path);
        // Loads the library and creates its root object; on failure this is null, which the cast
        // passes on as null.
        QObject *root = loader.instance();
        auto *plugin = qobject_cast<WebKitPluginInterface *>(root);
        if (!plugin) {
            qDebug() << "error: " << loader.errorString();
            qDebug() << "ignore error when loading so";
            // A library of another kind is not kept loaded; a plug-in library stays for the whole run.
            if (root)
                loader.unload();
            continue;
        }
        const QList<Plugin> served = plugin->plugins();
        if (!served.isEmpty())
            qDebug() << "load plugins: " << served.first().name;
        m_allPlugins += served;
        // Appended together with m_interfaces, so one index names a library in both lists;
        // create() depends on this. A library that is skipped must add to neither.
        m_libraryPlugins.append(plugin->plugins());
        m_interfaces.append(plugin);
    }
    if (m_allPlugins.isEmpty())
        qDebug() << "no plugins is loaded!";
}

QObject *WebPluginFactory::create(
    const QString &mimeType, const QUrl &url, const QStringList &argumentNames, const QStringList &argumentValues) const
{
    for (int i = 0; i < m_libraryPlugins.size(); ++i) {
        for (const Plugin &plugin : m_libraryPlugins.at(i)) {
            for (const MimeType &type : plugin.mimeTypes) {
                // The first match decides: if that library's create() returns null, no later
                // library is tried.
                if (type.name == mimeType)
                    return m_interfaces.at(i)->create(mimeType, url, argumentNames, argumentValues);
            }
        }
    }
    return nullptr;
}
