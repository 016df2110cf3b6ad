/*
 * Gives the film table's columns their English labels, each entry pairing a constant with its
 * wording and repeating the namespace it stands in. Two namespaces are used because one column,
 * the original title, has a label for the table and another for the detail view. The code here
 * holds wording only: column names and values are handled elsewhere.
 */
#pragma once

#include "cvxTexts.h"

// Labels of the film table's columns.
namespace lsDB {
// The first argument repeats the enclosing namespace, so an entry moved to another namespace needs
// that argument changed with it. Labels of what came in start with 'In' and those of what went out
// with 'Out', which keeps pairs such as the two dates and the two prices distinct.
CVX_TEXT(lsDB, kDBID, "ID")
CVX_TEXT(lsDB, kDBDateHeureMAJ, "Date updated")
CVX_TEXT(lsDB, kDBTitreVF, "Title")
CVX_TEXT(lsDB, kDBTitreVO, "Original title")
CVX_TEXT(lsDB, kDBGenre, "Genre")
CVX_TEXT(lsDB, kDBPays, "Countries")
CVX_TEXT(lsDB, kDBAnnee, "Year")
CVX_TEXT(lsDB, kDBDuree, "Runtime")
CVX_TEXT(lsDB, kDBNote, "Note")
CVX_TEXT(lsDB, kDBSynopsis, "Synopsis")
CVX_TEXT(lsDB, kDBActeurs, "Actors")
CVX_TEXT(lsDB, kDBRealisateurs, "Directors")
CVX_TEXT(lsDB, kDBCommentaires, "Comments")
CVX_TEXT(lsDB, kDBSupport, "Medias")
CVX_TEXT(lsDB, kDBNombreSupport, "# of medias")
CVX_TEXT(lsDB, kDBEdition, "Edition")
CVX_TEXT(lsDB, kDBZone, "Region")
CVX_TEXT(lsDB, kDBLangues, "Languages")
CVX_TEXT(lsDB, kDBAudio, "Audio")
CVX_TEXT(lsDB, kDBSousTitres, "Subtitles")
CVX_TEXT(lsDB, kDBBonus, "Features")
CVX_TEXT(lsDB, kDBEntreeType, "'In' : Type")
CVX_TEXT(lsDB, kDBEntreeSource, "'In' : Source")
CVX_TEXT(lsDB, kDBEntreeDate, "'In' : Date")
CVX_TEXT(lsDB, kDBEntreePrix, "'In' : Price")
CVX_TEXT(lsDB, kDBSorti, "Mark as 'Out'")
CVX_TEXT(lsDB, kDBSortieType, "'Out' : Type")
CVX_TEXT(lsDB, kDBSortieDestinataire, "'Out' : Recipient")
CVX_TEXT(lsDB, kDBSortieDate, "'Out' : Date")
CVX_TEXT(lsDB, kDBSortiePrix, "'Out' : Price")
CVX_TEXT(lsDB, kDBPretEnCours, "Currently lend")
CVX_TEXT(lsDB, kDBFilmVu, "Movie seen")
CVX_TEXT(lsDB, kDBReference, "Reference")
CVX_TEXT(lsDB, kDBBAType, "Type of path to trailer")
CVX_TEXT(lsDB, kDBMediaType, "Type of path to media")
CVX_TEXT(lsDB, kDBEmprunteur, "Lent to")
CVX_TEXT(lsDB, kDBDateEmprunt, "Lent date")
CVX_TEXT(lsDB, kDBDateRetour, "Return date")
CVX_TEXT(lsDB, kDBAffiche, "Poster")
CVX_TEXT(lsDB, kDBTaille, "Poster size")
// Only the CSV headers use these: on screen the links carry the main window's texts.
CVX_TEXT(lsDB, kDBBAChemin, "Link to trailer")
CVX_TEXT(lsDB, kDBMediaChemin, "Path of media")
CVX_TEXT(lsDB, kDBIDFilm, "Movie ID")
} // namespace lsDB

// The detail labels that a translation may word apart from the column labels.
namespace lsDBDetail {
// Same English wording as kDBTitreVO, so the namespace is what separates the two; merging them
// would force one translation on both.
CVX_TEXT(lsDBDetail, kDBDetailTitreVO, "Original title")
} // namespace lsDBDetail
