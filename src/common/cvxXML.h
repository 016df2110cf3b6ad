#pragma once

#include "cvxError.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <optional>

// The one XML document class of the program. An instance builds one document for writing
// (CreateXML, BeginSubnode, the AddNode* leaves, EndSubnode, WriteXML) and independently holds one
// loaded document for reading (OpenXML, then the getters). Stored value forms: booleans "OUI"/"NON",
// colours "r,g,b" in decimal, integers in decimal.
//
// Getters take element names or short paths of names joined by "/" ("principale/gauche"; "*" for
// any element). A name that is not such a path selects nothing, so the getter gives its default.
// An element without content, or whose first child is not text, counts as missing.
//
// A misuse its callers must not hide is kept, the first one, rather than thrown: building before
// CreateXML, an invalid element name or a nesting level outside 0..10 (buildError; the call does
// nothing), writing before CreateXML (WriteXML fails), reading before a document was loaded, a block
// index past the blocks found, and the few reads that have no default (readError; the read gives its
// default, or an empty text). A reader checks readError once after its reads.
class cvxXML
{
public:
    // Why the last OpenXML returned false; kind None after a successful one. Error numbers are
    // QFileDevice::FileError values.
    // The message is "Fichier XML non spécifié" or the line written to the system log; the detail
    // the file system's or the parser's own words.
    struct OpenError : cvxError
    {
        enum class Kind
        {
            None,
            NoFile,
            Unreadable,
            Malformed
        };
        Kind kind = Kind::None;
    };

    // Why the last failed WriteXML failed: a QFileDevice::FileError value and, as the detail, the
    // file system's words for it; a later successful write keeps it.
    cvxError lastWriteError;

    // Writing. Every group opened must be closed by one EndSubnode; the root plus ten nested
    // groups are the deepest a document goes.
    void CreateXML(const QString& rootName);
    void BeginSubnode(const QString& name);
    void EndSubnode();
    void AddNodeBooleanValue(const QString& name, const QVariant& value);
    void AddNodeColorValue(const QString& name, const QVariant& value);
    void AddNodeIntegerValue(const QString& name, const QVariant& value);
    void AddNodeStringValue(const QString& name, const QVariant& value);
    // Replaces the file atomically: a failed write leaves the previous file as it was. False with
    // no error number when no file is given. A text that XML 1.0 can't hold (see IsWritableText)
    // fails the write rather than come back changed.
    [[nodiscard]] bool WriteXML(const QString& file);
    // The first misuse since CreateXML (or since this object was made); empty when none.
    [[nodiscard]] const cvxError& buildError() const { return m_buildError; }

    // Whether every character of the text is one an XML 1.0 document can hold: no control
    // character but tab, line feed and carriage return, no unpaired surrogate, no U+FFFE or U+FFFF.
    [[nodiscard]] static bool IsWritableText(QStringView text);

    // Reading. A failure is written to the system log; the previous document stays readable
    // unless the new file was read but could not be parsed.
    [[nodiscard]] bool OpenXML(const QString& file);
    [[nodiscard]] const OpenError& lastOpenError() const { return m_openError; }
    // The first misuse of the getters since the last OpenXML; empty when none.
    [[nodiscard]] const cvxError& readError() const { return m_readError; }

    [[nodiscard]] qint64 CountSubnode(const QString& name, const QString& parent) const;
    [[nodiscard]] qint64 CountSubnodeBloc(const QString& blocName, const QString& name, qint64 blocIndex) const;

    // The first element of that name (or path) that has a parent element.
    [[nodiscard]] bool GetNodeBooleanValue(const QString& name, bool defaultValue) const;
    [[nodiscard]] QColor GetNodeColorValue(const QString& name, const QColor& defaultValue) const;
    [[nodiscard]] qint64 GetNodeIntegerValue(const QString& name, qint64 defaultValue) const;
    [[nodiscard]] QString GetNodeStringValue(const QString& name, const QString& defaultValue) const;
    // The index-th child of that name (from 1) of a parent element of that name.
    [[nodiscard]] QString GetNodeStringValueIndexed(const QString& name, qint64 index, const QString& defaultValue,
                                                    const QString& parent) const;

