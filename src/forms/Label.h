#pragma once

#include "forms/Twips.h"

#include <QColor>
#include <QLabel>

namespace wrenfold::forms {

// A label: a caption of plain text (never read as markup), at the top of the label, wrapped at
// its width unless word wrap is off. Opaque (the form's colour) unless set transparent.
class Label : public QLabel {
    Q_OBJECT

public:
    enum class Align { Left, Right, Center };

    Label(QWidget* container, const QString& name, Bounds bounds, const QString& caption = {});

    QString caption() const { return text(); }
    void setCaption(const QString& caption);

    void setForeColor(const QColor& color);
    QColor foreColor() const;
    void setAlign(Align align);
    Align align() const { return align_; }
    void setTransparent(bool transparent);
    bool isTransparent() const { return !autoFillBackground(); }
    // Wrapping on: lines break at the label's width (and auto-size grows it downwards).
    // Off: one line (and auto-size grows it sideways).
    void setWrap(bool wrap);
    bool wraps() const { return wordWrap(); }
    // Sized to fit the caption whenever it or the font changes. A right-aligned label keeps its
    // right edge and grows to the left; the others keep their left edge.
    void setAutoSize(bool autoSize);
    // Widens the label, never narrows it, so that its caption shows whole on one line: a
    // right-aligned label grows to the left, a centred one to both sides, a left-aligned one to
    // the right, never past its container's edges. For a caption drawn in a font a little wider
    // than the one the form was designed with.
    void widenToCaption();
    // The width the caption takes on one line in the label's font.
    int captionWidth() const;

signals:
    // A left-button press and release on the label.
    void clicked();
    // Any mouse button pressed on the label.
    void mouseDown(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToCaption();

    Align align_ = Align::Left;
    bool autoSize_ = false;
    bool pressed_ = false;
};

} // namespace wrenfold::forms
