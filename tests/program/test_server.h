// The dedicated server of the test program: the real server's loop on a clock that
// runs faster than real time, for the end-to-end scripts, with the sender counters in
// its log, for the load scenario, and with slow sender threads, for the tests of many
// connections. Three environment settings, read once at start:
// - QUORVEX_SERVER_TIME_SCALE: how many times faster than real time the server's
//   clocks (ticks, seconds and the pass sleep) run, from 1 to 1000; 1 when unset, and
//   an unreadable value is logged and taken as 1.
// - QUORVEX_SERVER_STATS: when set to anything but "" or "0", the counters of
//   senderCountersText (net/sender.h) are logged about once a second of the server's
//   clock.
// - QUORVEX_SERVER_SEND_DELAY_MS: every send of a sender thread waits that many
//   milliseconds first (1 to 1000; unset, 0 or unreadable: none, the last logged), so
//   that the sender threads fall behind, a few chunks a second each, as on a machine
//   that gives them little time. The test program's link wraps the network library's
//   send (--wrap=SDLNet_TCP_Send) for it; the shipped program has no such seam.
#pragma once

// Runs the server with the options after "--server" as the shipped program takes
// them; does not return, except by ending the process (status 2 for a bad option).
int runTestServer(int argc, char** argv);
