#include "framework/PageDialog.h"

#include "framework/GetString.h"
#include "framework/WebPluginFactory.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
#include "zelui/QWnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWebSettings>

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

    QMetaObject::connectSlotsByName(window);

    window->setWindowFlags(settings.flags);
    window->build();
    window->initQss(styleSheetPath());
    window->setCapital(settings.caption.isEmpty() ? GetString(settings.captionKey) : settings.caption);
    window->setMinimumSize(settings.size);
    window->setMaximumSize(settings.size);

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

QUrl PageDialog::pageUrl(const QString &page)
{
    return QUrl::fromLocalFile(
        QCoreApplication::applicationDirPath() + QStringLiteral("/webres/") + page + QStringLiteral(".html"));
}

QString PageDialog::styleSheetPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("//data//audio.qs");
}
