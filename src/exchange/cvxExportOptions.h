#pragma once

#include "cvxDBSearch.h"
#include "cvxProfileDatabase.h"

#include <QList>
#include <QString>

// Everything an export run needs, read from the export window's form once, at the launch: the run
// never looks at the window again.
struct cvxExportOptions
{
    enum class Format
    {
        XML = 0,
        CSV = 1,
        MediaCenter = 2
    };
    enum class Scope
    {
        Selection,
        Recherche
    };

    Format format = Format::XML;
    // The full backup: every film, both XML files and the posters, whatever the tab says.
    bool sauvegarde = false;

    Scope scope = Scope::Selection;
    QList<qint64> selectedID; // copied at the launch
    cvxDBSearch search;

    cvxProfileDatabase database;
    QString tempFolder;
    // The export folder, native path.
    QString repertoire;

    // The outputs of the XML or CSV tab (for a backup: the XML tab's names, all three wanted).
    bool films = false;
    bool emprunts = false;
    bool affiches = false;
    QString nomFichierFilms;
    QString nomFichierEmprunts;
    QString sousDossierAffiches;
    bool redimensionnerAffiches = false;
    QString largeurMax;
    QString hauteurMax;
    bool inclureNomFilm = false;

    // CSV tab.
    QString separateurCSV = QStringLiteral(",");
    QString encodageCSV = QStringLiteral("UTF8");
    bool libellesCSV = true;
    // The profile's decimal separator, for the CSV prices.
    QString separateurDecimal = QStringLiteral(",");

    // Media-center tab.
    bool xbmcCreerFichierISO = false;
    bool xbmcUtiliserLien = true;
    bool xbmcSousDossier = true;
    bool xbmcInclureAffiches = true;
    bool xbmcInclureTagsCommentaires = true;
    bool xbmcTitreVO = false;
    // Where the record of the side pictures the export wrote is kept; the preferences folder's
    // when empty.
    QString registreImages;

    // Whether each film is read with its poster: a backup, or any posters box of the three tabs.
    bool lireAffiches = false;
};
