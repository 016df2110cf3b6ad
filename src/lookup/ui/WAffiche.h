#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QScrollArea;

// The poster viewer: a picture at full size, with scroll bars when it is larger than the screen.
// One instance, reused by each showing.
class WAffiche : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WAffiche* instance(QWidget* parent = nullptr);
    // Shows the picture under that window title.
    static void Afficher(const QImage& image, const QString& titre, QWidget* parent = nullptr);

    QScrollArea* ScrollArea = nullptr;
    QLabel* Image = nullptr;

private:
    explicit WAffiche(QWidget* parent);
};
