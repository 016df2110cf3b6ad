#include "cvxHttpInflater.h"

#include <QByteArrayList>

#include <zlib.h>

#include <utility>

struct cvxHttpInflater::Stream
{
    z_stream z{};
    bool open = false;
    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

cvxHttpInflater::cvxHttpInflater(const QByteArray& contentEncoding)
    : m_encoding(contentEncoding.trimmed())
{
    // "gzip, identity" is gzip: identity changes nothing. Two encodings one over the other are not
    // asked for, nor read.
    QByteArrayList codings;
    for (const QByteArray& part : m_encoding.toLower().split(',')) {
        const QByteArray coding = part.trimmed();
        if (!coding.isEmpty() && coding != "identity")
            codings.append(coding);
    }
    if (codings.isEmpty())
        m_coding = Coding::Identity;
    else if (codings.size() == 1 && (codings.first() == "gzip" || codings.first() == "x-gzip"))
        m_coding = Coding::Gzip;
    else if (codings.size() == 1 && codings.first() == "deflate")
        m_coding = Coding::Deflate;
    else
        m_coding = Coding::Unknown;
}

cvxHttpInflater::~cvxHttpInflater() = default;

bool cvxHttpInflater::IsCut() const
{
    // A compressed answer with no bytes holds no stream, nor one whose end never came; a lone
    // byte that could begin a member after a whole one is the start of a cut member.
    return m_coding != Coding::Identity && m_coding != Coding::Unknown && (!m_ended || !m_head.isEmpty());
}

bool cvxHttpInflater::start(const QByteArray& bytes)
{
    int windowBits = 16 + MAX_WBITS; // gzip's header and trailer
    if (m_coding == Coding::Deflate) {
        // Two bytes tell zlib's header: compression method 8 and a check that makes them a multiple
        // of 31. Bare deflate data meets that by chance only where zlib's would fail at once.
        const auto cmf = uchar(bytes.at(0));
        const auto flg = uchar(bytes.at(1));
        const bool zlib = (cmf & 0x0f) == Z_DEFLATED && (cmf >> 4) + 8 <= MAX_WBITS && (cmf * 256 + flg) % 31 == 0;
        windowBits = zlib ? MAX_WBITS : -MAX_WBITS;
    }
    m_stream = std::make_unique<Stream>();
    if (inflateInit2(&m_stream->z, windowBits) != Z_OK) {
        m_damaged = true;
        return false;
    }
    m_stream->open = true;
    return true;
}

bool cvxHttpInflater::Feed(const QByteArray& bytes, const Sink& sink)
{
    if (m_damaged)
        return false;
    if (bytes.isEmpty() || m_ignored)
        return true;
    if (m_coding == Coding::Identity)
        return sink(bytes);
    if (m_coding == Coding::Unknown) {
        m_damaged = true;
        return false;
    }
    const QByteArray input = m_head.isEmpty() ? bytes : std::exchange(m_head, {}) + bytes;
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    qsizetype at = 0;
    while (at < input.size()) {
        const qsizetype left = input.size() - at;
        if (!m_stream) {
            if (m_coding == Coding::Deflate && left < 2) {
                m_head = input.mid(at);
                return true;
            }
            if (!start(input.mid(at, 2)))
                return false;
        } else if (m_ended) {
            // Deflate ends once. After a whole gzip member, as gzip reads on: bytes that begin a
            // member start one, which must then be whole; any others are no gzip data and are
            // left, as gzip leaves trailing zeros and other padding.
            if (m_coding != Coding::Gzip) {
                m_damaged = true;
                return false;
            }
            if (uchar(input.at(at)) != 0x1f || (left >= 2 && uchar(input.at(at + 1)) != 0x8b)) {
                m_ignored = true;
                return true;
            }
            if (left < 2) {
                m_head = input.mid(at);
                return true;
            }
            if (inflateReset(&m_stream->z) != Z_OK) {
                m_damaged = true;
                return false;
            }
            m_ended = false;
        }
        z_stream& z = m_stream->z;
        // zlib only reads its input.
        z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(input.constData() + at));
        z.avail_in = uInt(left);
        for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(piece.data());
            z.avail_out = uInt(piece.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            // No progress without more input: the rest of the stream is yet to come.
            const bool wants = result == Z_BUF_ERROR && z.avail_in == 0;
            if (result != Z_OK && result != Z_STREAM_END && !wants) {
                m_damaged = true;
                return false;
            }
            const qsizetype produced = piece.size() - qsizetype(z.avail_out);
            if (produced > 0 && !sink(QByteArray(piece.constData(), produced)))
                return false;
            if (result == Z_STREAM_END) {
                m_ended = true;
                break;
            }
            // A full piece may leave more to give from the input already taken.
            if (z.avail_in == 0 && z.avail_out > 0)
                break;
        }
        at = input.size() - qsizetype(z.avail_in);
    }
    return true;
}
