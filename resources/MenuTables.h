// The program's own menu 101 and accelerator table 164.
#pragma once

// Registers the menu and accelerator tables with the platform (once, at start-up).
void RegisterProgramResourceTables();
// Registers the program's dialog templates with the platform.
void RegisterProgramDialogs();
// Registers the staff message and sound options templates.
void RegisterStaffDialogs();
// Registers the attack order templates (picker, attack kinds, allocation, aim point).
void RegisterAttackDialogs();
// Registers the aircraft order templates (transfer count, ready, launch, loadouts).
void RegisterAircraftDialogs();
// Registers the settings templates (range circles, icons, grid, game and staff options, About).
void RegisterSettingsDialogs();