    // Element number index (from 0) of the name inside the first block.
    [[nodiscard]] bool GetSubnodeBlocBooleanValue(qint64 index, const QString& blocName, const QString& name,
                                                  bool defaultValue) const;
    [[nodiscard]] QColor GetSubnodeBlocColorValue(qint64 index, const QString& blocName, const QString& name,
                                                  const QColor& defaultValue) const;
    [[nodiscard]] qint64 GetSubnodeBlocIntegerValue(qint64 index, const QString& blocName, const QString& name,
                                                    qint64 defaultValue) const;
    [[nodiscard]] QString GetSubnodeBlocStringValue(qint64 index, const QString& blocName, const QString& name,
                                                    const QString& defaultValue) const;

    // The first element of the path inside block number blocIndex (from 0).
    [[nodiscard]] bool GetSubnodeBooleanValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                              bool defaultValue) const;
    [[nodiscard]] QColor GetSubnodeColorValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                              const QColor& defaultValue) const;

    [[nodiscard]] QString GetSubnodeIndexedBlocStringAttribute(qint64 index, const QString& blocName,
                                                               const QString& name, qint64 blocIndex,
                                                               const QString& attributeName,
                                                               const QString& defaultValue) const;
    [[nodiscard]] QString GetSubnodeIndexedBlocStringValue(qint64 index, const QString& blocName, const QString& name,
                                                           qint64 blocIndex, const QString& defaultValue) const;

    [[nodiscard]] qint64 GetSubnodeIntegerValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                                qint64 defaultValue) const;
    [[nodiscard]] QString GetSubnodeStringValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                                const QString& defaultValue) const;

    // Film descriptions: the index-th (from 1) element of the name in a movie element, and in a
    // movie element inside a movies element. No default: no match at all is a readError.
    [[nodiscard]] QString GetSubnodeStringValueIndexed(const QString& name, qint64 index) const;
    [[nodiscard]] QString GetSubnodeStringValueIndexed1(const QString& name, qint64 index) const;

private:
    void AddNodeValue(const QString& name, const QString& text);
    // The open group at that level, or nothing (the misuse kept) when there is none.
    [[nodiscard]] pugi::xml_node* noeud(qint64 level);
    // Keeps the first misuse; false, so that a call can return through it.
    bool misuse(cvxError& kept, const QString& what) const;

    // The loaded document, or nothing (the misuse kept) before one was loaded.
    [[nodiscard]] const pugi::xml_document* readDocument() const;
    // What the path selects inside block number blocIndex; nothing when a name is not a name path.
    [[nodiscard]] std::optional<pugi::xpath_node_set> blocMatches(const QString& blocName, qint64 blocIndex,
                                                                  const QString& path) const;
    [[nodiscard]] std::optional<QString> GetNodeValue(const QString& name) const;
    [[nodiscard]] std::optional<QString> GetNodeValueIndexed(const QString& name, qint64 index,
                                                             const QString& parent) const;
    [[nodiscard]] std::optional<QString> GetSubnodeValue(qint64 blocIndex, const QString& blocName,
                                                         const QString& path) const;
    [[nodiscard]] std::optional<QString> GetSubnodeBlocValue(qint64 index, const QString& blocName, const QString& name,
                                                             qint64 blocIndex) const;
    [[nodiscard]] std::optional<QString> GetSubnodeBlocAttribute(qint64 index, const QString& blocName,
                                                                 const QString& name, const QString& attributeName,
                                                                 qint64 blocIndex) const;
    [[nodiscard]] QString GetMovieValue(const QString& moviePath, const QString& name, qint64 index) const;

    std::unique_ptr<pugi::xml_document> ledoc;
    // The first element of the document being built whose text XML can't hold.
    QString m_unwritable;
    qint64 niveau_noeud = 0;
    std::array<pugi::xml_node, 11> noeuds;
    std::unique_ptr<pugi::xml_document> xDoc;
    OpenError m_openError;
    cvxError m_buildError;
    mutable cvxError m_readError;
};
