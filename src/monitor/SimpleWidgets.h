#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace quorvel {

// The text colour of a value that is not current: its latest read failed, or it was never read.
inline QColor NotCurrentColor() {
    return {128, 128, 128};
}

// A filled rectangle without a window of its own in the classic sense: the battery symbol, the RSOC
// bar and the blocker panels. It lets the mouse through to the window beneath.
class ShapeWidget final : public QWidget {
    Q_OBJECT

public:
    ShapeWidget(QWidget* parent, QColor fillColor, Qt::BrushStyle fillStyle);
    void SetBorderVisible(bool visible);
    bool BorderVisible() const { return m_border; }
    QColor FillColor() const { return m_fill; }
    Qt::BrushStyle FillStyle() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    Qt::BrushStyle m_style;
    bool m_border = true;
};

// A display-only text box with centred text whose weight shows the state of one register bit.
class BitBox final : public QWidget {
    Q_OBJECT

public:
    BitBox(QWidget* parent, const QString& text, const QFont& font);
    QString Text() const { return m_text; }
    void SetBold(bool bold);
    bool Bold() const { return m_bold; }
    // The font the text is drawn in (smaller than the design font when the box is too narrow).
    QFont DrawnFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_designFont;
    bool m_bold = false;
};

// A label that reports clicks (press and release on it).
class ClickLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(QWidget* parent) : QLabel(parent) {}
    void SetOnClick(std::function<void()> handler) { m_onClick = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onClick;
    bool m_pressed = false;
};

} // namespace quorvel
