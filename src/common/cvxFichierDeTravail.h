#pragma once

#include <QString>
#include <QStringList>

// A file or folder that an operation is making under a hidden working name: held under a lock
// that ends with the process, so that a later run can tell what a killed run left behind from
// what another run is making right now.
class cvxFichierDeTravail
{
public:
    // Takes the lock on an item that already exists; the maker calls it right after creating it.
    explicit cvxFichierDeTravail(const QString& chemin);
    ~cvxFichierDeTravail();
    cvxFichierDeTravail(const cvxFichierDeTravail&) = delete;
    cvxFichierDeTravail& operator=(const cvxFichierDeTravail&) = delete;

    // Removes the items of the folder whose names match one of the filters and that no process
    // holds: files, and folders with all they hold.
    static void RetirerRestes(const QString& dossier, const QStringList& filtres);

private:
    int m_descripteur = -1;
};
