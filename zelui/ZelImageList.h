#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// Pictures addressed by index, in the order they were added. Trees and buttons refer to them by index
// only, so every add takes the next index even when its file cannot be read (it then draws nothing).
class ZelImageList
{
public:
    struct Entry
    {
        QString file;
        QString name;
        QRect source;
        QRect second;
        int count = 1;
        QPixmap pixmap;
    };

    // Adds the picture cut from the file by the source rectangle (a null rectangle takes the whole file)
    // and returns its index. Backslashes in the file path are read as "/". A picture added with a count
    // of 3 and a second rectangle stretches only between that rectangle's left and right columns when
    // it is drawn wider than it is (badge backgrounds keep their rounded ends).
    int AddImage(const QString &file, const QString &name, const QRect &source, const QRect &second, int count);

    int count() const { return m_entries.size(); }
    // The entry at the index, or null outside the list.
    const Entry *entry(int index) const;
    QPixmap pixmap(int index) const;
    // The first index with that name, or -1.
    int indexOf(const QString &name) const;

    // Draws the picture into the rectangle; an index outside the list draws nothing.
    void draw(QPainter &painter, int index, const QRect &target) const;

private:
    QVector<Entry> m_entries;
};

// Creates an empty image list; the caller gives it back with ReleaseImageList.
ZelImageList *CreateImageList();
// Frees a list made by CreateImageList; null is ignored.
void ReleaseImageList(ZelImageList *list);
