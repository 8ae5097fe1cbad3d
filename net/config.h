// The build's two settings: the host the client connects to (the dedicated server
// names it in its welcome) and the web address where a newer version can be had (the
// version-mismatch kick and the instructions screen name it). There is no public
// server for this project, so the client looks for one on the same machine; change
// both here for a build that is to play over the internet.
#pragma once

const char* const DEFAULT_SERVER_HOST = "localhost";
const char* const DOWNLOAD_ADDRESS = "https://quorvex.example.net/download";
