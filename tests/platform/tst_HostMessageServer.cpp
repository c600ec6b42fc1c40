/*
 * Drives HostMessageServer over real local sockets, mostly with separate peer processes at the
 * other end, because the server decides by process parentage whom it serves. A test steers a peer
 * with text commands such as send, raw, window and quit, and reads its answers as lines such as
 * SENT, RECV and DISCONNECTED, while signal spies record the server's side. The peer id from
 * peerConnected ties later signals and calls to one connection. All tests share one server that
 * init opens and cleanup closes, and spies have to exist before the peer starts or its signals are
 * lost. The closing tests check how a parent process id is found, without using a socket.
 */
#include "support/TestMain.h"

#include "HostMessagePeerProcess.h"
#include "platform/HostMessageClient.h"
#include "platform/HostMessageFrame.h"
#include "platform/HostMessageServer.h"
#include "platform/PeerProcessCheck.h"
#include "platform/UserRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Builds a frame by hand: a header of 8 bytes, type then length, both little-endian, followed by
// the payload. The announced length is independent of the payload so that a frame can lie:
// rawFrame(1004, 100, ten bytes) promises 100 bytes and carries 10.
QByteArray rawFrame(quint32 type, quint32 announcedLength, const QByteArray &payload)
{
    QByteArray frame(8, '\0');
    qToLittleEndian<quint32>(type, frame.data());
    qToLittleEndian<quint32>(announcedLength, frame.data() + 4);
    return frame + payload;
}

// Every byte value, repeated to the size.
QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    // Since 7 is odd, 256 steps in a row give each byte value once, and i / 256 shifts the next
    // block by one: byte 0 is 0, byte 1 is 7 and byte 256 is 1. A lost or doubled block of 256
    // bytes therefore shows in the comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Gives the permission bits without the file type, or -1 on failure, which no real mode equals.
