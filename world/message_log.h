// The one log of messages the player reads during a game. Writers anywhere add whole
// coloured messages, each of a class; the chat panel promotes them one wrapped line at
// a time into the shown lines. All state is file-level: the object is empty, the
// operations static.
//
// Two lists wait, and nothing goes ahead of the rest of the message being wrapped onto
// the panel. First the game's own messages, in the order they came, and with them a
// few of the server's texts ("MESG", "BROA"). Then, in one list in the order they came,
// everything from the server's captains: the player's own chat lines, the others'
// chat, the server lines the client does not know, the notices (joins, departures,
// "already playing", inactivity kicks) and the server's texts beyond the few. So a
// join is told before the joiner's chat and a departure after it, and no class starves
// another. What each class waits for, and for how long at most:
//
// - game: only for the rest of the message on the panel and the game's messages before
//   it; never dropped below GAME_PENDING_LIMIT (a flood beyond it is dropped with a
//   line on standard output). A sound-state line and the refusal to pause wait once:
//   a newer one replaces the one waiting (addLatestMessage).
// - server text: with the game's own while fewer than SERVER_TEXT_LINES_WAITING of its
//   lines wait there, so that a server sending texts without end holds the game's
//   other messages a few seconds at most; beyond, and while one of them waits (or is
//   counted) as chat, it waits as chat does, so that it never starves the captains.
// - chat, unknown lines, the server text beyond the few: let in only when the lines
//   ahead show within CHAT_WAIT_LIMIT_MS at the panel's pace, else counted; dropped at
//   their turn (and counted in their place) only when the game's own lines went ahead
//   and they would show later than CHAT_WAIT_LIMIT_MS after they came.
// - notices: as the chat, and besides fewer than NOTICES_WAITING_LIMIT wait as
//   themselves; the rest are counted.
// - own chat: let in while the lines ahead show within OWN_CHAT_WAIT_LIMIT_MS, never
//   dropped once let in; beyond (a player pasting lines for half a minute, a server
//   echoing what was never typed) counted with the chat.
//
// What is not shown is counted in one entry in its place: the messages that come while
// the last entry of the captains' list is a count go into it, and one of a kind it
// holds is let in behind it (closing it) only once what waits ahead shows within
// COUNT_REOPEN_MS, so that a flood reads as runs of chat between count lines, not as
// count lines. A player's own line let in passes an open count, which stays open. The
// count is written when its turn comes, one line of at most MESSAGE_WRAP_COLUMNS for
// each kind counted, in MESSAGE_COLOUR_SUMMARY, kinds at 0 left out and a number past
// 999 written "999+": "Too much chat: N dropped.", "Unknown lines: N dropped.",
// "Server messages: N dropped.", then "Captains: N joined, M left." and so on for
// "already playing" and "kicked for inactivity", a kind that does not fit starting a
// line of its own. Messages whose turn finds them too late join the count right ahead
// of them, and the one right behind a count is shown even when a panel slower than its
// pace reaches it a little late, so two counts never come in a row.
//
// A session's end (endSession: the server given up or a kick) drops what waits in the
// captains' list, and counts it in one line ("Not shown: N waiting messages."), which
// the caller follows with the line that ends the session; the game's own list, and the
// server's few texts in it, stay.
//
// The writers and their classes:
//
// | class    | writer                               | messages
// |----------|--------------------------------------|------------------------------------------------
// | game     | Player::update (world/player.cpp)    | "You have arrived at <star>.", "You have found
// |          |                                      | aliens at <star>."
// | game     | Player::checkArtifactAtStar          | "At <star> you find '<artifact>'!", "Your cargo
// |          |                                      | hold is full!", "<name> has won the game!", "You
// |          |                                      | have won the game!"
// | game     | moveCursorStar (world/star.cpp)      | "You found the Babababa Bug", "Try to reproduce
// |          |                                      | what you just did."
// | game     | the client loop (client/app.cpp)     | "" before the menu, "Welcome to Quorvex!", "",
// |          |                                      | the prize announcement, "Connecting to
// |          |                                      | server...", "Unable to connect to server.
// |          |                                      | Switching to single player mode."
// | latest   | the client loop                      | "Pause not available in Network Game.", "Sound
// |          |                                      | Muted.", "Sound Unmuted." (game, one waiting)
// | game     | applyGameSetup (client/game_setup)   | the prize announcement
// | server   | "MESG", "BROA" (net/client.cpp)      | the server's text, cut to the length of a chat
// |          |                                      | text
// | notice   | "BROA" of an inactivity kick         | "<name> has been kicked for inactivity."
// | game     | "WAIT"                               | "Game will restart in <n> seconds."
// | game     | "KICK"                               | the count of what waited, "You have been kicked
// |          |                                      | from the server (Reason: <reason>)", "Switching
// |          |                                      | to single player local game.", the prize
// |          |                                      | announcement
// | game     | the server given up (closed, silent) | the count of what waited, "Lost Connection to
// |          |                                      | server.  Switching to single player mode.", the
// |          |                                      | prize announcement
// | unknown  | a command the client does not know   | "Unknown server message :'<line>'", the line
// |          |                                      | cut to the length of a chat text
// | game     | "IDEN" (net/player_messages.cpp)     | "You are Captain <name>."
// | game     | "VICT"                               | "<name> has won the game!"
// | own chat | "TALK" of the local player's id      | "<name>> <text>"
// | chat     | "TALK" of another id                 | "<name>> <text>"
// | notice   | "PLAY", "JOIN", "PART"               | "<name> is already playing.", "<name> has
// |          |                                      | joined the game.", "<name> has left the game."
// |          |                                      | (not the "PART" right after that captain's
// |          |                                      | inactivity kick: the kick is its departure)
#pragma once

