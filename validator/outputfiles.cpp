// The output files of a job: the output directory, the detail file of the
// purchase and sales registers, the summary and aggregate files, the
// accumulator entries and the SHA-1 hashes that end the summary.
#include "validator/filehash.h"
#include "validator/zelvalidator.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString kPurchaseRegister = QStringLiteral("080100");

// A name that is used as one directory or file-name component must stay one
// component: no separator and no parent reference. The six characters taken
// from the ledger path can hold a separator when the file name is short; such
// a file is treated like one that cannot be created.
bool isSafeComponent(const QString &text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'))
        && !text.contains(QLatin1String(".."));
}

bool ensureDirectory(const QString &path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    return QDir().mkdir(path);
}

} // namespace

// Creates <root>/<taxpayer>/<period><080000|140000> one level at a time and
// returns it with a trailing "/", or an empty text when it cannot be made.
// A taxpayer id or period that would leave the output root is treated as a
// directory that cannot be created.
QString ZelValidator::makeOutputDirectory() const
{
    if (!isSafeComponent(m_taxpayerId) || !isSafeComponent(m_period))
        return QString();
    const QString taxpayerDir = m_outputRoot + QLatin1Char('/') + m_taxpayerId;
    if (!ensureDirectory(taxpayerDir))
        return QString();
    const QString suffix = m_bookCode == kPurchaseRegister ? QStringLiteral("080000") : QStringLiteral("140000");
    const QString bookDir = taxpayerDir + QLatin1Char('/') + m_period + suffix;
    if (!ensureDirectory(bookDir))
        return QString();
    return bookDir + QLatin1Char('/');
}

void ZelValidator::prepareBookFiles()
{
    const QString piece = m_namingPath.mid(m_namingPath.size() - 11, 6);
    m_outputDirectory = makeOutputDirectory();
    m_detailFileName = QLatin1String("LE") + m_taxpayerId + m_period + m_bookCode + piece + QLatin1String("99.txt");
    if (m_outputDirectory.isEmpty() || !isSafeComponent(m_detailFileName))
        return;
    const QString path = m_outputDirectory + m_detailFileName;
    QFile::remove(path);
    m_detailFile.setFileName(path);
    m_detailFile.open(QIODevice::Append | QIODevice::Text);
}

// Writes one list file; false when the directory cannot be made or the file
// cannot be written whole (a full disk, for one). A file that was not written
// whole is removed rather than left half-written.
bool ZelValidator::writeListFile(const QString &fileName, const char *member, const QVector<SummaryEntry> &list)
{
    const QString directory = makeOutputDirectory();
    if (directory.isEmpty() || !isSafeComponent(fileName))
        return false;
    m_outputDirectory = directory;
    const QString path = directory + fileName;
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream << QString::fromUtf8(summaryListDocument(member, list));
    stream.flush();
    const bool written = stream.status() == QTextStream::Ok && file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return false;
    }
    return true;
}

// An output file the job asked for could not be written: its name is not
// reported, and the job gets a described error saying so, so that a host
// never takes a job with missing or cut output files for a clean one.
void ZelValidator::addOutputFailure(const QString &fileName)
{
    const QString where = m_outputDirectory.isEmpty() ? m_outputRoot : m_outputDirectory;
    m_status.errores.append(ErrorEntry{kDescribedErrorCode, 0, 0,
                                       QStringLiteral("No se pudo escribir el archivo de salida ") + fileName
                                           + QStringLiteral(" en ") + where});
    ++m_errorCount;
}

void ZelValidator::finishOutputs()
{
    for (const ColumnDefinition &column : qAsConst(m_columns)) {
        if (column.accumulator)
            m_status.resumen.append(SummaryEntry::literal(column.description,
                                                          QString::number(column.runningSum, 'f', 3)));
    }
    if (m_errorCount != 0)
        return;

    // The hash of the bytes the run validated; a PDF job reads no record, so
    // its file is hashed here.
    if (m_pdf != 0)
        sha1OfFile(m_ledgerPath, &m_ledgerHash);
    else
        m_ledgerHash = QString::fromLatin1(m_ledgerSha1.result().toHex());
    m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cod_hash"), m_ledgerHash));

    if (m_bookCode != QLatin1String("080100") && m_bookCode != QLatin1String("140100"))
        return;
    if (m_generateDetail == 1) {
        const bool detailThere = !m_outputDirectory.isEmpty() && isSafeComponent(m_detailFileName)
            && sha1OfFile(m_outputDirectory + m_detailFileName, &m_detailHash, &m_detailSize);
        m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cod_hash_det"), m_detailHash));
        m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cnt_reg_det"), QString::number(m_detailRecords)));
        m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cnt_tam_det"), QString::number(m_detailSize)));
        const QString prefix = QLatin1String("LE") + m_taxpayerId + m_period;
        const QString piece = m_namingPath.mid(m_namingPath.size() - 11, 6);
        m_summaryFileName = prefix + m_bookCode + piece + QLatin1String("98.txt");
        const bool summaryWritten = writeListFile(m_summaryFileName, "resumen", m_status.resumen);
        m_aggregateFileName = prefix
            + (m_bookCode == QLatin1String("080100") ? QLatin1String("08010000111197.txt")
                                                     : QLatin1String("14010000111197.txt"));
        const bool aggregateWritten = writeListFile(m_aggregateFileName, "agregado", m_status.agregado);
        if (!detailThere) {
            addOutputFailure(m_detailFileName);
            m_detailFileName.clear();
        }
        if (!summaryWritten) {
            addOutputFailure(m_summaryFileName);
            m_summaryFileName.clear();
        }
        if (!aggregateWritten) {
            addOutputFailure(m_aggregateFileName);
            m_aggregateFileName.clear();
        }
    } else if (m_generateDetail == 0) {
        m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cod_hash_det"), QString()));
        m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cnt_reg_det"), QString()));
        m_status.resumen.append(SummaryEntry::literal(QStringLiteral("cnt_tam_det"), QString()));
    }
}
