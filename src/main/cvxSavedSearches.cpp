/*
 * Reads, finds and deletes the saved-search files of a folder, and ties their labels to what the
 * profiles publish by default. A label is a file name less its extension; FileOf turns it back
 * into a path, and Remove goes through FileOf, so both accept the same labels. No state is kept
 * between calls.
 */
#include "cvxSavedSearches.h"

#include "CommunFichiers.h"
#include "MPref2.h"
#include "cvxDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace cvxSavedSearches {

namespace {

const QString kExtension = QStringLiteral(".XML");

// Letter case first ignored, then counted, so that equal labels keep a strict order.
bool labelLess(const Entry& a, const Entry& b)
{
    const int folded = a.label.compare(b.label, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.label < b.label;
}

} // namespace

Reading Read(const QString& folder)
{
    Reading reading;
    // No folder yet: the settings were never set up, so no search was ever saved.
    if (folder.isEmpty())
        return reading;
    // mkpath also succeeds when the folder is already there, so only a folder that can't be made
    // ends the reading here.
    if (!QDir().mkpath(folder)) {
        reading.folderMissing = true;
        return reading;
    }
    for (const QString& file : cvxDBSearch::SavedSearchFiles(folder)) {
        cvxDBSearch search;
        cvxError failure;
        // One unreadable file doesn't stop the others: its failure is kept and the loop goes on.
        if (!cvxDBSearch::LectureRecherche(file, search, &failure)) {
            reading.failures << failure;
            continue;
        }
        const QString name = QFileInfo(file).fileName();
        // Only the extension's length counts, so "Westerns.xml" gives the label "Westerns" just as
        // "Westerns.XML" does.
        reading.entries << Entry{name.left(name.size() - kExtension.size()), search};
    }
    std::sort(reading.entries.begin(), reading.entries.end(), labelLess);
    return reading;
}

bool IsPlainName(const QString& label)
{
    return !label.isEmpty() && !label.contains(QLatin1Char('/')) && !label.contains(QLatin1Char('\\')) &&
           !label.contains(QLatin1String("..")) && !label.contains(QChar(0));
}

QString FileOf(const QString& folder, const QString& label)
{
    if (folder.isEmpty() || !IsPlainName(label))
        return {};
    const QDir dir(folder);
    const QString wanted = label + kExtension;
    QString path = dir.absoluteFilePath(wanted);
    if (!QFileInfo::exists(path)) {
        // A file of the folder may end in ".xml" or ".Xml".
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            // compare ignores letter case but startsWith does not, so only the extension may
            // differ: for the label "Drama", "Drama.xml" is taken and "drama.xml" is not.
            if (name.compare(wanted, Qt::CaseInsensitive) == 0 && name.startsWith(label)) {
                path = dir.absoluteFilePath(name);
                break;
            }
        }
    }
    const QString clean = QDir::cleanPath(path);
    // The file's parent must be the folder itself; a path that ends up elsewhere gives an empty
    // answer, which Remove turns into false.
    if (QFileInfo(clean).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        return {};
    return clean;
}

bool Remove(const QString& folder, const QString& label)
{
    const QString file = FileOf(folder, label);
    if (file.isEmpty())
        return false;
    const QFileInfo item(file);
    if (Commun::MoveToTrash(item) != Commun::kCorbeilleOK)
        QFile::remove(file);
    // The disk decides, not the answers of the two calls above.
    return !QFileInfo::exists(file);
}

QStringList PublishingProfiles(const QString& label)
{
    QStringList profiles;
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        if (MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/liste_defaut"), profil)) ==
            label)
            profiles << profil;
    }
    return profiles;
}

int PublishedRow(const QStringList& labels, int lastSearchRow, int savedHeaderRow, const QString& name)
{
    // Bounds are cut to the list, so a row beyond its end is never read; -1 means no match.
    const auto first = [&](int from, int to) {
        for (int row = std::max(from, 0); row <= to && row < labels.size(); ++row)
            if (labels.at(row).compare(name, Qt::CaseInsensitive) == 0)
                return row;
        return -1;
    };
    int row = 1;
    if (const int builtIn = first(1, lastSearchRow - 1); builtIn >= 0)
        row = builtIn;
    // With 6 labels, lastSearchRow 3 and savedHeaderRow 4, rows 1 and 2 are tried, then row 5; a
    // match at 5 replaces one at 2.
    if (const int saved = first(savedHeaderRow + 1, int(labels.size()) - 1); saved >= 0)
        row = saved;
    return row;
}

} // namespace cvxSavedSearches
