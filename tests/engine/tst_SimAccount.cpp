// The simulated engine's account operations: the profile, leaving a member room, pictures, mic-card pictures,
// reports, the device lists, the camera preview and the audio test, each with the refusals the engine makes.
#include "support/FileSizeLimit.h"
#include "support/MachinePace.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/MicCardRecord.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/UserRecord.h"
#include "tests/engine/SimEngineFixture.h"

#include <QColor>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace simtest;

namespace {

// The upper bound for waitIdle and the QTRY checks. A QTRY check returns as soon as its condition
// holds, so a larger value costs time only when a case fails.
const int kWait = halvi::test::MachinePace::paced(5000);

// The cases repeat this world's numbers, so a change here needs the matching change there: test
// levels 3 and 40, a 16 x 8 video on camera 0 and none on camera 1, and mic-card pictures 11 to 13
// at level 7. User 10001 manages room 1, owns room 2 and has no role in room 3; room 9 is
// deliberately absent.
QString accountWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "devices": {
            "microphones": [{"name": "Desk microphone", "testLevel": 3}, {"name": "Headset", "testLevel": 40}],
            "speakers": ["Speakers", "Headphones"],
            "cameras": [{"name": "Front camera", "video": {"fps": 50, "width": 16, "height": 8}},
                        {"name": "Dark camera"}]
        },
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo",
                      "sex": 1, "birthDate": "1997-04-12", "age": 28, "location": "Lisbon",
                      "micCard": {"pictures": [11, 12, 13], "level": 7}}],
        "users": [{"userId": 20001, "nickname": "Mira"}],
        "zones": [
            {"zoneId": 1, "serverId": 11, "name": "Lobby", "managers": [{"userId": 10001, "identity": 6}],
             "groups": [{"groupId": 1, "name": "Lobby", "default": true, "users": [20001]}]},
            {"zoneId": 2, "serverId": 12, "name": "Mine", "owner": 10001},
            {"zoneId": 3, "serverId": 13, "name": "Club"}
        ]
    })");
}

} // namespace

// One engine and one client serve all the cases. What keeps the cases apart is init, which reloads
// the world, signs in again and empties the recorder, and cleanup, which removes the stored
// pictures. Many operations can be refused in two ways: by the call's own return value, with no
// notice following, or by a result code in the answer notice. The cases pin down which way
// applies.
class tst_SimAccount : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    // Handed to startClient by address, so it has to outlive the client; cleanupTestCase releases
    // the client while this member still exists.
    Recorder m_recorder;
    // Obtained in initTestCase and given back through m_engine.releaseClient(), not deleted here.
    ZelAudioClientApp *m_client = nullptr;
    // Holds the files the cases upload, not the engine's stored copies. The directory is removed
    // when the test object is destroyed.
    QTemporaryDir m_files;

    // WriteOnly truncates, so a name can be used again. The QFile closes when the function
    // returns, which means the bytes are flushed before the caller passes the path on.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // The format picks both the encoder and the lower-case extension: "JPG" gives picture.jpg. The
    // plain red fill matters, because the room cover check looks for exactly that colour.
    QString picture(const char *format = "PNG")
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_files.filePath(QStringLiteral("picture.") + QString::fromLatin1(format).toLower());
        image.save(path, format);
        return path;
    }
    // Gives the first notice with this code since the recorder was last cleared, so a case that
    // repeats an operation must clear in between or it reads the old answer. When no such notice
    // came, the returned code is 0, which the refusal cases check.
    Notice answerOf(uint32_t code)
    {
        // QVERIFY leaves a failed function with a bare return, which does not compile in one that
        // returns a value; hence the lambda. A failure is still recorded, but the code after it
        // goes on.
        [&] { QVERIFY(m_engine.control->waitIdle(kWait)); }();
        return m_recorder.first(code);
    }
    UserRecord myRecord()
    {
        // Zeroed first, so a field the engine leaves alone reads as 0 or empty and not as leftover
        // stack bytes.
        UserRecord record = zeroed<UserRecord>();
        m_client->getMyInfo(&record);
        return record;
    }
    // The frames that arrive before a 1 x 1 marker sent 100 ms later: a running capture sends several in that
    // time (one may already be on its way when the capture stops), a stopped one none.
    int framesBeforeMarker()
    {
        // Lets events that are already queued run before the clear, so that what they record is
        // not counted.
        QTest::qWait(0);
        m_recorder.clear();
        // The longer delay is meant for the marker alone, so the old value is put back straight
        // after the injection.
        const int delay = m_engine.control->answerDelay();
        m_engine.control->setAnswerDelay(100);
        m_engine.control->injectFrame(QByteArray(4, '\0'), 1, 1);
        m_engine.control->setAnswerDelay(delay);
        // Width 1 identifies the marker because the world's only camera with video sends frames 16
        // wide. Requiring it to be the last frame makes the list size minus one the number of
        // frames before it.
        const auto marked = [this] {
            const QList<Frame> frames = m_recorder.frames();
            return !frames.isEmpty() && frames.last().width == 1;
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(marked(), kWait); }();
        const int before = m_recorder.frames().size() - 1;
        // A single frame counts as none, since it may have been on its way when the capture
        // stopped: 0 and 1 give 0, while 5 stays 5. At the world's 50 frames a second a running
        // capture would send about five in 100 ms.
        return before <= 1 ? 0 : before;
    }
    QString text16(const UserRecord &record, int offset, int units)
    {
        return NoticeReader(&record, int(sizeof record)).text16(offset, units);
    }

