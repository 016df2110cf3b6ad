#pragma once

#include "cvxImportData.h"

#include <QList>
#include <QString>

#include <utility>

// The reading of the own XML files: films and loans.
namespace cvxImport {

// The records of an own XML file: those with the name asked among the root's children, each with
// its position among them (1 for the first), and how many children the root has. The records and
// their fields are those a document of the file would hold: a node is an element, a comment, a
// processing instruction, an entity reference, a CDATA section or a run of text that is not all
// blank; a field's value is its first node's value (an element's is empty).
template <class Record> struct XmlRecords
{
    qint64 children = 0;
    QList<std::pair<qint64, Record>> records;
};

// How a file was read.
enum class XmlRead
{
    Failed, // unreadable, or not well-formed UTF-8 XML: nothing is handed out
    Quick,  // by the quick reader, which takes the plain files the export writes
    Full,   // by the general reader
};

// The readers a read may use: the quick one when the file is plain enough for it, else the
// general one; or the general one alone.
enum class XmlReaders
{
    Any,
    FullOnly,
};

// The file is read as UTF-8 whatever its declaration says.
[[nodiscard]] XmlRead ReadXmlFile(const QString& path, QStringView recordName, XmlRecords<Film>& out,
                                  XmlReaders readers = XmlReaders::Any);
[[nodiscard]] XmlRead ReadXmlFile(const QString& path, QStringView recordName, XmlRecords<Loan>& out,
                                  XmlReaders readers = XmlReaders::Any);

} // namespace cvxImport
