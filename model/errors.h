#pragma once

#include <stdexcept>
#include <string>

namespace relief {

/// One of the program's own messages (fixed Russian texts): the front end shows it as it stands.
class TProgramMessage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A text that does not convert to a number, or converts out of range; names the text.
class TConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A picture, template or output that cannot be read or written; names the file.
class TFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace relief
