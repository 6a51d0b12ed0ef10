/*
 * Turns an argument vector into occurrences of declared options plus positional arguments, and
 * lays out the help text for the same options. Parse clears earlier results, notes each occurrence
 * through Register, then lets TakeValue attach a value, which may consume the next argument.
 * Unknown names are collected while reading goes on, so ErrorText can list them together. IsSet,
 * Value and ErrorText answer from the last Parse, while HelpText needs only the constructor's
 * data.
 */
#include "option_parser.h"

#include <algorithm>

namespace relief::cli {
namespace {

/// The text cut into characters, each one UTF-8 sequence: help columns and short option names
/// count characters, not bytes.
std::vector<std::string> Characters(const std::string& text) {
    // A byte of the form 10xxxxxx joins the character before it. Each character takes at least one
    // byte, so malformed text still moves the loop forward.
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

bool IsSpace(const std::string& character) {
    return character.size() == 1 &&
           std::string_view(" \t\n\v\f\r").find(character[0]) != std::string_view::npos;
}

std::string Joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < characters.size(); ++i)
        text += characters[i];
    return text;
}

/// The option names and the description beside them, the description broken at spaces so that
/// no line passes column 79; a name column wider than `width` runs on below.
std::string Wrapped(const std::string& names, std::size_t width, const std::string& description) {
    const std::vector<std::string> nameCharacters = Characters(names);
    std::size_t nameAt = 0;
    auto nextNames = [&] {
        std::string section = Joined(nameCharacters, nameAt, nameAt + width);
        nameAt = std::min(nameCharacters.size(), nameAt + width);
        return section;
    };
    const std::string indentation = "  ";
    const std::vector<std::string> text = Characters(description);
    const std::size_t length = text.size();
    // The indentation, the name column and one blank come first: with a width of 25 that is 28
    // columns, leaving 51 for the description.
    const std::size_t max = 79 - (indentation.size() + width + 1);
    std::string wrapped;
    std::size_t lineStart = 0;
    constexpr std::size_t kNowhere = std::string::npos;
    std::size_t lastBreakable = kNowhere;
    std::size_t column = 0;
    for (std::size_t i = 0; i < length; ++i) {
        ++column;
        if (IsSpace(text[i]))
            lastBreakable = i;
        std::size_t breakAt = kNowhere;
        std::size_t nextLineStart = 0;
        // A space at column max + 1 has just become lastBreakable, so a line can fill all max
        // columns before breaking there.
        if (column > max && lastBreakable != kNowhere) {
            breakAt = lastBreakable;
            nextLineStart = lastBreakable + 1;
        } else if ((column > max - 1 && lastBreakable == kNowhere) || i == length - 1) {
            // With no space on the line so far, a word is cut once max characters are in; the same
            // branch flushes the end of the text.
            breakAt = i + 1;
            nextLineStart = i + 1;
        } else if (text[i] == "\n") {
            breakAt = i;
            nextLineStart = i + 1;
        }
        if (breakAt == kNowhere)
            continue;
        std::string namesHere = nextNames();
        // resize counts bytes while width counts characters: for "é" and a width of 10, 2 + 10 - 1
        // gives 11 bytes, which make 10 characters.
        namesHere.resize(namesHere.size() + width - Characters(namesHere).size(), ' ');
        wrapped += indentation + namesHere + ' ' + Joined(text, lineStart, breakAt) + '\n';
        column = 0;
        lastBreakable = kNowhere;
        lineStart = nextLineStart;
        if (lineStart < length && IsSpace(text[lineStart]))
            ++lineStart;  // no line starts with a space
        // The loop's step then lands on the new line's first character, which counts.
        i = lineStart - 1;
    }
    // Prints the names the description left no lines for, or all of them when it is empty. Each
    // pass advances by width, so width must be at least 1.
    while (nameAt < nameCharacters.size())
        wrapped += indentation + nextNames() + '\n';
    return wrapped;
}

std::string NamesColumn(const TOption& option) {
    std::string column;
    for (const std::string& name : option.names) {
        if (!column.empty())
            column += ", ";
        column += (Characters(name).size() == 1 ? "-" : "--") + name;
    }
    if (!option.valueName.empty())
        column += " <" + option.valueName + ">";
    return column;
}

}  // namespace

TOptionParser::TOptionParser(std::string description, std::vector<TOption> options,
                             std::string positionalName, std::string positionalDescription)
    : description_(std::move(description)),
      options_(std::move(options)),
      positionalName_(std::move(positionalName)),
      positionalDescription_(std::move(positionalDescription)) {}

const TOption* TOptionParser::Find(const std::string& name) const {
    for (const TOption& option : options_) {
        if (std::find(option.names.begin(), option.names.end(), name) != option.names.end())
            return &option;
    }
    return nullptr;
}

