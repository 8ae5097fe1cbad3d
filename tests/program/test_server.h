// The test program's dedicated server: the server that `quorvex --server` runs, with
// the settings that only tests and benchmarks use.
#pragma once

// Runs the dedicated server until it is killed; the program's exit status.
int runTestServer();
