#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

// Unpacks the body of an answer as it comes, in the encodings the sender asks for: gzip (one member
// after another, and after the last what gzip leaves aside, as gzip reads them) and deflate, wrapped
// as zlib as the standard says or bare as some servers send it, which browsers read too. The
// stream's own checks (gzip's CRC32 and size, zlib's Adler-32) are kept, and whether it came to its
// end is known, so that a cut answer, or one with no stream at all, is never taken for a whole one.
class cvxHttpInflater
{
public:
    // What the pieces are given to: false stops the unpacking there.
    using Sink = std::function<bool(const QByteArray& piece)>;

    // The answer's Content-Encoding, empty or "identity" for a body sent as it is.
    explicit cvxHttpInflater(const QByteArray& contentEncoding);
    ~cvxHttpInflater();
    cvxHttpInflater(const cvxHttpInflater&) = delete;
    cvxHttpInflater& operator=(const cvxHttpInflater&) = delete;

    // Unpacks bytes as they came, giving what they unpack to in pieces of at most kPieceBytes, so
    // that a sink that counts stops a bomb as it passes its bound. False when the sink stopped it or
    // the stream is damaged or in an encoding not read here.
    bool Feed(const QByteArray& bytes, const Sink& sink);
    // A compressed answer that stopped before its stream's end, or before any of it came.
    [[nodiscard]] bool IsCut() const;
    // The stream can't be read: damaged, or in an encoding not read here.
    [[nodiscard]] bool IsDamaged() const { return m_damaged; }
    [[nodiscard]] bool IsKnownEncoding() const { return m_coding != Coding::Unknown; }
    // The encoding as the server named it.
    [[nodiscard]] const QByteArray& Encoding() const { return m_encoding; }

    static constexpr qsizetype kPieceBytes = 64 * 1024;

private:
    enum class Coding
    {
        Identity,
        Gzip,
        Deflate,
        Unknown,
    };
    bool start(const QByteArray& bytes);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QByteArray m_encoding;
    // The first bytes of a deflate stream, until they tell whether it is zlib's, or of what follows
    // a gzip member, until they tell whether another begins.
    QByteArray m_head;
    Coding m_coding;
    bool m_ended = false;
    bool m_ignored = false; // the bytes after the last gzip member, which are no gzip data
    bool m_damaged = false;
};
