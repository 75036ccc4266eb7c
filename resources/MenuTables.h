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
// Registers the report templates (order of battle, game status, weather and status reports).
void RegisterReportDialogs();
// Registers the split and join template.
void RegisterSplitJoinDialogs();
// Registers the movement order templates (speeds, staff note, event time, range and bearing,
// path editor).
void RegisterOrderDialogs();
// Registers the formation editor templates (editor, zone radii).
void RegisterFormationDialogs();
// Registers the sensor order templates (unit, group, interval, mixed per ring).
void RegisterSensorDialogs();
// Registers the platform and unit display templates (106, 107, 110, 117).
void RegisterDisplayDialogs();
// Registers the air intercept choice template.
void RegisterInterceptDialogs();
// Registers the settings templates (range circles, icons, grid, game and staff options, About).
void RegisterSettingsDialogs();