#include <cstdint>
#include <string>

#include "world/util/clock.h"

const uint32_t MESSAGE_COLOUR_PLAIN = 0xffffffff;
const uint32_t MESSAGE_COLOUR_STATUS = 0xffbfbfff;
const uint32_t MESSAGE_COLOUR_SERVER = 0xbfbfbfff;
const uint32_t MESSAGE_COLOUR_UNKNOWN = 0x7f7f7fff;
// The only colour that blinks.
const uint32_t MESSAGE_COLOUR_ALERT = 0xff0000ff;
// The lines that count folded notices and dropped chat (a pale blue no captain has).
const uint32_t MESSAGE_COLOUR_SUMMARY = 0xbfbfffff;

const int MESSAGE_WRAP_COLUMNS = 34;
const int MESSAGE_LOG_LINES = 16;
// Chat shown later than this after it came is no conversation: a chat message (or an
// unknown server line, a notice) that would come later is counted instead.
const uint32_t CHAT_WAIT_LIMIT_MS = 10000;
// The player's own lines come back one at a time as they are typed: beside a flood of
// the others' chat, which fills CHAT_WAIT_LIMIT_MS, they still get in, a line later.
const uint32_t OWN_CHAT_WAIT_LIMIT_MS = 11000;
// An open count lets new messages in behind it only once what waits ahead shows within
// this: between two counts about six seconds of messages are shown.
const uint32_t COUNT_REOPEN_MS = 4000;
// The chat panel takes a line each time the last has scrolled in, over 17 frames: the
// pace at which what waits is shown.
const uint32_t MESSAGE_LINE_MS = 17 * static_cast<uint32_t>(FRAME_MS);
// A notice a second and a half of scrolling; beyond this many waiting as themselves (a
// full server's captains, connections joining and parting again and again, the
// inactivity kicks of a new game) they are counted, and a count of notices waiting
// takes in the notices that come until none waits ahead as itself.
const int NOTICES_WAITING_LIMIT = 5;
// Server texts wait with the game's own only while fewer panel lines of them than this
// (three seconds of scrolling) wait there.
const int SERVER_TEXT_LINES_WAITING = 6;
// Far more of the game's own messages than ever wait; a flood beyond it is dropped,
// with a line on standard output, rather than kept without bound.
const int GAME_PENDING_LIMIT = 4000;
// The most entries of the captains' list: each message let in takes a panel line at
// least, and none is let in behind more lines than OWN_CHAT_WAIT_LIMIT_MS shows; a
// count entry may stand after each.
const int OTHERS_PENDING_MOST = 2 * (static_cast<int>(OWN_CHAT_WAIT_LIMIT_MS / MESSAGE_LINE_MS) + 2);
// Everything that may wait at once: the game's own messages with the server's few
// texts and a session's count, the captains' list and the message being wrapped.
const int MESSAGE_PENDING_LIMIT = GAME_PENDING_LIMIT + SERVER_TEXT_LINES_WAITING + 1 + OTHERS_PENDING_MOST + 1;

