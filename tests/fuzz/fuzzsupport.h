#pragma once

// Shared by the fuzz targets: a private sandbox directory for the whole fuzz
// process, and the rewriting that keeps every file a fuzz input names inside
// it, so that no input can make a target read a huge file, block on a FIFO or
// write outside the sandbox.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zelfuzz {

// Creates the sandbox once (a fresh directory under the system's temporary
// directory, removed at exit), copies the example ledgers into it, and points
// TMPDIR at a directory inside it, so key databases land there too.
void initialise();

// The sandbox, and the output root every job is given.
QString sandbox();
QString outputRoot();

// A path inside the sandbox standing for `path`: a path of 251 characters or
// more becomes a missing file of the same length (load-time code "910");
// others map by their hash to a small clean ledger, a small faulty ledger,
// an empty file ("907") or a missing file ("906").
QString confinedPath(const QString &path);

// A job text (Base64 of JSON, as a host sends it) with "path" confined and
// "pathDovraZel" set to the sandbox output root. A text that does not decode
// to a JSON document is returned unchanged: prepare rejects it ("900")
// before it opens anything. Otherwise the document is re-encoded, which keeps
// everything prepare reads.
QString confinedJobText(const QString &jobText);

// True when a JSON text may hold an object with a repeated key: a key seen
// twice in one object, or any key written with an escape. Qt 5.15's JSON
// parser leaks the value of some repeated keys (see lsan-fuzz.supp), which
// the fuzzer would report on every such input; the harnesses skip them.
bool jsonMayRepeatKey(const QByteArray &json);

// The bytes prepare hands to the JSON parser for a job text.
QByteArray jobJsonBytes(const QString &jobText);

// The example job examples/jobs/<book>.json with its placeholders filled
// (ledger `ledgerPath`, the sandbox output root, period `periodo`), as JSON.
QByteArray exampleJobJson(const QString &book, const QString &ledgerPath, const QString &periodo);

// Removes every job table entry whose key was drawn since `firstKey` (the
// key of a probe job drawn before the input ran, itself removed).
QString drawProbeKey();
void releaseKeysSince(const QString &firstKey);

// The input bytes as the connection thread would decode them: UTF-8 up to
// the first NUL.
QString requestText(const uint8_t *data, size_t size);

} // namespace zelfuzz
