#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

#include <sys/stat.h>

// The files and folders a run made where nothing stood, as they were once made. A failed run
// takes back those that are still what it made; a file it replaced stays, its older bytes being
// gone already.
class cvxExportEcrits
{
public:
    [[nodiscard]] cvxError Ecrire(const QString& chemin, const QByteArray& octets);
    // An empty file where none stands; no error when there is one now.
    [[nodiscard]] cvxError CreerVide(const QString& chemin);
    // The folder at chemin, made with the folders it needs.
    [[nodiscard]] cvxError CreerDossier(const QString& chemin);
    // Takes back what the run made, in the reverse order; answers the files removed.
    QStringList Retirer();

private:
    struct Fait
    {
        QString chemin;
        struct stat etat;
    };

    void noter(const QString& chemin);

    std::vector<Fait> mFichiers;
    QHash<QString, qsizetype> mIndices; // where each file stands in mFichiers
    QStringList mDossiers;
};
