// The room's pages (the private chat and the stage's too) look like the hall: the hall's font on every page and in
// every button and field, the hall's rounded buttons and drop-down arrow instead of the browser's grey ones, all from
// the shared style sheets (no page keeps its own copy of the button rules), and every element the client and the
// scripts bind is still there.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include <QtTest>

using halvi::test::PageHarness;

// Loads the index page once to read its computed body font, then loads each room page in turn and
// compares it with that font. The data method supplies one row per page, with the page to load and
// the element ids it must contain; the test method fetches a row and runs its checks inside the
// loaded page through script. Each script returns a boolean or a string, so a failed comparison
// shows which elements or sheets differ. The reference font is the only state shared between runs,
// and Qt Test fills it through initTestCase before the first row.
class tst_roomPageStyle : public QObject
{
    Q_OBJECT

private:
    // Holds the whole computed font-family list, not just its first name, so a page with a
    // different fallback order also fails the comparison.
    QString m_hallFont;

private slots:
    // Qt Test runs this slot once before the others, and a failure here stops the page rows from
    // running, so they never compare against an unset font.
    void initTestCase()
    {
        PageHarness hall;
        QVERIFY(hall.load(QStringLiteral("index")));
        m_hallFont = hall.eval(QStringLiteral("getComputedStyle(document.body).fontFamily")).toString();
        // Guards the reference itself: if the index page lost its styling, pages that had lost
        // theirs too could still match it.
        QVERIFY(m_hallFont.contains(QStringLiteral("DejaVu Sans")));
    }

    // Qt Test pairs this slot with the test by the _data suffix, so the two names must change
    // together.
    void pageHasTheHallsLook_data()
    {
        // Column names and types must match the QFETCH calls in the test, which look them up at
        // run time.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("ids");
        // Shared by two rows, so an id added here becomes required on both chat pages.
        const QStringList chatIds { "messages", "boardline", "boardtext", "boardsend", "inputarea", "fontbar",
            "font_size", "font_bold", "font_italic", "font_underline", "font_color", "flowers", "inputbox",
            "sendbutton" };
        QTest::newRow("bottom bar") << "floatBar"
                                    << QStringList { "speaker", "microphone", "music", "playmusic", "musicsource",
                                           "keymode", "keytoggle", "audiocheck", "unread", "exit", "speakerlevel",
                                           "miclevel" };
        QTest::newRow("room chat") << "chat" << chatIds;
        QTest::newRow("live-video chat") << "gameVideoChat" << chatIds;
        QTest::newRow("notice") << "notice" << QStringList { "text", "edit", "save", "cancel" };
        QTest::newRow("mic card") << "card" << QStringList { "reqmic", "report", "state", "card-user" };
        QTest::newRow("video title") << "gameVideoTitle"
                                     << QStringList { "groupname", "rename", "renameinput", "renameok", "online",
                                            "delay" };
        QTest::newRow("private chat") << "pm-chat"
                                      << QStringList { "head", "peer", "state", "messages", "inputarea", "fontbar",
                                             "font_size", "font_bold", "font_italic", "font_underline", "font_color",
                                             "inputframe", "sendbutton" };
        QTest::newRow("web stage") << "video/index.html"
                                   << QStringList { "stagehead", "messages", "sendarea", "sendtext", "sendbutton" };
        QTest::newRow("anchor ticker") << "gameVideoAnchor"
                                       << QStringList { "noanchor", "anchor", "picture", "name", "flowers", "followers",
                                              "follow" };
    }

    void pageHasTheHallsLook()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, ids);
        // A new harness for each row keeps one page's document and styles out of the next check.
        PageHarness harness;
        QVERIFY(harness.load(page));
        QCOMPARE(harness.eval(QStringLiteral("getComputedStyle(document.body).fontFamily")).toString(), m_hallFont);
        // The double negation turns the found element or null into a plain boolean; the first
        // missing id ends the row and is printed as the message.
        for (const QString &id : ids)
            QVERIFY2(harness.eval(QStringLiteral("!!document.getElementById('%1')").arg(id)).toBool(), qPrintable(id));

        // Every button and field is in the hall's font; every button is the hall's rounded one.
        const QString controls = harness
                                     .eval(QStringLiteral(R"((function () {
            var wrong = [];
            var all = document.querySelectorAll('button, input, select');
            for (var i = 0; i < all.length; ++i) {
                var style = getComputedStyle(all[i]);
                if (style.fontFamily !== getComputedStyle(document.body).fontFamily)
                    wrong.push((all[i].id || all[i].tagName) + ' font ' + style.fontFamily);
                if (all[i].tagName === 'BUTTON' && parseFloat(style.borderTopLeftRadius) < 3)
                    wrong.push((all[i].id || all[i].tagName) + ' square');
                if (all[i].tagName === 'SELECT' && style.webkitAppearance !== 'none')
                    wrong.push((all[i].id || all[i].tagName) + ' native ' + style.webkitAppearance);
            }
            return wrong.join('; ');
        })())"))
                                     .toString();
        // Empty means no control broke a rule. A button with id exit and a 2px corner would give
        // "exit square"; controls without an id are listed by tag name.
        QCOMPARE(controls, QString());

        // The button rules come from the shared sheets only, once.
        const QString sheets = harness
                                   .eval(QStringLiteral(R"((function () {
            var owners = [];
            for (var s = 0; s < document.styleSheets.length; ++s) {
                var sheet = document.styleSheets[s];
                var rules = sheet.cssRules || [];
                for (var r = 0; r < rules.length; ++r) {
                    if (rules[r].selectorText === 'button')
                        owners.push(sheet.href ? sheet.href.replace(/.*\//, '') : 'inline');
                }
            }
            return owners.join(',');
        })())"))
                                   .toString();
        // Names appear in style sheet order, so common.css must load before room.css. Only a
        // selector that is exactly "button" counts, not "button:hover". A second such rule in
        // room.css would give "common.css,room.css,room.css", and one in a page's style element
        // would add "inline".
        QCOMPARE(sheets, QStringLiteral("common.css,room.css"));
    }
};

HALVI_APP_TEST_MAIN(tst_roomPageStyle)
#include "tst_roomPageStyle.moc"
