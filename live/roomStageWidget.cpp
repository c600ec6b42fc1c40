/*
 * Carries chat between the room and the stage page. Incoming lines enter through recv_msg and
 * leave as the signal on_recv_msg, while the page's own messages enter through send_msg and go to
 * the shared chat rules together with m_send, the view's send state. The constructor registers the
 * script objects, and loadFinished adds them again for a loaded local page.
 */
#include "live/roomStageWidget.h"

#include "chat/ChatSanitizer.h"
#include "framework/AppClock.h"
#include "framework/WebPluginFactory.h"
#include "live/showStageLogic.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

constexpr const char *kInfoColour = "#6d9495";
constexpr const char *kStageObject = "StageInit";
constexpr const char *kBridgeObject = "ShowStage";

} // namespace

roomStageWidget::roomStageWidget(QWidget *parent)
    : cusWebCtrl(parent)
    , m_frame(page()->mainFrame())
{
    // Created in the body, not in the initialiser list: m_bridge is declared before m_frame, so
    // its initialiser would read m_frame before it is set.
    m_bridge = new showStageLogic(m_frame, this);
    addJsObject(QLatin1String(kStageObject), this);
    addJsObject(QLatin1String(kBridgeObject), m_bridge);
    settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings()->setAttribute(QWebSettings::PluginsEnabled, true);
    page()->setPluginFactory(WebPluginFactory::instance());
}

void roomStageWidget::recv_msg(uint type, const QString &content)
{
    if (type != 0) {
        emit on_recv_msg(type, content);
        return;
    }
    // Another user's markup becomes the sanitiser's: the page may show the body as markup.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(content.toLatin1()));
    // Text that does not decode to a JSON object, empty text included, is dropped without a
    // signal.
    if (!doc.isObject())
        return;
    QJsonObject message = doc.object();
    // Only the body is replaced; the other properties stay as they came. A missing or non-string
    // body reaches the sanitiser as an empty string.
    message.insert(QStringLiteral("content"),
        ChatSanitizer::sanitizeForApp(message.value(QLatin1String("content")).toString()));
    // Encoded again the way it arrived: {"content":"hi"} travels as
    // %7B%22content%22%3A%22hi%22%7D, which is plain ASCII, so the Latin-1 conversion loses
    // nothing.
    const QByteArray compact = QJsonDocument(message).toJson(QJsonDocument::Compact);
    emit on_recv_msg(type, QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(compact))));
}

void roomStageWidget::setLogicFlag(bool flag)
{
    m_bridge->setLogicFlag(flag);
}

bool roomStageWidget::logicFlag() const
{
    return m_bridge->logicFlag();
}

void roomStageWidget::loadFinished()
{
    // A document that is not one of the client's pages never gets the objects, whoever asks.
    if (!isLocalPage(m_frame->url()))
        return;
    // A newly loaded document has a fresh window object, so both names must be set again or the
    // page's scripts would not find them.
    m_frame->addToJavaScriptWindowObject(QLatin1String(kStageObject), this);
    m_frame->addToJavaScriptWindowObject(QLatin1String(kBridgeObject), m_bridge);
}

void roomStageWidget::markEntered()
{
    m_send.enterTick = AppClock::tickCount();
}

void roomStageWidget::setUserId(qulonglong userid)
{
    Q_UNUSED(userid)
}

void roomStageWidget::setToken(uint token)
{
    Q_UNUSED(token)
}

void roomStageWidget::setChannel(uint channel)
{
    Q_UNUSED(channel)
}

void roomStageWidget::setCookiesVersion(uint cookiesversion)
{
    Q_UNUSED(cookiesversion)
}

void roomStageWidget::setCookiesData(QString cookiesdata)
{
    Q_UNUSED(cookiesdata)
}

void roomStageWidget::startLogin()
{ }

void roomStageWidget::setServerIp(QString ip)
{
    Q_UNUSED(ip)
}

void roomStageWidget::setServerPort(quint16 port)
{
    Q_UNUSED(port)
}

bool roomStageWidget::send_msg(QString content)
{
    QString refusal;
    const ChatSendRules::Outcome outcome
        = ChatSendRules::send(content, QString(), ChatSendRules::stageOptions(), 0, 0, m_send, &refusal);
    // Only a refusal adds a tip line; any outcome other than Sent still returns false.
    if (outcome == ChatSendRules::Outcome::Refused)
        emit Chat_AppendText(refusal, 1, QLatin1String(kInfoColour));
    return outcome == ChatSendRules::Outcome::Sent;
}
