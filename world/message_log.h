// The one log of messages the player reads during a game. Writers anywhere add whole
// coloured messages, each of a class; the chat panel promotes them one wrapped line at
// a time into the shown lines. All state is file-level: the object is empty, the
// operations static.
//
// What waits stays bounded, and what matters is never buried. The rest of the message
// being wrapped onto the panel always comes first; then the classes take their turns
// in this order, each in the order its messages came: the game's own messages, the
// player's own chat lines, the others' chat, the server lines the client does not know,
// the notices of other captains. So a game message waits only for the rest of the
// message on the panel and for the game's messages before it (at 34 columns a chat line
// of a long name and 120 characters is five lines, about 2.5 s), and chat never waits
// for a flood of notices. The game's own messages are never dropped below their flood
// bound: when they alone come faster than the panel shows them, it is their wait that
// gives way, not the messages. The player's own lines wait the same way.
//
// Chat, and unknown server lines, are bounded by the time it takes to show them: one
// that comes behind more panel lines than CHAT_WAIT_LIMIT_MS shows at the panel's pace
// is dropped at once, and one whose turn still comes later than CHAT_WAIT_LIMIT_MS
// after it came (the game's and the player's own lines went ahead) is dropped at its
// turn. Either way it is counted in a line in its place ("Too much chat: N messages
// dropped.", "Too many unknown server messages: N dropped."). Notices wait as their
// own lines while fewer than NOTICES_WAITING_LIMIT do, and the ones beyond are counted
// in one line ("Captains: N joined, M left, K already playing, J kicked for
// inactivity."). A count takes in what comes only while it is the last of its list:
// once a message has been queued as itself behind it, a new count line starts behind
// that. So the lines of a class keep the order of events. A count line is written, in
// MESSAGE_COLOUR_SUMMARY, with the counts reached when it is taken, and from then on it
// is a plain line.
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
// |          |                                      | Switching to single player mode.", "Pause not
// |          |                                      | available in Network Game.", "Sound Muted.",
// |          |                                      | "Sound Unmuted."
// | game     | applyGameSetup (client/game_setup)   | the prize announcement
// | game     | "MESG", "BROA" (net/client.cpp)      | the server's text
// | notice   | "BROA" of an inactivity kick         | "<name> has been kicked for inactivity."
// | game     | "WAIT"                               | "Game will restart in <n> seconds."
// | game     | "KICK"                               | "You have been kicked from the server (Reason:
// |          |                                      | <reason>)", "Switching to single player local
// |          |                                      | game.", the prize announcement
// | game     | the server given up (closed, silent) | "Lost Connection to server.  Switching to
// |          |                                      | single player mode.", the prize announcement
// | unknown  | a command the client does not know   | "Unknown server message :'<line>'", the line
// |          |                                      | cut to the length of a chat text
// | game     | "IDEN" (net/player_messages.cpp)     | "You are Captain <name>."
// | game     | "VICT"                               | "<name> has won the game!"
// | own chat | "TALK" of the local player's id      | "<name>> <text>"
// | chat     | "TALK" of another id                 | "<name>> <text>"
// | notice   | "PLAY", "JOIN", "PART"               | "<name> is already playing.", "<name> has
// |          |                                      | joined the game.", "<name> has left the game."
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
// unknown server line) whose turn comes later is dropped and counted instead.
const uint32_t CHAT_WAIT_LIMIT_MS = 10000;
// The chat panel takes a line each time the last has scrolled in, over 17 frames: the
// pace at which what waits is shown.
const uint32_t MESSAGE_LINE_MS = 17 * static_cast<uint32_t>(FRAME_MS);
// The most chat messages (or unknown server lines) that wait at once: each takes a line
// at least, and one behind more lines than CHAT_WAIT_LIMIT_MS shows is dropped at once.
const int CHAT_PENDING_MOST = static_cast<int>(CHAT_WAIT_LIMIT_MS / MESSAGE_LINE_MS) + 1;
// The player's own lines come back only as fast as the player types them and the
// server relays them; more than this many waiting come from a server that echoes what
// was never typed, or from a player who has typed faster than the panel shows for half
// a minute, and wait as the others' chat does.
const int OWN_CHAT_PENDING_LIMIT = 20;
// Three notices are a second and a half of scrolling; a burst beyond them (a full
// server's captains, connections joining and parting again and again, the inactivity
// kicks of a new game) is counted. Notices wait behind chat without a bound of time:
// their counts fold while they wait.
const int NOTICES_WAITING_LIMIT = 3;
// Far more of the game's own messages than ever wait; a flood beyond it is dropped,
// with a line on standard output, rather than kept without bound.
const int GAME_PENDING_LIMIT = 4000;
// Everything that may wait at once: the game's own messages, the player's own lines,
// chat and unknown lines each with a count line after each, the notices with theirs,
// and the message being wrapped.
const int MESSAGE_PENDING_LIMIT = GAME_PENDING_LIMIT + OWN_CHAT_PENDING_LIMIT + 2 * (2 * CHAT_PENDING_MOST + 1) +
                                  (2 * NOTICES_WAITING_LIMIT + 1) + 1;

// What a message is, which decides how it waits. The classes take their turns in this
// order.
enum MessageClass {
    // The game's own: never dropped below GAME_PENDING_LIMIT, ahead of everything else.
    MESSAGE_CLASS_GAME,
    // The player's own chat line back from the server: never dropped, ahead of the
    // others' chat and the notices.
    MESSAGE_CLASS_OWN_CHAT,
    // Another captain's chat line.
    MESSAGE_CLASS_CHAT,
    // A server line with a command the client does not know.
    MESSAGE_CLASS_UNKNOWN,
    // A notice of another captain: behind all the rest.
    MESSAGE_CLASS_NOTICE
};
const int MESSAGE_CLASS_COUNT = 5;

// The notices of other captains that may be folded into a count.
enum Notice { NOTICE_JOINED, NOTICE_LEFT, NOTICE_ALREADY_PLAYING, NOTICE_KICKED };
const int NOTICE_KIND_COUNT = 4;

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
    // The player's own chat line, back from the server.
    static void addOwnChatMessage(const std::string& text, uint32_t colour);
    // Another captain's chat line.
    static void addChatMessage(const std::string& text, uint32_t colour);
    // The report of a server line the client does not know.
    static void addUnknownMessage(const std::string& text, uint32_t colour);
    // A notice of another captain.
    static void addNotice(const std::string& text, uint32_t colour, Notice kind);
    // Empties the shown lines and the pending messages, counts included.
    static void clear();

    // The messages waiting, the one being wrapped and count lines included.
    static int32_t pendingCount();
    // Whether the rest of a wrapped message waits: the next promotion continues it.
    static bool isWrapping();
    static int32_t lineCount();
    // Shown line i, 0 the oldest; "" outside 0..lineCount-1.
    static std::string lineText(int32_t i);
    // The colour line i is drawn in now (alert lines blink); 0 outside the range.
    static uint32_t lineColour(int32_t i);
    // Moves the next line into the shown lines: the rest of the message being wrapped,
    // else the first line of the next message in turn. Chat that has waited too long
    // is dropped there, and the line that counts it is shown in its place.
    static void promotePendingMessage();
};
