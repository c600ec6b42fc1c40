/*
 * Checks which picture an identity and gender give, and how BroadcastInfo::make joins a zone, a
 * message and the sender's room record into one broadcast. The picture is tested from a table, the
 * joining with records built by hand, including one whose name fills it to the end and a missing
 * one. The tests share no state, so their order does not matter.
 */
#include "support/TestMain.h"

#include "BroadcastTestRecords.h"

#include "shell/popups/BroadcastInfo.h"
#include "shell/popups/BroadcastMsg.h"

#include <QtTest>

class tst_BroadcastInfo : public QObject
{
    Q_OBJECT

private slots:
    void identityImage_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<uint>("gender");
        QTest::addColumn<QString>("picture");
        QTest::newRow("4, gender set") << 4u << 1u << "1_09.png";
        QTest::newRow("4, gender 0") << 4u << 0u << "1_10.png";
        QTest::newRow("6") << 6u << 1u << "1_07.png";
        QTest::newRow("8, gender 0") << 8u << 0u << "1_06.png";
        // Gender is tested against 0, not against 1: 2 gives 1_03.png here, while 0 gives 1_04.png
        // for the same identity in the test of make below.
        QTest::newRow("16") << 16u << 2u << "1_03.png";
        QTest::newRow("128, gender 0") << 128u << 0u << "1_02.png";
        QTest::newRow("128") << 128u << 1u << "1_01.png";
        // Identities without a picture give an empty string, not a default picture.
        QTest::newRow("visitor") << 0u << 1u << "";
        QTest::newRow("1") << 1u << 1u << "";
        QTest::newRow("2") << 2u << 1u << "";
        QTest::newRow("3") << 3u << 0u << "";
    }

    void identityImage()
    {
        QFETCH(uint, identity);
        QFETCH(uint, gender);
        QTEST(BroadcastInfo::identityImage(identity, gender), "picture");
    }

    void madeFromTheMessageAndItsSender()
    {
        const UserRoomInfo sender = broadcasttest::roomUser(42, QStringLiteral("Mira"), 16, 0);
        const BroadcastMsg msg { QStringLiteral("Hello room"), 1234u, 42u };
        const BroadcastInfo info = BroadcastInfo::make(7, msg, &sender);
        QCOMPARE(info.zoneId, 7ull);
        QCOMPARE(info.senderId, 42ull);
        QCOMPARE(info.senderName, QStringLiteral("Mira"));
        QCOMPARE(info.identity, 16u);
        QCOMPARE(info.gender, 0u);
        QCOMPARE(info.content, QStringLiteral("Hello room"));
        QCOMPARE(info.time, 1234u);
        QCOMPARE(info.identityImage(), QStringLiteral("1_04.png"));
    }

    void aNameWithoutTerminatorEndsWithTheRecord()
    {
        UserRoomInfo sender = broadcasttest::roomUser(42, QString());
        // The name starts at byte 88 with two bytes per character, low byte first, so 'a' is
        // written as 0x61, 0x00. The loop fills whole pairs up to the end and leaves no zero
        // character to stop at.
        for (int offset = 88; offset + 1 < int(sizeof sender); offset += 2) {
            sender.bytes[offset] = 'a';
            sender.bytes[offset + 1] = 0;
        }
        const BroadcastInfo info = BroadcastInfo::make(7, BroadcastMsg { QString(), 0, 42 }, &sender);
        // One character per pair: a record of 152 bytes, for example, would give (152 - 88) / 2 =
        // 32 letters.
        QCOMPARE(info.senderName, QString((int(sizeof sender) - 88) / 2, QLatin1Char('a')));
    }

    void withoutASenderRecordTheSenderFieldsStayEmpty()
    {
        // The sender's id is still 42 because it comes from the message; name, identity and gender
        // need the record.
        const BroadcastInfo info = BroadcastInfo::make(7, BroadcastMsg { QStringLiteral("x"), 5, 42 }, nullptr);
        QCOMPARE(info.senderId, 42ull);
        QVERIFY(info.senderName.isEmpty());
        QCOMPARE(info.identity, 0u);
        QVERIFY(info.identityImage().isEmpty());
    }
};

HALVI_TEST_MAIN(tst_BroadcastInfo)
#include "tst_BroadcastInfo.moc"
