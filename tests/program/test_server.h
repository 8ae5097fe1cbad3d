// The dedicated server of the test program: the real server's loop on a clock that
// runs faster than real time, for the end-to-end scripts, and with the sender
// counters in its log, for the load scenario. Two environment settings, read once at
// start:
// - QUORVEX_SERVER_TIME_SCALE: how many times faster than real time the server's
//   clocks (ticks, seconds and the pass sleep) run, from 1 to 1000; 1 when unset, and
//   an unreadable value is logged and taken as 1.
// - QUORVEX_SERVER_STATS: when set to anything but "" or "0", the counters of
//   senderCountersText (net/sender.h) are logged about once a second of the server's
//   clock.
#pragma once

// Runs the server with the options after "--server" as the shipped program takes
// them; does not return, except by ending the process (status 2 for a bad option).
int runTestServer(int argc, char** argv);
