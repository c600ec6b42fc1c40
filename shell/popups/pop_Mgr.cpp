#include "shell/popups/pop_Mgr.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "shell/popups/pop_widget.h"
#include "zelui/ScreenChanges.h"
#include "zelui/ScreenLookup.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

pop_Mgr *pop_Mgr::instance()
{
    static pop_Mgr manager;
    return &manager;
}

pop_Mgr::pop_Mgr()
{
    // The application object closes the pop-ups at shut-down, after the registered windows.
    if (AudioApplication *app = AudioApplication::instance())
        app->setPopupCloser([] { pop_Mgr::instance()->RemoveAllWnd(); });
    // The stack is laid out again on the screens as they now are, after each window has been kept on them on its
    // own (queued behind those direct calls), so that no message ends up over another.
    connect(
        ScreenChanges::instance(), &ScreenChanges::settled, this, [this] { restack(ShownOnly); }, Qt::QueuedConnection);
    m_mainMoved.setSingleShot(true);
    m_mainMoved.setInterval(ScreenChanges::kSettleMs);
    connect(&m_mainMoved, &QTimer::timeout, this, &pop_Mgr::followMainWindow);
}

pop_Mgr::~pop_Mgr() = default;

bool pop_Mgr::AddSysPopNotice(const DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.length() < kNoticeMinLength)
        return false;
    using N = SysPopNotice;
    const uint32_t contentLength
        = std::min<uint32_t>(notice.value<uint32_t>(N::kContentLengthOffset), N::kContentField);
    const uint32_t formatLength = std::min<uint32_t>(notice.value<uint32_t>(N::kFormatLengthOffset), N::kFormatField);
    AddSysPopInfo(notice.bytes(N::kFormatOffset, int(formatLength)),
        notice.bytes(N::kContentOffset, int(contentLength)), notice.value<uint32_t>(N::kMessageIdOffset),
        notice.value<uint32_t>(N::kMessageTypeOffset));
    return true;
}

void pop_Mgr::AddSysPopInfo(const QByteArray &format, const QByteArray &content, uint32_t id, uint32_t type)
{
    if (CPlatformConfig::instance().GetStartParam()->internal)
        CLogManager::Log_Main_Append(0, u"sys pop info =%.2000s", QString::fromUtf8(content));

    auto info = std::make_shared<SysPopInfo>();
    info->id = id;
    info->type = type;
    info->content = content;
    info->serial = ++m_serial;
    info->applyFormat(format);
    CLogManager::Log_Main_Append(0, u"sys popwidget format(%d)=%s", info->serial, QString::fromLatin1(format));

    dropVanished();
    watchMainWindow();
    Entry entry;
    entry.info = info;
    if (count() < kMaxShown) {
        int offset = 0;
        for (const Entry &listed : m_entries) {
            if (listed.window)
                offset += listed.window->height();
        }
        info->stackOffset = offset;
        m_entries.push_back(entry);
        showEntry(m_entries.back());
        acknowledge(*info);
    } else {
        m_entries.push_back(entry);
    }
}

void pop_Mgr::ClosePopWidget(QObject *obj)
{
    CLogManager::Log_Main_Append(0, u"pop_Mgr::ClosePopWidget---ing(0x%08x)", static_cast<const void *>(obj));
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [obj](const Entry &entry) { return entry.window && static_cast<QObject *>(entry.window.data()) == obj; });
    const bool removed = found != m_entries.end();
    if (removed) {
        const int position = found->info->position;
        m_entries.erase(found);
        if (position == 1)
            return;
    }
    CLogManager::Log_Main_Append(
        0, u"pop_Mgr::ClosePopWidget complete (0x%08x)(%d)", static_cast<const void *>(obj), removed ? 1 : 0);
    if (m_closingAll)
        return;
    restack(ShowWaiting);
}

void pop_Mgr::restack(Restack how)
{
    dropVanished();
    // Re-stack the stacked messages from the bottom up; after a close, the first waiting ones are shown, and each
    // one put on screen again is acknowledged again.
    int offset = 0;
    int placed = 0;
    for (size_t i = 0; i < m_entries.size() && placed < kMaxShown; ++i) {
        Entry &entry = m_entries[i];
        if (!entry.window && how == ShownOnly)
            continue;
        if (entry.info->position == 1) {
            // A centred window stays where it is; a centred message still waiting is shown now, or nothing
            // would ever show it.
            if (!entry.hadWindow) {
                showEntry(entry);
                acknowledge(*entry.info);
                ++placed;
            }
            continue;
        }
        entry.info->stackOffset = offset;
        if (entry.window)
            entry.window->moveToStack();
        else
            showEntry(entry);
        if (how == ShowWaiting)
            acknowledge(*entry.info);
        if (entry.window)
            offset += entry.window->height();
        ++placed;
    }
}

void pop_Mgr::RemoveAllWnd()
{
    CLogManager::Log_Main_Append(0, u"pop_Mgr::RemoveAllWnd---size =%d", count());
    m_closingAll = true;
    // Each round removes the first entry, whatever its window does, so the loop always ends.
    while (!m_entries.empty()) {
        const Entry first = m_entries.front();
        QPointer<pop_widget> window = first.window;
        if (window) {
            CLogManager::Log_Main_Append(
                0, u"pop_Mgr::RemoveAllWnd---item =0x%08x", static_cast<const void *>(window.data()));
            window->close();
        }
        if (!m_entries.empty() && m_entries.front().info == first.info)
            m_entries.erase(m_entries.begin());
        // At shut-down no event loop may run again to delete the closed window later.
        delete window.data();
    }
    m_closingAll = false;
}

QList<pop_widget *> pop_Mgr::windows() const
{
    QList<pop_widget *> list;
    for (const Entry &entry : m_entries)
        list.append(entry.window.data());
    return list;
}

void pop_Mgr::dropVanished()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [](const Entry &entry) { return entry.hadWindow && !entry.window; }),
        m_entries.end());
}

void pop_Mgr::showEntry(Entry &entry)
{
    auto *window = new pop_widget(entry.info);
    entry.window = window;
    entry.hadWindow = true;
    window->show();
}

void pop_Mgr::watchMainWindow()
{
    QWidget *main = mainWidget();
    if (main == m_watchedMain)
        return;
    if (m_watchedMain)
        m_watchedMain->removeEventFilter(this);
    m_watchedMain = main;
    if (main)
        main->installEventFilter(this);
}

bool pop_Mgr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedMain && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        m_mainMoved.start();
    return QObject::eventFilter(watched, event);
}

void pop_Mgr::followMainWindow()
{
    // A hidden main window (in the tray) has not moved; the messages keep the screen it stood on.
    if (!m_watchedMain || !m_watchedMain->isVisible())
        return;
    QScreen *screen = ScreenLookup::screenOf(m_watchedMain);
    for (const Entry &entry : m_entries) {
        if (entry.window)
            entry.window->standOn(screen);
    }
}

void pop_Mgr::acknowledge(const SysPopInfo &info)
{
    if (m_closingAll)
        return;
    if (ZelAudioClientApp *client = clientApp())
        client->ackSysPop(info.id, info.type);
}
