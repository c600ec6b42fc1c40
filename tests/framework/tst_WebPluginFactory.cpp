/*
 * Checks how plug-in libraries are found in a folder, how their widgets are made by MIME type, and
 * which pages get them. Most tests point a WebPluginFactory at a temporary folder and call
 * plugins() and create() directly. The last one goes through WebKit: a page on disk is loaded into
 * a view whose page uses a CountingFactory, so the test sees both the widget and the number of
 * requests. There the same markup is tried as a local page, under a remote address, and as a local
 * page again.
 */
#include "support/PageHarness.h"
#include "support/TestMain.h"
#include "support/WebresFixture.h"

#include "framework/WebPluginFactory.h"
#include "framework/cusWebCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSettings>

using halvi::test::PageHarness;
using halvi::test::WebresFixture;

namespace {

const QString kOne = QStringLiteral("application/x-halvi-one");
const QString kTwo = QStringLiteral("application/x-halvi-two");

// The %1 takes the MIME type. The param element is there so that a test can see its name arrive
// among the widget's arguments.
const QString kPluginPage
    = QStringLiteral("<html><body>"
                     "<object type='%1' width='120' height='40'><param name='host' value='room.view'></object>"
                     "</body></html>");

// Copies a test plug-in library, built beside the suite, into the folder under the given name.
bool copyPlugin(const QString &target, const QString &folder, const QString &name)
{
    // The %1 stands for the library's base name, giving for example
    // libhalvi_test_foreignplugin.so. QFile::copy does not overwrite, so a name already in the
    // folder gives false.
    const QString source = QStringLiteral(HALVI_TEST_PLUGIN_DIR "/lib%1.so").arg(target);
    return QFile::copy(source, QDir(folder).filePath(name));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write or an error's -1 differs from the size and gives false. The file is closed,
    // and so flushed, when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Flattens the types of the plug-ins into one list, keeping the order in which the factory reports
// them.
QStringList mimeTypes(const QList<QWebPluginFactory::Plugin> &plugins)
{
    QStringList types;
    for (const QWebPluginFactory::Plugin &plugin : plugins) {
        for (const QWebPluginFactory::MimeType &type : plugin.mimeTypes)
            types.append(type.name);
    }
    return types;
}

// A folder with both test plug-ins, a library of another kind and a file that is no library at all.
struct PluginFolder
{
    // Removes the folder on destruction. The tests declare the PluginFolder before the factory, so
    // the libraries stay on disk as long as the factory lives.
    QTemporaryDir dir;

    PluginFolder()
    {
        copyPlugin(QStringLiteral("halvi_test_webplugin_one"), dir.path(), QStringLiteral("libone.so"));
        copyPlugin(QStringLiteral("halvi_test_foreignplugin"), dir.path(), QStringLiteral("libforeign.so"));
        // By name, this file and the foreign library come before the two good ones, so a scan in
        // that order that gave up at the first failure would report nothing.
        writeFile(dir.filePath(QStringLiteral("libbroken.so")), QByteArray("not a library"));
        copyPlugin(QStringLiteral("halvi_test_webplugin_two"), dir.path(), QStringLiteral("libtwo.so"));
        writeFile(dir.filePath(QStringLiteral("readme.txt")), QByteArray("not a plug-in"));
    }
};

// Counts the widgets the pages ask for.
class CountingFactory : public WebPluginFactory
{
public:
    using WebPluginFactory::WebPluginFactory;
    // Mutable because create() is const in the base class.
    mutable int asked = 0;

    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
        const QStringList &argumentValues) const override
    {
        // Counted before the base class decides, so a request that ends without a widget counts
        // too.
        ++asked;
        return WebPluginFactory::create(mimeType, url, argumentNames, argumentValues);
    }
};

} // namespace

