#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

// The proxy video area over the page's video rectangle: it paints the last frame, scaled into the largest
// rectangle of the frame's shape that the widget centres.
class proxypluginWidget : public QWidget
{
public:
    explicit proxypluginWidget(QWidget *parent = nullptr);
    ~proxypluginWidget() override;

    // Keeps a copy of the frame (rows top-down) and paints it at once.
    void set_image(const QImage &frame);
    // Paints at once what it holds.
    void repaintNow();
    const QImage &frame() const { return m_frame; }
    // Where the frame goes in a widget of the size.
    static QRect fit_rect(const QSize &widget, const QSize &frame);
    QRect fit_rect() const { return fit_rect(size(), m_frame.size()); }
    // Draws the frame into its fitted rectangle of the area, the bands beside it black; nothing for no frame.
    static void paint_fitted(QPainter &painter, const QRect &area, const QImage &frame);

protected:
    void customEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
    qulonglong m_painted = 0;
};
