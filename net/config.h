// The build's two settings: the host the client connects to (the dedicated server
// names it in its welcome) and the web address where a newer version can be had (the
// version-mismatch kick and the instructions screen name it). The host comes from the
// build (the CMake cache variable QUORVEX_SERVER_HOST, "localhost" unless a group
// builds a client for a server of its own); the download address is fixed here.
#pragma once

#ifndef QUORVEX_DEFAULT_SERVER_HOST
#error "QUORVEX_DEFAULT_SERVER_HOST comes from the build (CMake cache variable QUORVEX_SERVER_HOST)"
#endif

const char* const DEFAULT_SERVER_HOST = QUORVEX_DEFAULT_SERVER_HOST;
const char* const DOWNLOAD_ADDRESS = "https://quorvex.example.net/download";
