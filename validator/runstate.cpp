#include "validator/runstate.h"

namespace {

// Equal texts; the common case of one shared text is told at once.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

} // namespace

void RunState::start(const JobStatus &initial, qint64 totalBytes)
{
    m_status = initial;
    m_totalBytes = totalBytes;
}

void RunState::addFindings(const RecordFindings &findings)
{
    for (int i = 0; i < findings.size(); ++i) {
        const RuleError &error = findings.at(i);
        m_status.errores.append(ErrorEntry{error.code, m_recordNumber, error.col, error.des});
    }
    m_errorCount += findings.size();
}

void RunState::addError(int code, qint64 record, int column)
{
    m_status.errores.append(ErrorEntry{code, record, column, QString()});
    ++m_errorCount;
}

void RunState::addDescribedError(const QString &message)
{
    m_status.errores.append(ErrorEntry{kDescribedErrorCode, 0, 0, message});
    ++m_errorCount;
}

void RunState::mergeBookResult(const RuleResult &result)
{
    if (!result.aggregates.isEmpty())
        mergeIntoSummary(result.aggregates);
    m_state7Total += result.state7Count;
}

void RunState::mergeIntoSummary(const QVector<AggregateEntry> &entries)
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

int RunState::computeProgress() const
{
    if (m_totalBytes <= 0)
        return 98;
    const double ratio = double(m_processedBytes) / double(m_totalBytes);
    if (ratio < 1.0)
        return int(ratio * 98.0);
    return 98;
}

void RunState::publishCounts()
{
    m_status.avance = m_progress;
    m_status.nregistros = m_recordNumber;
    m_status.nerrores = m_errorCount;
    m_status.nestado7 = m_state7Total;
}
