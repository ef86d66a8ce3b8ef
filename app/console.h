#pragma once

// The program's console, where the system gives it one (signalwatcher.h
// handles its events). One implementation per platform.

// For the tray program: lets go of a console window that the system opened
// for this process alone (started from the desktop rather than from a
// console), so that no empty window stays open beside the tray icon. A
// console shared with the program that started it is kept for the log.
void releaseOwnConsole();
