// The command line of the commands that start with "--": which command, its operands and
// its options, read once so that each command only looks its settings up.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// A call that does not fit the commands; the text says why (UTF-8).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::string Command;                         // "--import", "--karte", …
  std::vector<std::string> Operands;           // the arguments that are no options
  std::map<std::string, std::string> Options;  // "--bezug" → "1,2,3"; switches → ""

  bool Has(const std::string& option) const { return Options.count(option) != 0; }
  // The option's value, or Fallback when it is not given.
  std::string Value(const std::string& option, const std::string& fallback = "") const;
};

// Reads the arguments after the program's name. Options may stand anywhere, a value either
// as the next argument or behind "="; "--" makes every later argument an operand. A call
// with --help before "--" (or -h after the command) is the command --help alone. Throws
// UsageError for an unknown option, an option the command does not take, a missing value,
// no command or two commands.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// X,Y,Z as three whole 32-bit numbers; Option names the option in the error.
struct Point {
  int32_t X = 0, Y = 0, Z = 0;
};
Point ParsePoint(const std::string& option, const std::string& text);
// A whole number from Low to High.
int32_t ParseNumber(const std::string& option, const std::string& text, int64_t low, int64_t high);
// Kind codes separated by commas ("PS,BH"): one flag per kind, set for the kinds named.
std::vector<bool> ParseKinds(const std::string& option, const std::string& text);

}  // namespace cli
