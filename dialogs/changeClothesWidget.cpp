/*
 * Builds the skin dialog's page around a logic object that is also registered by name, and brings
 * the window to the front whenever it is shown.
 */
#include "dialogs/changeClothesWidget.h"

#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"

changeClothesWidget::changeClothesWidget(QWidget *parent)
    : SelfWnd(parent)
    , m_logic(std::make_unique<changeClothesLogic>())
{
    m_logic->setObjectName(QStringLiteral("changeClothesLogic"));
    // Other windows reach the skin choice by this name.
    m_logic->registerLogic(QStringLiteral("changeClothesLogic"));
    PageDialogSettings settings;
    settings.page = QStringLiteral("skin");
    settings.scriptName = QStringLiteral("changeClothesLogic");
    settings.captionKey = QStringLiteral("IDS_CHANGE_CLOTHES");
    settings.size = QSize(463, 373);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    settings.plugins = true;
    // The page gets a plain pointer; the unique_ptr keeps ownership.
    m_webView = PageDialog::setup(this, m_logic.get(), settings);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

changeClothesWidget::~changeClothesWidget() = default;

// The logic reads the stored skin back straight after setting it, so no notice is awaited.
void changeClothesWidget::onServerMsg(uint, DataHead *)
{ }

void changeClothesWidget::show()
{
    SelfWnd::show();
    // Showing a window that is already visible would not raise it.
    activateWnd(this);
}
