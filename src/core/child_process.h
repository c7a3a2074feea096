#pragma once

class QProcess;

namespace qelvan {

// Makes a child started by `process` end when this process ends, however it
// ends (a kill included), so that no tool goes on writing behind a program
// that is gone. On Linux the kernel sends the child SIGKILL when the thread
// that started it ends: call this on a QProcess that is waited for on that
// same thread. Call before start(). Elsewhere it does nothing; on Windows the
// same needs a job object that kills on close, which the program does not
// use yet.
void EndWithThisProcess(QProcess& process);

} // namespace qelvan
