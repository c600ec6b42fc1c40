#include "dialogs/DialogSupport.h"

#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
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
