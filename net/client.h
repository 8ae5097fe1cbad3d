// The client's side of the protocol: its one connection to the game server (opened,
// closed, handed out), the dispatcher that turns each line the server sends into its
// effect on the world, and the network service the game's frames run once each.
//
// There is exactly one client connection, owned here; serverConnection hands out that
// connection itself, never a copy, so every line queued on it leaves with its flush.
// Nothing here knows the client application: what the application must do (start a
// game from the server's setup, reset its own parts for a local game, let go of the
// connection) it learns through ClientSeams, registered once; a seam left empty does
// nothing. handleServerMessage needs no socket, so tests and the fuzzer drive it
// directly.
#pragma once

#include <cstdint>
#include <string>

class Connection;
struct GameSetup;

// A server silent for longer than this is given up.
const int32_t CONNECTION_LOST_MS = 15000;

enum ConnectionEnd {
    // The server sent "KICK": the world is already back in a new local game.
    CONNECTION_KICKED,
    // The server stayed silent for more than CONNECTION_LOST_MS, or closed the
    // connection.
    CONNECTION_LOST
};

// What the client application does for the network layer. Each is called on the main
// thread from inside serviceServerConnection (or handleServerMessage).
struct ClientSeams {
    // A game setup that readGameSetup accepted ("ARTI"): a new network game begins from
    // it (applyGameSetup: every reset of a new game, the ship on a start star, the
    // ship's "SHIP", the clock, the sound, the prize and its announcement).
    void (*startGame)(const GameSetup& setup) = nullptr;
    // During a kick, after the world's own resets of a new game: the application's
    // parts of that reset (the menu's state, the alien dialog, the information panel,
    // stopped sounds and resumed music).
    void (*resetForLocalGame)() = nullptr;
    // The connection has been closed by a kick or given up for silence: the game mode
    // becomes the local one and the application lets go of the connection.
    void (*connectionEnded)(ConnectionEnd end) = nullptr;
};

// Registers the seams; a default ClientSeams unregisters them.
void setClientSeams(const ClientSeams& seams);

// The client's connection while online, else null.
Connection* serverConnection();
// Opens a connection to DEFAULT_SERVER_HOST on SERVER_PORT; serverConnection tells
// whether it succeeded.
void connectToServer();
// Takes an opened connection as the client's, and goes online (connectToServer uses it;
// tests hand in one of their own). The connection comes to own its socket.
void adoptServerConnection(const Connection& connection);
// Closes the connection, dropping what it has not sent, and goes offline; safe offline.
// Every way offline (this, a kick, the silence rule, leaving) first writes the summary
// of the drop lines the connection still held back, before any line of its end.
void disconnect();
// Whether the server has told the local player its id ("IDEN") on the connection in
// use; false offline and on a new connection until then.
bool localIdKnown();
// Called for each accepted "IDEN" while online.
void markLocalIdKnown();
// Leaves a network game: queues "PART", flushes the whole out-buffer and closes once
// the flushed lines have gone out; then offline. Nothing happens offline.
void leaveServer();

// Applies one line received from the server (without its "\n"). A kick, like a server
// given up, ends the session's backlog in the message log (MessageLog::endSession)
// just before the line that tells the end.
void handleServerMessage(const std::string& line);

enum NetworkServiceResult {
    // Offline: nothing was done.
    SERVICE_OFFLINE,
    // Still connected after receiving, dispatching, keep-alive and flush.
    SERVICE_CONNECTED,
    // A received line closed the connection (a kick); the lines after it were dropped.
    SERVICE_CLOSED,
    // The server was silent too long, or closed the connection; the game goes on
    // locally.
    SERVICE_LOST
};

// One frame's network service: receives once and dispatches every received line in
// order (stopping at a line that closed the connection); gives the server up when the
// receive found the connection closed; else the keep-alive (queued ahead of what
// waits, as the answers to "PING" are) and one flush, then the silence rule. A game given up before its setup arrived gets a local
// set-up (start star, prize and its announcement, clock), so that play goes on.
NetworkServiceResult serviceServerConnection();

// The prize announcement of a new game: "You are searching for '<name>', a prized
// <race> artifact!".
std::string prizeAnnouncement();

// Back to the start state: offline, no seams (tests).
void resetClientNetworkState();
