#include "room/micard_logic.h"

#include "engine/include/MicModeInfo.h"
#include "engine/include/NoticeReader.h"

#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

micard_logic::micard_logic(QObject *parent)
    : basic_logic(parent)
{ }

void micard_logic::refresh(int kind, int flag)
{
    Q_UNUSED(kind)
    Q_UNUSED(flag)
}

void micard_logic::onMicardInfo(const NoticeReader &notice)
{
    Q_UNUSED(notice)
}

void micard_logic::onMicardAward(const NoticeReader &notice)
{
    Q_UNUSED(notice)
}

void micard_logic::onUserAttrChanged(const NoticeReader &notice)
{
    Q_UNUSED(notice)
}

void micard_logic::onMicardDeleteResult(uint32_t result, uint32_t picture)
{
    Q_UNUSED(result)
    Q_UNUSED(picture)
}

void micard_logic::onMicardUploadResult(uint32_t result, uint32_t picture)
{
    Q_UNUSED(result)
    Q_UNUSED(picture)
}

void micard_logic::onReportResult(int32_t result)
{
    if (result == 0)
        return;
    if (wndManager *windows = registry())
        windows->showMainMessageBox(
            GetString(QStringLiteral("IDS_REPORT_FAIL")), QString(), 2, 0, false, 318, 143, QString(), QString());
}

void micard_logic::setFlowers(uint64_t uid, uint64_t flowers)
{
    if (uid == 0 || uid != m_userId || !view)
        return;
    view->EnvalueJs(QStringLiteral("on_set_flower( \"%1\")").arg(jsString(QString::number(flowers))));
}

void micard_logic::load_finish(bool ok)
{
    Q_UNUSED(ok)
}

void micard_logic::setMicMode(const MicModeInfo *mode)
{
    if (!mode)
        return;
    if (NoticeReader(mode, int(sizeof *mode)).value<uint8_t>(MicModeInfo::kModeOffset) == 1)
        m_userId = 0;
    refresh(1, 1);
}
