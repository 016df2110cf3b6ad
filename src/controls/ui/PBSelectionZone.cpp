/*
 * Turns a push button into a value picker whose caption is the only state it keeps. A click builds
 * a menu from the fixed value list, ticks the row equal to the caption and writes the chosen row
 * back as the new caption.
 */
#include "PBSelectionZone.h"

#include <QMenu>

PBSelectionZone::PBSelectionZone(QWidget* parent)
    : QPushButton(parent)
{
    // In a dialog, an auto-default button could open its menu when Enter is pressed.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &PBSelectionZone::showValues);
}

const QStringList& PBSelectionZone::Values()
{
    static const QStringList values = {
        QStringLiteral("1"),
        QStringLiteral("2"),
        QStringLiteral("3"),
        QStringLiteral("4"),
        QStringLiteral("5"),
        QStringLiteral("6"),
        QString(),
        QStringLiteral("A"),
        QStringLiteral("B"),
        QStringLiteral("C"),
        QStringLiteral("AB"),
        QStringLiteral("AC"),
        QStringLiteral("BC"),
        QString(),
        QStringLiteral("All"),
        QString(),
        QStringLiteral("--"),
    };
    return values;
}

void PBSelectionZone::showValues()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PBSelectionZoneMenu"));
    for (const QString& value : Values()) {
        if (value.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(value);
        action->setCheckable(true);
        action->setChecked(value == text());
    }
    // Opens at the button's lower left corner and blocks until the menu closes; dismissing it
    // gives null and leaves the caption alone.
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!chosen)
        return;
    const QString value = chosen->text();
    // Picking the ticked row again emits nothing.
    if (value != text())
        emit ValueChanged();
    setText(value);
}
