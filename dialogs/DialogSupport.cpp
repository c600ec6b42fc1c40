#include "dialogs/DialogSupport.h"

#include "dialogs/EngineAnswerWait.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "zelui/QWnd.h"
#include "zelui/TextEscapes.h"

#include <cstring>

namespace dialogs {

void closeBoxesOver(QWidget *window)
{
    if (!window)
        return;
    for (tipsWidget *box : window->findChildren<tipsWidget *>(QString(), Qt::FindDirectChildrenOnly))
        box->close();
}

void closeRegisteredWnd(const QString &name)
{
    wndManager *windows = registry();
    if (QWidget *window = windows ? windows->getWnd(name) : nullptr) {
        closeBoxesOver(window);
        window->close();
    }
}

void showFailureBox(QWidget *parent, const QString &text)
{
    // A box over a hidden window would hold the windows it belongs to while nobody sees it.
    QWidget *over = parent && parent->window()->isVisible() ? parent : nullptr;
    if (wndManager *windows = registry())
        windows->showMessageBox(over, text, QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
}

void finishSave(const QString &name, int32_t result, bool thenClose, const QString &refusal)
{
    if (result != 0) {
        wndManager *windows = registry();
        showFailureBox(windows ? windows->getWnd(name) : nullptr, refusal.isEmpty() ? gateResultText(result) : refusal);
    } else if (thenClose) {
        closeRegisteredWnd(name);
    }
}

void finishLate(const QString &name, int32_t result, bool thenClose)
{
    wndManager *windows = registry();
    QWidget *dialog = windows ? windows->getWnd(name) : nullptr;
    const auto *framed = qobject_cast<QWnd *>(dialog);
    const QString caption = framed ? framed->capital() : QString();
    // The box the time-out left says to try again: the answer has come since.
    closeBoxesOver(dialog);
    if (result == 0 && thenClose && dialog && dialog->isVisible())
        closeRegisteredWnd(name);
    QWidget *over = dialog && dialog->isVisible() ? dialog : nullptr;
    const QString text = result == 0 ? GetString(QStringLiteral("IDS_SENT_DONE"))
                                     : GetString(QStringLiteral("IDS_SENT_REFUSED")).arg(gateResultText(result));
    if (windows)
        windows->showMessageBox(over, text, caption, result == 0 ? 1 : 2, 0, false, 318, 143, QString(), QString(), 0);
}

void showWaitOnPage(EngineAnswerWait &wait, const basic_logic &logic)
{
    wait.onBusy([&wait, &logic](bool busy) {
        evalPage(logic, busy ? QStringLiteral("bridge.saving(true)") : QStringLiteral("bridge.saving(false)"));
        // The page's window is there by the time a press waits.
        if (busy && logic.view)
            wait.endWith(logic.view->window());
    });
}

QVariant evalPage(const basic_logic &logic, const QString &script)
{
    return logic.view ? logic.view->EnvalueJs(script) : QVariant();
}

void askPage(basic_logic &logic, const QString &script, std::function<void(const QVariantMap &)> answer)
{
    if (logic.view)
        logic.view->EnvalueJs(
            script, &logic, [answer = std::move(answer)](const QVariant &value) { answer(value.toMap()); });
}

QString scriptCall(const QString &function, const QString &value)
{
    return function + QStringLiteral("(\"") + jsString(value) + QStringLiteral("\")");
}

} // namespace dialogs
