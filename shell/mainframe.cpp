/*
 * Builds the main window's frame with an empty layout, and refuses to open it until the hall is
 * marked ready. The constructor does all the set-up; after that loadHallInfo sets the one flag
 * open_mainwnd checks, so it has to run first.
 */
#include "shell/mainframe.h"

#include "app/CLogManager.h"
#include "framework/PageDialog.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QVBoxLayout>

mainframe::mainframe(QWidget *parent)
    : SelfWnd(parent)
{
    CLogManager::Log_Main_Append(0, u"mainframe.");

    // Read by the title bar: where the caption sits (corner coordinates) and its fixed size.
    setProperty("capital.margin", QRect(QPoint(-1, 12), QPoint(2, 46)));
    setProperty("capital.fixsize", QSize(80, 0));

    setupUi();
    setWindowFlags(Qt::WindowFlags(PageDialog::kMainWindow));
    build();
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/halllogo.png")));

    CLogManager::Log_Main_Append(0, u"mainframe finish.");
}

mainframe::~mainframe() = default;

void mainframe::setupUi()
{
    setObjectName(QStringLiteral("mainframe"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    // The top 46 equals the top margin passed to setNcMargin below, so change the two together.
    m_mainLayout->setContentsMargins(1, 46, 1, 1);
    // Left, top, right and bottom margins of the frame the title bar draws.
    setNcMargin(QRect(QPoint(2, 46), QPoint(3, 47)));
    setWindowIconPt(QPoint(15, 8));
}

void mainframe::onServerMsg(uint, DataHead *) { }

void mainframe::loadHallInfo()
{
    // Nothing here clears the flag, so a repeated call changes nothing.
    m_hallLoaded = true;
}

bool mainframe::open_mainwnd()
{
    if (!m_hallLoaded)
        return false;
    showNormal();
    // This changes only the stacking order; loginWidget::handOver brings the window to the
    // foreground itself after a true result.
    raise();
    return true;
}

void mainframe::updatekeymode(uint32_t, uint32_t, QString) { }
