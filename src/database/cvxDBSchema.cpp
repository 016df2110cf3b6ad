#include "cvxDBSchema.h"

#include <iterator>

namespace cvxDBSchema {
namespace {

struct Column
{
    const char* sqlite; // the whole definition, separator included
    const char* name;
    const char* mysql; // type and constraints
};

struct Table
{
    const char* name;
    const Column* columns;
    int count;
    const char* sqliteIndex;
    const char* mysqlKey;
};

constexpr Column kFilmsColumns[] = {
    {"ID integer NOT NULL PRIMARY KEY AUTOINCREMENT,", "ID", "bigint(20) NOT NULL auto_increment"},
    {"DateHeureMAJ TimeStamp NOT NULL default '0000-00-00 00:00:00',", "DateHeureMAJ",
     "datetime NOT NULL default '0000-00-00 00:00:00'"},
    {"TitreVF varchar(255) NOT NULL default '',", "TitreVF", "varchar(255) NOT NULL default ''"},
    {"TitreVO varchar(255) default '',", "TitreVO", "varchar(255) NOT NULL default ''"},
    {"Genre varchar(50) default '',", "Genre", "varchar(50) NOT NULL default ''"},
    {"Pays varchar(255) default '',", "Pays", "varchar(255) NOT NULL default ''"},
    {"Annee varchar(10) default '',", "Annee", "varchar(10) NOT NULL default ''"},
    {"Duree int(11) default '0',", "Duree", "int(11) NOT NULL default '0'"},
    {"Note int(11) default '0',", "Note", "int(11) NOT NULL default '0'"},
    {"Synopsis text ,", "Synopsis", "text"},
    {"Acteurs text ,", "Acteurs", "text"},
    {"Realisateurs text ,", "Realisateurs", "text"},
    {"Commentaires text ,", "Commentaires", "text"},
    {"Support varchar(50) default '',", "Support", "varchar(50) NOT NULL default ''"},
    {"NombreSupport int(11) default '0',", "NombreSupport", "int(11) NOT NULL default '0'"},
    {"Edition varchar(255) default '',", "Edition", "varchar(255) NOT NULL default ''"},
    {"Zone varchar(10) default '',", "Zone", "varchar(10) NOT NULL default ''"},
    {"Langues varchar(255) default '',", "Langues", "varchar(255) NOT NULL default ''"},
    {"SousTitres varchar(255) default '',", "SousTitres", "varchar(255) NOT NULL default ''"},
    {"Audio varchar(255) default '',", "Audio", "varchar(255) NOT NULL default ''"},
    {"Bonus text ,", "Bonus", "text"},
    {"EntreeType varchar(255) default '',", "EntreeType", "varchar(255) NOT NULL default ''"},
    {"EntreeSource varchar(255) default '',", "EntreeSource", "varchar(255) NOT NULL default ''"},
    {"EntreeDate date default '0000-00-00',", "EntreeDate", "date NOT NULL default '0000-00-00'"},
    {"EntreePrix float default '0',", "EntreePrix", "float NOT NULL default '0'"},
    {"Sortie varchar(10) default '',", "Sortie", "varchar(10) NOT NULL default ''"},
    {"SortieType varchar(255) default '',", "SortieType", "varchar(255) NOT NULL default ''"},
    {"SortieDestinataire varchar(255) default '',", "SortieDestinataire", "varchar(255) NOT NULL default ''"},
    {"SortieDate date default '0000-00-00',", "SortieDate", "date NOT NULL default '0000-00-00'"},
    {"SortiePrix float default '0',", "SortiePrix", "float NOT NULL default '0'"},
    {"PretEnCours varchar(10) default '',", "PretEnCours", "varchar(10) NOT NULL default ''"},
    {"FilmVu varchar(5) default 'NON',", "FilmVu", "varchar(5) NOT NULL default ''"},
    // The columns of the current format that older databases lack.
    {"Reference varchar(255) default '',", "Reference", "varchar(255) NOT NULL default ''"},
    {"BAChemin varchar(255) default '',", "BAChemin", "varchar(255) NOT NULL default ''"},
    {"BAType varchar(10) default '',", "BAType", "varchar(10) NOT NULL default ''"},
    {"MediaChemin varchar(255) default '',", "MediaChemin", "varchar(255) NOT NULL default ''"},
    {"MediaType varchar(10) default '');", "MediaType", "varchar(10) NOT NULL default ''"},
};
constexpr int kFirstNewerColumn = 32;

constexpr Column kEmprunteursColumns[] = {
    {"ID integer NOT NULL PRIMARY KEY AUTOINCREMENT,", "ID", "bigint(20) NOT NULL auto_increment"},
    {"DateHeureMAJ TimeStamp NOT NULL default '0000-00-00 00:00:00',", "DateHeureMAJ",
     "datetime NOT NULL default '0000-00-00 00:00:00'"},
    {"Emprunteur varchar(255) NOT NULL default '',", "Emprunteur", "varchar(255) NOT NULL default ''"},
    {"DateEmprunt date NOT NULL default '0000-00-00',", "DateEmprunt", "date NOT NULL default '0000-00-00'"},
    {"DateRetour date default '0000-00-00',", "DateRetour", "date NOT NULL default '0000-00-00'"},
    {"IDFilm integer NOT NULL default '0');", "IDFilm", "bigint(20) NOT NULL default '0'"},
};

constexpr Column kAffichesColumns[] = {
    {"ID integer NOT NULL PRIMARY KEY AUTOINCREMENT,", "ID", "bigint(20) NOT NULL auto_increment"},
    {"DateHeureMAJ TimeStamp NOT NULL default '0000-00-00 00:00:00',", "DateHeureMAJ",
     "datetime NOT NULL default '0000-00-00 00:00:00'"},
    {"IDFilm integer NOT NULL default '0',", "IDFilm", "bigint(20) NOT NULL default '0'"},
    {"Type varchar(10) default 'JPG',", "Type", "varchar(11) NOT NULL default 'JPG'"},
    {"Taille integer default '0',", "Taille", "int(11) NOT NULL default '0'"},
    {"Affiche BLOB );", "Affiche", "longblob NOT NULL"},
};

constexpr Table kTables[] = {
    {kFilms, kFilmsColumns, int(std::size(kFilmsColumns)), "CREATE INDEX films_idx ON films(TitreVF ASC);", "TitreVF"},
    {kEmprunteurs, kEmprunteursColumns, int(std::size(kEmprunteursColumns)),
     "CREATE INDEX emprunteurs_idx ON emprunteurs(IDFilm ASC);", "IDFilm"},
    {kAffiches, kAffichesColumns, int(std::size(kAffichesColumns)),
     "CREATE INDEX affiches_idx ON affiches(IDFilm ASC);", "IDFilm"},
};

const Column* newerColumn(const QString& name)
{
    for (int i = kFirstNewerColumn; i < int(std::size(kFilmsColumns)); ++i)
        if (name == QLatin1String(kFilmsColumns[i].name))
            return &kFilmsColumns[i];
    return nullptr;
}

} // namespace

QString runningLoan(const QString& column, bool mysql)
{
    // MySQL hands a date column over as a date: compared as text, as the program reads it.
    const QString text = mysql ? QLatin1String("CAST(") + column + QLatin1String(" AS CHAR)") : column;
    return QLatin1String("substr(") + text + QLatin1String(", 1, 10) IN ('0000-00-00', '')");
}

QString mysqlIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QStringList sqliteCreateStatements()
{
    QStringList statements;
    for (const Table& table : kTables) {
        QString create = QLatin1String("CREATE TABLE ") + QLatin1String(table.name) + QLatin1String(" (");
        for (int i = 0; i < table.count; ++i)
            create += QLatin1String(table.columns[i].sqlite);
        statements << create << QLatin1String(table.sqliteIndex);
    }
    return statements;
}

QStringList mysqlCreateStatements(const QString& prefix)
{
    QStringList statements;
    for (const Table& table : kTables) {
        QString create = QLatin1String("CREATE TABLE IF NOT EXISTS ") +
                         mysqlIdentifier(prefix + QLatin1String(table.name)) + QLatin1String(" (");
        for (int i = 0; i < table.count; ++i)
            create += mysqlIdentifier(QLatin1String(table.columns[i].name)) + QLatin1Char(' ') +
                      QLatin1String(table.columns[i].mysql) + QLatin1String(", ");
        const QString key = mysqlIdentifier(QLatin1String(table.mysqlKey));
        // InnoDB so that transactions roll back; utf8mb4 so that any script's text survives.
        create += QLatin1String("PRIMARY KEY (`ID`), KEY ") + key + QLatin1String(" (") + key +
                  QLatin1String(")) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
        statements << create;
    }
    return statements;
}

QStringList newerColumns()
{
    QStringList names;
    for (int i = kFirstNewerColumn; i < int(std::size(kFilmsColumns)); ++i)
        names << QLatin1String(kFilmsColumns[i].name);
    return names;
}

QString sqliteAddColumn(const QString& column)
{
    const Column* c = newerColumn(column);
    if (!c)
        return {};
    QString definition = QLatin1String(c->sqlite);
    definition.chop(definition.endsWith(QLatin1String(");")) ? 2 : 1);
    return QLatin1String("ADD COLUMN ") + definition;
}

QString mysqlAddColumn(const QString& column)
{
    const Column* c = newerColumn(column);
    if (!c)
        return {};
    return QLatin1String("ADD COLUMN ") + mysqlIdentifier(column) + QLatin1Char(' ') + QLatin1String(c->mysql);
}

QStringList filmsColumnNames()
{
    QStringList names;
    for (const Column& column : kFilmsColumns)
        names << QLatin1String(column.name);
    return names;
}

} // namespace cvxDBSchema
