#pragma once

#include "cvxListCellForms.h"

#include <QString>
#include <QStringList>

#include <string_view>

// The columns of a film: the films table's, in table order, then those of its current loan, in the
// loans table's order. The schema, the film record, the reads and writes of a film, pick lists,
// searches and the film list's cells all take their columns from here: a new column is one more row.
namespace cvxFilmColumns {

enum class Kind
{
    Text,
    Number,
    Price,
    Date,  // a day, "0000-00-00" for none
    Stamp, // a day and a time
    Flag,  // "OUI" or "NON"
};

enum class Table
{
    Films,
    Loans,
};

using Form = cvxListCellForms::Form;

struct Column
{
    std::string_view name;
    std::string_view sqlite; // the definition in the SQLite CREATE TABLE, without its separator
    std::string_view mysql;  // type and constraints in the MySQL form
    Kind kind;
    Table table;
    bool newer = false; // missing from databases of the old format, which get it appended
    Form form = Form::AsStored;
    bool searchable = true;
};

constexpr Column films(std::string_view name, std::string_view sqlite, std::string_view mysql, Kind kind,
                       Form form = Form::AsStored)
{
    return {name, sqlite, mysql, kind, Table::Films, false, form};
}

constexpr Column newer(std::string_view name, std::string_view sqlite, std::string_view mysql)
{
    return {name, sqlite, mysql, Kind::Text, Table::Films, true};
}

constexpr Column loan(std::string_view name, std::string_view sqlite, std::string_view mysql, Kind kind, Form form,
                      bool searchable)
{
    return {name, sqlite, mysql, kind, Table::Loans, false, form, searchable};
}

// clang-format off
inline constexpr Column kColumns[] = {
    films("ID", "ID integer NOT NULL PRIMARY KEY AUTOINCREMENT", "bigint(20) NOT NULL auto_increment", Kind::Number),
    films("DateHeureMAJ", "DateHeureMAJ TimeStamp NOT NULL default '0000-00-00 00:00:00'",
          "datetime NOT NULL default '0000-00-00 00:00:00'", Kind::Stamp),
    films("TitreVF", "TitreVF varchar(255) NOT NULL default ''", "varchar(255) NOT NULL default ''", Kind::Text,
          Form::Title),
    films("TitreVO", "TitreVO varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("Genre", "Genre varchar(50) default ''", "varchar(50) NOT NULL default ''", Kind::Text),
    films("Pays", "Pays varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("Annee", "Annee varchar(10) default ''", "varchar(10) NOT NULL default ''", Kind::Text),
    films("Duree", "Duree int(11) default '0'", "int(11) NOT NULL default '0'", Kind::Number, Form::Duration),
    films("Note", "Note int(11) default '0'", "int(11) NOT NULL default '0'", Kind::Number),
    films("Synopsis", "Synopsis text ", "text", Kind::Text, Form::Lines),
    films("Acteurs", "Acteurs text ", "text", Kind::Text, Form::Names),
    films("Realisateurs", "Realisateurs text ", "text", Kind::Text, Form::Names),
    films("Commentaires", "Commentaires text ", "text", Kind::Text, Form::Lines),
    films("Support", "Support varchar(50) default ''", "varchar(50) NOT NULL default ''", Kind::Text),
    films("NombreSupport", "NombreSupport int(11) default '0'", "int(11) NOT NULL default '0'", Kind::Number),
    films("Edition", "Edition varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("Zone", "Zone varchar(10) default ''", "varchar(10) NOT NULL default ''", Kind::Text),
    films("Langues", "Langues varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("SousTitres", "SousTitres varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("Audio", "Audio varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("Bonus", "Bonus text ", "text", Kind::Text, Form::Lines),
    films("EntreeType", "EntreeType varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("EntreeSource", "EntreeSource varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("EntreeDate", "EntreeDate date default '0000-00-00'", "date NOT NULL default '0000-00-00'", Kind::Date,
          Form::Date),
    films("EntreePrix", "EntreePrix float default '0'", "float NOT NULL default '0'", Kind::Price, Form::Price),
    films("Sortie", "Sortie varchar(10) default ''", "varchar(10) NOT NULL default ''", Kind::Flag),
    films("SortieType", "SortieType varchar(255) default ''", "varchar(255) NOT NULL default ''", Kind::Text),
    films("SortieDestinataire", "SortieDestinataire varchar(255) default ''", "varchar(255) NOT NULL default ''",
          Kind::Text),
    films("SortieDate", "SortieDate date default '0000-00-00'", "date NOT NULL default '0000-00-00'", Kind::Date,
          Form::Date),
    films("SortiePrix", "SortiePrix float default '0'", "float NOT NULL default '0'", Kind::Price, Form::Price),
    films("PretEnCours", "PretEnCours varchar(10) default ''", "varchar(10) NOT NULL default ''", Kind::Flag),
    films("FilmVu", "FilmVu varchar(5) default 'NON'", "varchar(5) NOT NULL default ''", Kind::Flag),
    newer("Reference", "Reference varchar(255) default ''", "varchar(255) NOT NULL default ''"),
    newer("BAChemin", "BAChemin varchar(255) default ''", "varchar(255) NOT NULL default ''"),
    newer("BAType", "BAType varchar(10) default ''", "varchar(10) NOT NULL default ''"),
    newer("MediaChemin", "MediaChemin varchar(255) default ''", "varchar(255) NOT NULL default ''"),
    newer("MediaType", "MediaType varchar(10) default ''", "varchar(10) NOT NULL default ''"),
    // The list shows each loan column; searches look at the borrower and the day lent only. The
    // current loan's return date is the empty date, shown as stored.
    loan("Emprunteur", "Emprunteur varchar(255) NOT NULL default ''", "varchar(255) NOT NULL default ''",
         Kind::Text, Form::AsStored, true),
    loan("DateEmprunt", "DateEmprunt date NOT NULL default '0000-00-00'", "date NOT NULL default '0000-00-00'",
         Kind::Date, Form::Date, true),
    loan("DateRetour", "DateRetour date default '0000-00-00'", "date NOT NULL default '0000-00-00'", Kind::Date,
         Form::AsStored, false),
    loan("IDFilm", "IDFilm integer NOT NULL default '0'", "bigint(20) NOT NULL default '0'", Kind::Number,
         Form::AsStored, false),
};
// clang-format on

// The column of that name, letter case ignored; null for any other name.
[[nodiscard]] const Column* find(const QString& name);

[[nodiscard]] QString nameOf(const Column& column);

// The names of one table's columns here, in table order.
[[nodiscard]] QStringList names(Table table);

// The columns that databases of the old format lack, in the order they are appended.
[[nodiscard]] QStringList newerNames();

// True for a column MySQL holds as a date or a date and time: its driver hands those over as
// dates, and the empty date as nothing, unless the statement asks for text.
[[nodiscard]] bool heldAsDate(const QString& name);

} // namespace cvxFilmColumns
