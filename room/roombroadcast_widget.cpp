#include "room/roombroadcast_widget.h"

#include "chat/ChatSanitizer.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "zelui/ScreenLookup.h"
#include "zelui/UIRichEdit.h"

#include <QCloseEvent>

#include <utility>
#include <vector>

roombroadcast_widget::roombroadcast_widget(QWidget *parent)
    : QWnd(parent)
    , m_entry(new GroupEntryRequest(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("roombroadcast_widget"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_view = PageDialog::setupChatWindow(
        this, nullptr, QSize(kWidth, kHeight), QStringLiteral("roomradio"), [this] { on_webcompleted(); });
    setWindowIconPt(QPoint(10, 3));

    m_input = PageDialog::addInputBox(m_view, QRect(8, 150, 536, 140), 1);
    m_input->set_height_rang(140, 140);
    // The box takes what is typed whole: a text past the broadcast's limit is refused with a word when it is
    // sent, never cut short while it is typed.
    m_input->limit_text(0);

    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("bordercastAlert")));
    connect(m_input, &UIRichEdit::envalue, this, &roombroadcast_widget::envalue_js);
}

roombroadcast_widget::~roombroadcast_widget() = default;

void roombroadcast_widget::setRoomInfo(uint64_t groupId, const QString &groupName)
{
    m_groupId = groupId;
    m_groupName = groupName;
    setCapital(GetString(QStringLiteral("IDS_SEND_ROOM_BROADCASET")));
}

QVariant roombroadcast_widget::getroomname()
{
    return m_groupName;
}

void roombroadcast_widget::on_webcompleted()
{ }

void roombroadcast_widget::setCaption(QString caption)
{
    setCapital(caption);
}

void roombroadcast_widget::show()
{
    if (isVisible()) {
        raise();
        return;
    }
    // Over the screen of the window it belongs to; one of its own opens on the primary screen.
    const QRect area = ScreenLookup::areaOf(parentWidget());
    if (!area.isEmpty()) {
        const int right = area.left() + area.width() - 1;
        const int bottom = area.top() + area.height() - 1;
        move((area.left() + right) / 2 - width() / 2, (area.top() + bottom) / 2 - height() / 2);
    }
    QWnd::show();
}

void roombroadcast_widget::sendmsg(int range, QString identity, QString msg)
{
    if (identity.isEmpty() || msg.isEmpty())
        return;
    if (msg.size() > kMaxUnits) {
        if (wndManager *windows = registry())
            windows->showMessageBox(this, GetString(QStringLiteral("IDS_BROADCAST_MAXLEN")),
                GetString(QStringLiteral("IDS_TIPS")), 1, 0, false, 318, 143, QString(), QString(), 0);
        return;
    }
    uint64_t target = 0;
    if (range == 1)
        target = m_groupId;
    else if (range != 0)
        return;
    // One byte per part, empty parts and text included (they read 0): the engine counts the parts.
    std::vector<char> identities;
    for (const QString &part : identity.split(QLatin1Char(',')))
        identities.push_back(char(uint8_t(part.toInt() & 0xFF)));
    if (ZelAudioClientApp *engine = clientApp()) {
        engine->sendBoardMessage(msg.toStdU16String(), target, int32_t(identities.size()), identities.data());
        m_sentText = msg;
    }
}

void roombroadcast_widget::sendAnswered(bool accepted)
{
    const QString sent = std::exchange(m_sentText, QString());
    // Emptied only once the engine took it, so a refused broadcast is never lost and a sent one is not sent twice.
    if (accepted && !sent.isEmpty() && m_input->text() == sent)
        m_input->set_text(QString());
}

QVariant roombroadcast_widget::envalue_js(QString script)
{
    return m_view->EnvalueJs(script);
}

void roombroadcast_widget::enter_another_group(QString zid, QString groupid, uint type)
{
    m_entry->request(zid, groupid, type);
}

QVariant roombroadcast_widget::auto_detect_url(QString urls)
{
    return ChatSanitizer::sanitizeForApp(urls, ChatSanitizer::Boundary::Chat);
}

void roombroadcast_widget::closeEvent(QCloseEvent *e)
{
    m_entry->cancel();
    emit broadcastwidgetclose(this);
    e->accept();
}
