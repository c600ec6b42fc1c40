/*
 * Builds the message box out of a page object and a web view, and turns what the user did into one
 * number. buildBox() fills the page object and passes it with the window settings to
 * PageDialog::setup(), whose view is kept for the later question about the tick box. result()
 * joins the button answer from the page object with that tick.
 */
#include "framework/tipsWidget.h"

#include "app/CLogManager.h"

#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"

tipsWidget::tipsWidget(const QString &text, const QString &caption, int tipsType, int btnType, int width, int height,
    QWidget *parent, bool neverShow, const QString &btnOkName, const QString &btnCancelName, int second)
    : SelfWnd(parent)
{
    // A box without a body is a text missing from the bundle; the log names it so a run can catch it.
    if (text.trimmed().isEmpty())
        CLogManager::Log_Main_Append(0, u"tip window without text, caption=%s.", caption);
    m_view = buildBox(
        this, &m_logic, text, caption, tipsType, btnType, width, height, neverShow, btnOkName, btnCancelName, second);
}

cusWebCtrl *tipsWidget::buildBox(QWnd *window, tipsLogic *logic, const QString &text, const QString &caption,
    int tipsType, int btnType, int width, int height, bool neverShow, const QString &btnOkName,
    const QString &btnCancelName, int second)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("roomAlert");
    settings.scriptName = QStringLiteral("tipswnd");
    settings.caption = caption;
    settings.captionKey = QStringLiteral("IDS_HALL");
    // A 400 x 200 box becomes a window of 402 x 231, while the page object is still told 400 x
    // 200.
    settings.size = QSize(width + 2, height + 31);
    settings.flags = Qt::WindowFlags(PageDialog::kToolDialog);

    logic->setOwner(window);
    // The page object is complete before setup() receives it, so the page cannot ask for half-set
    // values.
    logic->setSize(width, height);
    logic->setTips(tipsType, btnType, text, neverShow, second);
    logic->setButtonName(0, btnOkName);
    logic->setButtonName(1, btnCancelName);
    return PageDialog::setup(window, logic, settings);
}

tipsWidget::~tipsWidget() = default;

void tipsWidget::onServerMsg(uint, DataHead *)
{ }

bool tipsWidget::isNeverShowChecked()
{
    // The box's answer is read now: a page that has not loaded shows no box to tick.
    if (!m_view || !m_view->pageReady())
        return false;
    const QVariant checked = m_view->EnvalueJs(QStringLiteral("get_nevershow_checked()"));
    return checked.isValid() && checked.toBool();
}

int tipsWidget::result()
{
    int answer = m_logic.getResult();
    // Bit 31 makes the number negative: answer 2 becomes 0x80000002, which is -2147483646. The
    // value -1 has that bit already and stays -1, so callers mask the bit only after testing for
    // -1.
    if (isNeverShowChecked())
        answer = static_cast<int>(static_cast<quint32>(answer) | 0x80000000u);
    return answer;
}
