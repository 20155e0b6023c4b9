// The console's break (Ctrl-Break, or SIGINT from the terminal that started us): once installed,
// a break is remembered until a key wait takes it and ends the program with status 255.
#pragma once

namespace console {

// Catches SIGINT from now on, unless it is ignored: then it stays so. Safe to call more than
// once.
void InstallBreakHandler();

// True once a break has arrived.
bool BreakPending();

// A descriptor that becomes readable when a break arrives, for waits that block in poll().
int BreakWakeDescriptor();

}  // namespace console
