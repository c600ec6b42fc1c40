/*
 * Puts a page window together around one web view: layout and view first, then flags, caption and
 * fixed size, then page object and plug-ins, with the page load last. Chat windows go through the
 * same setup without a page name, so it starts no load and the window itself can still be added as
 * a page object afterwards. Page and style sheet paths both start at the application's directory.
 */
#include "framework/PageDialog.h"

#include "framework/GetString.h"
#include "framework/WebPluginFactory.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
#include "zelui/QWnd.h"
#include "zelui/UIRichEdit.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWebSettings>

#include <utility>

cusWebCtrl *PageDialog::setup(QWnd *window, basic_logic *logic, const PageDialogSettings &settings)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("Form"));

    auto *layout = new QVBoxLayout(window);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(1, settings.topMargin, 1, 1);

    auto *view = new cusWebCtrl(window);
    view->setObjectName(QStringLiteral("webView"));
    layout->addWidget(view, 0, Qt::Alignment());

    // Slots are matched by the object names of children (on_webView_ and a signal's name), so the
    // view must be named and parented before this call.
    QMetaObject::connectSlotsByName(window);

    window->setWindowFlags(settings.flags);
    window->build();
    window->initQss(styleSheetPath());
    window->setCapital(settings.caption.isEmpty() ? GetString(settings.captionKey) : settings.caption);
    window->setMinimumSize(settings.size);
    window->setMaximumSize(settings.size);

    // The logic's view is set even when scriptName is empty, as it is for chat windows; a null
    // logic skips both steps.
    if (logic) {
        if (!settings.scriptName.isEmpty())
            view->addJsObject(settings.scriptName, logic);
        logic->view = view;
    }

    if (settings.plugins) {
        view->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
        view->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        view->page()->setPluginFactory(WebPluginFactory::instance());
    }

    // Connected before the load starts, so no cleared window object can be missed.
    if (settings.webPrepared)
        QObject::connect(view, &cusWebCtrl::webPrepared, window, settings.webPrepared);

    if (!settings.page.isEmpty())
        view->loadUrl(pageUrl(settings.page), false);
    return view;
}

cusWebCtrl *PageDialog::setupChatWindow(QWnd *window, basic_logic *logic, const QSize &size,
    const QString &windowObject, std::function<void()> webPrepared)
{
    PageDialogSettings settings;
    settings.size = size;
    settings.flags = Qt::WindowFlags(kDialogWithMinimise);
    settings.plugins = true;
    settings.webPrepared = std::move(webPrepared);
    cusWebCtrl *view = setup(window, logic, settings);
    view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));
    view->addJsObject(windowObject, window);
    return view;
}

UIRichEdit *PageDialog::addInputBox(cusWebCtrl *view, const QRect &geometry, int border)
{
    auto *input = new UIRichEdit(view);
    input->setObjectName(QStringLiteral("chat_inputBox"));
    // The box is in no layout: geometry is in the view's coordinates and does not follow a resize.
    input->setGeometry(geometry);
    // The selector repeats the object name set above, so the two must change together; a border of
    // 1 gives "border:1px solid".
    input->setStyleSheet(QStringLiteral("QWidget#chat_inputBox{background-color:white;border:%1px solid "
                                        "rgb(180,180,180); }")
                             .arg(border));
    view->addJsObject(QStringLiteral("inputbox"), input);
    return input;
}

QUrl PageDialog::pageUrl(const QString &page)
{
    return QUrl::fromLocalFile(
        QCoreApplication::applicationDirPath() + QStringLiteral("/webres/") + page + QStringLiteral(".html"));
}

QString PageDialog::styleSheetPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("//data//audio.qs");
}
