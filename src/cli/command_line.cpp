// Reading the command line of the "--" commands.
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "store/object_list.h"

namespace cli {

namespace {

// Turns the raw arguments into one command, its operands and its checked options, driven by a
// table that says which options take a value and which commands accept them. Parsing looks for a
// help request first, then collects options as pairs of rule and value, and checks them against
// the command last, because the command may stand after its options. The number, point and kind
// parsers turn an option's text into checked values. Bad input ends in a UsageError.
struct OptionRule {
  const char* Name;
  bool TakesValue;
  // The commands that take the option; "" for every command that works on a catalogue.
  std::vector<std::string> Commands;
};

// --version is left out, so --katalog beside it is refused. --help never gets that far, since the
// parser returns first.
const std::vector<std::string> CatalogueCommands = {"--import",  "--export", "--karte",  "--liste",
                                                    "--verlauf", "--neu",    "--objekt", "--kurs"};

const std::vector<OptionRule>& OptionRules() {
  // Built on the first call and not changed afterwards, so the rule pointers that FindRule hands
  // out stay valid while the parser collects them.
  static const std::vector<OptionRule> rules = {
      {"--katalog", true, CatalogueCommands},
      {"--bericht", false, {"--import"}},
      {"--austausch", false, {"--import"}},
      {"--probe", false, {"--import"}},
      {"--anlegen", false, {"--import"}},
      {"--kodierung", true, {"--import"}},
      {"--bezug", true, {"--export", "--liste"}},
      {"--mitte", true, {"--karte"}},
      {"--bereich", true, {"--karte"}},
      {"--breit", false, {"--karte"}},
      {"--namen", false, {"--karte"}},
      {"--skalierung", true, {"--karte"}},
      {"--format", true, {"--karte"}},
      {"--arten", true, {"--karte", "--liste"}},
      {"--sortiert", false, {"--liste"}},
      {"--seit", true, {"--neu"}},
      // Two commands that are options of others as well: the history's columns of the
      // list and the exports, and the ship's track over the map picture.
      {"--verlauf", false, {"--liste", "--export"}},
      {"--kurs", false, {"--karte"}},
  };
  return rules;
}

const std::vector<std::string> Commands = {"--help",   "--version", "--import",  "--export",
                                           "--karte",  "--liste",   "--verlauf", "--neu",
                                           "--objekt", "--kurs"};

// Compares the whole name, so "--katalog=x" finds nothing until the value is cut off. A pure
// command such as --import gives null.
const OptionRule* FindRule(const std::string& name) {
  for (const OptionRule& rule : OptionRules())
    if (name == rule.Name) return &rule;
  return nullptr;
}

bool IsCommand(const std::string& name) {
  return std::find(Commands.begin(), Commands.end(), name) != Commands.end();
}

// The parts of a text between its commas.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // After the last comma the length is huge and substr cuts it to the rest of the text. Empty
    // parts are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty part.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

[[noreturn]] void UnknownKind(const std::string& option, const std::string& code) {
  throw UsageError("Die Option " + option + " kennt die Art »" + code +
                   "« nicht (PS, OP, BH, SN, NE, GS, UM, US, MH).");
}

[[noreturn]] void Unknown(const std::string& name) {
  throw UsageError("Unbekannte Option " + name + ". Eine Übersicht gibt »sternkat --help«.");
}

}  // namespace

// An option given with an empty value yields "", not the fallback.
std::string CommandLine::Value(const std::string& option, const std::string& fallback) const {
  auto found = Options.find(option);
  return found == Options.end() ? fallback : found->second;
}

namespace {
// --help anywhere before "--", or -h after the command: the call asks for the usage text
// and nothing else, however the rest of it reads. An option's value is passed over, so a
// file named -h stays a file.
bool AsksForHelp(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") return false;
    if (argument == "--help" || argument == "-h") return true;
    const OptionRule* rule = FindRule(argument);
    // Must step over the same argument that the parser takes as the value, or the two would
    // disagree on what is an option.
    if (rule && rule->TakesValue) ++i;
  }
  return false;
}
}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (AsksForHelp(arguments)) {
    line.Command = "--help";
    return line;
  }
  std::vector<std::pair<const OptionRule*, std::string>> given;
  bool operandsOnly = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A single dash makes no option: "-" and "-x" land here as operands.
    if (operandsOnly || !argument.starts_with("--")) {
      line.Operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      operandsOnly = true;
      continue;
    }
    const size_t equals = argument.find('=');
    // Without "=" the whole argument is the name. The first "=" divides, so --katalog=a=b has the
    // value a=b.
    const std::string name = argument.substr(0, equals);
    if (IsCommand(name) && equals == std::string::npos) {
      if (!line.Command.empty()) {
        // --verlauf and --kurs beside a command that takes them are its options.
        const OptionRule* asOption = FindRule(name);
        const OptionRule* earlierAsOption = FindRule(line.Command);
        auto takes = [](const OptionRule* rule, const std::string& command) {
          return rule && std::find(rule->Commands.begin(), rule->Commands.end(), command) !=
                             rule->Commands.end();
        };
        if (takes(asOption, line.Command)) {
          given.emplace_back(asOption, "");
          continue;
        }
        // In "--verlauf --liste" the earlier word was taken as the command; it becomes an option
        // now and --liste takes its place. "--verlauf --karte" fits neither way round and is
        // refused.
        if (takes(earlierAsOption, name)) {
          given.emplace_back(earlierAsOption, "");
          line.Command = name;
          continue;
        }
        throw UsageError("Nur ein Befehl je Aufruf: " + line.Command + " und " + name + ".");
      }
      line.Command = name;
      continue;
    }
    const OptionRule* rule = FindRule(name);
    if (!rule) Unknown(argument);
    std::string value;
    if (rule->TakesValue) {
      if (equals != std::string::npos)
        value = argument.substr(equals + 1);
      else if (i + 1 < arguments.size())
        value = arguments[++i];
      else
        throw UsageError("Die Option " + name + " braucht einen Wert.");
    } else if (equals != std::string::npos) {
      throw UsageError("Die Option " + name + " nimmt keinen Wert.");
    }
    given.emplace_back(rule, value);
  }
  if (line.Command.empty())
    throw UsageError("Kein Befehl angegeben. Eine Übersicht gibt »sternkat --help«.");
  // The command is final only here, so "--breit --karte" passes just as "--karte --breit" does.
  for (const auto& [rule, value] : given) {
    if (std::find(rule->Commands.begin(), rule->Commands.end(), line.Command) ==
        rule->Commands.end())
      throw UsageError("Die Option " + std::string(rule->Name) + " gilt nicht für " + line.Command +
                       ".");
    // A repeated option keeps its last value.
    line.Options[rule->Name] = value;
  }
  return line;
}