bool TOptionParser::Register(const std::string& name) {
    const TOption* option = Find(name);
    if (!option) {
        unknown_.push_back(name);
        return false;
    }
    // Points into options_, which must therefore stay unchanged while found_ is in use. The value
    // stays empty until TakeValue or Parse fills it in through found_.back().
    found_.push_back({option, std::nullopt});
    return true;
}

bool TOptionParser::TakeValue(const std::string& name, const std::string& argument,
                              const std::vector<std::string>& arguments, std::size_t& at) {
    const TOption* option = Find(name);
    // Parse gets here with an unknown name when the last letter of a run was not registered; that
    // failure is already noted, so there is nothing more to report.
    if (!option)
        return true;
    const std::size_t assign = argument.find('=');
    if (option->valueName.empty()) {
        if (assign == std::string::npos)
            return true;
        error_ = "Unexpected value after '" + argument.substr(0, assign) + "'.";
        return false;
    }
    if (assign != std::string::npos) {
        found_.back().value = argument.substr(assign + 1);
        return true;
    }
    // Advancing `at` makes Parse skip the consumed argument. It is taken whatever it looks like,
    // so "-5" can be a value.
    if (++at == arguments.size()) {
        error_ = "Missing value after '" + argument + "'.";
        return false;
    }
    found_.back().value = arguments[at];
    return true;
}

bool TOptionParser::Parse(const std::vector<std::string>& arguments) {
    found_.clear();
    unknown_.clear();
    positional_.clear();
    error_.clear();
    bool failed = false;
    bool optionsEnded = false;
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional_.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument[1] == '-') {
            // For "--name=value" find gives 6, so 4 characters are taken; without "=" the count is
            // huge and substr stops at the end.
            const std::string name = argument.substr(2, argument.find('=') - 2);
            if (!Register(name) || !TakeValue(name, argument, arguments, at))
                failed = true;
        } else {
            // Letters run together: each a switch, until one that takes a value takes the rest.
            const std::vector<std::string> letters = Characters(argument);
            std::string name;
            bool valueFound = false;
            for (std::size_t i = 1; i < letters.size(); ++i) {
                name = letters[i];
                if (!Register(name)) {
                    failed = true;
                    continue;
                }
                const bool takesValue = !found_.back().option->valueName.empty();
                const bool assignNext = i + 1 < letters.size() && letters[i + 1] == "=";
                if (takesValue) {
                    // The rest of the run is the value, less one leading "=": both "-xabc" and
                    // "-x=abc" give "abc", and "-xa=b" gives "a=b".
                    if (i + 1 < letters.size()) {
                        found_.back().value =
                            Joined(letters, assignNext ? i + 2 : i + 1, letters.size());
                        valueFound = true;
                    }
                    break;
                }
                if (assignNext)
                    break;
            }
            // A value found in the run must not reach TakeValue, which would look for another. A
            // switch followed by "=" does reach it, and is reported there.
            if (!valueFound && !TakeValue(name, argument, arguments, at))
                failed = true;
        }
        if (at == arguments.size())
            break;
    }
    return !failed;
}

std::string TOptionParser::ErrorText() const {
    // A value error takes precedence over unknown names, and a later one replaces an earlier one.
    // The text is empty after a successful Parse.
    if (!error_.empty())
        return error_;
    if (unknown_.size() == 1)
        return "Unknown option '" + unknown_.front() + "'.";
    std::string names;
    for (const std::string& name : unknown_)
        names += (names.empty() ? "" : ", ") + name;
    return unknown_.empty() ? std::string() : "Unknown options: " + names + ".";
}

std::string TOptionParser::HelpText(const std::string& programName) const {
    std::string help = "Usage: " + programName + " [options] " + positionalName_ + "\n" +
                       description_ + "\n\nOptions:\n";
    std::size_t width = Characters(positionalName_).size();
    for (const TOption& option : options_)
        width = std::max(width, Characters(NamesColumn(option)).size());
    // The extra column keeps the width at 1 or more, as Wrapped needs; the cap of 50 leaves
    // descriptions at least 26 columns.
    width = std::min<std::size_t>(50, width + 1);
    for (const TOption& option : options_)
        help += Wrapped(NamesColumn(option), width, option.description);
    return help + "\nArguments:\n" + Wrapped(positionalName_, width, positionalDescription_);
}

bool TOptionParser::IsSet(const std::string& name) const {
    const TOption* option = Find(name);
    return std::any_of(found_.begin(), found_.end(),
                       [&](const TFound& found) { return found.option == option; });
}

std::optional<std::string> TOptionParser::Value(const std::string& name) const {
    const TOption* option = Find(name);
    for (auto found = found_.rbegin(); found != found_.rend(); ++found) {
        if (found->option == option && found->value)
            return found->value;
    }
    return std::nullopt;
}

}  // namespace relief::cli
