// The client application: builds every screen component, runs the menu, the game
// frames and the end loop, and shuts everything down when the player quits.
#pragma once

void runClient();

// True when the program's first argument selects the dedicated server.
bool isServerArgument(int argc, char** argv);
