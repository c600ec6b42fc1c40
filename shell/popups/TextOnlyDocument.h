#pragma once

#include <QTextDocument>

// A rich-text document that shows its own text and nothing else: the images and other resources its markup
// names are never loaded, so a text from outside cannot make the client read a local file or a device.
class TextOnlyDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit TextOnlyDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
