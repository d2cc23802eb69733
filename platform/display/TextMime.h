#pragma once
// TextMime: clipboard data offering plain text as UTF-8 bytes, under
// "text/plain;charset=utf-8" (which Wayland clients ask for) and "text/plain"
// (the form X11 clients take), so that serving a request copies nothing. The text is either
// given at once (a copy to the clipboard) or built by a function each time a
// client asks for it and not kept (the X primary selection: a large selection
// costs nothing until someone pastes it). Built text is offered only while
// its owner lives.
//
// Threads: UI thread only (the clipboard asks there).
#include <QByteArray>
#include <QMimeData>
#include <QPointer>

#include <functional>

class TextMime : public QMimeData {
    Q_OBJECT

public:
    explicit TextMime(QByteArray utf8);
    // build runs only while owner lives.
    TextMime(const QObject* owner, std::function<QByteArray()> build);

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool Offered() const;

    QByteArray utf8_;
    bool onRequest_ = false;
    QPointer<const QObject> owner_;
    std::function<QByteArray()> build_;
};
