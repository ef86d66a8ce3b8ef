#pragma once

#include <QString>
#include <QtGlobal>

// The service's log lines: time, level, source file and line, and the
// function's full signature as the compiler gives it ("bool
// ZelBerkeley::insert()", "virtual void LibroThread::run()"), then the
// message. Written to standard error.

// One log line, without its line end.
QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Sends every log line of the process through formatLogLine to standard error.
void installLogFormat();
