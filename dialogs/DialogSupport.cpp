#include "dialogs/DialogSupport.h"

#include "dialogs/EngineAnswerWait.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

#include <cstring>

namespace dialogs {

void closeRegisteredWnd(const QString &name)
{
    wndManager *windows = registry();
    if (QWidget *window = windows ? windows->getWnd(name) : nullptr)
        window->close();
}

void showFailureBox(QWidget *parent, const QString &text)
{
    if (wndManager *windows = registry())
        windows->showMessageBox(parent, text, QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
}

void finishSave(const QString &name, int32_t result, bool thenClose)
{
    if (result != 0) {
        wndManager *windows = registry();
        showFailureBox(windows ? windows->getWnd(name) : nullptr, gateResultText(result));
    } else if (thenClose) {
        closeRegisteredWnd(name);
    }
}

void showWaitOnPage(EngineAnswerWait &wait, const basic_logic &logic)
{
    wait.onBusy([&logic](bool busy) {
        evalPage(logic, busy ? QStringLiteral("bridge.saving(true)") : QStringLiteral("bridge.saving(false)"));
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
