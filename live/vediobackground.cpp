#include "live/vediobackground.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>

#include <mutex>

// Outside any namespace: the resource's initialiser is a global function.
static void initResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(live); });
}

vediobackground::vediobackground(QWidget *parent)
    : QWidget(parent)
    , m_caption(QStringLiteral("正在加载..."))
{
    initResources();
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    loadPicture();
}

vediobackground::~vediobackground() = default;

void vediobackground::loadPicture()
{
    m_picture = std::make_unique<QPixmap>(QStringLiteral(":/client/flashvideobackground.png"));
}

QFont vediobackground::captionFont()
{
    QFont font;
    // The named face is not on every machine; the next one draws the same Chinese captions.
    font.setFamilies({ QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPointSize(10);
    return font;
}

QPoint vediobackground::picturePlace() const
{
    return QPoint((width() - m_picture->width()) / 2, (height() - m_picture->height()) / 2 - 100);
}

QPoint vediobackground::captionPlace() const
{
    const int textWidth = int(QFontMetricsF(captionFont()).horizontalAdvance(m_caption));
    return QPoint((width() - textWidth) / 2, picturePlace().y() + m_picture->height());
}

void vediobackground::updatetip(QString txt)
{
    m_caption = txt;
    update();
}

void vediobackground::resizeEvent(QResizeEvent *event)
{
    if (event->size() != m_picture->size())
        loadPicture();
    QWidget::resizeEvent(event);
}

void vediobackground::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawPixmap(picturePlace(), *m_picture);
    painter.setPen(Qt::white);
    painter.setFont(captionFont());
    // The caption is drawn as text: whatever the host reported, nothing in it is markup.
    painter.drawText(captionPlace(), m_caption);
}
