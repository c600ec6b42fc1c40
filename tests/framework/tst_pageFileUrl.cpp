// The pages' one helper for the file URL of a local path (bridge.fileUrl in js/bridge.js): a path with a backslash,
// a line break, "%", "#", "?", blanks or letters beyond ASCII, in a file's name or in a folder above it (a cache
// folder under such a home), gives the URL of that very file, which a page can show.
#include "support/MachinePace.h"
#include "support/PageHarness.h"
#include "support/PictureFiles.h"
#include "support/TestMain.h"

#include "zelui/TextEscapes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using halvi::test::PageHarness;

class tst_pageFileUrl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PageHarness m_page;

    QString fileUrl(const QString &path)
    {
        return m_page.eval(QStringLiteral("bridge.fileUrl(\"%1\")").arg(jsString(path))).toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_page.load(QStringLiteral("about")));
    }

    void namesTheFile_data()
    {
        QTest::addColumn<QString>("folder"); // below the temporary folder; made
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoded"); // the URL's end: the folder and the name as the URL spells them

        QTest::newRow("plain") << "plain"
                               << "a.png"
                               << "plain/a.png";
        QTest::newRow("backslash") << "cache\\home"
                                   << "a\\b.png"
                                   << "cache%5Chome/a%5Cb.png";
        QTest::newRow("line break") << "cache\nhome"
                                    << "a\nb.png"
                                    << "cache%0Ahome/a%0Ab.png";
        QTest::newRow("percent") << "100%"
                                 << "50%20.png"
                                 << "100%25/50%2520.png";
        QTest::newRow("hash") << "#cache"
                              << "a#b.png"
                              << "%23cache/a%23b.png";
        QTest::newRow("question mark") << "why?"
                                       << "a?b=c.png"
                                       << "why%3F/a%3Fb%3Dc.png";
        QTest::newRow("spaces") << "my cache"
                                << " a  b .png"
                                << "my%20cache/%20a%20%20b%20.png";
        QTest::newRow("non-ASCII") << QString::fromUtf8("caché") << QString::fromUtf8("猫 😀.png")
                                   << "cach%C3%A9/%E7%8C%AB%20%F0%9F%98%80.png";
        QTest::newRow("quotes and brackets") << "it's \"(x)\""
                                             << "a&b;c.png"
                                             << "it's%20%22(x)%22/a%26b%3Bc.png";
    }

    // The URL is the file's, and a page shows the picture there.
    void namesTheFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, encoded);
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        const QString path = m_dir.filePath(folder + QLatin1Char('/') + name);
        QVERIFY(!halvi::test::writePicture(path, 7, 5).isEmpty());
        const QString url = fileUrl(path);
        const QString base = QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded);
        QCOMPARE(url, base + QLatin1Char('/') + encoded);
        QCOMPARE(QUrl(url).toLocalFile(), path);
        m_page.eval(QStringLiteral("window.probe = new Image(); probe.src = \"%1\"; 0").arg(jsString(url)));
        QVERIFY2(
            m_page.waitFor(QStringLiteral("probe.complete && probe.naturalWidth === 7 && probe.naturalHeight === 5"),
                halvi::test::MachinePace::paced(5000)),
            qPrintable(url));
    }

    void edges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only slashes") << "//"
                                      << "";
        QTest::newRow("doubled slashes") << "//tmp//a b.png"
                                         << "file:///tmp/a%20b.png";
        // A path the client names relative to the page stays relative.
        QTest::newRow("relative") << "images/a b#1.png"
                                  << "images/a%20b%231.png";
        // Half of a surrogate pair is no character a file's name can hold.
        QTest::newRow("lone surrogate") << QStringLiteral("/tmp/a") + QChar(0xd800) + QStringLiteral(".png") << "";
    }

    void edges()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(fileUrl(path), url);
    }

    // What is no text at all gives no URL.
    void noPath()
    {
        QCOMPARE(m_page.eval(QStringLiteral("bridge.fileUrl(null) + '|' + bridge.fileUrl(undefined)")).toString(),
            QStringLiteral("|"));
    }
};

HALVI_TEST_MAIN(tst_pageFileUrl)
#include "tst_pageFileUrl.moc"
