#pragma once
// A child process that must not outlive this one (the customer display: with the till gone, its bill
// and QR are stale). On Unix the child watches the pipe of its standard input, which the system
// closes when this process ends, however it ends. Windows has no such signal for a pipe the child
// does not read, so there the child is put in a job object that ends its processes when the last
// handle to it closes: this process holds that handle, and the system closes it on a crash too.
class QProcess;

namespace ChildProcessTie {
// Ties a started `process` to this one. True where it is tied (always true where the pipe does it).
bool tie(QProcess &process);
} // namespace ChildProcessTie
