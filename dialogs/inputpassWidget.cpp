/*
 * Builds the password dialog around the page object it is given and keeps the registry entry in
 * step with the window's life. Each factory creates the window, registers it and only then shows
 * it modal. A verdict reaching on_pass_result goes to the page object, whose close signal in turn
 * closes the window.
 */
#include "dialogs/inputpassWidget.h"

#include "dialogs/inputpassLogic.h"
#include "dialogs/team_pwd_logic.h"
#include "framework/AppAccess.h"
#include "framework/PageDialog.h"
#include "framework/wndManager.h"

#include <QCloseEvent>

namespace {

const char kName[] = "inputpassWidget";

} // namespace

inputpassWidget::inputpassWidget(pws_logic *logic, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(logic)
{
    connect(m_logic.get(), &pws_logic::close_widget_signal, this, &QWidget::close);
    // Deleting the window deletes the page object too, through m_logic: the pointers the factories
    // return are good only until the dialog closes.
    setAttribute(Qt::WA_DeleteOnClose);
    PageDialogSettings settings;
    settings.page = QStringLiteral("roomInputPass");
    settings.scriptName = QStringLiteral("inputpass");
    settings.caption = m_logic->captionText();
    settings.size = QSize(344, 183);
    settings.flags = Qt::WindowFlags(PageDialog::kDialog);
    m_webView = PageDialog::setup(this, m_logic.get(), settings);
}

inputpassWidget::~inputpassWidget() = default;

inputpassWidget *inputpassWidget::open(wndManager &registry, uint32_t zoneId, uint64_t groupId)
{
    const QString name = QString::fromLatin1(kName);
    registry.retireWnd(name);
    auto *window = new inputpassWidget(new inputpassLogic(zoneId, groupId), nullptr);
    registry.registerWnd(name, window);
    wndManager::applyShowing(window, wndManager::Showing::Modal);
    return window;
}

inputpassWidget *inputpassWidget::openForTeam(wndManager &registry, const QString &teamName, int teamId, IOstraApp *app)
{
    auto *logic = new team_pwd_logic;
    logic->set_team(teamName, teamId, app);
    auto *window = new inputpassWidget(logic, nullptr);
    registry.registerWnd(QString::fromLatin1(kName), window);
    wndManager::applyShowing(window, wndManager::Showing::Modal);
    return window;
}

void inputpassWidget::onServerMsg(uint, DataHead *)
{ }

void inputpassWidget::on_pass_result(int a, int b)
{
    // With team_pwd_logic, a = 0 closes the dialog and a = 1 shows the page's error.
    m_logic->passwordResult(a != 0, b);
}

void inputpassWidget::closeEvent(QCloseEvent *event)
{
    // After the page's close button this is the second onClose, as btn_close_click has made one
    // already; an override must bear both.
    m_logic->onClose();
    if (wndManager *windows = registry())
        windows->removeWnd(QString::fromLatin1(kName), false, this);
    event->accept();
}
