// The account dialog: which page it shows for whom, applying the profile (only what changed), the answers of the
// engine, the device and system settings, the camera preview and what another user's dialog must never send.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/MachinePace.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestFiles.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "dialogs/userinfoLogic.h"
#include "dialogs/userinfoWidget.h"
#include "engine/include/AudioVideoSetting.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimNotices.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/PeerPicture.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kOther = kMira;

ZelAudioClientApp *engine()
{
    return AudioApplication::instance()->getClientApp();
}

QStringList calls(const char *operation)
{
    return EngineFixture::calls(QLatin1String(operation));
}

// The test world with a second microphone to choose.
QString worldWithTwoMicrophones()
{
    return world().replace(QStringLiteral("\"answerDelayMs\": 0,"),
        QStringLiteral("\"answerDelayMs\": 0, \"devices\": {\"microphones\": [{\"name\": \"Built-in\"}, "
                       "{\"name\": \"Headset\"}]},"));
}

// Where in the engine's call log the first call of the operation stands; -1 when it was not called.
int callIndex(const char *operation)
{
    const QStringList log = loadSimControl()->callLog();
    const QString prefix = QStringLiteral("ZelAudioClientApp::%1(").arg(QLatin1String(operation));
    for (int i = 0; i < log.size(); ++i) {
        if (log.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

QString ownSignature()
{
    UserRecord me;
    std::memset(&me, 0, sizeof me);
    client()->getMyInfo(&me);
    return NoticeReader(&me, int(sizeof me)).text16(UserRecord::kSignatureOffset, UserRecord::kSignatureUnits);
}

QString storedMicrophone()
{
    bool ok = false;
    AudioVideoSetting *settings = client()->getAVSettings(&ok);
    const QString name = ok && settings ? QString::fromStdString(settings->micName) : QString();
    if (settings)
        client()->releaseAVSettings(settings);
    return name;
}

// Nothing of the dialog's settings reached the engine.
const char *const kStores[] = { "setUserInfo", "setAVSettings", "setMicDevice", "setSpeakerDevice", "selectVideoDevice",
    "setAutoRun", "setAutoLogin", "setExitOption", "setExitRemembered" };

} // namespace

class tst_userinfoDialog : public QObject
{
    Q_OBJECT

    userinfoWidget *m_dialog = nullptr;
    std::unique_ptr<PageHarness> m_page;

    // Opens the dialog as the main menu does for the own account and the room's user menu for another user, and
    // waits for its page.
    void open(uint64_t userId, int page = 0)
    {
        m_dialog = userId == kMe ? registry().createUserinfoWnd(page, userId) : openOtherUserInfo(userId);
        QVERIFY(m_dialog);
        m_page = loadedPage(m_dialog->webView(),
            { QStringLiteral("on_save_userinfo"), QStringLiteral("on_delete_myroom"),
                QStringLiteral("on_show_loading") });
        QVERIFY(m_page);
        QVERIFY(m_page->waitFor(QStringLiteral("document.getElementById('roomCount').textContent !== ''")));
        QTRY_VERIFY(m_dialog->isVisible());
        loadSimControl()->clearCallLog();
    }
    // The client's application log, where the engine's own lines go.
    static QString appLog()
    {
        QFile file(CLogManager::GetLogPath(true) + QStringLiteral("app.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void setField(const char *id, const QString &value)
    {
        m_page->eval(QStringLiteral("document.getElementById('%1').value = %2; 0")
                         .arg(QLatin1String(id), QStringLiteral("\"") + value + QStringLiteral("\"")));
    }

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(world()));
        AudioApplication *app = AudioApplication::instance();
        app->micoIndex = app->speakIndex = app->videoIndex = -1;
    }

    void cleanup()
    {
        m_page.reset();
        QVERIFY(closeEverything());
        m_dialog = nullptr;
    }

    void ownAndOtherPages_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("own") << true << "userSet"
                             << "MY_POS";
        QTest::newRow("other") << false << "TaSettings"
                               << "TA_POS";
    }
    void ownAndOtherPages()
    {
        QFETCH(bool, own);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        open(own ? kMe : kOther);
        QVERIFY(m_dialog->webView()->currentUrl().path().endsWith(QStringLiteral("/webres/") + page + ".html"));
        QCOMPARE(m_dialog->capital(), GetString(caption));
        QCOMPARE(m_dialog->logic()->is_self_userinfo_wnd().toBool(), own);
        QCOMPARE(m_dialog->size(), QSize(564, 383));
        // The page shows the user's own profile, whoever he is.
        const auto text = [this, own](const char *id) {
            return m_page
                ->eval(QStringLiteral("document.getElementById('%1').%2")
                           .arg(QLatin1String(id), own ? QStringLiteral("value") : QStringLiteral("textContent")))
                .toString();
        };
        QCOMPARE(text("nickname"), own ? QStringLiteral("Demo") : QStringLiteral("Mira"));
        if (!own) {
            QCOMPARE(text("location"), QStringLiteral("Porto"));
            QCOMPARE(text("sign"), QStringLiteral("Singing on Fridays."));
            QCOMPARE(text("birthDate"), QStringLiteral("2001-09-30"));
            QCOMPARE(text("sex"), QStringLiteral("Female"));
            // A user with no account name of his own shows no empty row for it.
            QCOMPARE(
                m_page->eval(QStringLiteral("document.getElementById('account').parentNode.style.display")).toString(),
                QStringLiteral("none"));
            QCOMPARE(
                m_page->eval(QStringLiteral("document.getElementById('location').parentNode.style.display")).toString(),
                QString());
            // The second column's names line up whatever the first column's values hold, an empty age too,
            // which is hidden with its name but keeps its place.
            m_page->eval(QStringLiteral("document.getElementById('age').textContent = '';"
                                        "document.getElementById('popularity').textContent = '123456';"
                                        "account.hideEmptyRows();"));
            const auto left = [this](const char *id) {
                return m_page
                    ->eval(QStringLiteral("document.getElementById('%1').previousElementSibling"
                                          ".getBoundingClientRect().left")
                               .arg(QLatin1String(id)))
                    .toDouble();
            };
            QCOMPARE(left("experience"), left("charm"));
            QCOMPARE(
                m_page->eval(QStringLiteral("document.getElementById('age').previousElementSibling.style.visibility"))
                    .toString(),
                QStringLiteral("hidden"));
        }
    }

    // Only a change of sex, signature, birth date or location is sent, with all five values and the mask of what
    // changed; the nickname alone and a birth date in other letter case count as unchanged.
    void applySendsWhatChanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mask");
        QTest::newRow("nickname only") << "nickname"
                                       << "Newname" << 0;
        QTest::newRow("sex") << "sex"
                             << "0" << 1;
        QTest::newRow("signature") << "sign"
                                   << "Hello there" << 2;
        QTest::newRow("birth date") << "birthDate"
                                    << "2000-01-02" << 4;
        QTest::newRow("location") << "location"
                                  << "Faro" << 16;
    }
    void applySendsWhatChanged()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, mask);
        open(kMe);
        setField("nickname", QStringLiteral("Newname"));
        setField(field.toLatin1().constData(), value);
        m_dialog->logic()->btn_apply_click();
        const QStringList sent = calls("setUserInfo");
        if (mask == 0) {
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().startsWith(QStringLiteral("(%1, 0, ").arg(mask)), qPrintable(sent.first()));
        QVERIFY2(sent.first().contains(QStringLiteral("\"Newname\"")), qPrintable(sent.first()));
        QCOMPARE(m_page->calls(QStringLiteral("on_show_loading")).size(), 1);
    }

    void birthDateInOtherCaseIsUnchanged()
    {
        QVERIFY(EngineFixture::signedIn(world().replace(QStringLiteral("\"nickname\": \"Demo\""),
            QStringLiteral("\"nickname\": \"Demo\", \"birthDate\": \"1997-Apr-12\""))));
        open(kMe);
        setField("birthDate", QStringLiteral("1997-APR-12"));
        m_dialog->logic()->btn_apply_click();
        QVERIFY(calls("setUserInfo").isEmpty());
    }

    // Another user's dialog holds his data: apply and OK send nothing of it, and no device or volume changes.
    void otherUsersDialogSendsNothing()
    {
        open(kOther);
        m_dialog->logic()->btn_apply_click();
        m_dialog->logic()->btn_ok_click(1);
        m_dialog->logic()->on_change_mic_vol(20);
        m_dialog->logic()->showVideoWnd(1, 0);
        m_dialog->logic()->release_member_room(kManaged, 5);
        for (const char *operation : { "setUserInfo", "setAVSettings", "setMicDevice", "setVolume", "startVideoCapture",
                 "releaseMemberZone", "setAutoRun" })
            QVERIFY2(calls(operation).isEmpty(), operation);
    }

    void saveAnswers_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("box");
        QTest::newRow("saved") << 0 << "-1"
                               << "";
        QTest::newRow("refused") << 0x4000005 << QString::number(0x4000005) << "SAVE_USR_DATA_FAILURE";
    }
    void saveAnswers()
    {
        QFETCH(int, result);
        QFETCH(QString, code);
        QFETCH(QString, box);
        open(kMe);
        // A profile sent by Apply, the engine taking it and leaving its answer to the test.
        setField("sign", QStringLiteral("Out on Sundays"));
        loadSimControl()->failNextCall(QStringLiteral("setUserInfo"), 1);
        m_dialog->logic()->btn_apply_click();
        QCOMPARE(calls("setUserInfo").size(), 1);
        EngineFixture::inject(zelsim::saveUserDataAnswer(result));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(m_page->calls(QStringLiteral("on_save_userinfo")).size(), 1);
        QCOMPARE(m_page->calls(QStringLiteral("on_save_userinfo")).first().toList().first().toString(), code);
        QCOMPARE(halvi::test::boxTexts(), box.isEmpty() ? QStringList() : QStringList { GetString(box) });
    }

    // OK sends the profile and waits for the engine's answer, never for good: an answer that does not come in time
    // is told, the dialog stays with what was typed and nothing else stored, and OK sends again. The answer that
    // comes after that is told as done, stores the settings of its apply and closes the dialog, once.
    void okWithoutAnAnswer()
    {
        QVERIFY(EngineFixture::signedIn(worldWithTwoMicrophones()));
        client()->setMicDevice(0, "Built-in");
        open(kMe);
        setField("sign", QStringLiteral("Out on Sundays"));
        m_page->eval(QStringLiteral("document.getElementById('mic').selectedIndex = 1; 0"));
        loadSimControl()->failNextCall(QStringLiteral("setUserInfo"), 1);
        AppClock::setSpeedUp(1000);
        const auto slowAgain = qScopeGuard([] { AppClock::setSpeedUp(1); });
        m_page->eval(QStringLiteral("document.getElementById('btnOk').click(); 0"));
        const bool told = halvi::test::waitForBox(EngineFixture::kWait) != nullptr;
        AppClock::setSpeedUp(1);
        QVERIFY(told);
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("TIME_OUT")) });
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_page->isShown(QStringLiteral("#loading")), false);
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('sign').value")).toString(),
            QStringLiteral("Out on Sundays"));
        QCOMPARE(storedMicrophone(), QStringLiteral("Built-in"));
        halvi::test::closeBoxes();
        QVERIFY(m_page->waitFor(QStringLiteral("!document.getElementById('btnOk').disabled")));
        loadSimControl()->failNextCall(QStringLiteral("setUserInfo"), 1);
        m_page->eval(QStringLiteral("document.getElementById('btnOk').click(); 0"));
        QTRY_COMPARE(calls("setUserInfo").size(), 2);

        // The first OK's answer: its settings are stored and the dialog goes; the second OK's answer then changes
        // nothing more than telling it.
        EngineFixture::inject(zelsim::saveUserDataAnswer(0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!m_dialog->isVisible());
        QCOMPARE(storedMicrophone(), QStringLiteral("Headset"));
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_SENT_DONE")) });
        QCOMPARE(calls("setAVSettings").size(), 1);
    }

    void leavingARoomRemovesIt()
    {
        open(kMe);
        EngineFixture::inject(zelsim::deleteZoneAnswer(0, 1005));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(m_page->calls(QStringLiteral("on_delete_myroom")).size(), 1);
        QCOMPARE(m_page->calls(QStringLiteral("on_delete_myroom")).first().toList().first().toString(),
            QStringLiteral("1005"));
        QVERIFY(halvi::test::boxTexts().isEmpty());
    }

    // A birth date that is no date is refused before it reaches the engine, by a box that names the field: the
    // typed values stay, the record is unchanged. Refused from another tab, the box comes with the Profile tab up.
    void refusedBirthDateKeepsTheTypedValues_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("no such month") << QStringLiteral("2030-13-45");
        QTest::newRow("one-digit month") << QStringLiteral("1997-4-12");
    }
    void refusedBirthDateKeepsTheTypedValues()
    {
        QFETCH(QString, date);
        open(kMe);
        setField("birthDate", date);
        setField("location", QStringLiteral("Faro"));
        m_page->eval(QStringLiteral("account.showTab(2); 0"));
        const QString profileShown = QStringLiteral("document.getElementById('profile').className");
        QCOMPARE(m_page->eval(profileShown).toString(), QStringLiteral("panel"));
        m_dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("BIRTH_DATE_INVALID")) });
        QCOMPARE(m_page->eval(profileShown).toString(), QStringLiteral("panel current"));
        QVERIFY(calls("setUserInfo").isEmpty());
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('birthDate').value")).toString(), date);
        UserRecord me;
        std::memset(&me, 0, sizeof me);
        client()->getMyInfo(&me);
        QVERIFY(NoticeReader(&me, int(sizeof me)).text16(UserRecord::kLocationOffset, 64) != QStringLiteral("Faro"));
    }

    // OK and Apply check the whole profile page before anything is stored. A refused date stores nothing, not the
    // devices either, and keeps the dialog open with everything typed; an accepted profile goes first, and the
    // devices and system settings follow the engine's answer, after which OK closes the dialog.
    void okAndApplyStoreAllOrNothing_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("goodDate");
        QTest::addColumn<bool>("newMicrophone");
        for (bool ok : { true, false }) {
            for (bool goodDate : { true, false }) {
                for (bool newMicrophone : { true, false }) {
                    const QString name = QStringLiteral("%1, %2 date, %3")
                                             .arg(ok ? QStringLiteral("OK") : QStringLiteral("Apply"),
                                                 goodDate ? QStringLiteral("good") : QStringLiteral("bad"),
                                                 newMicrophone ? QStringLiteral("new microphone")
                                                               : QStringLiteral("devices as they were"));
                    QTest::newRow(qPrintable(name)) << ok << goodDate << newMicrophone;
                }
            }
        }
    }
    void okAndApplyStoreAllOrNothing()
    {
        QFETCH(bool, ok);
        QFETCH(bool, goodDate);
        QFETCH(bool, newMicrophone);
        QVERIFY(EngineFixture::signedIn(worldWithTwoMicrophones()));
        client()->setMicDevice(0, "Built-in");
        const QString signatureBefore = ownSignature();
        open(kMe);
        const QString signature = QStringLiteral("Out on Sundays");
        const QString date = goodDate ? QStringLiteral("1990-04-12") : QStringLiteral("1990-13-45");
        setField("sign", signature);
        setField("birthDate", date);
        if (newMicrophone)
            m_page->eval(QStringLiteral("document.getElementById('mic').selectedIndex = 1; 0"));
        m_page->eval(QStringLiteral("document.getElementById('%1').click(); 0")
                         .arg(ok ? QStringLiteral("btnOk") : QStringLiteral("btnApply")));
        QVERIFY(EngineFixture::waitIdle());

        if (!goodDate) {
            QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("BIRTH_DATE_INVALID")) });
            for (const char *operation : kStores)
                QVERIFY2(calls(operation).isEmpty(), operation);
            QVERIFY(m_dialog->isVisible());
            QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('sign').value")).toString(), signature);
            QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('birthDate').value")).toString(), date);
            QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('mic').selectedIndex")).toInt(),
                newMicrophone ? 1 : 0);
            QCOMPARE(ownSignature(), signatureBefore);
            QCOMPARE(storedMicrophone(), QStringLiteral("Built-in"));
            return;
        }
        // The profile first; the rest only once the engine took it.
        QCOMPARE(calls("setUserInfo").size(), 1);
        QVERIFY(callIndex("setUserInfo") >= 0);
        QVERIFY(callIndex("setAVSettings") > callIndex("setUserInfo"));
        QVERIFY(callIndex("setAutoRun") > callIndex("setUserInfo"));
        QTRY_COMPARE(m_dialog->isVisible(), !ok);
        QVERIFY(halvi::test::boxTexts().isEmpty());
        QCOMPARE(ownSignature(), signature);
        QCOMPARE(storedMicrophone(), newMicrophone ? QStringLiteral("Headset") : QStringLiteral("Built-in"));
        QCOMPARE(calls("setMicDevice").first(),
            newMicrophone ? QStringLiteral("(1, \"Headset\")") : QStringLiteral("(0, \"Built-in\")"));
        QCOMPARE(calls("stopVideoCapture").size(), ok ? 1 : 0);
    }

    // The age follows a saved birth date at once, by Apply as by OK (there when the dialog opens again); born today
    // is 0 years, and a date after today is refused with the dialog kept and the typed date left. The dates are
    // worked out from today's date.
    void ageFollowsTheBirthDate_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("age"); // empty: refused
        const QDate today = AppClock::now().date();
        const auto iso = [](const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); };
        for (const bool ok : { false, true }) {
            const QString road = ok ? QStringLiteral("OK, ") : QStringLiteral("Apply, ");
            const auto row = [&road](const char *name) { return qPrintable(road + QLatin1String(name)); };
            QTest::newRow(row("born today")) << ok << iso(today) << "0";
            QTest::newRow(row("30 years ago today")) << ok << iso(today.addYears(-30)) << "30";
            QTest::newRow(row("30 years ago tomorrow")) << ok << iso(today.addYears(-30).addDays(1)) << "29";
            QTest::newRow(row("tomorrow")) << ok << iso(today.addDays(1)) << QString();
            QTest::newRow(row("next year")) << ok << iso(today.addYears(1)) << QString();
        }
    }
    void ageFollowsTheBirthDate()
    {
        QFETCH(bool, ok);
        QFETCH(QString, date);
        QFETCH(QString, age);
        open(kMe);
        const QString ageBefore = m_page->text(QStringLiteral("#age"));
        setField("birthDate", date);
        m_page->eval(QStringLiteral("document.getElementById('%1').click(); 0")
                         .arg(ok ? QStringLiteral("btnOk") : QStringLiteral("btnApply")));
        QVERIFY(EngineFixture::waitIdle());
        if (age.isEmpty()) {
            QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("BIRTH_DATE_FUTURE")) });
            QVERIFY(calls("setUserInfo").isEmpty());
            QVERIFY(m_dialog->isVisible());
            QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('birthDate').value")).toString(), date);
            QCOMPARE(m_page->text(QStringLiteral("#age")), ageBefore);
            return;
        }
        QCOMPARE(calls("setUserInfo").size(), 1);
        if (ok) {
            QTRY_VERIFY(!m_dialog->isVisible());
            m_page.reset();
            QVERIFY(closeEverything());
            open(kMe);
        } else {
            QTRY_COMPARE(m_page->text(QStringLiteral("#status")), QStringLiteral("Profile saved."));
        }
        QCOMPARE(m_page->text(QStringLiteral("#age")), age);
        QVERIFY(halvi::test::boxTexts().isEmpty());
    }

    // The engine refuses the profile, by its call's result or by its answer: nothing else of the apply is stored
    // and OK leaves the dialog open as the user left it.
    void refusedProfileStoresNothing_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("call refused") << false;
        QTest::newRow("refusal answered") << true;
    }
    void refusedProfileStoresNothing()
    {
        QFETCH(bool, answered);
        QVERIFY(EngineFixture::signedIn(worldWithTwoMicrophones()));
        client()->setMicDevice(0, "Built-in");
        open(kMe);
        setField("sign", QStringLiteral("Out on Sundays"));
        m_page->eval(QStringLiteral("document.getElementById('mic').selectedIndex = 1; 0"));
        // A taken call sends no answer of its own here: the test sends the refusal.
        loadSimControl()->failNextCall(QStringLiteral("setUserInfo"), answered ? 1 : 0);
        m_dialog->logic()->btn_ok_click(1);
        if (answered) {
            EngineFixture::inject(zelsim::saveUserDataAnswer(0x4000005));
            QVERIFY(EngineFixture::waitIdle());
        }
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("SAVE_USR_DATA_FAILURE")) });
        QCOMPARE(calls("setUserInfo").size(), 1);
        for (const char *operation : { "setAVSettings", "setMicDevice", "setAutoRun", "stopVideoCapture" })
            QVERIFY2(calls(operation).isEmpty(), operation);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('sign').value")).toString(),
            QStringLiteral("Out on Sundays"));
        QCOMPARE(storedMicrophone(), QStringLiteral("Built-in"));
        QCOMPARE(m_page->isShown(QStringLiteral("#loading")), false);
    }

    // The engine's options file cannot be written: its folder is a file, or a folder stands where the file
    // should be. OK says so and keeps the dialog open; the engine keeps, and the file holds, the old values; the
    // engine's log names the file. Once the file can be written, OK stores everything and closes.
    void unwritableSettingsKeepTheDialog_data()
    {
        QTest::addColumn<bool>("blockFolder");
        QTest::newRow("folder cannot be written") << true;
        QTest::newRow("file cannot be replaced") << false;
    }
    void unwritableSettingsKeepTheDialog()
    {
        QFETCH(bool, blockFolder);
        QVERIFY(EngineFixture::signedIn(worldWithTwoMicrophones()));
        client()->setMicDevice(0, "Built-in");
        client()->setAutoRun(false);
        const QString folder
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarvo");
        const QString path = folder + QStringLiteral("/zelsim-options.json");
        const QByteArray before = halvi::test::readBytes(path);
        QVERIFY(!before.isEmpty());
        open(kMe, 2);
        m_page->eval(QStringLiteral("document.getElementById('autoRun').checked = true;"
                                    "document.getElementById('mic').selectedIndex = 1; 0"));

        const QString blocked = blockFolder ? folder : path;
        const QString aside = blocked + QStringLiteral(".aside");
        QVERIFY(QDir().rename(blocked, aside));
        if (blockFolder) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        }
        const auto restore = [&] {
            return (blockFolder ? QFile::remove(folder) : QDir(path).removeRecursively())
                && QDir().rename(aside, blocked);
        };
        auto unblock = qScopeGuard(restore);
        const int logFrom = appLog().size();

        m_page->eval(QStringLiteral("document.getElementById('btnOk').click(); 0"));
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("SETTINGS_NOT_SAVED")) });
        QVERIFY(m_dialog->isVisible());
        QVERIFY(calls("stopVideoCapture").isEmpty());
        QCOMPARE(storedMicrophone(), QStringLiteral("Built-in"));
        QCOMPARE(client()->getAutoRun(), false);
        QVERIFY2(
            appLog().mid(logFrom).contains(QStringLiteral("zelsim-options.json")), qPrintable(appLog().mid(logFrom)));
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('autoRun').checked")).toBool(), true);

        halvi::test::closeBoxes();
        unblock.dismiss();
        QVERIFY(restore());
        QCOMPARE(halvi::test::readBytes(path), before);

        m_page->eval(QStringLiteral("document.getElementById('btnOk').click(); 0"));
        QTRY_VERIFY(!m_dialog->isVisible());
        QVERIFY(halvi::test::boxTexts().isEmpty());
        QCOMPARE(storedMicrophone(), QStringLiteral("Headset"));
        QCOMPARE(client()->getAutoRun(), true);
    }

    // Cancel puts the volumes back in the own dialog only.
    void cancelRestoresVolumes()
    {
        open(kMe);
        m_dialog->logic()->get_audio_video_info();
        m_dialog->logic()->on_change_mic_vol(20);
        loadSimControl()->clearCallLog();
        m_dialog->logic()->btn_cancel_click();
        QCOMPARE(calls("setVolume"), QStringList { QStringLiteral("(1, 80)") });
        QCOMPARE(calls("stopVideoCapture").size(), 1);
        QVERIFY(!m_dialog->isVisible());
        // The frame's close is a cancel too; nothing is left to put back.
        m_dialog->show();
        loadSimControl()->clearCallLog();
        m_dialog->QWidget::close();
        QVERIFY(calls("setVolume").isEmpty());
        QCOMPARE(calls("stopVideoCapture").size(), 1);
    }

    void failedSettingsReadGivesFullVolumes()
    {
        open(kMe);
        loadSimControl()->failNextCall(QStringLiteral("getAVSettings"), 0);
        const QVariantMap settings = m_dialog->logic()->get_audio_video_info().toMap();
        QCOMPARE(settings.value(QStringLiteral("micoVolume")).toInt(), 100);
        QCOMPARE(settings.value(QStringLiteral("speakVolume")).toInt(), 100);
        QCOMPARE(settings.value(QStringLiteral("currentMicoName")).toString(), QString());
    }

    // A device name longer than the device calls take is cut on a whole character; the settings keep it whole.
    void longDeviceNames()
    {
        open(kMe);
        const QString name = QString(99, QLatin1Char('a')) + QString(50, QChar(0x00e9));
        m_page->eval(
            QStringLiteral("send_audio_audio_info = function () { return {currentMicoName: '%1', "
                           "currentSpeakName: 'Speakers', currentVideoName: '', micoVolume: 50, speakVolume: 60, "
                           "micoIndex: 0, speakIndex: 0, videoIndex: 0}; }; 0")
                .arg(name));
        m_dialog->logic()->saveAudioVideoSettings();
        const QStringList mic = calls("setMicDevice");
        QCOMPARE(mic.size(), 1);
        // 99 one-byte and 14 two-byte characters: 127 bytes; the next would not fit whole.
        QCOMPARE(mic.first(), QStringLiteral("(0, \"%1\")").arg(name.left(113)));
        QCOMPARE(
            calls("setAVSettings"), QStringList { QStringLiteral("(50, 60, \"%1\", \"Speakers\", \"\")").arg(name) });
    }

    // The preview runs only when asked, in the window the page's plug-in named, and its frames show in that
    // plug-in.
    void preview()
    {
        QVERIFY(EngineFixture::signedIn(world().replace(QStringLiteral("\"answerDelayMs\": 0,"),
            QStringLiteral("\"answerDelayMs\": 0, \"devices\": {\"cameras\": [{\"name\": \"Front\", "
                           "\"video\": {\"fps\": 20, \"width\": 32, \"height\": 24}}]},"))));
        open(kMe, 3);
        auto *player = m_dialog->findChild<QWidget *>(QStringLiteral("mplayer"));
        QVERIFY(player);
        QVERIFY(player->isVisible());
        m_dialog->logic()->showVideoWnd(0, 0);
        QVERIFY(calls("stopVideoCapture").isEmpty());
        QVERIFY(calls("startVideoCapture").isEmpty());
        m_dialog->logic()->showVideoWnd(1, 0);
        QCOMPARE(calls("stopVideoCapture").size(), 1);
        QCOMPARE(calls("startVideoCapture").size(), 1);
        QCOMPARE(calls("startVideoCapture").first(), QStringLiteral("(0, 200, %1)").arg(qulonglong(player->winId())));
        QCOMPARE(AudioApplication::instance()->videoIndex, 0);
        QTRY_VERIFY(player->property("framesPainted").toULongLong() > 0);
    }

    // The page's plug-in names its window by handle; a raw number that is no handle names nothing.
    void videoWindowTakesHandlesOnly()
    {
        open(kMe);
        m_dialog->logic()->set_video_hwnd(qulonglong(m_dialog->winId()));
        QVERIFY(calls("setVideoHwnd").isEmpty());
        const qulonglong handle = m_dialog->logic()->get_mainwnd();
        QVERIFY(handle != 0);
        QVERIFY(handle != qulonglong(quintptr(m_dialog)));
        m_dialog->setplayer_qwidget(handle);
        QCOMPARE(calls("setVideoHwnd"), QStringList { QStringLiteral("(%1)").arg(qulonglong(m_dialog->winId())) });
    }

    // The close button's choice has one meaning wherever it is stored: 0 quit, 1 minimise to the tray, asked
    // unless remembered. Settings store what the close button then does, and show what it does now.
    void closeButtonChoice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("ask") << "closeAsk" << 1 << false;
        QTest::newRow("minimise") << "closeTray" << 1 << true;
        QTest::newRow("quit") << "closeQuit" << 0 << true;
    }
    void closeButtonChoice()
    {
        QFETCH(QString, choice);
        QFETCH(int, option);
        QFETCH(bool, remembered);
        // Stored before: minimise, asked each time.
        engine()->setExitOption(1);
        engine()->setExitRemembered(false);
        open(kMe, 2);
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('system').className")).toString(),
            QStringLiteral("panel current"));
        QVERIFY(m_page->eval(QStringLiteral("document.getElementById('closeAsk').checked")).toBool());
        m_page->eval(QStringLiteral("document.getElementById('autoRun').checked = true;"
                                    "document.getElementById('%1').checked = true; 0")
                         .arg(choice));
        m_dialog->logic()->btn_apply_click();
        QCOMPARE(calls("setAutoRun"), QStringList { QStringLiteral("(true)") });
        QCOMPARE(calls("setExitOption"), QStringList { QStringLiteral("(%1)").arg(option) });
        QCOMPARE(engine()->getExitOption(), uint8_t(option));
        QCOMPARE(engine()->getExitRemembered(), remembered);

        // Opened again, the page shows the choice as stored.
        cleanup();
        open(kMe, 2);
        QVERIFY(m_page->eval(QStringLiteral("document.getElementById('%1').checked").arg(choice)).toBool());
    }

    // Every identity icon a room row can name is shipped with the pages.
    // The engine keeps no nickname change: the field shows the nickname and cannot be edited.
    void nicknameIsReadOnly()
    {
        open(kMe);
        QVERIFY(m_page->eval(QStringLiteral("document.getElementById('nickname').readOnly")).toBool());
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('nickname').value")).toString(),
            QStringLiteral("Demo"));
    }

    void identityIconsAreShipped_data()
    {
        QTest::addColumn<uint>("identity");
        for (uint identity : { 0u, 1u, 2u, 4u, 6u, 8u, 16u, 128u })
            QTest::newRow(qPrintable(QString::number(identity))) << identity;
    }
    void identityIconsAreShipped()
    {
        QFETCH(uint, identity);
        for (uint sex : { 0u, 1u }) {
            const QString icon = userinfoLogic::identityIcon(identity, sex);
            if (icon.isEmpty())
                continue;
            const QString path
                = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/identity/") + icon;
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
    }

    // The rooms list follows the engine's answer to a save or unsave: the page fills it again, so a room saved
    // from its Save button shows Unsave, and a second click does not ask to save it again.
    void savingARoomRefreshesTheList()
    {
        open(kMe);
        m_page->eval(QStringLiteral("window.refills = 0; var fill = account.fillRooms;"
                                    "account.fillRooms = function (self) { ++window.refills; fill(self); }; 0"));
        m_dialog->logic()->collect_room(1002);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->eval(QStringLiteral("window.refills")).toInt(), 1, 10000);
        QVERIFY(m_dialog->logic()->is_collected_room(1002).toBool());
        m_dialog->logic()->uncollect_room(1002);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->eval(QStringLiteral("window.refills")).toInt(), 2, 10000);
        QVERIFY(!m_dialog->logic()->is_collected_room(1002).toBool());
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    // Signing in by itself is offered only with a saved password, and never stored without one.
    void autoLoginNeedsASavedPassword_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("password saved") << true;
        QTest::newRow("no saved password") << false;
    }
    void autoLoginNeedsASavedPassword()
    {
        QFETCH(bool, saved);
        client()->setSavePassword(saved);
        open(kMe, 2);
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('autoLogin').disabled")).toBool(), !saved);
        QCOMPARE(m_page->isShown(QStringLiteral("#autoLoginNote")), !saved);
        m_page->eval(QStringLiteral("document.getElementById('autoLogin').checked = true; 0"));
        m_dialog->logic()->btn_apply_click();
        QCOMPARE(calls("setAutoLogin"), QStringList { saved ? QStringLiteral("(true)") : QStringLiteral("(false)") });
    }

    // A save's status belongs to that save on the profile tab: a new Apply or another tab clears it.
    void profileStatusDoesNotLinger_data()
    {
        QTest::addColumn<QString>("clearedBy");
        QTest::newRow("apply") << "#btnApply";
        QTest::newRow("another tab") << "#tabs div[data-tab='3']";
    }
    void profileStatusDoesNotLinger()
    {
        QFETCH(QString, clearedBy);
        open(kMe);
        m_page->eval(QStringLiteral("on_save_userinfo('5'); 0"));
        QVERIFY(!m_page->text(QStringLiteral("#status")).isEmpty());
        m_page->eval(QStringLiteral("document.querySelector(\"%1\").click(); 0").arg(clearedBy));
        QCOMPARE(m_page->text(QStringLiteral("#status")), QString());
    }

    // Another user's page: an age never given shows no 0, and a row of nothing is hidden.
    void anotherUsersEmptyFieldsAreHidden()
    {
        open(kJonas);
        QCOMPARE(m_page->text(QStringLiteral("#age")), QString());
        QVERIFY(!m_page->isShown(QStringLiteral("#awards")));
    }

    // Once the engine says the user's picture changed, the head shows the client's copy of it as the page was
    // handed it: a copy already made for the picture as it is loads as it is.
    void aRefreshedPictureShowsItsCopy_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("the own account's page") << true;
        QTest::newRow("another user's page") << false;
    }

    void aRefreshedPictureShowsItsCopy()
    {
        QFETCH(bool, own);
        QString pictured = world();
        pictured.replace(QStringLiteral("\"sex\": 1}"),
            QStringLiteral("\"sex\": 1, \"pictureExtension\": \"png\", \"pictureId\": 7}"));
        QVERIFY(EngineFixture::signedIn(pictured));
        // The picture the client ships for the demo account, and its copy in the dialog's box.
        const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/img/user/10001.png");
        QString copy;
        QTRY_VERIFY(
            !(copy = PeerPicture::instance()->shown(source, PeerPicture::kCardBox, QString(), nullptr, {})).isEmpty());
        open(own ? kMe : kOther);
        QVERIFY(m_page->record(QStringLiteral("on_refresh_userimage")));
        const QString shown
            = QStringLiteral("document.getElementById('head').style.backgroundImage.indexOf(\"%1\") >= 0")
                  .arg(jsString(QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded)));
        if (own) {
            QVERIFY(m_page->waitFor(shown, halvi::test::MachinePace::paced(5000)));
            EngineFixture::inject(zelsim::userImageAnswer(0, kMe));
            QVERIFY(EngineFixture::waitIdle());
            QTRY_COMPARE(m_page->calls(QStringLiteral("on_refresh_userimage")).size(), 1);
            QCOMPARE(m_page->calls(QStringLiteral("on_refresh_userimage")).first().toList().value(0).toString(), copy);
        } else {
            // Another user's page takes the same call; no picture of another user ships, so it is handed the
            // demo account's copy.
            m_page->eval(QStringLiteral("on_refresh_userimage(\"%1\"); 0").arg(jsString(copy)));
        }
        // The head shows it only once the picture loaded.
        QVERIFY2(m_page->waitFor(shown, halvi::test::MachinePace::paced(5000)),
            qPrintable(
                m_page->eval(QStringLiteral("document.getElementById('head').style.backgroundImage")).toString()));
    }

    void ownRoomsAreListed()
    {
        open(kMe);
        const int count = m_dialog->logic()->get_myroom_count().toInt();
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#rooms tr').length")).toInt(), count);
        QVERIFY(m_dialog->logic()->get_myroominfo_by_index(uint(count)).toMap().isEmpty());
    }
};

HALVI_DIALOG_TEST_MAIN(tst_userinfoDialog)
#include "tst_userinfoDialog.moc"
