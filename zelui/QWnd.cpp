#include "zelui/QWnd.h"

#include "zelui/ScreenChanges.h"
#include "zelui/ScreenLookup.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kButtonWidth = 30;
constexpr int kButtonHeight = 24;
constexpr int kGrip = 4;
constexpr int kIconGap = 6;

// Calls back when the native window it watches is exposed: once shown, the window manager has placed and mapped it.
class ExposureWatch : public QObject
{
public:
    ExposureWatch(QObject *parent, std::function<void()> exposed)
        : QObject(parent)
        , m_exposed(std::move(exposed))
    { }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            m_exposed();
        return false;
    }

private:
    std::function<void()> m_exposed;
};

} // namespace

QWnd::QWnd(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setMouseTracking(true);
    connect(GetResourceManager()->theme(), &ZelTheme::skinChanged, this, &QWnd::applySkin);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        reportDisplay();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &QWnd::reportDisplay);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &QWnd::reportDisplay);
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(ScreenChanges::instance(), &ScreenChanges::settled, this, &QWnd::keepOnScreens);
    m_afterStateChange = onceStill(&QWnd::keepOnScreens);
    m_afterShow = onceStill(&QWnd::keepTitleOnScreens);
    m_exposureWatch = new ExposureWatch(this, [this] {
        if (!m_awaitingPlace)
            return;
        m_awaitingPlace = false;
        m_afterShow->start();
    });
}

QWnd::~QWnd() = default;

QTimer *QWnd::onceStill(void (QWnd::*check)())
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(ScreenChanges::kSettleMs);
    connect(timer, &QTimer::timeout, this, check);
    return timer;
}

void QWnd::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QWnd::reportDisplay);
}

void QWnd::keepOnScreens()
{
    // A full-screen window is sized to its screen by the window manager; a child stands in its parent.
    if (!isWindow() || (windowState() & Qt::WindowFullScreen))
        return;
    const QRect frame = frameGeometry();
    const QVector<QRect> areas = ScreenLookup::areas();
    if (windowState() & Qt::WindowMaximized) {
        // The window manager sizes a maximised window to its screen, but never below the window's minimum size: on a
        // screen that shrank under it, or one too narrow for it, the title bar's buttons may lie off every screen.
        // Restored, it comes back onto the screens as every restored window does.
        if (!areas.isEmpty() && !ScreenLookup::titleShown(frame, m_ncMargin.top(), areas))
            setWindowState(windowState() & ~Qt::WindowMaximized);
        return;
    }
    const QPoint kept = ScreenLookup::keptOn(frame, areas);
    if (kept != frame.topLeft())
        move(kept);
}

void QWnd::keepTitleOnScreens()
{
    if (!isWindow() || isHidden()
        || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect frame = frameGeometry();
    const QVector<QRect> areas = ScreenLookup::areas();
    if (areas.isEmpty() || ScreenLookup::titleShown(frame, m_ncMargin.top(), areas))
        return;
    const QPoint kept = ScreenLookup::keptOn(frame, areas);
    if (kept != frame.topLeft())
        move(kept);
}

void QWnd::reportDisplay()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->size();
    const uint packed = (static_cast<uint>(size.height() & 0xFFFF) << 16) | static_cast<uint>(size.width() & 0xFFFF);
    display_change(static_cast<uint>(screen->depth()), packed);
}

