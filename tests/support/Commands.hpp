#pragma once
// Running programs from tests: the build's own programs (tovnik, tovnik-capture, ...) and outside
// oracles (unar, openmpt123, ffprobe). Commands go through the shell, so callers quote paths.
// Every command reads its standard input from /dev/null: oracles that poll the terminal for keys
// (ffmpeg, openmpt123) would otherwise be stopped when the tests run in a background job.
#include <string>

namespace tovnik::test {

// Path of a program built into the build folder, e.g. buildProgram("tovnik-capture").
std::string buildProgram(const std::string& name);

// Runs a command; returns the shell's exit status.
int runCommand(const std::string& command);

// Runs a command with its output discarded; returns the shell's exit status.
int runQuietly(const std::string& command);

// Runs a command and returns what it printed on standard output.
std::string commandOutput(const std::string& command);

} // namespace tovnik::test
