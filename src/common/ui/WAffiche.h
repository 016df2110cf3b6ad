#pragma once

#include <QDialog>
#include <QImage>

class QPushButton;
class QScrollBar;

// The poster viewer: a picture at its own size under the film's title, with scroll bars for the
// part that does not fit on the main screen. Each showing is a new window, shown modally.
class WAffiche : public QDialog
{
    Q_OBJECT

public:
    // The open viewer, or nullptr.
    [[nodiscard]] static WAffiche* instance();

    // Shows the picture and returns once the viewer is closed; a null picture shows nothing.
    static void Afficher(const QImage& picture, const QString& title, QWidget* parent = nullptr);

    QImage image;
    qint64 LastXScroll = 0;
    qint64 LastYScroll = 0;

    QScrollBar* ScrollBarV = nullptr;
    QScrollBar* ScrollBarH = nullptr;
    QWidget* Canvas1 = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit WAffiche(QWidget* parent);
    void ScrollBarV_ValueChanged(int value);
    void ScrollBarH_ValueChanged(int value);
    void majMaxima();
};
