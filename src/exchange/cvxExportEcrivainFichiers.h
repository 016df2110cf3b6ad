#pragma once

#include "cvxExportAffiches.h"
#include "cvxExportEcrivain.h"
#include "cvxExportSortie.h"

#include <memory>

// The formats that write the films and the loans to a file each, with the posters beside them.
class cvxExportEcrivainFichiers : public cvxExportEcrivain
{
public:
    explicit cvxExportEcrivainFichiers(cvxExportContexte& contexte);

    void Nettoyer() override;
    void Abandonner() override;

protected:
    cvxExportAffiches mAffiches;
    std::unique_ptr<cvxExportSortie> mFilms;
    std::unique_ptr<cvxExportSortie> mEmprunts;
};
