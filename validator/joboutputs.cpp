#include "validator/joboutputs.h"

#include "validator/filehash.h"

#include <QDir>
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
QString JobOutputs::makeDirectory() const
{
    const JobSettings &s = *m_settings;
    if (!isSafeComponent(s.taxpayerId) || !isSafeComponent(s.period))
        return QString();
    const QString taxpayerDir = s.outputRoot + QLatin1Char('/') + s.taxpayerId;
    if (!ensureDirectory(taxpayerDir))
        return QString();
    const QString suffix = s.bookCode == kPurchaseRegister ? QStringLiteral("080000") : QStringLiteral("140000");
    const QString bookDir = taxpayerDir + QLatin1Char('/') + s.period + suffix;
    if (!ensureDirectory(bookDir))
        return QString();
    return bookDir + QLatin1Char('/');
}

// Six characters of the ledger's name that the output file names carry.
QString JobOutputs::namePiece() const
{
    return m_settings->namingPath.mid(m_settings->namingPath.size() - 11, 6);
}

void JobOutputs::prepareDetailFile()
{
    const JobSettings &s = *m_settings;
    m_directory = makeDirectory();
    m_detailFileName = QLatin1String("LE") + s.taxpayerId + s.period + s.bookCode + namePiece()
        + QLatin1String("99.txt");
    if (m_directory.isEmpty() || !isSafeComponent(m_detailFileName))
        return;
    const QString path = m_directory + m_detailFileName;
    QFile::remove(path);
    m_detailFile.setFileName(path);
    m_detailFile.open(QIODevice::Append | QIODevice::Text);
}

void JobOutputs::closeDetailFile()
{
    if (m_detailFile.isOpen())
        m_detailFile.close();
}

// Writes one list file; false when the directory cannot be made or the file
// cannot be written whole (a full disk, for one). A file that was not written
// whole is removed rather than left half-written.
bool JobOutputs::writeListFile(const QString &fileName, const char *member, const QVector<SummaryEntry> &list)
{
    const QString directory = makeDirectory();
    if (directory.isEmpty() || !isSafeComponent(fileName))
        return false;
    m_directory = directory;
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
void JobOutputs::addFailure(RunState *run, QString *fileName)
{
    const QString where = m_directory.isEmpty() ? m_settings->outputRoot : m_directory;
    run->addDescribedError(QStringLiteral("No se pudo escribir el archivo de salida ") + *fileName
                           + QStringLiteral(" en ") + where);
    fileName->clear();
}

void JobOutputs::finishRegister(RunState *run)
{
    const JobSettings &s = *m_settings;
    if (s.generateDetail == 0) {
        run->appendSummary(SummaryEntry::literal(QStringLiteral("cod_hash_det"), QString()));
        run->appendSummary(SummaryEntry::literal(QStringLiteral("cnt_reg_det"), QString()));
        run->appendSummary(SummaryEntry::literal(QStringLiteral("cnt_tam_det"), QString()));
        return;
    }
    if (s.generateDetail != 1)
        return;
    const bool detailThere = !m_directory.isEmpty() && isSafeComponent(m_detailFileName)
        && sha1OfFile(m_directory + m_detailFileName, &m_detailHash, &m_detailSize);
    run->appendSummary(SummaryEntry::literal(QStringLiteral("cod_hash_det"), m_detailHash));
    run->appendSummary(SummaryEntry::literal(QStringLiteral("cnt_reg_det"), QString::number(m_detailRecords)));
    run->appendSummary(SummaryEntry::literal(QStringLiteral("cnt_tam_det"), QString::number(m_detailSize)));
    const QString prefix = QLatin1String("LE") + s.taxpayerId + s.period;
    m_summaryFileName = prefix + s.bookCode + namePiece() + QLatin1String("98.txt");
    const bool summaryWritten = writeListFile(m_summaryFileName, "resumen", run->status().resumen);
    m_aggregateFileName = prefix
        + (s.bookCode == kPurchaseRegister ? QLatin1String("08010000111197.txt")
                                           : QLatin1String("14010000111197.txt"));
    const bool aggregateWritten = writeListFile(m_aggregateFileName, "agregado", run->status().agregado);
    if (!detailThere)
        addFailure(run, &m_detailFileName);
    if (!summaryWritten)
        addFailure(run, &m_summaryFileName);
    if (!aggregateWritten)
        addFailure(run, &m_aggregateFileName);
}
