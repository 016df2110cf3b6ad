#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One kind of file that the program's file dialogs and drop targets accept. The type and creator
// codes and the conformance list are kept as recorded; only the name and the extensions act here.
struct cvxFileType
{
    QString displayName;
    QString extensions; // "jpg;jpeg"
    QString macType;
    QString macCreator;
    QString mimeType;
    bool imported = true;
    QString conformsTo;

    [[nodiscard]] QStringList extensionList() const;
    // A Qt file-dialog filter: "image/jpeg (*.jpg *.jpeg)".
    [[nodiscard]] QString nameFilter() const;
    // Whether a file name ends in one of the extensions, in any letter case.
    [[nodiscard]] bool matches(const QString& fileName) const;
};

// The program's seven file types, made once and the same objects for the whole run.
namespace FileTypes {

[[nodiscard]] const cvxFileType& Text();
[[nodiscard]] const cvxFileType& jpg();
[[nodiscard]] const cvxFileType& Data();
[[nodiscard]] const cvxFileType& Xml();
[[nodiscard]] const cvxFileType& png();
[[nodiscard]] const cvxFileType& Csv();
[[nodiscard]] const cvxFileType& gif();

// The seven in the order they are made: Text, jpg, Data, Xml, png, Csv, gif.
[[nodiscard]] const QList<const cvxFileType*>& All();

} // namespace FileTypes
