#pragma once

// The room the private chat suites run in: the room suites' world with Mira as a woman owner (identity 16), the
// room view routing the engine's chat notices to the private chat manager, and helpers for private messages
// and the open chat windows.

#include "room/RoomTestWorld.h"
#include "chat/privatechat_widget.h"
#include "chat/privatechatmgr.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/sim/SimNotices.h"
#include "framework/wndManager.h"
#include "support/PageHarness.h"
#include "app/CLogManager.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace pmtest {

using namespace roomtest;
using halvi::test::PageHarness;

inline QString pmWorld()
{
    QString json = world();
    json.replace(QStringLiteral("{\"userId\": 10001, \"identity\": 6}"),
        QStringLiteral("{\"userId\": 10001, \"identity\": 6}, {\"userId\": 20001, \"identity\": 16}"));
    return json;
}

// A private message from the sender to me, as the engine sends it.
inline zelsim::SimNotice privateNotice(uint64_t sender, const QString &name, const QString &text)
{
    zelsim::ChatFields chat;
    chat.senderName = name;
    chat.senderId = sender;
    chat.receiverId = kMe;
    chat.colour = 0x00545342;
    chat.text = text;
    chat.zoneId = kZone;
    chat.groupId = kLobby;
    return zelsim::chatNotice(chat);
}

inline ChatMsgInfoEx privateRecord(uint64_t sender, const QString &name, const QString &text)
{
    const QByteArray block = privateNotice(sender, name, text).toBlock();
    ChatMsgInfoEx record;
    std::memcpy(record.bytes, block.constData() + 8, sizeof record.bytes);
    return record;
}

inline privatechatmgr *manager()
{
    return privatechatmgr::instance();
}

// Every private chat window that is open now.
inline QList<privatechat_widget *> chatWindows()
{
    QList<privatechat_widget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *chat = qobject_cast<privatechat_widget *>(widget);
        if (chat && chat->isVisible())
            found.append(chat);
    }
    return found;
}

// Closes every chat window and lets them go.
inline void closeChatWindows()
{
    for (privatechat_widget *chat : chatWindows())
        chat->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The texts of the messages a chat window's page shows, in order.
inline QStringList shownBodies(PageHarness &page)
{
    return page.eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#messages .message .body'),"
                                    " function (e) { return e.textContent; })"))
        .toStringList();
}

// Waits until the window's page is loaded and its scripts ran.
inline bool pageReady(privatechat_widget *chat, PageHarness &page)
{
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"))
        && QTest::qWaitFor([chat] { return chat->isPageReady(); }, kWait);
}

using ChatHost = roomtest::NoticeHost;

// Opens a window with Mira through the user menu, waits for its page and records what the window calls there;
// null when that failed.
inline privatechat_widget *openMira(std::unique_ptr<PageHarness> &page)
{
    manager()->talkwith(kMira);
    privatechat_widget *chat = manager()->window(kMira);
    if (!chat)
        return nullptr;
    page = std::make_unique<PageHarness>(chat->webView());
    if (!pageReady(chat, *page) || !page->record(QStringLiteral("on_recv_msg"))
        || !page->record(QStringLiteral("on_enable_btn")))
        return nullptr;
    return chat;
}

// Each test starts signed in, in the lobby, with a room view that routes the engine's chat notices.
inline ChatHost *enterRoom()
{
    if (!EngineFixture::loadWorld(pmWorld()) || !EngineFixture::signIn())
        return nullptr;
    auto *host = new ChatHost;
    AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("ChatHost"), host);
    if (!enterZone())
        return nullptr;
    EngineFixture::engine()->clearCallLog();
    return host;
}

// Closes the windows, drops what waits and lets the room view go.
inline bool leaveRoom()
{
    closeChatWindows();
    manager()->clearpending();
    const bool idle = EngineFixture::waitIdle();
    AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("ChatHost"), true);
    return idle;
}

} // namespace pmtest
