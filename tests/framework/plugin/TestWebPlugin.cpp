// Small plug-in libraries for the plug-in factory's suite, built from this one file: a web plug-in that serves
// one MIME type (HALVI_TEST_PLUGIN_MIME) with a plain widget, or, with HALVI_TEST_FOREIGN_PLUGIN, a Qt plug-in
// of another interface that the factory must pass over.
#include "plugins/WebKitPluginInterface.h"

#include <QLabel>

#ifdef HALVI_TEST_FOREIGN_PLUGIN

class ForeignTestPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.SomethingElse/1.0")
};

#else

class HALVI_TEST_PLUGIN_CLASS : public QObject, public WebKitPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebKitPluginInterface_iid)
    Q_INTERFACES(WebKitPluginInterface)

public:
    QList<QWebPluginFactory::Plugin> plugins() const override
    {
        QWebPluginFactory::MimeType type;
        type.name = QStringLiteral(HALVI_TEST_PLUGIN_MIME);
        type.description = QStringLiteral("test widget");
        QWebPluginFactory::Plugin plugin;
        plugin.name = QStringLiteral(HALVI_TEST_PLUGIN_MIME);
        plugin.description = QStringLiteral("test plug-in");
        plugin.mimeTypes.append(type);
        return { plugin };
    }

    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
        const QStringList &argumentValues) const override
    {
        if (mimeType != QStringLiteral(HALVI_TEST_PLUGIN_MIME))
            return nullptr;
        auto *widget = new QLabel(QStringLiteral(HALVI_TEST_PLUGIN_MIME));
        widget->setObjectName(QStringLiteral("testPlugin"));
        widget->setProperty("mimeType", mimeType);
        widget->setProperty("url", url);
        widget->setProperty("argumentNames", argumentNames);
        widget->setProperty("argumentValues", argumentValues);
        return widget;
    }
};

#endif

#include "TestWebPlugin.moc"