private slots:
    // When a check fails here, Qt Test runs none of the cases, so they can use m_client without
    // testing it.
    void initTestCase()
    {
        QVERIFY(m_engine.load());
        m_client = startClient(m_engine, &m_recorder);
        QVERIFY(m_client);
    }

    // The order matters: loading a world leaves nobody signed in, so the login comes after it, and
    // the recorder is cleared last, once the engine is idle, so that the login's own notices are
    // not taken for a case's answers.
    void init()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(accountWorld(), &error), qPrintable(error));
        // Ends an override such as the 11 that audioTestLevels sets, so the levels come from the
        // world's devices again.
        m_engine.control->setTestMicLevel(-1);
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
    }

    void cleanupTestCase() { m_engine.releaseClient(); }

    // Each case starts without the pictures an earlier one gave the engine.
    void cleanup()
    {
        const QString dir = halvi::test::TestUserFolders::simPictureFolder() + QLatin1Char('/');
        // These are the files that accepted uploads leave behind in this class. A case that stores
        // a picture under another id needs its name added here. Removing a file that does not
        // exist merely returns false, so cases without uploads pass through unharmed.
        for (const QString &file : { QStringLiteral("user/10001.jpg"), QStringLiteral("user/10001.png"),
                 QStringLiteral("room/1.png"), QStringLiteral("room/1_cover.png"), QStringLiteral("mic/10001_11.png"),
                 QStringLiteral("mic/10001_12.png") })
            QFile::remove(dir + file);
    }

    void devicesComeFromTheWorld()
    {
        // The lists come as pointers that the caller must give back through the matching release
        // call; both audio lists share one, the cameras have their own.
        std::vector<std::string> *mics = m_client->getCaptureDeviceList();
        std::vector<std::string> *speakers = m_client->getPlaybackDeviceList();
        std::vector<VideoDeviceRecord *> *cameras = m_client->getVideoDeviceList();
        QVERIFY(mics && speakers && cameras);
        QCOMPARE(mics->size(), size_t(2));
        QCOMPARE(QString::fromStdString(mics->at(1)), QStringLiteral("Headset"));
        QCOMPARE(QString::fromStdString(speakers->at(1)), QStringLiteral("Headphones"));
        QCOMPARE(cameras->size(), size_t(2));
        QCOMPARE(QString::fromUtf8(cameras->at(0)->name), QStringLiteral("Front camera"));
        m_client->releaseAudioDeviceList(mics);
        m_client->releaseAudioDeviceList(speakers);
        m_client->releaseVideoDeviceList(cameras);

        bool ok = false;
        AudioVideoSetting *settings = m_client->getAVSettings(&ok);
        QVERIFY(ok);
        // No device has been chosen in this case, so the setting names the first microphone of the
        // world.
        QCOMPARE(QString::fromStdString(settings->micName), QStringLiteral("Desk microphone"));
        m_client->releaseAVSettings(settings);
    }

    void deviceIndexesAreChecked()
    {
        // The start value -1 is no valid index, so the checks below pass only if the engine really
        // writes the results.
        int32_t mic = -1, speaker = -1, video = -1;
        m_client->setMicDevice(1, "Headset");
        // The world has two microphones, so index 2 is just past the end, and -1 below lies before
        // the first speaker. Refused choices leave the earlier ones standing: microphone 1 and
        // speaker 0.
        m_client->setMicDevice(2, "Nothing");
        m_client->setSpeakerDevice(-1, "Nothing");
        m_client->getDeviceIndexes(&mic, &speaker, &video);
        QCOMPARE(mic, 1);
        QCOMPARE(speaker, 0);
    }

    void profileChanges_data()
    {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<bool>("accepted");
        // The age the record gives after the change: a new date's whole years up to today.
        QTest::addColumn<int>("age");
        // The expected ages are worked out from today's date, so the rows stay right as time
        // passes.
        const QDate today = QDate::currentDate();
        const auto iso = [](const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); };
        // One year is taken off until the birthday is reached: on 2 February 2030 the result is
        // 2030 - 2001 - 1 = 28, and from 3 February it is 29.
        QTest::newRow("a date") << "2001-02-03" << true
                                << today.year() - 2001 - (today < QDate(today.year(), 2, 3) ? 1 : 0);
        // This row and the next sit on either side of a birthday: born exactly thirty years ago
        // gives 30, born one day later still gives 29.
        QTest::newRow("thirty today") << iso(today.addYears(-30)) << true << 30;
        QTest::newRow("thirty tomorrow") << iso(today.addDays(1).addYears(-30)) << true << 29;
        QTest::newRow("born today") << iso(today) << true << 0;
        QTest::newRow("empty clears it") << "" << true << 0;
        // The refused rows expect 28 because that is the age written in the world for this
        // account, which must stay untouched along with the old birth date.
        QTest::newRow("tomorrow") << iso(today.addDays(1)) << false << 28;
        QTest::newRow("not a date") << "abc" << false << 28;
        QTest::newRow("no such day") << "2001-02-30" << false << 28;
    }
    void profileChanges()
    {
        QFETCH(QString, birthDate);
        QFETCH(bool, accepted);
        QFETCH(int, age);
        // Sex, signature, birth date, location.
        QVERIFY(m_client->setUserInfo(1 | 2 | 4 | 16, 0, 0, u"New sign",
            reinterpret_cast<const char16_t *>(birthDate.utf16()), u"Demo", u"Porto"));
        // The call above returns true even for a bad date; the refusal arrives only as the
        // answer's result.
        QCOMPARE(answerOf(C_SAVE_USER_DATA_MSG).result(), accepted ? 0 : GATE_OPERATE_ERROR);
        const UserRecord record = myRecord();
        const NoticeReader reader(&record, int(sizeof record));
        // A change is taken whole or not at all. With "2001-02-30" the signature, sex and location
        // sent along are dropped too, and the record keeps an empty signature, sex 1 and Lisbon.
        QCOMPARE(text16(record, UserRecord::kSignatureOffset, 64), accepted ? QStringLiteral("New sign") : QString());
        QCOMPARE(reader.text8(UserRecord::kBirthDateOffset, 16),
            accepted ? birthDate.toUtf8() : QByteArrayLiteral("1997-04-12"));
        QCOMPARE(reader.value<uint32_t>(UserRecord::kSexOffset), accepted ? 0u : 1u);
        QCOMPARE(text16(record, UserRecord::kLocationOffset, 32), QString(accepted ? "Porto" : "Lisbon"));
        QCOMPARE(reader.value<uint32_t>(UserRecord::kAgeOffset), uint32_t(age));
    }

    void profileNeedsASignedInUser()
    {
        // Loading the world again drops the sign-in that init made.
        m_engine.control->loadWorld(accountWorld());
        QVERIFY(!m_client->setUserInfo(2, 0, 0, u"x", u"", u"", u""));
        // Without this wait an empty recorder would prove nothing, as a notice could still be on
        // its way.
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
    }

    // A set cookie longer than its field shows its whole length in the own record but only the field's bytes.
    void sessionCookieOverrunsTheRecord()
    {
        const QByteArray cookie = QByteArray(600, 'c');
        QVERIFY(m_engine.control->setSessionCookie(cookie));
        const UserRecord record = myRecord();
        const NoticeReader reader(&record, int(sizeof record));
        // The length field can exceed the bytes that are present, so code reading the cookie from
        // the record must cap the length at kCookieMax before it copies.
        QCOMPARE(reader.value<uint32_t>(UserRecord::kCookieLengthOffset), 600u);
        QCOMPARE(reader.bytes(UserRecord::kCookieOffset, UserRecord::kCookieMax), cookie.left(UserRecord::kCookieMax));

        // The reload signs the user out, and with nobody signed in a cookie is refused.
        m_engine.control->loadWorld(accountWorld());
        QVERIFY(!m_engine.control->setSessionCookie(cookie));
    }

    // The rows follow the roles of user 10001 in the world: manager of room 1, owner of room 2,
    // nothing in room 3, and no room 9 at all.
    void releaseMemberZone_data()
    {
        QTest::addColumn<uint>("zoneId");
        QTest::addColumn<int>("result");
        QTest::newRow("a manager leaves") << 1u << 0;
        QTest::newRow("the owner stays") << 2u << GATE_OPERATE_ERROR;
        QTest::newRow("not a member") << 3u << GATE_NO_PERMISSIONS;
        QTest::newRow("no such room") << 9u << IDS_ROOM_NOEXISTED;
    }
    void releaseMemberZone()
    {
        QFETCH(uint, zoneId);
        QFETCH(int, result);
        // The call returns true for each row, even for a room that does not exist; the verdict is
        // in the answer, which also repeats the requested room id.
        QVERIFY(m_client->releaseMemberZone(zoneId, 6));
        const Notice answer = answerOf(C_DELETE_ZONE_MSG);
        QCOMPARE(answer.result(), result);
        QCOMPARE(answer.reader().value<uint32_t>(DeleteZoneAnswer::kZoneIdOffset), zoneId);
        // A successful leave must really remove the role, so the same request made again is now
        // refused for lack of rights. The clear keeps answerOf from finding the first answer,
        // which has the same code.
        if (result == 0) {
            m_recorder.clear();
            QVERIFY(m_client->releaseMemberZone(zoneId, 6));
            QCOMPARE(answerOf(C_DELETE_ZONE_MSG).result(), GATE_NO_PERMISSIONS);
        }
    }

    void audioTestLevels()
    {
        // No test is running yet, so the level is 0 whatever the devices say.
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(0));
        m_client->startAudioTest(0, 1);
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(3));
        // The first argument is the microphone: index 0 gave its testLevel 3, index 1 gives 40.
        // The new test replaces the running one without a stop between them.
        m_client->startAudioTest(1, 0);
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(40));
        // While a test runs, the level set through the control wins over the device's own.
        m_engine.control->setTestMicLevel(11);
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(11));
        m_client->stopAudioTest();
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(0));
        // A device the world does not have starts no test.
        m_client->startAudioTest(2, 0);
        // The level is 0 although the override of 11 is still set, which shows that no test was
        // started.
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(0));
        // Microphone 0 exists, but speaker 2 does not; one bad index is enough to refuse the test.
        m_client->startAudioTest(0, 2);
        QCOMPARE(m_client->getTestMicLevel(), uint16_t(0));
    }

    // The kind selects the file to build and, for the accepted rows, is also the extension
    // expected in the user's record and in the stored file's name.
    void userPictureUploads_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("png") << QByteArray("png") << true;
        QTest::newRow("jpeg") << QByteArray("jpg") << true;
        // This file starts with a real PNG signature followed by 4 MiB of zeros, so a look at its
        // first bytes alone would not refuse it.
        QTest::newRow("4 MiB") << QByteArray("big") << false;
        // The name says PNG but the content does not, so the engine cannot go by the extension.
        QTest::newRow("text named .png") << QByteArray("text") << false;
        QTest::newRow("missing") << QByteArray("missing") << false;
        QTest::newRow("a folder") << QByteArray("folder") << false;
    }
    void userPictureUploads()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, accepted);
        QString path;
        if (kind == "png")
            path = picture("PNG");
        else if (kind == "jpg")
            path = picture("JPG");
        else if (kind == "big")
            path = writeFile("big.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4 * 1024 * 1024, '\0'));
        else if (kind == "text")
            path = writeFile("text.png", "just some text");
        else if (kind == "missing")
            path = m_files.filePath("none.png");
        else
            path = m_files.path();
        // A file the engine will not take is refused by the return value at once, and no notice
        // follows, which is why the code below is 0.
        QCOMPARE(m_client->uploadUserImage(reinterpret_cast<const char16_t *>(path.utf16())), accepted);
        const Notice answer = answerOf(C_USER_IMAGE_MSG);
        if (!accepted) {
            QCOMPARE(answer.code, 0u);
            return;
        }
        QCOMPARE(answer.result(), 0);
        QCOMPARE(answer.reader().value<uint64_t>(UserImageAnswer::kUserIdOffset), uint64_t(10001));
        const UserRecord record = myRecord();
        const NoticeReader reader(&record, int(sizeof record));
        QCOMPARE(reader.text8(UserRecord::kPictureExtOffset, 8), kind);
        QVERIFY(reader.value<uint32_t>(UserRecord::kPictureIdOffset) != 0);
        QVERIFY(QFile::exists(halvi::test::TestUserFolders::simPictureFolder() + QStringLiteral("/user/10001.")
            + QString::fromLatin1(kind)));
    }

    // Here the file is fine in each row and only the user's standing in the room differs, so a
    // refusal comes in the answer and not from the call.
    void roomPictureNeedsTheRoomRight_data()
    {
        QTest::addColumn<uint>("zoneId");
        QTest::addColumn<int>("result");
        QTest::newRow("room manager") << 1u << 0;
        QTest::newRow("visitor") << 3u << GATE_NO_PERMISSIONS;
        QTest::newRow("no such room") << 9u << IDS_ROOM_NOEXISTED;
    }
    void roomPictureNeedsTheRoomRight()
    {
        QFETCH(uint, zoneId);
        QFETCH(int, result);
        const QString path = picture();
        QVERIFY(m_client->uploadRoomImage(zoneId, reinterpret_cast<const char16_t *>(path.utf16())));
        const Notice answer = answerOf(C_ROOM_IMAGE_MSG);
        QCOMPARE(answer.result(), result);
        QCOMPARE(answer.reader().value<uint32_t>(RoomImageAnswer::kZoneIdOffset), zoneId);
        ChannelInfo zone = zeroed<ChannelInfo>();
        // An accepted picture also gives the room a new cover for the public list, made from it, after the answer.
        const QList<uint32_t> codes = m_recorder.codes();
        const Notice cover = m_recorder.first(C_ROOM_COVER_READY_MSG);
        if (result == 0) {
            QVERIFY(m_client->getZoneInfo(zoneId, &zone));
            const QString folder = halvi::test::TestUserFolders::simPictureFolder();
            QVERIFY(QFile::exists(folder + QStringLiteral("/room/%1.png").arg(zoneId)));
            // indexOf gives -1 for a missing code, so this also fails if the cover notice never
            // came.
            QVERIFY(codes.indexOf(C_ROOM_COVER_READY_MSG) > codes.indexOf(C_ROOM_IMAGE_MSG));
            QCOMPARE(cover.result(), 0);
            QCOMPARE(cover.reader().value<uint32_t>(RoomCoverReadyNotice::kZoneIdOffset), zoneId);
            const QImage made(folder + QStringLiteral("/room/%1_cover.png").arg(zoneId));
            // The 20 x 20 upload becomes a 320 x 180 cover. The pixel checked is its centre, and
            // PNG loses no colour, so an exact comparison with red works.
            QCOMPARE(made.size(), QSize(320, 180));
            QCOMPARE(made.pixelColor(160, 90), QColor(Qt::red));
        } else {
            QVERIFY(!codes.contains(C_ROOM_COVER_READY_MSG));
        }
    }

    void micCardPictures_data()
    {
        QTest::addColumn<int>("pictureId");
        QTest::addColumn<bool>("open");
        // Level 7 opens positions 0 and 1.
        QTest::newRow("position 0") << 11 << true;
        QTest::newRow("position 1") << 12 << true;
        QTest::newRow("closed position 2") << 13 << false;
        QTest::newRow("not the user's") << 99 << false;
    }
    void micCardPictures()
    {
        QFETCH(int, pictureId);
        QFETCH(bool, open);
        const QString path = picture();
        // This upload reports 0 or -1, not a bool. For a closed position or a foreign picture id
        // it gives -1 and sends no notice.
        QCOMPARE(
            m_client->uploadMicCardImage(pictureId, reinterpret_cast<const char16_t *>(path.utf16())), open ? 0 : -1);
        const Notice uploaded = answerOf(C_MICARD_UPLOAD_MSG);
        QCOMPARE(uploaded.code, open ? C_MICARD_UPLOAD_MSG : 0u);
        if (open) {
            QCOMPARE(uploaded.result(), 0);
            QCOMPARE(uploaded.reader().value<uint32_t>(MicardPictureAnswer::kPictureOffset), uint32_t(pictureId));
        }
        // Deleting behaves differently from uploading: the call returns true even for a picture
        // the user may not touch, and the answer carries the refusal. No clear is needed before
        // it, as its code differs from the upload's.
        QVERIFY(m_client->deleteMicCardImage(pictureId));
        const Notice deleted = answerOf(C_MICARD_DELETE_MSG);
        QCOMPARE(deleted.result(), open ? 0 : GATE_NO_PERMISSIONS);
        QCOMPARE(deleted.reader().value<uint32_t>(MicardPictureAnswer::kPictureOffset), uint32_t(pictureId));
        if (open) {
            // The deleted place shows no picture.
            MicCardRecord card = zeroed<MicCardRecord>();
            QVERIFY(m_client->getUserLevel(10001, &card));
            // The open pictures are 11 and 12, so the slots are 0 and 1. Each checksum takes four
            // bytes: picture 12 is looked up at kChecksumOffset + 4, and 0 there means no picture.
            const int slot = pictureId - 11;
            QCOMPARE(
                NoticeReader(&card, int(sizeof card)).value<uint32_t>(MicCardRecord::kChecksumOffset + 4 * slot), 0u);
        }
    }

    // A picture the engine cannot store (the file system refuses a file past a size limit, as a full disk does):
    // the upload is refused and the picture kept before stays whole.
    void aFailedStoreKeepsTheOldPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("kept");
        QTest::newRow("own picture") << "user" << uint(C_USER_IMAGE_MSG) << "user/10001.png";
        QTest::newRow("room picture") << "room" << uint(C_ROOM_IMAGE_MSG) << "room/1.png";
        QTest::newRow("mic-card picture") << "mic" << uint(C_MICARD_UPLOAD_MSG) << "mic/10001_11.png";
    }
    void aFailedStoreKeepsTheOldPicture()
    {
        QFETCH(QString, kind);
        QFETCH(uint, code);
        QFETCH(QString, kept);
        // The return values are ignored because the answer notice decides here. The name points
        // into the path's own buffer, so the string must live until the call returns.
        const auto upload = [&](const QString &path) {
            const char16_t *name = reinterpret_cast<const char16_t *>(path.utf16());
            if (kind == QLatin1String("user"))
                m_client->uploadUserImage(name);
            else if (kind == QLatin1String("room"))
                m_client->uploadRoomImage(1, name);
            else
                m_client->uploadMicCardImage(11, name);
        };
        // Stores a small picture first, so there is something to lose. Both uploads are PNG files
        // and therefore aim at the same stored name.
        upload(picture());
        QCOMPARE(answerOf(code).result(), 0);
        const QString stored = halvi::test::TestUserFolders::simPictureFolder() + QLatin1Char('/') + kept;
        const QByteArray before = halvi::test::readBytes(stored);
        QVERIFY(!before.isEmpty());
        // A picture of noise, far larger than the limit.
        QImage noise(200, 200, QImage::Format_RGB32);
        // Random pixels hardly compress: 200 x 200 x 3 is 120,000 bytes of colour, so the file
        // stays far above the limit, where a plain fill would shrink to almost nothing. The OR
        // sets the top byte to full opacity.
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
        }
        const QString large = m_files.filePath(QStringLiteral("large.png"));
        QVERIFY(noise.save(large, "PNG"));
        QVERIFY(QFileInfo(large).size() > 16 * 1024);
        // The first upload's answer has the same code and would otherwise be found again below.
        m_recorder.clear();
        {
            // The block keeps the limit to the upload alone. The large file has to be saved before
            // it, and the limit ends before the answer is awaited, so the case counts on the
            // engine writing the picture during the call.
            halvi::test::FileSizeLimit limit(4096);
            QVERIFY(limit.isValid());
            upload(large);
        }
        // A failed store is reported by an answer, unlike an unreadable picture, which is refused
        // by the call with no notice.
        QCOMPARE(answerOf(code).result(), GATE_OPERATE_ERROR);
        // Comparing all the bytes also catches a file that was cut short or partly overwritten.
        QCOMPARE(halvi::test::readBytes(stored), before);
    }

    void micCardUploadRefusesABadFile()
    {
        const QString path = writeFile("card.png", "not a picture");
        QCOMPARE(m_client->uploadMicCardImage(11, reinterpret_cast<const char16_t *>(path.utf16())), -1);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().isEmpty());
    }

    // The same report is sent twice, and only the reporter's presence in the room changes between
    // the two. The reported user 20001 is in room 1 from the start.
    void reports()
    {
        const QString path = picture();
        const auto *file = reinterpret_cast<const char16_t *>(path.utf16());
        QVERIFY(m_client->sendReport(20001, 1, 3, 1, 1, "spam", file));
        QCOMPARE(answerOf(C_REPORT_MSG).result(), GATE_OPERATE_ERROR); // not in that room
        // In the world, 11 is the serverId of room 1, while the report itself names the room by
        // its zoneId.
        QVERIFY(m_client->enterZone(11, 1, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
        QVERIFY(m_client->sendReport(20001, 1, 3, 1, 1, "spam", file));
        QCOMPARE(answerOf(C_REPORT_MSG).result(), 0);
        const QString text = writeFile("report.png", "text");
        // The attached file must be a real picture; otherwise the call itself returns false, even
        // though the same report was just accepted.
        QVERIFY(!m_client->sendReport(20001, 1, 3, 1, 1, "spam", reinterpret_cast<const char16_t *>(text.utf16())));
    }

    void cameraPreview()
    {
        // The world has cameras 0 and 1, so index 2 is refused by the call.
        QVERIFY(!m_client->startVideoCapture(2, 200, 77));
        QVERIFY(m_client->startVideoCapture(0, 200, 77));
        // Waits for two frames, which shows that the capture keeps sending and does not stop after
        // the first.
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder.frames().size() >= 2, kWait);
        QCOMPARE(m_recorder.frames().first().width, 16);
        m_client->stopVideoCapture();
        QCOMPARE(framesBeforeMarker(), 0);
        // A camera without frames sends none.
        QVERIFY(m_client->startVideoCapture(1, 200, 77));
        // Starting this camera succeeds although it has no video entry, so only the frame count
        // shows the difference.
        QCOMPARE(framesBeforeMarker(), 0);
        m_client->stopVideoCapture();
    }
};

// The .moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
HALVI_TEST_MAIN(tst_SimAccount)
#include "tst_SimAccount.moc"
