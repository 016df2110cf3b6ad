#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

class SiteWebClass;

// The site template editor's controls as values: one member per control that shows a setting.
// Load puts a template into them, Apply takes them back into a template; the window only copies
// these values to and from its controls.
struct cvxSiteEditorForm
{
    QString TitreFenetre;                    // EFTitreFenetre
    bool PHPIndex = true;                    // RBPHPIndex selected, else RBPHPListe
    bool HautDePageImage = true;             // RBHautDePageImage selected, else RBHautDePageTitre
    QImage Image;                            // CImageHautDePage
    QString TitreHautDePage;                 // EFTitreHautDePage
    bool DernieresEntrees = true;            // CBDernieresEntrees
    qint64 DernieresEntreesNombre = 15;      // PMDernieresEntrees
    bool Paginer = true;                     // CBPaginer
    qint64 NbFilmsParPage = 50;              // PMNbFilmsParPage
    QString SecondeColonne;                  // PMSecondeColonne
    bool DatePublication = true;             // CBDatePublication
    bool AfficherPrets = true;               // CBAfficherPrets
    bool AfficherFilmsVus = true;            // CBAfficherFilmsVus
    bool ListeLiens = false;                 // CBListeLiens
    bool ListeCodePerso1 = false;            // CBListeCodePerso1
    bool ListeCodePerso2 = false;            // CBListeCodePerso2
    bool AfficherBonus = true;               // CBAfficherBonus
    bool AfficherCommentaires = true;        // CBAfficherCommentaires
    bool AfficherInformationsSupport = true; // CBAfficherInformationsSupport
    bool DetailLiens = false;                // CBDetailLiens
    bool DetailCodePerso1 = false;           // CBDetailCodePerso1
    bool DetailCodePerso2 = false;           // CBDetailCodePerso2
    bool Copyright = true;                   // CBCopyright
    QString CopyrightTexte;                  // EFCopyright
    bool Mail = true;                        // CBMail
    QString MailNom;                         // EFMailNom
    QString MailAdresse;                     // EFMailAdresse
    QString TitreLiens;                      // EFTitreSiteFavoris
    QList<QPair<QString, QString>> Liens;    // LBLiens rows: name, address
    QString TitreCodePerso1;                 // EFTitreCodePerso1
    QString CodePerso1;                      // EFCodePerso1
    QString TitreCodePerso2;                 // EFTitreCodePerso2
    QString CodePerso2;                      // EFCodePerso2
    QList<QPair<QString, QString>> Libelles; // LBLibelles rows: key (row tag), text in use

    // Takes the template's values. Label rows the template doesn't name keep their text; labels
    // without a row are not shown.
    void Load(const SiteWebClass& site);
    // Gives the template the values. Links are replaced in row order (a later row of the same
    // name wins); labels are set row by row and the others are kept; the name is not touched.
    void Apply(SiteWebClass& site) const;
};
