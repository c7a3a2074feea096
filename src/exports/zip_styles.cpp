/*
 * Copies a zip archive while replacing one named member's content. RewriteZipMember reads the
 * whole source into memory, finds the end record, and walks the central directory and each entry's
 * local header to collect every member's stored bytes. A matching member is unpacked if deflated,
 * passed through the caller's function, and deflated again with a new CRC. Every other member
 * keeps its compressed bytes, method, time and date. The archive is then rebuilt in directory
 * order: local records first, then a new central directory and end record.
 */
#include "exports/zip_styles.h"

#include "core/user_error.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

namespace qelvan::exports {

namespace {

// Signatures checked at the start of each local header, directory entry and end record, and
// written back unchanged when rebuilding.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;

// Every structural refusal ends here as a UserError naming the file, with `what` naming the step
// that failed.
[[noreturn]] void broken(const QString& path, const char* what)
{
    throw UserError("فايل صفحه گسترده خوانا نيست: " + path.toStdString(), what);
}

// Little-endian readers at a byte offset; callers check that a record lies inside the data before
// reading its fields.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Unpacks raw deflate data (negative window bits: no zlib header or checksum) in one Z_FINISH
// call, into a buffer sized from the directory's uncompressed size. Anything short of a finished
// stream of exactly `size` bytes is refused, so a wrong size in the directory fails here.
QByteArray inflateRaw(const QByteArray& data, quint32 size, const QString& path)
{
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        broken(path, "inflateInit2");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (result != Z_STREAM_END || z.total_out != size)
        broken(path, "inflate");
    return out;
}

// deflateBound gives the worst-case output size for this input, so the single Z_FINISH call
// completes. The buffer is then cut to the bytes actually written.
QByteArray deflateRaw(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(
        static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// `size` is the uncompressed size; the compressed size written back is taken from data.size().
struct Member {
    QByteArray name;
    quint16 method = 0;
    quint16 time = 0;
    quint16 date = 0;
    quint32 crc = 0;
    quint32 size = 0;
    QByteArray data; // as stored
};

} // namespace

void RewriteZipMember(const QString& source, const QString& target, const QString& member,
    const std::function<QByteArray(const QByteArray&)>& change)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        broken(source, "open");
    const QByteArray zip = in.readAll();
    in.close();
    // The end record sits in the last 22 bytes plus a comment of at most 64 KiB.
    qsizetype end = -1;
    // Scans backwards from the last offset where a 22-byte end record can start. In a 1000-byte
    // file with no comment, the first try is offset 978. A file under 22 bytes gives a negative
    // start, so there is no scan and the refusal below follows.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at)
        if (u32(zip, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    if (end < 0)
        broken(source, "end of central directory");
    // Entry count at offset 10 of the end record; the directory's start at offset 16.
    const int count = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    QList<Member> members;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || u32(zip, at) != kCentralHeader)
            broken(source, "central directory");
        Member m;
        m.method = u16(zip, at + 10);
        m.time = u16(zip, at + 12);
        m.date = u16(zip, at + 14);
        m.crc = u32(zip, at + 16);
        const quint32 stored = u32(zip, at + 20);
        m.size = u32(zip, at + 24);
        const int nameLength = u16(zip, at + 28);
        const int extra = u16(zip, at + 30);
        const int comment = u16(zip, at + 32);
        const qsizetype local = u32(zip, at + 42);
        m.name = zip.mid(at + 46, nameLength);
        at += 46 + nameLength + extra + comment;
        if (local + 30 > zip.size() || u32(zip, local) != kLocalHeader)
            broken(source, "local header");
        // The data starts after the local header's own name and extra lengths. These are read from
        // the local header because they can differ from the directory's.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        if (data + stored > zip.size())
            broken(source, "member data");
        m.data = zip.mid(data, stored);
        // Each entry with this name is changed, not only the first.
        if (QString::fromUtf8(m.name) == member) {
            if (m.method != Z_DEFLATED && m.method != 0)
                broken(source, "compression method");
            const QByteArray text = m.method == 0 ? m.data : inflateRaw(m.data, m.size, source);
            const QByteArray changed = change(text);
            m.crc = static_cast<quint32>(crc32(
                0, reinterpret_cast<const Bytef*>(changed.constData()), static_cast<uInt>(changed.size())));
            m.size = static_cast<quint32>(changed.size());
            // The changed member is always deflated, whatever method it had before.
            m.data = deflateRaw(changed);
            m.method = Z_DEFLATED;
            found = true;
        }
        members << m;
    }
    // Refused before the target is opened, so the target is left untouched when the member is
    // absent.
    if (!found)
        broken(source, "member missing");

    QByteArray out;
    QByteArray directory;
    // Each local record has version 20, no flags and no extra field, and starts at the offset its
    // directory entry records. The directory entry has zero comment, disk and attribute fields.
    for (const Member& m : members) {
        const auto offset = static_cast<quint32>(out.size());
        put32(out, kLocalHeader);
        put16(out, 20);
        put16(out, 0);
        put16(out, m.method);
        put16(out, m.time);
        put16(out, m.date);
        put32(out, m.crc);
        put32(out, static_cast<quint32>(m.data.size()));
        put32(out, m.size);
        put16(out, static_cast<quint16>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += m.data;

        put32(directory, kCentralHeader);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, m.method);
        put16(directory, m.time);
        put16(directory, m.date);
        put32(directory, m.crc);
        put32(directory, static_cast<quint32>(m.data.size()));
        put32(directory, m.size);
        put16(directory, static_cast<quint16>(m.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += m.name;
    }
    // The end record gives the entry count twice, then the directory's size and start, then an
    // empty comment.
    const auto directoryAt = static_cast<quint32>(out.size());
    out += directory;
    put32(out, kEndOfDirectory);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint16>(members.size()));
    put16(out, static_cast<quint16>(members.size()));
    put32(out, static_cast<quint32>(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);

    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush())
        throw UserError("فايل نوشته نشد: " + target.toStdString(), file.errorString().toStdString());
}

// Counting from the "<cellXfs" list, takes the (xfIndex+1)-th "<xf " element; xfIndex 1 gives the
// second. The attribute goes right after "<xf" (at + 3). If the list or enough elements are
// missing, the XML comes back unchanged.
QByteArray WithQuotePrefix(const QByteArray& stylesXml, int xfIndex)
{
    QByteArray xml = stylesXml;
    const qsizetype list = xml.indexOf("<cellXfs");
    if (list < 0)
        return xml;
    qsizetype at = list;
    for (int i = 0; i <= xfIndex; ++i) {
        at = xml.indexOf("<xf ", at + 1);
        if (at < 0)
            return xml;
    }
    xml.insert(at + 3, " quotePrefix=\"1\"");
    return xml;
}

} // namespace qelvan::exports
