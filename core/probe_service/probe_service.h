#pragma once

// The work of the probe program: reads one job from the window on input, runs it with the
// engines of this process and writes back, on output, what its workers hand over, their
// progress and at last Done. Stop on input stops a sweep, a switch hands a sequential one to
// the parallel engine from its next address; the end of input (the window is
// gone) ends the probe at once, with exit code 1. A job that is malformed, too large or of another
// version is refused with a Refused message and an exit code of 2.
int serveProbeJob(int input, int output);
