#pragma once

#include <QPushButton>
#include <QStringList>

// A push button whose caption is a disc region value; a click offers the values in a pop-up menu.
class PBSelectionZone : public QPushButton
{
    Q_OBJECT

public:
    explicit PBSelectionZone(QWidget* parent = nullptr);

    // The menu's rows in order; an empty text is a separator.
    [[nodiscard]] static const QStringList& Values();

signals:
    // A value other than the caption was chosen; the caption still shows the previous value.
    void ValueChanged();

private:
    void showValues();
};
