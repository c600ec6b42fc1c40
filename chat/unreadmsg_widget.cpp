#include "chat/unreadmsg_widget.h"

#include "chat/unreadmsgmgr.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QMouseEvent>

unreadmsg_widget::unreadmsg_widget(QWidget *parent)
    : QWnd(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("unreadmsg_widget"));

    PageDialogSettings settings;
    settings.size = QSize(kWidth, kHeight);
    settings.flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
    settings.plugins = true;
    settings.webPrepared = [this] { on_webcompleted(); };
    m_view = PageDialog::setup(this, nullptr, settings);
    m_view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));
    // The page object is added before the page loads, so the first load already finds it.
    m_view->addJsObject(QStringLiteral("unreadmsg"), this);
    m_view->installEventFilter(this);
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("messageNonRead")));
}

void unreadmsg_widget::callPage(const QString &script)
{
    if (m_view)
        m_view->EnvalueJs(script);
}

void unreadmsg_widget::on_webcompleted()
{ }

void unreadmsg_widget::show()
{
    QWnd::show();
    activateWindow();
    setFocus();
    if (m_view)
        m_view->setFocus();
    callPage(QStringLiteral("MessageNumChange()"));
}

void unreadmsg_widget::setCaption(QString caption)
{
    setCapital(caption);
}

QVariant unreadmsg_widget::getunreadmsg()
{
    return unreadmsgmgr::instance()->unreadlist();
}

int unreadmsg_widget::managerType(int pageType)
{
    switch (pageType) {
    case 1:
        return unreadmsgmgr::PrivateItem;
    case 2:
        return unreadmsgmgr::BroadcastItem;
    default:
        return -1;
    }
}

void unreadmsg_widget::hideWhenEmpty()
{
    if (unreadmsgmgr::instance()->unreadcount(2) == 0)
        hide();
}

void unreadmsg_widget::deleteonemsg(int type, qulonglong id)
{
    const int managed = managerType(type);
    if (managed >= 0)
        unreadmsgmgr::instance()->deleteonemsg(managed, id);
    hideWhenEmpty();
}

void unreadmsg_widget::showonemsg(int type, qulonglong id)
{
    const int managed = managerType(type);
    if (managed >= 0) {
        unreadmsgmgr::instance()->showonemsg(managed, id);
        unreadmsgmgr::instance()->deleteonemsg(managed, id);
    }
    hideWhenEmpty();
}

void unreadmsg_widget::clearallmsg()
{
    unreadmsgmgr::instance()->clearallmsg();
    hide();
}

void unreadmsg_widget::showallmsg()
{
    unreadmsgmgr::instance()->showallmsg();
    unreadmsgmgr::instance()->clearallmsg();
    hide();
}

bool unreadmsg_widget::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_view && e->type() == QEvent::FocusOut) {
        hide();
        return true;
    }
    return QWnd::eventFilter(watched, e);
}

void unreadmsg_widget::focusOutEvent(QFocusEvent *e)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->parentWidget() != this)
        hide();
    QWnd::focusOutEvent(e);
}

// Every point of the popup is client area: no title-bar drag, no resize, no maximise.
void unreadmsg_widget::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

void unreadmsg_widget::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
}

void unreadmsg_widget::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
}

void unreadmsg_widget::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept();
}

void unreadmsg_widget::closeEvent(QCloseEvent *e)
{
    // Closing only hides: the manager keeps the popup for its next showing.
    e->ignore();
    hide();
}