// lstat looks at a link itself, not at its target.
int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class tst_HostMessageServer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Checked first so that an absent helper program fails here, with a clear cause, and not
        // later as a peer that does not connect.
        QVERIFY(QFileInfo::exists(HostMessagePeerProcess::program()));
        QVERIFY(m_server.listen(QStringLiteral("channel-test")));
    }
    // Qt Test runs this after a failed test as well, so the next init starts from a closed server.
    void cleanup() { m_server.close(); }

    void framesRoundTripWithAChild_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        // Zero bytes at both ends: handling the payload as a C string would lose it.
        QTest::newRow("quit literal") << QByteArray::fromHex("000000057175697400");
        // Larger than a socket buffer: both ends must read it in pieces and wait for it to leave.
        QTest::newRow("512 KiB") << patterned(512 * 1024);
        // Exactly the maximum must still pass in both directions; one byte more is refused, as
        // badFramesDropOnlyThatPeer and refusedSends check.
        QTest::newRow("largest allowed") << patterned(int(HostMessageFrame::kMaxPayload));
    }
    void framesRoundTripWithAChild()
    {
        QFETCH(QByteArray, payload);
        QSignalSpy connected(&m_server, &HostMessageServer::peerConnected);
        QSignalSpy received(&m_server, &HostMessageServer::messageReceived);
        HostMessagePeerProcess peer;
        QVERIFY(peer.start(m_server.fullServerName(), { QStringLiteral("--window"), QStringLiteral("4660") }));
        QTRY_COMPARE(connected.size(), 1);
        const quint64 peerId = connected.at(0).at(0).toULongLong();
        QCOMPARE(connected.at(0).at(1).toLongLong(), peer.processId());
        QCOMPARE(m_server.peerProcessId(peerId), peer.processId());

        // Commands are lines of text, so the payload travels to the helper as hex; raw bytes could
        // contain a line break or a zero.
        peer.command("send 1007 " + payload.toHex());
        QCOMPARE(peer.waitForLine("SENT"), QByteArray("SENT 1007"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toULongLong(), peerId);
        QCOMPARE(received.at(0).at(1).toUInt(), 1007u);
        QCOMPARE(received.at(0).at(2).toByteArray(), payload);

        // The window id the host announced leads back to it.
        QTRY_COMPARE(m_server.peerOfWindow(4660), peerId);
        QVERIFY(m_server.sendMessage(peerId, 6, payload));
        // For the empty payload the expected line is "RECV 6 " with its final space.
        QCOMPARE(peer.waitForLine("RECV"), "RECV 6 " + payload.toHex());
    }

    void messagesKeepTheirOrder()
    {
        QSignalSpy received(&m_server, &HostMessageServer::messageReceived);
        HostMessagePeerProcess peer;
        QVERIFY(peer.start(m_server.fullServerName()));
        // Each type has its own length and letter: type 1 carries "b" and type 5 carries "fffff".
        // Frames that were swapped, joined or cut would not match.
        for (int type = 1; type <= 5; ++type)
            peer.command("send " + QByteArray::number(type) + ' ' + QByteArray(type, char('a' + type)).toHex());
        QTRY_COMPARE(received.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(received.at(i).at(1).toUInt(), uint(i + 1));
            QCOMPARE(received.at(i).at(2).toByteArray(), QByteArray(i + 1, char('a' + i + 1)));
        }
        // The five messages have arrived, so the peer is known to be in the list; on an empty list
        // value(0) would give 0.
        const quint64 peerId = m_server.peers().value(0);
        // All three are sent before any answer is read, so the frames may reach the peer together
        // and it has to separate them.
        for (quint32 type = 1002; type <= 1004; ++type)
            QVERIFY(m_server.sendMessage(peerId, type, QByteArray::number(type)));
        for (quint32 type = 1002; type <= 1004; ++type)
            QCOMPARE(
                peer.waitForLine("RECV"), "RECV " + QByteArray::number(type) + ' ' + QByteArray::number(type).toHex());
    }

    // The test process itself is no child of itself.
    void thisProcessIsRefused()
    {
        QSignalSpy refused(&m_server, &HostMessageServer::connectionRefused);
        QSignalSpy connected(&m_server, &HostMessageServer::peerConnected);
        HostMessageClient client;
        QSignalSpy ended(&client, &HostMessageClient::disconnected);
        // This client lives in the test process, so the process id the server sees for the
        // connection is the server's own.
        client.connectToServer(m_server.fullServerName());
        QTRY_COMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).toLongLong(), qint64(::getpid()));
        // The client learns of the refusal as a connection that ends, so the test waits for
        // disconnected.
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!client.isConnected());
        QCOMPARE(connected.size(), 0);
        QCOMPARE(m_server.peerCount(), 0);
    }

    // A child of a child is not the client's own host program.
    void grandchildIsRefusedAndChildrenStillServed()
    {
        QSignalSpy refused(&m_server, &HostMessageServer::connectionRefused);
        QSignalSpy connected(&m_server, &HostMessageServer::peerConnected);
        HostMessagePeerProcess grandchild;
        QVERIFY(grandchild.startAsGrandchild(m_server.fullServerName()));
        // This line tells that the server has already turned the peer away, so the count below is
        // compared without a retry.
        QVERIFY(!grandchild.waitForLine("DISCONNECTED").isEmpty());
        QCOMPARE(refused.size(), 1);
        const qint64 refusedId = refused.at(0).at(0).toLongLong();
        QVERIFY(refusedId > 0);
        // The id reported must belong to the process that connected, not to the one in between
        // that this test started.
        QVERIFY(refusedId != grandchild.processId());
        QCOMPARE(connected.size(), 0);

        // A refusal must not disturb the listening server: a direct child that comes afterwards is
        // served as usual.
        HostMessagePeerProcess child;
        QVERIFY(child.start(m_server.fullServerName()));
        QTRY_COMPARE(connected.size(), 1);
        QVERIFY(m_server.sendMessage(connected.at(0).at(0).toULongLong(), 11, QByteArray(1, '\1')));
        QCOMPARE(child.waitForLine("RECV"), QByteArray("RECV 11 01"));
    }

    void badFramesDropOnlyThatPeer_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("quitAfter");
        // Comes ahead of each bad frame, so every row also proves that a whole frame is delivered
        // before the peer is dropped.
        const QByteArray good = rawFrame(1003, 3, "abc");
        QTest::newRow("one byte above the maximum")
            << good + rawFrame(1004, HostMessageFrame::kMaxPayload + 1, "x") << false;
        // Read as a signed 32-bit number this length is -1, and adding the 8 header bytes in 32
        // bits wraps round to 7; either would slip past a plain check against the maximum.
        QTest::newRow("largest length") << good + rawFrame(1004, 0xFFFFFFFFu, QByteArray()) << false;
        // The frame is complete and far below the maximum, so what must get it refused is the size
        // rule of this one type.
        QTest::newRow("window announcement too short")
            << good + rawFrame(HostMessageFrame::kWindowIdType, 4, "\1\2\3\4") << false;
        QTest::newRow("window announcement too long")
            << good + rawFrame(HostMessageFrame::kWindowIdType, 9, QByteArray(9, '\1')) << false;
        // 90 of the 100 announced bytes do not come and the peer stays connected, so the frame
        // timeout has to end it.
        QTest::newRow("frame left unfinished") << good + rawFrame(1004, 100, QByteArray(10, 'x')) << false;
        // Three of the 8 header bytes: EC 03 00 starts the little-endian form of 1004, which is
        // 0x3EC. The timeout must also cover a frame whose length is not known yet.
        QTest::newRow("header left unfinished") << good + QByteArray("\xEC\x03\x00", 3) << false;
        // Same bytes as in the unfinished frame above, but here the peer goes away, so the stream
        // ends in the middle of a frame.
        QTest::newRow("connection ends inside a frame") << good + rawFrame(1004, 100, QByteArray(10, 'x')) << true;
    }
    void badFramesDropOnlyThatPeer()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, quitAfter);
        // Kept short so that the unfinished rows end soon. The server object is shared, and
        // nothing in this class sets the value back.
        m_server.setFrameTimeout(300);
        QSignalSpy connected(&m_server, &HostMessageServer::peerConnected);
        QSignalSpy received(&m_server, &HostMessageServer::messageReceived);
        QSignalSpy dropped(&m_server, &HostMessageServer::peerDropped);
        QSignalSpy gone(&m_server, &HostMessageServer::peerDisconnected);

        HostMessagePeerProcess good;
        QVERIFY(good.start(m_server.fullServerName()));
        // Waiting here before the second peer starts fixes the order in the spy: entry 0 is the
        // good peer and entry 1 the bad one.
        QTRY_COMPARE(connected.size(), 1);
        const quint64 goodId = connected.at(0).at(0).toULongLong();
        HostMessagePeerProcess bad;
        QVERIFY(bad.start(m_server.fullServerName(), { QStringLiteral("--raw") }));
        QTRY_COMPARE(connected.size(), 2);
        const quint64 badId = connected.at(1).at(0).toULongLong();

        bad.command("raw " + stream.toHex());
        if (quitAfter) {
            // The bytes must be written before the peer is told to quit, or the server might see a
            // connection that ends without the bad frame.
            QVERIFY(!bad.waitForLine("WROTE").isEmpty());
            bad.command("quit");
        } else {
            QVERIFY(!bad.waitForLine("DISCONNECTED").isEmpty());
        }
        QTRY_COMPARE(dropped.size(), 1);
        QCOMPARE(dropped.at(0).at(0).toULongLong(), badId);
        // A dropped peer is reported by both signals, and each must name the bad peer.
        QTRY_COMPARE(gone.size(), 1);
        QCOMPARE(gone.at(0).at(0).toULongLong(), badId);
        // The whole frame before the bad one was still delivered.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toULongLong(), badId);
        QCOMPARE(received.at(0).at(2).toByteArray(), QByteArray("abc"));

        QCOMPARE(m_server.peers(), QList<quint64> { goodId });
        QVERIFY(m_server.sendMessage(goodId, 4, "ok"));
        QCOMPARE(good.waitForLine("RECV"), "RECV 4 " + QByteArray("ok").toHex());
        // Sending to the good peer worked above; this checks the other direction, so its
        // connection is proven whole both ways.
        good.command("send 1005 00");
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).toULongLong(), goodId);
    }

    void windowIdsMapToTheirPeer()
    {
        QSignalSpy connected(&m_server, &HostMessageServer::peerConnected);
        HostMessagePeerProcess first;
        QVERIFY(first.start(m_server.fullServerName(), { QStringLiteral("--window"), QStringLiteral("100") }));
        HostMessagePeerProcess second;
        QVERIFY(second.start(m_server.fullServerName(), { QStringLiteral("--window"), QStringLiteral("200") }));
        QTRY_COMPARE(connected.size(), 2);
        const quint64 firstId = connected.at(0).at(0).toULongLong();
        const quint64 secondId = connected.at(1).at(0).toULongLong();
        // The announcement is a message of its own that can arrive after peerConnected, hence the
        // retry.
        QTRY_COMPARE(m_server.peerOfWindow(100), firstId);
        QTRY_COMPARE(m_server.peerOfWindow(200), secondId);

        // A window id held by a connected peer is not taken over by another; the claim changes nothing.
        QSignalSpy received(&m_server, &HostMessageServer::messageReceived);
        second.command("window 100");
        // Serves as a marker: frames from one peer are handled in order, so once this message
        // arrives the claim before it has been dealt with and the map can be compared without
        // waiting.
        second.command("send 1 00");
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(m_server.peerOfWindow(100), firstId);
        QCOMPARE(m_server.peerOfWindow(200), secondId);

        // A new announcement replaces the peer's own, and a peer that leaves takes its id with it.
        first.command("window 300");
        QTRY_COMPARE(m_server.peerOfWindow(300), firstId);
        // 0 stands for no peer: the old id is released as soon as the new one is taken.
        QCOMPARE(m_server.peerOfWindow(100), 0u);
        first.command("quit");
        QVERIFY(first.waitForExit());
        QTRY_COMPARE(m_server.peerOfWindow(300), 0u);
        QCOMPARE(m_server.peerOfWindow(0), 0u);
    }

    void refusedSends()
    {
        QSignalSpy connected(&m_server, &HostMessageServer::peerConnected);
        HostMessagePeerProcess peer;
        QVERIFY(peer.start(m_server.fullServerName()));
        QTRY_COMPARE(connected.size(), 1);
        const quint64 peerId = connected.at(0).at(0).toULongLong();
        // One peer is connected, so the next number belongs to nobody.
        QVERIFY(!m_server.sendMessage(peerId + 1, 6, "x"));
        // The payload has a length of 8, neither the 4 nor the 9 bytes refused from a peer, so it
        // is the type that must stop this send.
        QVERIFY(!m_server.sendMessage(peerId, HostMessageFrame::kWindowIdType, QByteArray(8, '\0')));
        QVERIFY(!m_server.sendMessage(peerId, 6, QByteArray(int(HostMessageFrame::kMaxPayload) + 1, 'x')));
        // Nothing of the refused sends reached the peer: the next thing it hears is this.
        QVERIFY(m_server.sendMessage(peerId, 9, "y"));
        QCOMPARE(peer.nextLine(), "RECV 9 " + QByteArray("y").toHex());

        peer.command("quit");
        QVERIFY(peer.waitForExit());
        // waitForExit tells of the process, while the server hears of it through its socket,
        // perhaps a little later.
        QTRY_COMPARE(m_server.peerCount(), 0);
        QVERIFY(!m_server.sendMessage(peerId, 6, "x"));

        HostMessageClient client;
        // This client has not been connected to anything, so sending must report failure.
        QVERIFY(!client.sendMessage(6, "x"));
    }

    void socketLivesInThePrivateFolder()
    {
        // Closed so that the listen below has to prepare the folder again, after its mode has been
        // changed.
        m_server.close();
        const QString folder = UserRuntimeFolder::path();
        QVERIFY(!folder.isEmpty());
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
        // Read and execute for others add 05 to the 0700 the folder had, which proves that it
        // really was opened up before listen has to close it again.
        QCOMPARE(modeOf(folder), 0705);
        QVERIFY(m_server.listen(QStringLiteral("private")));
        QCOMPARE(QFileInfo(m_server.fullServerName()).absolutePath(), folder);
        QCOMPARE(modeOf(folder), 0700);
    }

    // A socket file left by a client that died is taken over; one whose server still runs is not.
    void staleSocketIsReplacedLiveOneIsNot()
    {
        // Has to be the very path the server derives from the name "stale"; the comparison of
        // fullServerName below confirms it.
        const QString path = UserRuntimeFolder::filePath(QStringLiteral("stale"), ".sock");
        // Leaves a socket file without a server: bind creates the file, listen is not called, and
        // closing the descriptor does not delete it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        // Strictly less, so that a zero byte remains after the copied path; the empty braces above
        // have already filled the address with zeros.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));

        HostMessageServer stale;
        QVERIFY(stale.listen(QStringLiteral("stale")));
        QCOMPARE(stale.fullServerName(), path);

        HostMessageServer second;
        QVERIFY(!second.listen(QStringLiteral("stale")));
        // The failed attempt must not have stopped the server that holds the name.
        QVERIFY(stale.isListening());
    }

    void parentFromStatRecord_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("parent");
        QTest::newRow("plain") << QByteArray("4242 (HalviLive) S 17 4242 4242 0 -1 4194560\n") << qint64(17);
        QTest::newRow("name with spaces") << QByteArray("9 (Halvi Live x) R 1 9 9 0") << qint64(1);
        // The process name here is "a) S 666 (b", so the fields start after the last closing
        // bracket, which gives 31; stopping at the first one would give 666.
        QTest::newRow("name that fakes the fields") << QByteArray("9 (a) S 666 (b) S 31 9 9") << qint64(31);
        QTest::newRow("name ending in a bracket") << QByteArray("9 (x)) Z 5 0") << qint64(5);
        QTest::newRow("name with a line break") << QByteArray("9 (x\ny) S 12 0") << qint64(12);
        QTest::newRow("cut after the state") << QByteArray("9 (x) S") << qint64(-1);
        // The field must be a number as a whole: reading just the leading digits would give 1.
        QTest::newRow("parent not a number") << QByteArray("9 (x) S 1a 0") << qint64(-1);
        QTest::newRow("parent negative") << QByteArray("9 (x) S -1 0") << qint64(-1);
        // The state is a single letter, so a longer word means that the fields are not where they
        // are expected, and the 4 must not be used.
        QTest::newRow("state too long") << QByteArray("9 (x) SS 4 0") << qint64(-1);
        QTest::newRow("no brackets") << QByteArray("9 x S 4 0") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void parentFromStatRecord()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, parent);
        QCOMPARE(PeerProcessCheck::parentProcessIdFromStat(stat), parent);
    }

    void parentOfARealProcess()
    {
        // getppid asks the system directly and so gives an independent answer to compare with.
        QCOMPARE(PeerProcessCheck::parentProcessId(::getpid()), qint64(::getppid()));
        // Zero and negative numbers name no single process, so they give the same -1 as an
        // unreadable record.
        QCOMPARE(PeerProcessCheck::parentProcessId(0), qint64(-1));
        QCOMPARE(PeerProcessCheck::parentProcessId(-5), qint64(-1));
    }

private:
    HostMessageServer m_server;
};

HALVI_TEST_MAIN(tst_HostMessageServer)
#include "tst_HostMessageServer.moc"
