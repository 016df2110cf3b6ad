#pragma once

#include "cvxExportEcrivainFichiers.h"

// The films and loans as two CSV files in the encoding, separator and labels of the CSV tab,
// with their posters. Any file that fails ends the run.
class cvxExportEcrivainCSV : public cvxExportEcrivainFichiers
{
public:
    using cvxExportEcrivainFichiers::cvxExportEcrivainFichiers;

    [[nodiscard]] cvxError Ouvrir() override;
    [[nodiscard]] cvxError Film(const cvxFilmLu& lu) override;
    [[nodiscard]] cvxError Terminer() override;

private:
    [[nodiscard]] cvxError ouvrir(std::unique_ptr<cvxExportSortie>& s, const QString& nom, const QString& entete);
    [[nodiscard]] cvxError ecrire(cvxExportSortie& s, QString ligne);
};
