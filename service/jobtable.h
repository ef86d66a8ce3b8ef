#pragma once

#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <map>

// One entry of a job's error list: "cod" is the code as three digits with
// leading zeros (or "666" with the message in `des`), "fil" the record number
// and "col" the column (0 for the whole record).
struct ErrorEntry {
    int code = 0;
    qint64 fil = 0;
    int col = 0;
    QString des;

    QString codText() const;
};

// One entry of a job's summary list: label ("atrib") and value text ("valor").
// The value is held as the number its text stands for and turned into text
// when a report or file is written: three decimals, except that a label
// containing "cnt_reg" is written without decimals once two or more
// contributions were summed (a single contribution keeps its own text).
struct SummaryEntry {
    QString atrib;
    QString text;        // the value when it is not a number (hashes, empty values)
    double sum = 0.0;
    bool isText = false;
    bool merged = false; // true once a second contribution was added
    bool count = false;  // the label contains "cnt_reg"

    static SummaryEntry amount(const QString &atrib, double value);
    static SummaryEntry literal(const QString &atrib, const QString &text);
    QString valorText() const;
};

// The value of a summary entry after adding one more contribution: the
// number that the text of sum + amount reads back as, QString::number(sum +
// amount, 'f', count ? 0 : 3).toDouble(). Both arguments must themselves be
// such read-back numbers (every summary value and aggregate amount is). Sums
// below 2e12 in magnitude are formed exactly in thousandths, without text.
double addToSummary(double sum, double amount, bool count);

// The values a host sees of one validation job.
struct JobStatus {
    int avance = 0;
    qint64 nregistros = 0;
    qint64 nerrores = 0;
    qint64 nestado7 = 0;
    QString archivoDetalle;
    QString archivoResumen;
    QString archivoAgregado;
    QString directorio;
    bool cancel = false;
    QVector<ErrorEntry> errores;
    QVector<SummaryEntry> resumen;
    QVector<SummaryEntry> agregado;
};

// Progress report ("avance", "nerrores", "nregistros") in Qt's indented JSON form.
QString progressReport(const JobStatus &status);
// Result report ("control", "errores", "resumen") in Qt's indented JSON form.
QString resultReport(const JobStatus &status);
// {"resumen": [...]} or {"agregado": [...]} document bytes for the output files.
QByteArray summaryListDocument(const char *member, const QVector<SummaryEntry> &list);

// What a validation run's last progress store put into the table: the sizes
// of the error and summary lists it left there (-1 before the first store).
struct StoredProgress {
    int errors = -1;
    int summary = -1;
};

// The process-wide table of job status records, guarded by one lock (the
// table lock). Every public operation takes the lock itself; the *Locked
// variants are for a caller that already holds lock(). Safe from any thread.
class JobTable {
public:
    static JobTable &instance();

    QMutex *lock() { return &m_lock; }

    // Raises the job counter and stores a default record under the new key.
    QString newJob();
    // Copies the record of `key` into *out; false when the key is not present.
    bool lookup(const QString &key, JobStatus *out);
    // Sets the cancel flag of `key`; false when the key is not present.
    bool setCancel(const QString &key);
    // Stores `status` under `key`, keeping the cancel flag the table holds.
    void store(const QString &key, const JobStatus &status);
    // Removes `key`; false when it was not present.
    bool remove(const QString &key);

    bool lookupLocked(const QString &key, JobStatus *out) const;
    bool cancelRequestedLocked(const QString &key) const;
    void storeLocked(const QString &key, const JobStatus &status);
    // The same store for a run that stores after every record. The run's
    // error list only grows and its summary entries keep their labels and
    // order (new ones are appended); the entry is written only by that run.
    // So when the entry's lists still have the sizes this run left
    // (`stored`), only new errors are appended and the summary values are
    // copied in place, instead of sharing the run's lists, which would make
    // the run's next change copy them whole. Otherwise the lists are assigned.
    void storeProgressLocked(const QString &key, const JobStatus &status, StoredProgress *stored);
    bool removeLocked(const QString &key);

    // Asks every running job to stop, including jobs whose entry was released;
    // used when the program ends. Never undone while the process lives.
    void cancelAll();
    bool shuttingDown() const { return m_shuttingDown.load(std::memory_order_relaxed); }

    JobTable() = default;
    JobTable(const JobTable &) = delete;
    JobTable &operator=(const JobTable &) = delete;

private:
    QMutex m_lock;
    std::map<QString, JobStatus> m_entries;
    qint32 m_counter = 0;
    std::atomic<bool> m_shuttingDown{false};
};