// What a message is, which decides how it waits.
enum MessageClass {
    // The game's own: never dropped below GAME_PENDING_LIMIT, ahead of everything else.
    MESSAGE_CLASS_GAME,
    // The server's own text ("MESG", "BROA"): a few with the game's own, the rest as
    // the chat.
    MESSAGE_CLASS_SERVER,
    // The player's own chat line back from the server.
    MESSAGE_CLASS_OWN_CHAT,
    // Another captain's chat line.
    MESSAGE_CLASS_CHAT,
    // A server line with a command the client does not know.
    MESSAGE_CLASS_UNKNOWN,
    // A notice of another captain.
    MESSAGE_CLASS_NOTICE
};
const int MESSAGE_CLASS_COUNT = 6;

// The notices of other captains that may be folded into a count.
enum Notice { NOTICE_JOINED, NOTICE_LEFT, NOTICE_ALREADY_PLAYING, NOTICE_KICKED };
const int NOTICE_KIND_COUNT = 4;

// The game's lines of which one waits at most: a newer one replaces the one waiting.
enum LatestMessage { LATEST_SOUND_STATE, LATEST_PAUSE_REFUSED };
const int LATEST_MESSAGE_COUNT = 2;

// Told of every message added, with its class, before it waits, is folded or dropped.
// nullptr unregisters (the shipped program registers none).
typedef void (*MessageObserver)(const std::string& text, MessageClass messageClass);
void setMessageObserver(MessageObserver observer);

class MessageLog {
public:
    // Does not touch the lists.
    MessageLog() {}

    // A message of the game's own; dropped, with a line on standard output, while
    // GAME_PENDING_LIMIT of them wait.
    static void addMessage(const std::string& text, uint32_t colour);
    static void addPlainMessage(const std::string& text);
    // A plain game message of which one waits at most: it takes the place of the one of
    // its kind still waiting, else it is added as addPlainMessage does.
    static void addLatestMessage(const std::string& text, LatestMessage kind);
    // The server's own text.
    static void addServerText(const std::string& text, uint32_t colour);
    // The player's own chat line, back from the server.
    static void addOwnChatMessage(const std::string& text, uint32_t colour);
    // Another captain's chat line.
    static void addChatMessage(const std::string& text, uint32_t colour);
    // The report of a server line the client does not know.
    static void addUnknownMessage(const std::string& text, uint32_t colour);
    // A notice of another captain.
    static void addNotice(const std::string& text, uint32_t colour, Notice kind);
    // The session with the server ends: the captains' list is dropped, and counted in
    // one game line when it held anything.
    static void endSession();
    // Empties the shown lines and the pending messages, counts included.
    static void clear();

    // The messages waiting, the one being wrapped and count entries included.
    static int32_t pendingCount();
    static int32_t lineCount();
    // Shown line i, 0 the oldest; "" outside 0..lineCount-1.
    static std::string lineText(int32_t i);
    // The colour line i is drawn in now (alert lines blink); 0 outside the range.
    static uint32_t lineColour(int32_t i);
    // Moves the next line into the shown lines: the rest of the message being wrapped,
    // else the first line of the next message in turn. Messages whose turn comes too
    // late are dropped there, and the count lines that tell them are shown in their
    // place.
    static void promotePendingMessage();
};
