#include "validator/zelvalidator.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cmath>
#include <cstring>

namespace {

const QString kTable034 = QStringLiteral("034");
constexpr qint64 kReadBlock = 1 << 20;

QString stringValue(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// Equal texts; the common case of one shared text is told at once.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

// Equal texts, for the short values of a record: most differ in length or
// early, so a plain loop beats a call to memcmp.
inline bool sameChars(const QString &a, const QString &b)
{
    const int size = a.size();
    if (size != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (int i = 0; i < size; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

int intValue(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toInt();
}

bool boolValue(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toBool();
}

} // namespace

ZelValidator::ZelValidator(const QString &jobKey, const QString &jobText, QObject *parent)
    : QObject(parent), m_jobKey(jobKey), m_jobText(jobText)
{
}

ZelValidator::~ZelValidator()
{
    m_ledger.close();
    m_detailFile.close();
    m_keyStore.close();
}

bool ZelValidator::fail(const char *code)
{
    m_result = QLatin1String(code);
    return false;
}

bool ZelValidator::isRegisterWithDetail() const
{
    return m_generateDetail == 1
        && (m_bookCode == QLatin1String("080100") || m_bookCode == QLatin1String("140100"));
}

bool ZelValidator::prepare()
{
    // 1. Base64 of UTF-8 JSON; the decoded text ends at its first NUL.
    const QByteArray decoded = QByteArray::fromBase64(m_jobText.toUtf8());
    const int nul = decoded.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? decoded : decoded.left(nul));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail("900");

    // 2-5. Identity of the job.
    const QVariantMap job = document.object().toVariantMap();
    m_generateDetail = intValue(job, "generateDetail");
    m_keyFlag = intValue(job, "withKeyZel");
    m_pdf = intValue(job, "isFilePDF");
    m_outputRoot = stringValue(job, "pathDovraZel");
    m_bookCode = stringValue(job, "codigo");
    if (m_bookCode.isEmpty())
        return fail("901");
    m_taxpayerId = stringValue(job, "ruc");
    m_period = stringValue(job, "periodo");
    if (m_period.isEmpty())
        return fail("902");
    m_ledgerPath = stringValue(job, "path");
    m_namingPath = m_ledgerPath;
    if (m_ledgerPath.isEmpty())
        return fail("903");

    // 6-7. Key database name and book function.
    m_keyDatabasePath = QDir::tempPath() + QDir::separator()
        + QTime::currentTime().toString(QStringLiteral("HHmmss")) + m_jobKey + QLatin1String(".idx");
    m_bookFunction = findBookFunction(stringValue(job, "funcion"));

    // 8-11. Columns.
    m_columnCount = intValue(job, "ncolumnas");
    if (m_columnCount < 1)
        return fail("904");
    m_maxFieldCount = intValue(job, "nextendidas");
    m_bookDescription = stringValue(job, "descripcion");
    const QVariantList columns = job.value(QStringLiteral("columnas")).toList();
    m_columns.reserve(qMin(columns.size(), m_columnCount));
    for (const QVariant &element : columns) {
        const QVariantMap c = element.toMap();
        ColumnDefinition column;
        if (!column.length.parse(stringValue(c, "longitud")))
            return fail("909");
        column.emptyMarker = stringValue(c, "cvacio");
        column.mandatory = boolValue(c, "obligatorio");
        column.keyPart = boolValue(c, "indice");
        column.accumulator = boolValue(c, "acumulador");
        column.correlative = boolValue(c, "correlativo");
        column.pattern = PatternRule(stringValue(c, "patron"));
        column.tableName = stringValue(c, "parametro");
        column.function = findFieldFunction(stringValue(c, "funcion"));
        column.description = stringValue(c, "descripcion");
        m_columns.append(column);
    }
    if (m_columns.size() != m_columnCount)
        return fail("905");

    // 12. Lookup tables.
    const QVariantList parameters = job.value(QStringLiteral("parametros")).toList();
    for (const QVariant &element : parameters) {
        const QVariantMap p = element.toMap();
        QSet<QString> &set = m_tables[stringValue(p, "codigo")];
        const QStringList values = stringValue(p, "valor").split(QLatin1Char(','));
        for (const QString &value : values)
            set.insert(value);
    }

    for (ColumnDefinition &column : m_columns) {
        const auto table = m_tables.constFind(column.tableName);
        column.table = table == m_tables.constEnd() ? nullptr : &table.value();
        column.lookup034 = column.tableName == kTable034;
    }

    // 13-15. Ledger and key store.
    m_ledger.setFileName(m_ledgerPath);
    if (!m_ledger.open(QIODevice::ReadOnly))
        return fail(m_ledgerPath.size() >= 251 ? "910" : "906");
    if (m_ledger.size() == 0) {
        m_ledger.close();
        return fail("907");
    }
    // A temporary directory that does not exist gives an empty temporary
    // path, which would put the key database at the file system's root.
    if (QDir::tempPath().isEmpty() || !m_keyStore.open(m_keyDatabasePath)) {
        m_ledger.close();
        m_keyStore.close();
        return fail("908");
    }
    m_keyDatabasePath = m_keyStore.filePath();

    // 16. Output directory and the (empty) detail file of the registers.
    if (isRegisterWithDetail())
        prepareBookFiles();
    return true;
}

bool ZelValidator::inTable(const QString &table, const QString &value) const
{
    const auto it = m_tables.constFind(table);
    return it != m_tables.constEnd() && it->contains(value);
}

void ZelValidator::addError(int code, qint64 record, int column)
{
    m_status.errores.append(ErrorEntry{code, record, column, QString()});
    ++m_errorCount;
}

void ZelValidator::mergeRuleResult(const RuleResult &result, int defaultColumn)
{
    for (const RuleError &error : result.errors) {
        const int column = error.col != 0 ? error.col : defaultColumn;
        m_status.errores.append(ErrorEntry{error.code, m_recordNumber, column,
                                           error.code == kDescribedErrorCode ? error.des : QString()});
        ++m_errorCount;
    }
}

void ZelValidator::mergeIntoSummary(const QVector<AggregateEntry> &entries)
{
    // A book function adds the same labels in the same order record after
    // record: the summary entry that the i-th entry went to last time is the
    // first guess, checked by its label (labels in resumen are unique while
    // the run merges), and the index by label finds it otherwise.
    if (m_summaryGuess.size() < entries.size())
        m_summaryGuess.resize(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const AggregateEntry &e = entries.at(i);
        int index = m_summaryGuess.at(i);
        if (index < 0 || index >= m_status.resumen.size()
            || !sameText(m_status.resumen.at(index).atrib, e.atrib)) {
            const auto found = m_summaryIndex.constFind(e.atrib);
            if (found == m_summaryIndex.constEnd()) {
                m_summaryGuess[i] = m_status.resumen.size();
                m_summaryIndex.insert(e.atrib, m_status.resumen.size());
                m_status.resumen.append(SummaryEntry::amount(e.atrib, e.valor));
                continue;
            }
            index = *found;
            m_summaryGuess[i] = index;
        }
        SummaryEntry &s = m_status.resumen[index];
        // The stored value is always the number its text reads back as.
        s.sum = addToSummary(s.sum, e.valor, s.count);
        s.merged = true;
    }
}

int ZelValidator::computeProgress() const
{
    if (m_totalBytes <= 0)
        return 98;
    const double ratio = double(m_processedBytes) / double(m_totalBytes);
    if (ratio < 1.0)
        return int(ratio * 98.0);
    return 98;
}

// Reads one line with its line end; a trailing "\r\n" counts as "\n" as a
// text-mode read gives it. The line stays in the read block when it lies
// there whole, otherwise it is gathered in m_line; m_lineData and m_lineSize
// name it (m_lineSize after the line-end translation). False at the end of
// the file or on a read error.
bool ZelValidator::readLine()
{
    bool gathering = false;
    m_lineData = nullptr;
    m_lineSize = 0;
    for (;;) {
        if (m_bufferStart == m_bufferEnd) {
            if (m_eof)
                break;
            if (m_buffer.size() < kReadBlock)
                m_buffer.resize(int(kReadBlock));
            const qint64 got = m_ledger.read(m_buffer.data(), kReadBlock);
            if (got <= 0) {
                m_readFailed = got < 0;
                m_eof = true;
                break;
            }
            m_bytesRead += got;
            // The hash serves only a run without errors; once there is one it
            // is never read, and hashing the rest would be wasted.
            if (m_errorCount == 0)
                m_ledgerSha1.addData(m_buffer.constData(), int(got));
            m_bufferStart = 0;
            m_bufferEnd = got;
        }
        const char *begin = m_buffer.constData() + m_bufferStart;
        const qint64 available = m_bufferEnd - m_bufferStart;
        const void *newline = std::memchr(begin, '\n', size_t(available));
        if (newline) {
            const qint64 length = static_cast<const char *>(newline) - begin + 1;
            m_bufferStart += length;
            if (gathering) {
                m_line.append(begin, int(length));
            } else {
                m_lineData = begin;
                m_lineSize = int(length);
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
        m_lineData = m_line.constData();
        m_lineSize = m_line.size();
    }
    if (m_lineSize >= 2 && m_lineData[m_lineSize - 1] == '\n' && m_lineData[m_lineSize - 2] == '\r')
        --m_lineSize; // "\r\n" reads as one "\n"
    return m_lineSize > 0;
}

qint64 ZelValidator::processRecord()
{
    if (!readLine())
        return 0;
    const qint64 n = m_lineSize;
    m_fields.set(m_lineData, m_lineSize);
    m_numbers.start(m_columnCount);

    ++m_recordNumber;
    const int errorsBefore = m_errorCount;

    const int fieldCount = m_fields.fieldCount();

    bool fieldsChecked = false;
    if (m_expectedFieldCount == 0)
        m_expectedFieldCount = fieldCount;
    if (fieldCount != m_expectedFieldCount) {
        addError(40, m_recordNumber, 0);
    } else if (fieldCount < m_columnCount || fieldCount > m_maxFieldCount) {
        addError(1, m_recordNumber, 0);
    } else {
        fieldsChecked = true;
    }

    if (fieldsChecked) {
        bool keyInvalid = false;
        m_keyStore.clearKey();
        ColumnDefinition *columns = m_columns.data(); // unshared: no copy, one check per record
        QString *values = m_values.data();
        for (int j = 1; j <= m_columnCount; ++j) {
            ColumnDefinition &column = columns[j - 1];
            QString &value = values[j - 1];
            m_fields.field(j, &value);
            if (value.isEmpty()) {
                if (column.mandatory) {
                    addError(2, m_recordNumber, j);
                    keyInvalid = keyInvalid || column.keyPart;
                }
                continue;
            }
            if (!column.emptyMarker.isEmpty() && sameChars(value, column.emptyMarker)) {
                keyInvalid = keyInvalid || column.keyPart;
                continue;
            }
            // Pattern, length and field function depend on the value alone, so a
            // value equal to the column's last one that passed all three passes
            // again (periods, codes, zero amounts repeat record after record).
            // The same holds for the lookup in a table other than "034".
            bool isLast = !column.lastWellFormed.isEmpty() && sameChars(value, column.lastWellFormed);
            if (!isLast) {
                if (!column.pattern.matches(value)) {
                    addError(3, m_recordNumber, j);
                    keyInvalid = keyInvalid || column.keyPart;
                    continue;
                }
                if (!column.length.check(value)) {
                    addError(4, m_recordNumber, j);
                    keyInvalid = keyInvalid || column.keyPart;
                    continue;
                }
                bool wellFormed = true;
                if (column.function) {
                    const RuleResult result = column.function(FieldArguments{value});
                    if (result.hasErrors()) {
                        wellFormed = false;
                        keyInvalid = keyInvalid || column.keyPart;
                        mergeRuleResult(result, j);
                    }
                }
                if (wellFormed) {
                    column.lastWellFormed.setUnicode(value.constData(), value.size()); // a deep copy
                    column.lastFoundKnown = false;
                    isLast = true;
                }
            }
            if (!column.tableName.isEmpty()) {
                bool found;
                if (!column.lookup034) {
                    if (isLast && column.lastFoundKnown) {
                        found = column.lastFound;
                    } else {
                        found = column.table && column.table->contains(value);
                        if (isLast) {
                            column.lastFound = found;
                            column.lastFoundKnown = true;
                        }
                    }
                } else {
                    // Table "034" holds "<previous column>_<book>_<value>" texts; on
                    // column 1, which has no previous column, the previous value
                    // counts as empty, so the looked-up text is "_<book>_<value>".
                    const QString previous = j > 1 ? values[j - 2] : QString();
                    found = previous == QLatin1String("09")
                        || inTable(kTable034, previous + QLatin1Char('_') + m_bookCode + QLatin1Char('_') + value);
                }
                if (!found) {
                    addError(6, m_recordNumber, j);
                    keyInvalid = keyInvalid || column.keyPart;
                }
            }
            if (column.accumulator) {
                const double number = readNumber(value);
                m_numbers.put(j, number); // the book function may read it again
                column.runningSum += std::fabs(number);
            }
            if (column.correlative) {
                if (!column.previousValue.isEmpty()
                    && value.toLongLong(nullptr, 10) != column.previousValue.toLongLong(nullptr, 10) + 1) {
                    addError(7, m_recordNumber, j);
                    keyInvalid = keyInvalid || column.keyPart;
                }
                // A deep copy: the value refers to the line, which the next record replaces.
                column.previousValue = QString(value.constData(), value.size());
            }
            if (column.keyPart)
                m_keyStore.appendKeyPart(value);
        }
        QString extended;
        for (int j = m_columnCount + 1; j <= fieldCount; ++j) {
            m_fields.field(j, &extended);
            int code = 0;
            if (!checkExtendedField(extended, &code))
                addError(code, m_recordNumber, j);
        }
        if (keyInvalid) {
            m_keyStore.clearKey();
            addError(32, m_recordNumber, 0);
        } else if (!m_keyStore.insert()) {
            addError(8, m_recordNumber, 0);
        }
    }

    if (m_errorCount == errorsBefore && m_bookFunction) {
        const RuleResult result =
            m_bookFunction(Record(m_values.constData(), m_columnCount, &m_numbers), m_bookArguments);
        if (result.hasErrors())
            mergeRuleResult(result, 0);
        if (!result.aggregates.isEmpty())
            mergeIntoSummary(result.aggregates);
        m_state7Total += result.state7Count;
    }

    if (m_errorCount > 1000) {
        addError(10, m_recordNumber, 0);
        return 0;
    }
    return n;
}

void ZelValidator::run(QMutex *tableLock)
{
    JobTable &table = JobTable::instance();
    {
        QMutexLocker locker(tableLock);
        if (!table.lookupLocked(m_jobKey, &m_status))
            m_status = JobStatus();
    }
    m_values = QVector<QString>(m_columnCount);
    m_bookArguments = BookArguments{m_period, m_ledgerPath, m_taxpayerId, m_generateDetail};

    m_totalBytes = m_ledger.size();
    m_processedBytes += 1;
    m_progress = computeProgress();

    bool cancelled = false;
    if (m_pdf != 0) {
        m_processedBytes += 2;
        m_progress = computeProgress();
        m_status.avance = m_progress;
        m_status.nregistros = 1;
        m_status.nerrores = 0;
        m_status.nestado7 = 0;
        {
            QMutexLocker locker(tableLock);
            table.storeLocked(m_jobKey, m_status);
        }
        m_progress = 100;
        m_recordNumber = 1;
    } else {
        // After each record: poll the cancel flag and store the progress,
        // in one hold of the lock. When the lock is busy (another job's store
        // or a report being read), waiting for it would stall both jobs at
        // every record; the poll and store then go with the next record, a
        // few microseconds later, which nobody can tell from a run one record
        // behind. After kMaxSkipped busy records in a row the run waits.
        constexpr int kMaxSkipped = 64;
        int skipped = 0;
        for (;;) {
            const qint64 n = processRecord();
            if (n == 0)
                break;
            if (skipped < kMaxSkipped && !tableLock->tryLock()) {
                ++skipped;
                m_processedBytes += quint64(n) + 1;
                continue;
            }
            if (skipped >= kMaxSkipped)
                tableLock->lock();
            skipped = 0;
            cancelled = table.cancelRequestedLocked(m_jobKey);
            if (!cancelled) {
                m_processedBytes += quint64(n) + 1;
                m_progress = computeProgress();
                m_status.avance = m_progress;
                m_status.nregistros = m_recordNumber;
                m_status.nerrores = m_errorCount;
                m_status.nestado7 = m_state7Total;
                table.storeProgressLocked(m_jobKey, m_status, &m_stored);
            }
            tableLock->unlock();
            if (cancelled)
                break;
        }
        m_progress = computeProgress(); // the last records may have gone unstored
    }

    m_ledger.close();
    m_keyStore.close();
    if (m_detailFile.isOpen())
        m_detailFile.close();

    if (cancelled) {
        qDebug() << "Se cancelo el proceso";
        QMutexLocker locker(tableLock);
        table.removeLocked(m_jobKey);
        return;
    }

    // Error 44 also when the ledger changed under the run: fewer or more bytes
    // than its size at the start, or a failed read. The progress alone misses
    // a ledger cut short by less than one byte per record read.
    const bool stoppedByErrorLimit = m_errorCount > 1000;
    const bool readAsSized = m_pdf != 0 || (!m_readFailed && m_bytesRead == m_totalBytes);
    if (m_progress <= 97 || (!stoppedByErrorLimit && !readAsSized))
        addError(44, 0, 0);

    finishOutputs();

    m_status.avance = 100;
    m_status.nregistros = m_recordNumber;
    m_status.nerrores = m_errorCount;
    m_status.nestado7 = m_state7Total;
    m_status.archivoDetalle = m_detailFileName;
    m_status.archivoResumen = m_summaryFileName;
    m_status.archivoAgregado = m_aggregateFileName;
    m_status.directorio = m_outputDirectory;
    QMutexLocker locker(tableLock);
    table.storeLocked(m_jobKey, m_status);
}
