// Shows the hall page on a real X server with a stand-in page object and saves what the screen shows of it: the
// lists at the hall's largest and smallest size, the loading state, and the empty hall of a page opened alone.
#include "support/PageHarness.h"
#include "support/TestMain.h"
#include "support/WindowShot.h"

#include "FakeHallPage.h"

#include "framework/cusWebCtrl.h"

#include <QCoreApplication>
#include <QGuiApplication>

using halvi::test::FakeHallPage;
using halvi::test::PageHarness;
using halvi::test::shootWindow;

namespace {

// The picture path is built from the running program's folder, so the application object must
// exist before this is called.
FakeHallPage::Zone zone(uint id, const QString &name, uint members, const QString &desc)
{
    FakeHallPage::Zone z;
    z.id = id;
    z.name = name;
    z.members = members;
    z.desc = desc;
    // The client hands over its default picture when a room has none of its own.
    z.image = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/zoneiconbig.png");
    return z;
}

void fill(FakeHallPage &hall)
{
    // Each room is built once and copied into every list that shows it, which keeps its name and
    // member count the same across the tabs.
    const auto lounge = zone(1001, QStringLiteral("Sunday Lounge"), 128,
        QStringLiteral("Easy talk, good music and new friends every weekend."));
    const auto karaoke = zone(1002, QStringLiteral("Karaoke Night"), 342,
        QStringLiteral("Queue for the mic and sing your favourite songs live."));
    const auto english = zone(1003, QStringLiteral("English Corner"), 57,
        QStringLiteral("Practise speaking with learners from all over the world."));
    const auto gamers = zone(1004, QStringLiteral("Gamers' Hangout"), 89,
        QStringLiteral("Strategy, teams and tournaments. Voice chat while you play."));
    // The angle brackets show in the picture whether the page treats a room name as text; inserted
    // as markup, "<Open Mic>" would not appear.
    const auto poetry = zone(
        1005, QStringLiteral("Poetry <Open Mic>"), 23, QStringLiteral("Read your own poems or listen to others."));
    // The one room without a description, to show how its entry looks with that text missing.
    const auto jazz = zone(1006, QStringLiteral("Late Night Jazz"), 15, QString());
    const auto studio
        = zone(2001, QStringLiteral("Mira's Studio"), 6, QStringLiteral("My own little room for practice sessions."));
    hall.publicZones = { karaoke, lounge, gamers, english, poetry, jazz };
    hall.myZones = { studio };
    hall.savedZones = { karaoke, english };
    hall.recentZones = { lounge, studio, karaoke };
    // Values follow the field order of Anchor: anchor, number, zid, gid, model, groupname, nick.
    // Each zid is the id of a public room above, for example 1002 for Karaoke Night.
    hall.anchors = {
        { "501", "842", "1002", "12", "1", "Main Stage", "Nova" },
        { "502", "310", "1001", "7", "1", "Acoustic Hour", "Leo Marten" },
        { "503", "96", "1004", "3", "2", "Finals Commentary", "Kira" },
        { "504", "41", "1003", "9", "1", "Pronunciation Clinic", "Ms. Hale" },
    };
    hall.myName = QStringLiteral("Mira");
    hall.myId = 10001;
    hall.myExperience = 1280;
    hall.mySex = 0;
}

} // namespace

class shot_hall : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip the test functions, so no pictures are taken on another
    // platform plug-in such as offscreen.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // The three pictures come from one page in sequence, and each step builds on the state the
    // last one left.
    void hall()
    {
        // Declared before the harness so that it is destroyed after it: the page keeps using this
        // object for as long as it lives.
        FakeHallPage fake;
        fill(fake);
        PageHarness page;
        // Registered before the load, so that "hall" is already known when the page's script asks
        // for it.
        page.view()->addJsObject(QStringLiteral("hall"), &fake);
        // The hall view's largest size: the main window less its title bar and borders.
        page.view()->resize(1022, 721);
        page.view()->move(40, 40);
        page.view()->show();
        QVERIFY(page.load(QStringLiteral("index")));
        QCOMPARE(page.eval(QStringLiteral("on_load_data()")).toInt(), 1);
        page.eval(QStringLiteral("msgflash(\"1\")"));
        shootWindow(page.view(), QStringLiteral("hall.png"), QSize(1022, 721));

        // From here on the recent tab is open, so the small picture is meant to show lounge,
        // studio and karaoke rather than the public list.
        QVERIFY(page.click(QStringLiteral(".tab[data-tab=\"recent\"]")));
        page.view()->resize(958, 653);
        shootWindow(page.view(), QStringLiteral("hall-small.png"), QSize(958, 653));

        // Size and tab stay as they were, so this differs from the previous picture by the loading
        // state alone.
        page.eval(QStringLiteral("on_show_loading(\"1\")"));
        shootWindow(page.view(), QStringLiteral("hall-loading.png"), QSize(958, 653));
    }

    void emptyHall()
    {
        // No "hall" object is added here, so the script has nothing to ask and the page must come
        // up without its data.
        PageHarness page;
        page.view()->resize(1022, 721);
        page.view()->move(40, 40);
        page.view()->show();
        QVERIFY(page.load(QStringLiteral("index")));
        shootWindow(page.view(), QStringLiteral("hall-empty.png"), QSize(1022, 721));
    }
};

HALVI_TEST_MAIN(shot_hall)
#include "moc_FakeHallPage.cpp"
#include "shot_hall.moc"