class tst_WebPluginFactory : public QObject
{
    Q_OBJECT

private slots:
    void defaultFolder_isBesideTheProgram()
    {
        QCOMPARE(WebPluginFactory::defaultFolder(),
            QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/zelvoplugin"));
        // Two calls give the same pointer: the factory is shared, not made anew per call.
        QCOMPARE(WebPluginFactory::instance(), WebPluginFactory::instance());
        QCOMPARE(WebPluginFactory::instance()->folder(), WebPluginFactory::defaultFolder());
    }

    void plugins_reportEveryLibraryAndSkipTheRest()
    {
        PluginFolder folder;
        WebPluginFactory factory(folder.dir.path());
        const QStringList types = mimeTypes(factory.plugins());
        // Two types out of five files. The order is left open, as the checks that follow only look
        // for each type.
        QCOMPARE(types.size(), 2);
        QVERIFY(types.contains(kOne));
        QVERIFY(types.contains(kTwo));
    }

    void plugins_scanTheFolderOnce()
    {
        QTemporaryDir dir;
        QVERIFY(copyPlugin(QStringLiteral("halvi_test_webplugin_one"), dir.path(), QStringLiteral("libone.so")));
        WebPluginFactory factory(dir.path());
        QCOMPARE(mimeTypes(factory.plugins()), QStringList { kOne });

        // Added after the first plugins() call, this library stays unknown: the list does not
        // change, and create() refuses its type as well.
        QVERIFY(copyPlugin(QStringLiteral("halvi_test_webplugin_two"), dir.path(), QStringLiteral("libtwo.so")));
        QCOMPARE(mimeTypes(factory.plugins()), QStringList { kOne });
        QVERIFY(!factory.create(kTwo, QUrl(), {}, {}));
    }

    void plugins_missingFolderGivesNone()
    {
        WebPluginFactory factory(QStringLiteral("/nonexistent/halvi/plugins"));
        QVERIFY(factory.plugins().isEmpty());
        // A folder that does not exist acts like an empty one: no plug-ins and a null widget.
        QVERIFY(!factory.create(kOne, QUrl(), {}, {}));
    }

    void create_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("created");
        QTest::newRow("first library") << kOne << true;
        QTest::newRow("second library") << kTwo << true;
        // MIME types are compared with case, so a capital O is enough to get no widget.
        QTest::newRow("other case") << QStringLiteral("application/x-halvi-One") << false;
        QTest::newRow("unknown") << QStringLiteral("application/zelvo-widget") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void create()
    {
        QFETCH(QString, mimeType);
        QFETCH(bool, created);
        PluginFolder folder;
        WebPluginFactory factory(folder.dir.path());
        // Called for its scan of the folder; the list itself is not needed here.
        factory.plugins();

        const QUrl url(QStringLiteral("room.view"));
        const QStringList names { QStringLiteral("type"), QStringLiteral("host") };
        const QStringList values { mimeType, QStringLiteral("room.view") };
        // The test owns the widget. Declared last, it is destroyed before the factory and the
        // folder its library came from.
        QScopedPointer<QObject> widget(factory.create(mimeType, url, names, values));
        QCOMPARE(!widget.isNull(), created);
        if (created) {
            // The test plug-ins expose what they were given as properties, which shows that the
            // factory passes type, address and arguments on unchanged.
            QCOMPARE(widget->property("mimeType").toString(), mimeType);
            QCOMPARE(widget->property("url").toUrl(), url);
            QCOMPARE(widget->property("argumentNames").toStringList(), names);
            QCOMPARE(widget->property("argumentValues").toStringList(), values);
        }
    }

    void page_getsItsPluginOnlyWhenItIsOurs()
    {
        PluginFolder folder;
        // Declared before the page harness, so it outlives the page that points to it.
        CountingFactory factory(folder.dir.path());
        WebresFixture pages;
        const QUrl local = pages.writePage(QStringLiteral("plugin.html"), kPluginPage.arg(kOne));

        PageHarness page;
        page.view()->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
        // WebKit uses a page's plug-in factory only with this attribute on.
        page.view()->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        page.view()->page()->setPluginFactory(&factory);

        QVERIFY(page.loadUrl(local));
        // Retried, because WebKit may ask for the widget only some time after the load has
        // finished.
        QTRY_COMPARE(factory.asked, 1);
        QTRY_COMPARE(page.view()->findChildren<QWidget *>(QStringLiteral("testPlugin")).size(), 1);
        const QWidget *widget = page.view()->findChild<QWidget *>(QStringLiteral("testPlugin"));
        QVERIFY(widget->property("argumentNames").toStringList().contains(QStringLiteral("host")));

        // The same markup from a remote address gets nothing.
        QSignalSpy finished(page.view(), &cusWebCtrl::loadFinished);
        // The second argument gives the markup a remote address without fetching anything from the
        // network.
        page.view()->setHtml(kPluginPage.arg(kOne), QUrl(QStringLiteral("http://remote.example/")));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(factory.asked, 1);
        // The first page's widget has to go with its page, so none is left in the view.
        QTRY_COMPARE(page.view()->findChildren<QWidget *>(QStringLiteral("testPlugin")).size(), 0);

        // And one of our pages gets it again.
        QVERIFY(page.loadUrl(local, true));
        QTRY_COMPARE(page.view()->findChildren<QWidget *>(QStringLiteral("testPlugin")).size(), 1);
        // The remote page never asked, not even late.
        QCOMPARE(factory.asked, 2);
    }
};

HALVI_TEST_MAIN(tst_WebPluginFactory)
#include "tst_WebPluginFactory.moc"
