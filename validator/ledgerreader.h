#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

// Where a ledger's bytes come from. read() gives up to `max` bytes, 0 at the
// end, or -1 when the read failed.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 read(char *data, qint64 max) = 0;
};

// The bytes of an open file.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(QFile *file) : m_file(file) {}
    qint64 read(char *data, qint64 max) override { return m_file->read(data, max); }

private:
    QFile *m_file;
};

// Reads a ledger line by line from a byte source, in blocks of 1 MiB, and
// keeps account of what it read: the byte count, whether a read failed, and
// the SHA-1 of the bytes (the ledger hash of a run without errors). Used by
// one thread; the source must outlive the reader.
class LedgerReader {
public:
    explicit LedgerReader(ByteSource *source) : m_source(source) {}

    // The next line with its line end. A trailing "\r\n" counts as one byte,
    // as a text-mode read gives it: *size leaves out the "\n", and the line
    // ends in its "\r", which reaches no field. *data stays valid until the
    // next call. False at the end of the source or once a read failed.
    bool readLine(const char **data, int *size);

    // Stops hashing: the hash is only of use to a run without errors.
    void stopHashing() { m_hashing = false; }

    qint64 bytesRead() const { return m_bytesRead; }
    bool readFailed() const { return m_readFailed; }
    // Whether exactly `size` bytes were read and no read failed: a ledger that
    // shrank, grew or failed while the job ran is not taken as read.
    bool readAsSized(qint64 size) const { return !m_readFailed && m_bytesRead == size; }
    // SHA-1 of every byte read, as 40 lower-case hexadecimal digits (valid
    // while hashing was never stopped).
    QString sha1Hex() const { return QString::fromLatin1(m_sha1.result().toHex()); }

    static constexpr qint64 kReadBlock = 1 << 20;

private:
    bool fillBlock();

    ByteSource *m_source;
    QByteArray m_buffer;
    qint64 m_bufferStart = 0;
    qint64 m_bufferEnd = 0;
    bool m_eof = false;
    QByteArray m_line; // a line that crosses the end of the read block
    qint64 m_bytesRead = 0;
    bool m_readFailed = false;
    bool m_hashing = true;
    QCryptographicHash m_sha1{QCryptographicHash::Sha1};
};
