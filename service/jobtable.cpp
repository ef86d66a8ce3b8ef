/*
 * Holds the status record of every job in a map from a decimal key, guarded by m_lock. The public
 * methods take the lock and delegate to the *Locked variants, which a running job calls while it
 * already holds lock(). The cancel flag belongs to the table: stores keep the flag the entry
 * holds. cancelAll() sets the flag on every entry and also raises the shutdown flag, which
 * cancelRequestedLocked() checks first.
 */
#include "service/jobtable.h"

JobTable &JobTable::instance()
{
    // A function-local static, so it is built on the first call, once even when threads race, and
    // destroyed at exit.
    static JobTable table;
    return table;
}

QString JobTable::newJob()
{
    QMutexLocker locker(&m_lock);
    // The counter starts at 0, so the first key is "1", and keys are not reused while the counter
    // only grows.
    ++m_counter;
    const QString key = QString::number(m_counter);
    // operator[] creates the entry, and the assignment resets it if the key somehow existed.
    m_entries[key] = JobStatus();
    return key;
}

bool JobTable::lookup(const QString &key, JobStatus *out)
{
    QMutexLocker locker(&m_lock);
    return lookupLocked(key, out);
}

bool JobTable::setCancel(const QString &key)
{
    QMutexLocker locker(&m_lock);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    it->second.cancel = true;
    return true;
}

void JobTable::store(const QString &key, const JobStatus &status)
{
    QMutexLocker locker(&m_lock);
    storeLocked(key, status);
}

bool JobTable::remove(const QString &key)
{
    QMutexLocker locker(&m_lock);
    return removeLocked(key);
}

bool JobTable::lookupLocked(const QString &key, JobStatus *out) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    // A null `out` only tests whether the key is present.
    if (out)
        *out = it->second;
    return true;
}

bool JobTable::cancelRequestedLocked(const QString &key) const
{
    // Tested before the lookup, so a job whose entry was released still sees the request to stop.
    if (shuttingDown())
        return true;
    auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.cancel;
}

void JobTable::storeLocked(const QString &key, const JobStatus &status)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        JobStatus copy = status;
        // A new entry never starts cancelled, whatever `status` carried.
        copy.cancel = false;
        m_entries.emplace(key, std::move(copy));
        return;
    }
    const bool cancel = it->second.cancel;
    it->second = status;
    it->second.cancel = cancel;
}

void JobTable::storeProgressLocked(const QString &key, const JobStatus &status, StoredProgress *stored)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        storeLocked(key, status);
        // These sizes let the next call for this run take the incremental path below.
        stored->errors = status.errores.size();
        stored->summary = status.resumen.size();
        return;
    }
    JobStatus &entry = it->second;
    entry.avance = status.avance;
    entry.nregistros = status.nregistros;
    entry.nerrores = status.nerrores;
    entry.nestado7 = status.nestado7;
    const auto assignText = [](QString &to, const QString &from) {
        // Skips the assignment when both already share the same data.
        if (!to.isSharedWith(from))
            to = from;
    };
    assignText(entry.archivoDetalle, status.archivoDetalle);
    assignText(entry.archivoResumen, status.archivoResumen);
    assignText(entry.archivoAgregado, status.archivoAgregado);
    assignText(entry.directorio, status.directorio);

    const int errorCount = status.errores.size();
    // For example, with stored->errors 3, an entry of 3 errors and a status of 5, only indexes 3
    // and 4 are appended. If store() replaced the entry meanwhile (sizes differ) or the count is
    // negative, the whole list is assigned.
    if (stored->errors >= 0 && entry.errores.size() == stored->errors && stored->errors <= errorCount) {
        for (int i = stored->errors; i < errorCount; ++i)
            entry.errores.append(status.errores.at(i));
    } else {
        entry.errores = status.errores;
    }

    const int summaryCount = status.resumen.size();
    if (stored->summary >= 0 && entry.resumen.size() == stored->summary && stored->summary <= summaryCount) {
        // Existing items are updated field by field, so the entry's list keeps its own buffer.
        if (stored->summary > 0) {
            SummaryEntry *to = entry.resumen.data();
            const SummaryEntry *from = status.resumen.constData();
            for (int i = 0; i < stored->summary; ++i) {
                assignText(to[i].atrib, from[i].atrib);
                assignText(to[i].text, from[i].text);
                to[i].sum = from[i].sum;
                to[i].isText = from[i].isText;
                to[i].merged = from[i].merged;
                to[i].count = from[i].count;
            }
        }
        for (int i = stored->summary; i < summaryCount; ++i)
            entry.resumen.append(status.resumen.at(i));
    } else {
        entry.resumen = status.resumen;
    }
    if (!entry.agregado.isSharedWith(status.agregado))
        entry.agregado = status.agregado;

    // These are the sizes the entry holds now, for comparison on the next call.
    stored->errors = entry.errores.size();
    stored->summary = entry.resumen.size();
}

bool JobTable::removeLocked(const QString &key)
{
    // erase() returns 1 when the key was present, else 0.
    return m_entries.erase(key) != 0;
}

void JobTable::cancelAll()
{
    QMutexLocker locker(&m_lock);
    m_shuttingDown.store(true, std::memory_order_relaxed);
    for (auto &entry : m_entries)
        entry.second.cancel = true;
}