int32_t ParseNumber(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no leading blank or plus sign and reports overflow as an error; comparing
  // stop with end refuses trailing text, as in "12x".
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
    throw UsageError("Die Option " + option + " braucht eine ganze Zahl von " +
                     std::to_string(low) + " bis " + std::to_string(high) + ", nicht »" + text +
                     "«.");
  // The cast keeps the value only if the caller's low and high fit in 32 bits.
  return static_cast<int32_t>(value);
}

Point ParsePoint(const std::string& option, const std::string& text) {
  const std::vector<std::string> parts = SplitAtCommas(text);
  if (parts.size() != 3)
    throw UsageError("Die Option " + option + " braucht drei Koordinaten X,Y,Z, nicht »" + text +
                     "«.");
  constexpr int64_t Low = INT32_MIN, High = INT32_MAX;
  return {ParseNumber(option, parts[0], Low, High), ParseNumber(option, parts[1], Low, High),
          ParseNumber(option, parts[2], Low, High)};
}

std::vector<bool> ParseKinds(const std::string& option, const std::string& text) {
  std::vector<bool> shown(store::KindCount, false);
  for (std::string code : SplitAtCommas(text)) {
    // Raises ASCII letters in the loop's own copy, so "ps" counts as PS and an error quotes the
    // raised form.
    for (char& c : code)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::optional<store::ObjectKind> kind = store::KindOfCode(code);
    if (!kind) UnknownKind(option, code);
    shown[*kind] = true;
  }
  return shown;
}

}  // namespace cli