void QWnd::build()
{
    if (!m_title) {
        m_title = new QWidget(this);
        m_title->setObjectName(QStringLiteral("titleWidget"));
        m_title->setAutoFillBackground(true);
        m_icon = new QLabel(m_title);
        m_icon->setObjectName(QStringLiteral("title.icon"));
        m_captionLabel = new QLabel(m_caption, m_title);
        m_captionLabel->setObjectName(QStringLiteral("title.caption"));
        m_captionLabel->setTextFormat(Qt::PlainText);
        const auto makeButton = [this](const char *name, const QString &glyph, const QString &tip) {
            auto *button = new QPushButton(glyph, m_title);
            button->setObjectName(QLatin1String(name));
            button->setFlat(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(tip);
            return button;
        };
        m_min = makeButton("title.min", QStringLiteral("\u2013"), tr("Minimise"));
        m_max = makeButton("title.max", QStringLiteral("\u25a1"), tr("Maximise"));
        m_close = makeButton("title.close", QStringLiteral("\u00d7"), tr("Close"));
        connect(m_min, &QPushButton::clicked, this, &QWidget::showMinimized);
        connect(m_max, &QPushButton::clicked, this, &QWnd::toggleMaximised);
        connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    }
    updateButtons();
    applySkin();
    layoutTitle();
}

bool QWnd::initQss(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

void QWnd::setCapital(const QString &caption)
{
    m_caption = caption;
    if (m_captionLabel) {
        m_captionLabel->setText(caption);
        layoutTitle();
    }
}

void QWnd::setNcMargin(const QRect &margins)
{
    m_ncMargin = margins;
    layoutTitle();
    update();
}

void QWnd::setWindowIcon(const QPixmap &picture)
{
    // The icon goes to the X server whole as a window property: one of a large picture is a request longer than
    // the server takes, and the connection breaks.
    const QPixmap icon = picture.width() > kIconSide || picture.height() > kIconSide
        ? picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : picture;
    m_iconPixmap = icon;
    QWidget::setWindowIcon(QIcon(icon));
    if (m_icon) {
        m_icon->setPixmap(icon);
        layoutTitle();
    }
}

void QWnd::setWindowIconPt(const QPoint &pos)
{
    m_iconPt = pos;
    layoutTitle();
}

uint QWnd::OnEventNotify(uint, uint, void *)
{
    return 0;
}

void QWnd::display_change(uint, uint)
{ }

void QWnd::updateButtons()
{
    if (!m_title)
        return;
    const Qt::WindowFlags flags = windowFlags();
    m_min->setVisible(flags.testFlag(Qt::WindowMinimizeButtonHint));
    m_max->setVisible(flags.testFlag(Qt::WindowMaximizeButtonHint));
    m_close->setVisible(true);
}

void QWnd::layoutTitle()
{
    if (!m_title)
        return;
    const int left = m_ncMargin.left();
    const int right = m_ncMargin.right();
    const int titleHeight = std::max(0, m_ncMargin.top());
    m_title->setGeometry(left, 0, std::max(0, width() - left - right), titleHeight);
    // The title bar lies under every other child, so controls a window puts on it stay visible.
    m_title->lower();

    int x = m_title->width();
    for (QPushButton *button : { m_close, m_max, m_min }) {
        if (button->isHidden())
            continue;
        x -= kButtonWidth;
        button->setGeometry(x, 0, kButtonWidth, std::min(kButtonHeight, titleHeight));
    }

    int captionX = m_iconPt.x();
    if (!m_iconPixmap.isNull()) {
        const QSize iconSize = m_iconPixmap.size().boundedTo(QSize(titleHeight, titleHeight));
        const int iconY = m_iconPt.y() >= 0 ? m_iconPt.y() : (titleHeight - iconSize.height()) / 2;
        m_icon->setGeometry(m_iconPt.x(), iconY, iconSize.width(), iconSize.height());
        m_icon->setScaledContents(true);
        m_icon->show();
        captionX = m_iconPt.x() + iconSize.width() + kIconGap;
    } else {
        m_icon->hide();
    }

    QSize captionSize = m_captionLabel->sizeHint();
    const QSize fixed = property("capital.fixsize").toSize();
    if (fixed.width() > 0)
        captionSize.setWidth(fixed.width());
    if (fixed.height() > 0)
        captionSize.setHeight(fixed.height());
    captionSize.setWidth(std::max(0, std::min(captionSize.width(), x - captionX)));
    int captionY = (titleHeight - captionSize.height()) / 2;
    const QVariant place = property("capital.margin");
    if (place.canConvert<QRect>()) {
        const QRect margin = place.toRect();
        if (margin.left() >= 0)
            captionX = margin.left();
        if (margin.top() >= 0)
            captionY = margin.top();
    }
    m_captionLabel->setGeometry(captionX, captionY, captionSize.width(), captionSize.height());
}

void QWnd::applySkin()
{
    const ZelSkin &skin = GetResourceManager()->theme()->skin();
    if (m_title) {
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::Window, skin.title);
        palette.setColor(QPalette::WindowText, skin.caption);
        palette.setColor(QPalette::ButtonText, skin.caption);
        m_title->setPalette(palette);
        // A window's style sheet gives its labels and buttons the style's own text colour and overrides a palette;
        // a widget's own sheet is preferred over any it inherits, so the caption colour holds under any sheet.
        const QString colour = QStringLiteral("color: %1;").arg(skin.caption.name());
        for (QWidget *part : { static_cast<QWidget *>(m_captionLabel), static_cast<QWidget *>(m_min),
                 static_cast<QWidget *>(m_max), static_cast<QWidget *>(m_close) })
            part->setStyleSheet(colour);
    }
    update();
}

void QWnd::toggleMaximised()
{
    if (isMaximized())
        showNormal();
    else if (maximisable())
        showMaximized();
}

bool QWnd::maximisable() const
{
    const QVector<QRect> areas = ScreenLookup::areas();
    const QRect area = ScreenLookup::areaOf(this);
    if (areas.isEmpty() || area.isEmpty())
        return true;
    const QSize least = minimumSize() + (frameGeometry().size() - size());
    return ScreenLookup::titleShown(ScreenLookup::maximisedOn(least, area), m_ncMargin.top(), areas);
}

bool QWnd::inTitle(const QPoint &pos) const
{
    return pos.y() >= 0 && pos.y() < m_ncMargin.top() && pos.x() >= 0 && pos.x() < width();
}

bool QWnd::resizable() const
{
    return minimumSize() != maximumSize() && !isMaximized();
}

int QWnd::edgeAt(const QPoint &pos) const
{
    if (!resizable())
        return NoEdge;
    int edge = NoEdge;
    if (pos.x() >= width() - kGrip)
        edge |= RightEdge;
    if (pos.y() >= height() - kGrip)
        edge |= BottomEdge;
    return edge;
}

void QWnd::setOwner(QWidget *owner)
{
    m_owner = owner ? owner->window() : nullptr;
    // The window system keeps only dialogs (and the like) over another window.
    const Qt::WindowType type = windowType();
    if (m_owner && (type == Qt::Widget || type == Qt::Window))
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
}

void QWnd::reject()
{
    if (m_rejecting) {
        m_rejected = true;
        QDialog::reject();
        return;
    }
    m_rejecting = true;
    m_rejected = false;
    const QPointer<QWnd> self(this);
    const bool closed = close();
    if (!self)
        return;
    m_rejecting = false;
    // A closeEvent of its own that leaves QDialog's out hides the window without finishing the dialog.
    if (closed && !m_rejected)
        QDialog::reject();
}

bool QWnd::event(QEvent *e)
{
    // A hidden window gets its resize events only when shown, so the title bar is placed again then.
    if (e->type() == QEvent::DynamicPropertyChange || e->type() == QEvent::Show)
        layoutTitle();
    // The show event comes before the window is mapped, when the window system reads whom it belongs to.
    if (e->type() == QEvent::Show && m_owner && windowHandle())
        windowHandle()->setTransientParent(m_owner->windowHandle());
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
        for (QTimer *timer : { m_afterStateChange, m_afterShow }) {
            if (timer->isActive())
                timer->start();
        }
        // A window manager slower than the wait may size a maximised window only after it was checked.
        if (e->type() == QEvent::Resize && isWindow() && isMaximized())
            m_afterStateChange->start();
    }
    if (e->type() == QEvent::Hide && !e->spontaneous()) {
        m_awaitingPlace = false;
        m_afterShow->stop();
    }
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::Show && !e->spontaneous()) {
        // A window the program placed itself (a dialog the window system places has no place of its own yet) opens
        // with its title bar on the screens, wherever it was put; every window is checked again once the window
        // manager has placed it, which it has done by the time it shows the window (exposes it).
        if (testAttribute(Qt::WA_Moved))
            keepTitleOnScreens();
        QWindow *native = windowHandle();
        if (isWindow() && native) {
            if (native != m_watchedWindow) {
                native->installEventFilter(m_exposureWatch);
                m_watchedWindow = native;
            }
            m_awaitingPlace = true;
        }
    }
    return handled;
}

