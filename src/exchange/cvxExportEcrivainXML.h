#pragma once

#include "cvxExportEcrivainFichiers.h"

// The films and loans as the two XML exchange files, with their posters. A file that can't be
// saved is told and its items taken off the counts; the run goes on with the other.
class cvxExportEcrivainXML : public cvxExportEcrivainFichiers
{
public:
    using cvxExportEcrivainFichiers::cvxExportEcrivainFichiers;

    [[nodiscard]] cvxError Ouvrir() override;
    [[nodiscard]] cvxError Film(const cvxFilmLu& lu) override;
    [[nodiscard]] cvxError Terminer() override;

private:
    void terminer(std::unique_ptr<cvxExportSortie>& s, const char* racine, qint64& compteur);
};
