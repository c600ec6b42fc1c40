/*
 * Describes the about window in a settings object and hands it to PageDialog with the page object,
 * a member that dies with the window.
 */
#include "shell/small/aboutWidget.h"

#include "framework/PageDialog.h"

aboutWidget::aboutWidget(QWidget *parent)
    : SelfWnd(parent)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("about");
    settings.scriptName = QStringLiteral("aboutwnd");
    settings.captionKey = QStringLiteral("ABOUT_TARVO");
    settings.size = QSize(382, 271);
    m_webView = PageDialog::setup(this, &m_logic, settings);
}

aboutWidget::~aboutWidget() = default;

void aboutWidget::onServerMsg(uint, DataHead *)
{ }
