// The dedicated server: `quorvex --server` listens on TCP port 2009 and hosts network games.
#pragma once

// Runs the server's main loop; does not return in normal operation.
void runServer();
