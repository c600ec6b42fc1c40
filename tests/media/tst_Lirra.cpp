// The audio-file player without any sound device: what it answers for a missing file, and the level it reports
// only while it plays.
#include "support/TestMain.h"

#include "media/Lirra.h"

#include <QCoreApplication>
#include <QtTest>

class tst_Lirra : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Lirra::setLevelSource({}); }

    void missingFileIsRefused()
    {
        Lirra player;
        QCOMPARE(player.Play("/nonexistent/test.mp3", 0, true), -1);
        QCOMPARE(player.Play(nullptr, 0, true), -1);
        QCOMPARE(player.Stop(), 0);
        QCOMPARE(player.GetVolume(), 0u);
    }

    // The level is the sound's while playing (injected here) and 0 once stopped; an output index the machine
    // does not have plays on the default output, or in silence without one.
    void levelOnlyWhilePlaying()
    {
        Lirra::setLevelSource([] { return 140u; });
        Lirra player;
        QCOMPARE(player.GetVolume(), 0u);
        player.Play((QCoreApplication::applicationDirPath() + QStringLiteral("/test.mp3")).toUtf8().constData(), 99, true);
        QCOMPARE(player.GetVolume(), 100u);
        player.Stop();
        QCOMPARE(player.GetVolume(), 0u);
    }
};

HALVI_TEST_MAIN(tst_Lirra)
#include "tst_Lirra.moc"
