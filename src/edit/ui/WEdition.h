#pragma once

#include <QDialog>

// The film edit window: opened only through EditerFilm, modally over the main window, on a new
// film ("Ajouter", id "-1") or on a stored one ("Modifier" and its ID).
class WEdition : public QDialog
{
    Q_OBJECT

public:
    explicit WEdition(QWidget* parent = nullptr);

    // Opens the window on a film and returns once it has closed.
    static void EditerFilm(const QString& mode, const QString& id, QWidget* parent = nullptr);
};
