// The machine services the program uses besides the graphics library.
#pragma once

#include <cstdint>

// Writes one byte to an I/O port. Only the VGA DAC ports (0x3C8, 0x3C9) are wired up.
void PortOut(std::uint16_t port, std::uint8_t value);

// Blocks until one keystroke is available and takes it; modifiers alone are no keystroke and
// earlier keystrokes are not discarded. Ctrl-Break ends the program: "^C", BreakStatus.
void WaitForKeystroke();

// The statuses a program ends with besides 0: a failure (the library's own error, out of memory)
// and a break (Ctrl-Break, the console's interrupt).
inline constexpr int FailureStatus = 1;
inline constexpr int BreakStatus = 255;

// Ends the program with `status`, output flushed.
[[noreturn]] void ExitProgram(int status);
