#pragma once

#include "cvxDBSearch.h"
#include "cvxProfileDatabase.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

// Everything a print run reads, copied from the print window and the settings at Print, so that the
// run reads no widget and can go off the GUI thread.
struct cvxPrintJob
{
    enum class Kind
    {
        Liste,
        Catalogue,
        Planche
    };
    enum class Selection
    {
        Liste,
        Recherche,
        DepuisLe,
        Emprunteurs,
        FilmsEmpruntes,
        PretsEnCours
    };

    // Kind of printout and its options.
    Kind kind = Kind::Liste;
    bool formatEnabled = true; // GBFormat
    bool listeModele = true;   // RBListeModele, else RBListeReglage
    QString nomTheme;
    QString nomColonnes;
    // The column template named nomColonnes, read at Print; found is false when the setting is
    // gone or lacks one of its two values.
    struct Template
    {
        bool found = false;
        QStringList colonnes;
        QString largeurs;
    } modele;
    bool catalogueID = false;        // RBCatalogueID, else by reference
    bool avecTitre = true;           // RBPlancheAvecTitre
    bool inclureSansAffiche = false; // CBInclureSansAffiche
    QImage afficheVide;              // impression_affiche_vide

    // Sort keys.
    bool triEnabled = true; // GBTri
    QString tri1 = QStringLiteral("TitreVF");
    QString tri2 = QStringLiteral("Genre");
    qint64 sens1 = 1;
    qint64 sens2 = 1;

    // The films.
    Selection selection = Selection::Recherche;
    QList<qint64> selectedID;
    cvxDBSearch search; // the side-panel search of PMRecherche
    QString depuisLe;   // EFDepuisLe, display form

    QString titre; // EFTitre

    // Where the films are, and the profile settings the run reads.
    cvxProfileDatabase database;
    QString tempFolder;
    QString formatDates = QStringLiteral("JJ/MM/AAAA");
    bool afficherSorties = false;
    bool triSansArticles = false;
    bool articlesALaFin = false;
    qint64 articlesMode = 0;
    QString separateurDecimal = QStringLiteral(",");
    QString monnaie;
    QString profilDefaut;
    QDate today;

    // Page range of the printer dialog, from 1; INT_MAX for "to the end".
    int fromPage = 1;
    int toPage = INT_MAX;
    // Runs of the whole printout; each later one starts on a new sheet.
    int copies = 1;
    // The printer dialog's grey scale: the posters print in grey (the rest is grey already), also
    // on a PDF writer, which has no colour mode of its own.
    bool niveauxDeGris = false;

    [[nodiscard]] bool isLoanSelection() const
    {
        return selection == Selection::Emprunteurs || selection == Selection::FilmsEmpruntes ||
               selection == Selection::PretsEnCours;
    }
};
