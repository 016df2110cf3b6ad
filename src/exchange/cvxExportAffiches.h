#pragma once

#include "cvxError.h"
#include "cvxExportEcrivain.h"

#include <QDir>

// The poster files of the XML and CSV exports, named after the films' IDs.
class cvxExportAffiches
{
public:
    explicit cvxExportAffiches(cvxExportContexte& contexte);

    // What killed runs left in the posters' folder.
    void Nettoyer();
    // The film's poster file, when the run writes posters and the film has one.
    [[nodiscard]] cvxError Ecrire(const cvxAfficheEncodee& affiche, qint64 id);

private:
    cvxExportContexte& c;
    QDir mDossier;
};
