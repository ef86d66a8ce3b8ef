#include "validator/ledgerreader.h"

#include <cstring>

// Reads the next block; false at the end of the source or on a failed read.
bool LedgerReader::fillBlock()
{
    if (m_eof)
        return false;
    if (m_buffer.size() < kReadBlock)
        m_buffer.resize(int(kReadBlock));
    const qint64 got = m_source->read(m_buffer.data(), kReadBlock);
    if (got <= 0) {
        m_readFailed = got < 0;
        m_eof = true;
        return false;
    }
    m_bytesRead += got;
    if (m_hashing)
        m_sha1.addData(m_buffer.constData(), int(got));
    m_bufferStart = 0;
    m_bufferEnd = got;
    return true;
}

// The line stays in the read block when it lies there whole; otherwise it is
// gathered in m_line.
bool LedgerReader::readLine(const char **data, int *size)
{
    bool gathering = false;
    const char *lineData = nullptr;
    int lineSize = 0;
    for (;;) {
        if (m_bufferStart == m_bufferEnd && !fillBlock())
            break;
        const char *begin = m_buffer.constData() + m_bufferStart;
        const qint64 available = m_bufferEnd - m_bufferStart;
        const void *newline = std::memchr(begin, '\n', size_t(available));
        if (newline) {
            const qint64 length = static_cast<const char *>(newline) - begin + 1;
            m_bufferStart += length;
            if (gathering) {
                m_line.append(begin, int(length));
            } else {
                lineData = begin;
                lineSize = int(length);
            }
            break;
        }
        if (!gathering) {
            m_line.resize(0);
            m_line.reserve(4096); // keeps the buffer between lines (resize(0) alone frees it)
            gathering = true;
        }
        m_line.append(begin, int(available));
        m_bufferStart = m_bufferEnd;
    }
    if (gathering) {
        lineData = m_line.constData();
        lineSize = m_line.size();
    }
    if (lineSize >= 2 && lineData[lineSize - 1] == '\n' && lineData[lineSize - 2] == '\r')
        --lineSize; // "\r\n" reads as one "\n"
    *data = lineData;
    *size = lineSize;
    return lineSize > 0;
}
