#pragma once

#include "validator/jobloader.h"
#include "validator/runstate.h"

#include <QFile>
#include <QString>

// The output files of a job: the output directory
// <root>/<taxpayer>/<period><080000|140000>/, the detail file of the purchase
// and sales registers (made empty when the job starts), and the summary and
// aggregate files with the hashes that end the summary. A file that cannot be
// written whole is removed, is not named, and gives the job a described
// error. Used by the one thread that handles the job; the settings must
// outlive it.
class JobOutputs {
public:
    explicit JobOutputs(const JobSettings *settings) : m_settings(settings) {}

    // Creates the output directory and the empty detail file.
    void prepareDetailFile();
    void closeDetailFile();
    // For the registers: the detail hash and counts in the summary, then the
    // summary and aggregate files (with "generateDetail" 1), or empty detail
    // entries (with 0). Call on a run without errors, after its "cod_hash".
    void finishRegister(RunState *run);

    const QString &directory() const { return m_directory; }
    const QString &detailFileName() const { return m_detailFileName; }
    const QString &summaryFileName() const { return m_summaryFileName; }
    const QString &aggregateFileName() const { return m_aggregateFileName; }
    const QString &detailHash() const { return m_detailHash; }

private:
    QString makeDirectory() const;
    QString namePiece() const;
    bool writeListFile(const QString &fileName, const char *member, const QVector<SummaryEntry> &list);
    void addFailure(RunState *run, QString *fileName);

    const JobSettings *m_settings;
    QFile m_detailFile;
    QString m_directory;
    QString m_detailFileName;
    QString m_summaryFileName;
    QString m_aggregateFileName;
    QString m_detailHash;
    qint64 m_detailSize = 0;
    qint64 m_detailRecords = 0;
};
