#pragma once

#include "cvxExportEcrivain.h"
#include "cvxNfo.h"

#include <QSet>

// The media-center files: an NFO document for each film, with its side picture, beside its media,
// in the export folder or in a folder of its own. A user's or a media center's own file is kept
// aside before it is replaced; the record of the side pictures the export wrote tells its own.
class cvxExportEcrivainNfo : public cvxExportEcrivain
{
public:
    // registre: where the record of the side pictures is kept.
    cvxExportEcrivainNfo(cvxExportContexte& contexte, const QString& registre);

    [[nodiscard]] bool Prets() const override { return false; }
    [[nodiscard]] cvxExportEncodage encodage() const override
    {
        return {c.o.xbmcInclureAffiches, false, {}, {}, false};
    }

    void Nettoyer() override;
    [[nodiscard]] cvxError Film(const cvxFilmLu& lu) override;
    [[nodiscard]] cvxError Terminer() override;
    void Abandonner() override;

private:
    void nettoyer(const QString& dossier);
    void conserve(const QString& chemin, const QString& copie);
    void enregistrer();

    cvxNfo::RegistreImages mRegistre;
    QSet<QString> mNettoyes;
};