void QWnd::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_resizing = edgeAt(e->pos());
        if (m_resizing != NoEdge) {
            m_resizeStart = e->globalPos();
            m_sizeAtStart = size();
            e->accept();
            return;
        }
        if (inTitle(e->pos()) && !isMaximized()) {
            m_dragging = true;
            m_dragOffset = e->globalPos() - frameGeometry().topLeft();
            e->accept();
            return;
        }
    }
    QDialog::mousePressEvent(e);
}

void QWnd::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPos() - m_dragOffset);
        e->accept();
        return;
    }
    if (m_resizing != NoEdge && (e->buttons() & Qt::LeftButton)) {
        const QPoint delta = e->globalPos() - m_resizeStart;
        QSize wanted = m_sizeAtStart;
        if (m_resizing & RightEdge)
            wanted.rwidth() += delta.x();
        if (m_resizing & BottomEdge)
            wanted.rheight() += delta.y();
        resize(wanted.expandedTo(minimumSize()).boundedTo(maximumSize()));
        e->accept();
        return;
    }
    const int edge = edgeAt(e->pos());
    if (edge == (RightEdge | BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edge == RightEdge)
        setCursor(Qt::SizeHorCursor);
    else if (edge == BottomEdge)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QDialog::mouseMoveEvent(e);
}

void QWnd::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && (m_dragging || m_resizing != NoEdge)) {
        m_dragging = false;
        m_resizing = NoEdge;
        e->accept();
        return;
    }
    QDialog::mouseReleaseEvent(e);
}

void QWnd::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && inTitle(e->pos()) && windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
        m_dragging = false;
        toggleMaximised();
        e->accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(e);
}

void QWnd::paintEvent(QPaintEvent *)
{
    const ZelSkin &skin = GetResourceManager()->theme()->skin();
    QPainter painter(this);
    painter.fillRect(rect(), skin.background);
    // A style sheet's background for the window is drawn over the skin's.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(skin.border);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QWnd::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    layoutTitle();
}

void QWnd::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::WindowStateChange) {
        if (m_max)
            m_max->setToolTip(isMaximized() ? tr("Restore") : tr("Maximise"));
        const Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowFullScreen;
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(e)->oldState();
        const bool restored = (before & sized) && !(windowState() & (sized | Qt::WindowMinimized));
        const bool maximised = !(before & Qt::WindowMaximized) && (windowState() & Qt::WindowMaximized);
        if (restored || maximised)
            m_afterStateChange->start();
    }
    QDialog::changeEvent(e);
}
