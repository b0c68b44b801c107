#pragma once

// How the probe program ends, one meaning per code (the manual page lists them).
enum class ProbeExit : int
{
    // The job was done, or stopped, and Done written.
    Done = 0,
    // The window went away: its end of the channel closed, or a write to it failed.
    WindowGone = 1,
    // What came on the input is no job from Quillet: no socket pair or pipe (started by
    // hand), or no job, or one that is malformed, too large or of another version, or a
    // message after the job other than Stop or the switch to the parallel engine.
    Refused = 2,
    // The probe could not give up its privileges: keep CAP_NET_RAW alone at its start, or
    // drop every capability once the job's sockets were open. The job does not run.
    CannotDropPrivileges = 3,
    // The job was good but could not be run: no thread could be started for it.
    CannotRun = 4,
};

// The work of the probe program: reads one job from the window on input, runs it with the
// engines of this process and writes back, on output, what its workers hand over, their
// progress and at last Done. Stop on input stops a sweep, a switch hands a sequential one to
// the parallel engine from its next address; the end of input (the window is gone) ends the
// probe at once. Whatever it does not run, it answers with a Refused message saying why.
ProbeExit serveProbeJob(int input, int output);
