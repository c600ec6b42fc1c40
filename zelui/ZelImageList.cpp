/*
 * Keeps pictures in a growing vector and paints them by position. Adding loads and cuts the pixmap
 * once, so drawing never goes back to the file. Lookups by index go through one range check, which
 * lets the drawing code treat a bad index and an unreadable picture alike.
 */
#include "zelui/ZelImageList.h"

#include <QPainter>

int ZelImageList::AddImage(
    const QString &file, const QString &name, const QRect &source, const QRect &second, int count)
{
    Entry entry;
    entry.file = file;
    entry.file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    entry.name = name;
    entry.source = source;
    entry.second = second;
    entry.count = count;

    const QPixmap whole(entry.file);
    if (!whole.isNull())
        entry.pixmap = source.isValid() ? whole.copy(source) : whole;
    m_entries.append(entry);
    return m_entries.size() - 1;
}

const ZelImageList::Entry *ZelImageList::entry(int index) const
{
    // The pointer leads into the vector's own storage, so it must not be kept across a later
    // AddImage, which may reallocate it.
    return (index >= 0 && index < m_entries.size()) ? &m_entries[index] : nullptr;
}

QPixmap ZelImageList::pixmap(int index) const
{
    const Entry *e = entry(index);
    return e ? e->pixmap : QPixmap();
}

int ZelImageList::indexOf(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name)
            return i;
    }
    return -1;
}

void ZelImageList::draw(QPainter &painter, int index, const QRect &target) const
{
    const Entry *e = entry(index);
    if (!e || e->pixmap.isNull() || !target.isValid())
        return;
    const QPixmap &pm = e->pixmap;
    const int left = e->second.left();
    const int right = e->second.right();
    // Each end needs at least one column of its own, and the target must be wider than the
    // picture, which keeps the middle width positive. Anything else is scaled whole.
    const bool threePart
        = e->count == 3 && left > 0 && right >= left && right < pm.width() - 1 && target.width() > pm.width();
    if (!threePart) {
        painter.drawPixmap(target, pm);
        return;
    }
    // Left end and right end at their own width, the middle columns stretched between them.
    const int rightWidth = pm.width() - right - 1;
    // For a picture 20 wide with middle columns 8 to 11 and a target 50 wide, both ends are 8 and
    // the middle is 34, so the right end starts at 42.
    const int middleWidth = target.width() - left - rightWidth;
    painter.drawPixmap(QRect(target.left(), target.top(), left, target.height()), pm, QRect(0, 0, left, pm.height()));
    painter.drawPixmap(QRect(target.left() + left, target.top(), middleWidth, target.height()), pm,
        QRect(left, 0, right - left + 1, pm.height()));
    painter.drawPixmap(QRect(target.right() - rightWidth + 1, target.top(), rightWidth, target.height()), pm,
        QRect(right + 1, 0, rightWidth, pm.height()));
}

ZelImageList *CreateImageList()
{
    return new ZelImageList;
}

void ReleaseImageList(ZelImageList *list)
{
    delete list;
}
