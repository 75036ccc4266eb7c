// Air patrols of formation groups set up when a game starts.
#pragma once

// Puts the aircraft of formation groups on their air patrol events (at the start of each game).
void CreateInitialAirPatrols();
