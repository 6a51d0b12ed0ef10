#pragma once

#include <optional>
#include <string>
#include <vector>

namespace relief::cli {

/// An option: its names (one letter for "-x", longer for "--name"), what it does, and the name
/// of the value it takes (none for a switch).
struct TOption {
    std::vector<std::string> names;
    std::string description;
    std::string valueName;
};

/// Reads GNU-style arguments as scripts already call the program: "--name value",
/// "--name=value", "-x value", "-xvalue", "-x=value", letters run together ("-ab"), "--" ending
/// the options and "-" standing for itself. Texts are UTF-8.
class TOptionParser {
  public:
    TOptionParser(std::string description, std::vector<TOption> options, std::string positionalName,
                  std::string positionalDescription);

    /// Reads the arguments (program name first); false when one is unknown or lacks or has a
    /// value it should not, which ErrorText describes. An option given twice keeps its last
    /// value.
    bool Parse(const std::vector<std::string>& arguments);
    std::string ErrorText() const;
    /// The usage, the description and every option, descriptions wrapped to 79 columns.
    std::string HelpText(const std::string& programName) const;

    bool IsSet(const std::string& name) const;
    /// The option's last value; nothing when it was not given.
    std::optional<std::string> Value(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return positional_; }

  private:
    const TOption* Find(const std::string& name) const;
    /// Notes an option found on the command line; false when no option has that name.
    bool Register(const std::string& name);
    /// Takes the value of the option named `name`, found in `argument`: after its "=", else
    /// the next argument. Returns false with the error set when it lacks or has one wrongly.
    bool TakeValue(const std::string& name, const std::string& argument,
                   const std::vector<std::string>& arguments, std::size_t& at);

    std::string description_;
    std::vector<TOption> options_;
    std::string positionalName_;
    std::string positionalDescription_;

    struct TFound {
        const TOption* option;
        std::optional<std::string> value;
    };
    std::vector<TFound> found_;
    std::vector<std::string> unknown_;
    std::vector<std::string> positional_;
    std::string error_;
};

}  // namespace relief::cli
