#pragma once

#include "cvxError.h"

#include <QString>
#include <QStringList>

#include <functional>

// A file or folder that an operation is making under a hidden working name: held under a lock
// that ends with the process, so that a later run can tell what a killed run left behind from
// what another run is making right now. The folder itself is held while an item is made and
// locked, and a clean-up needs it to itself: no clean-up ever finds an item made but not yet held.
class cvxFichierDeTravail
{
public:
    cvxFichierDeTravail() = default;
    ~cvxFichierDeTravail();
    cvxFichierDeTravail(const cvxFichierDeTravail&) = delete;
    cvxFichierDeTravail& operator=(const cvxFichierDeTravail&) = delete;

    // Makes an item of dossier with creer, which answers the item's path (empty when it made none:
    // its own error then tells why), and holds it until this object goes. Answers why the item
    // could not be held; creer is not called when the folder could not be held.
    [[nodiscard]] cvxError Creer(const QString& dossier, const std::function<QString()>& creer);
    // The same for a file that ouvrir creates and keeps open: it answers the descriptor (-1 for
    // none), whose lock lasts until the file is closed.
    [[nodiscard]] cvxError CreerOuvert(const QString& dossier, const std::function<int()>& ouvrir);

    // Removes the items of the folder whose names match one of the filters and that no process
    // holds: files, and folders with all they hold. Nothing is removed while an item is being made
    // there.
    static void RetirerRestes(const QString& dossier, const QStringList& filtres);

private:
    int m_descripteur = -1;
};
