/*
 * Turns what the import window's controls hold into the dictionary of settings that Reader looks
 * up by key, with one branch for each source step. The films path is stored under the key its
 * source reads, and choices a source has no use for are left out. A step with no branch gives an
 * empty dictionary.
 */
#include "cvxImportChoices.h"

namespace cvxImport {

QVariantHash Parameters(ImportSteps step, const Choices& c)
{
    QVariantHash p;
    // Reader tests whether these keys are present, not what they hold: an empty path stored here
    // would still start a loans read or a poster lookup.
    const auto optional = [&p](const QString& key, const QString& path) {
        if (!path.isEmpty())
            p.insert(key, path);
    };
    switch (step) {
    case XMLSource:
        p.insert(kMoviePath, c.films);
        optional(kBorrowingPath, c.loans);
        optional(kPosterPath, c.posters);
        p.insert(kForceFilmVu, c.forceSeen);
        break;
    case CSVSource:
        p.insert(kMoviePath, c.films);
        optional(kBorrowingPath, c.loans);
        optional(kPosterPath, c.posters);
        p.insert(kIgnore1stLine, c.skipFirstLine);
        p.insert(kForceFilmVu, c.forceSeen);
        p.insert(kEncoding, c.encoding);
        p.insert(kSeparator, c.separatorRow == 0 ? QStringLiteral(",") : QStringLiteral(";"));
        break;
    case TitleListSource:
        p.insert(kFilePath, c.films);
        p.insert(kEncoding, c.encoding);
        break;
    case ScanDiskSource:
        p.insert(kFilePath, c.films);
        // "avi;mkv" gives two entries; an empty text gives one empty entry, not an empty list.
        p.insert(kExtensionList, c.extensions.split(QLatin1Char(';')));
        break;
    case AMCSource:
        // This list offers ";" first, the CSV one ",".
        p.insert(kFilePath, c.films);
        p.insert(kSeparator, c.separatorRow == 0 ? QStringLiteral(";") : QStringLiteral(","));
        p.insert(kDateFormat, c.dateFormat);
        // Reader compares this word exactly to choose which column becomes the film's reference.
        p.insert(kReference, c.referenceByNumber ? QStringLiteral("Number") : QStringLiteral("Label"));
        p.insert(kWebAddress, c.address == Choices::Address::Trailer ? QStringLiteral("Trailer")
                              : c.address == Choices::Address::Media ? QStringLiteral("Media")
                                                                     : QStringLiteral("None"));
        break;
    default:
        break;
    }
    return p;
}

} // namespace cvxImport
