// The keyboard watcher: keys in the client's windows reach its procedure once each, as virtual-key codes, while
// they still reach the focused widget; auto-repeat releases are not key-ups; the key state follows the keys;
// losing the focus reports every held key up.
#include "support/KeyStrokes.h"
#include "support/KeyWindow.h"
#include "support/TestMain.h"

#include "platform/KeyWatcher.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using halvi::test::KeyStrokes;
using halvi::test::KeyWindow;

namespace {

QStringList g_reports;

void record(int code, uint32_t message, const KeyWatcher::KeyEvent &event)
{
    QString line = message == KeyWatcher::kKeyDown ? QStringLiteral("down ") : QStringLiteral("up ");
    line += QString::number(event.virtualKey);
    if (event.autoRepeat)
        line += QStringLiteral(" repeat");
    if (code != KeyWatcher::kAction)
        line += QStringLiteral(" code ") + QString::number(code);
    g_reports.append(line);
}

} // namespace

class tst_KeyWatcher : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KeyWindow> m_window;
    KeyWatcher *m_watcher = nullptr;

    void play(const QString &sequence) { QVERIFY(KeyStrokes::play(m_window->handle(), sequence)); }

private slots:
    void init()
    {
        g_reports.clear();
        m_window = std::make_unique<KeyWindow>();
        QVERIFY(m_window->open());
        m_watcher = KeyWatcher::install(&record);
        QVERIFY(m_watcher);
    }

    void cleanup()
    {
        KeyWatcher::uninstall(m_watcher);
        m_watcher = nullptr;
        m_window.reset();
    }

    void keysAreReportedOnce_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QStringList>("reports");

        QTest::newRow("down and up") << "F2+ F2-" << QStringList { "down 113", "up 113" };
        // The X server's repeat of a held key: release and press pairs marked as repeats, then the real release.
        QTest::newRow("held key") << "F2+ F2-r F2+r F2-r F2+r F2-"
                                  << QStringList { "down 113", "down 113 repeat", "down 113 repeat", "up 113" };
        QTest::newRow("keypad digit") << "Num0+ Num0-" << QStringList { "down 96", "up 96" };
        // Shift turns the 1 key's release into "!": it is still the key that went down.
        QTest::newRow("shifted digit") << "Shift+ 1+ Excl- Shift-"
                                       << QStringList { "down 16", "down 49", "up 49", "up 16" };
        QTest::newRow("key without a code") << "Unknown+ Unknown-" << QStringList();
    }

    void keysAreReportedOnce()
    {
        QFETCH(QString, sequence);
        QFETCH(QStringList, reports);
        play(sequence);
        QCOMPARE(g_reports, reports);
    }

    // The watcher takes nothing away: the focused widget gets the key and its parent too when it passes it on.
    void keysGoOnToTheFocusedWidget()
    {
        play(QStringLiteral("F2+ F2-"));
        QCOMPARE(m_window->sink().presses, 1);
        QCOMPARE(m_window->sink().releases, 1);
        QCOMPARE(g_reports.size(), 2);
    }

    void keyStateFollowsTheKeys()
    {
        QVERIFY(!m_watcher->isKeyDown(17));
        play(QStringLiteral("Ctrl+"));
        // Left and right Ctrl are the one Ctrl key.
        QVERIFY(m_watcher->isKeyDown(17));
        QVERIFY(m_watcher->isKeyDown(0xA2));
        QVERIFY(m_watcher->isKeyDown(0xA3));
        QVERIFY(!m_watcher->isKeyDown(16));
        QVERIFY(!m_watcher->isKeyDown(0));
        play(QStringLiteral("Ctrl-r"));
        QVERIFY(m_watcher->isKeyDown(17));
        play(QStringLiteral("Ctrl-"));
        QVERIFY(!m_watcher->isKeyDown(0xA3));
    }

    // Once another application has the focus the releases go there: every held key is reported up at once.
    void focusLossReleasesHeldKeys()
    {
        play(QStringLiteral("F2+ Ctrl+ Shift+ Shift-"));
        g_reports.clear();
        KeyStrokes::loseFocus();
        QCOMPARE(g_reports, (QStringList { "up 17", "up 113" }));
        QVERIFY(!m_watcher->isKeyDown(17));
        QVERIFY(!m_watcher->isKeyDown(113));
        // Nothing is held any more: a later release reports only itself.
        play(QStringLiteral("F2-"));
        QCOMPARE(g_reports, (QStringList { "up 17", "up 113", "up 113" }));
    }

    void uninstalledWatcherReportsNothing()
    {
        QPointer<KeyWatcher> watcher(m_watcher);
        KeyWatcher::uninstall(m_watcher);
        m_watcher = nullptr;
        QVERIFY(!watcher);
        play(QStringLiteral("F2+ F2-"));
        QVERIFY(g_reports.isEmpty());
        QCOMPARE(m_window->sink().presses, 1);
    }
};

HALVI_TEST_MAIN(tst_KeyWatcher)
#include "tst_KeyWatcher.moc"
