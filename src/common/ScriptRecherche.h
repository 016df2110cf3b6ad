#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A search script read from its XML file: what the lists of search sources need of it.
class ScriptRecherche
{
public:
    // The socket of a lookup request, and the handler of a cache hit.
    enum class SocketType : qint64
    {
        Liste = 0,
        Detail = 1,
        Image = 2,
    };

    // The download cache of the run: a request's key to the file that holds its complete answer
    // with status 200. Nothing else is recorded, so an error page is never served later.
    static inline QHash<QString, QString> FileCache;
    // The key of a request: its method, its address and what it sends.
    [[nodiscard]] static QString CacheKey(const QString& method, const QString& url, const QByteArray& content = {});

    // Empties the values, then reads them from the file. A file that can't be read or parsed
    // leaves them empty.
    void LireScript(const QString& fichier);

    // The display name of a two-letter language code, in French when the interface language
    // text is "Français", else in English; empty for a code outside the table.
    [[nodiscard]] static QString GetCountryLabel(const QString& codeLangue, const QString& langueInterface);

    QString NomSite;
    QString CodeLangue;
    // The script's own version, "1.0.0" when it states none.
    QString Version;
    // The site's address and the lookup window's options for the script.
    QString URLSite;
    QString RadioBouton1;
    QString RadioBouton2;
    QString RadioBouton3;
    QString RadioBouton4;
    bool InclureLesRoles = false;
    bool InclureLesNotes = false;
};
